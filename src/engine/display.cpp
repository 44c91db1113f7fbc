/*
 * Fits a portrait game screen into a window and maps window positions onto it.
 */
#include "engine/display.h"

#include <algorithm>
#include <cmath>

Letterbox Letterbox::Fit(int drawableW, int drawableH) {
  Letterbox b;
  drawableW = std::max(1, drawableW);
  drawableH = std::max(1, drawableH);
  b.w = drawableW;
  b.h = drawableH;
  if (static_cast<float>(drawableW) > static_cast<float>(drawableH) * kMaxAspect) {
    // A 1920 x 1080 area gives lround(607.5) = 608 wide, with x = (1920 - 608) / 2 = 656.
    b.w = std::clamp(static_cast<int>(std::lround(static_cast<float>(drawableH) * kMaxAspect)), 1, drawableW);
    b.x = (drawableW - b.w) / 2;
  }
  return b;
}

Vector2 Letterbox::ToScreen(Vector2 p) const {
  return Vector2(p.x - static_cast<float>(x), static_cast<float>(y + h) - p.y);
}
