#pragma once
// The colours of the generated art in one place, so the whole look can be tuned together: the
// models' materials and the tower ramp that the tower models and the tower icons share. Values are
// linear RGBA, multiplied by the MeshRenderer's material colour on models.

#include <algorithm>
#include <cmath>

#include "engine/engine.h"

struct ArtPalette {
  /// Hue, saturation, value in 0..1 to an opaque colour.
  static Color Hsv(float h, float s, float v) {
    h = h - std::floor(h);
    const float i = std::floor(h * 6.0f);
    const float f = h * 6.0f - i;
    const float p = v * (1.0f - s), q = v * (1.0f - s * f), t = v * (1.0f - s * (1.0f - f));
    switch (static_cast<int>(i) % 6) {
      case 0: return {v, t, p, 1.0f};
      case 1: return {q, v, p, 1.0f};
      case 2: return {p, v, t, 1.0f};
      case 3: return {p, q, v, 1.0f};
      case 4: return {t, p, v, 1.0f};
      default: return {v, p, q, 1.0f};
    }
  }
  static Color Mix(const Color& a, const Color& b, float t) { return a + (b - a) * t; }
  static Color Shade(const Color& c, float k) {
    return {std::clamp(c.x * k, 0.0f, 1.0f), std::clamp(c.y * k, 0.0f, 1.0f), std::clamp(c.z * k, 0.0f, 1.0f), c.w};
  }
  /// Towards white by t (0..1): highlights and glows.
  static Color Tint(const Color& c, float t) { return Mix(c, Color(1.0f), t); }

  // --- the tower ramp: one colour per level, for the model and the icon alike -------------------
  // Levels 1..50 (others are clamped) fall in five shape tiers: 1-9, 10-19, 20-29, 30-39, 40-50.
  // Inside a tier the hue runs round the colour wheel; each tier has its own saturation and value.

  /// 0..4.
  static int TowerTier(int level);
  /// The hue (0..1, wrapping) of a level.
  static float TowerHue(int level);
  /// The main colour of a level; the last level is the only white one, the crown of the ramp.
  static Color TowerColor(int level);
  /// The metal of a level's tier (bronze, silver, gold, ruby, diamond): the icons' rim.
  static Color TowerTierColor(int level);

  static constexpr Color kSteel{0.72f, 0.76f, 0.82f, 1.0f};
  static constexpr Color kDarkSteel{0.30f, 0.33f, 0.40f, 1.0f};
  static constexpr Color kGunmetal{0.22f, 0.24f, 0.27f, 1.0f};
  static constexpr Color kOlive{0.36f, 0.40f, 0.26f, 1.0f};
  static constexpr Color kGold{1.00f, 0.78f, 0.18f, 1.0f};
  static constexpr Color kDarkGold{0.78f, 0.52f, 0.10f, 1.0f};
  static constexpr Color kPearl{0.94f, 0.96f, 1.00f, 1.0f};
  static constexpr Color kStone{0.80f, 0.80f, 0.86f, 1.0f};
  static constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
  static constexpr Color kBlack{0.07f, 0.07f, 0.09f, 1.0f};
  static constexpr Color kOrange{1.00f, 0.55f, 0.12f, 1.0f};
  static constexpr Color kRed{0.95f, 0.22f, 0.22f, 1.0f};
  static constexpr Color kGreen{0.30f, 0.85f, 0.35f, 1.0f};
  static constexpr Color kMoneyGreen{0.25f, 0.80f, 0.45f, 1.0f};
  static constexpr Color kCyan{0.25f, 0.85f, 0.95f, 1.0f};
  static constexpr Color kPurple{0.62f, 0.35f, 0.90f, 1.0f};
  static constexpr Color kWood{0.72f, 0.48f, 0.26f, 1.0f};
  static constexpr Color kDarkWood{0.48f, 0.30f, 0.16f, 1.0f};
  static constexpr Color kGrass{0.45f, 0.78f, 0.36f, 1.0f};
  static constexpr Color kGrassDark{0.38f, 0.70f, 0.32f, 1.0f};
  static constexpr Color kLane{0.86f, 0.80f, 0.66f, 1.0f};
  static constexpr Color kLaneEdge{0.98f, 0.96f, 0.90f, 1.0f};
  static constexpr Color kWall{0.62f, 0.64f, 0.72f, 1.0f};
  static constexpr Color kSlot{0.36f, 0.55f, 0.78f, 1.0f};
  static constexpr Color kSlotInner{0.48f, 0.68f, 0.90f, 1.0f};
};
