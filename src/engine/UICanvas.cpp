/*
 * Paints shapes and text into a buffer of premultiplied colours. The shape calls all end in the
 * general Fill, which turns distance into coverage, while Text gets a coverage bitmap from the
 * font atlas and places it with Stamp; both routes meet in Blend. Later calls cover earlier ones,
 * so drawing order matters. The uisdf functions supply distances and point lists for those shapes.
 */
#include "engine/UICanvas.h"

#include <algorithm>
#include <cmath>

UICanvas::UICanvas(int width, int height)
    : w(width), h(height), px(static_cast<size_t>(width) * static_cast<size_t>(height), Color(0.0f)) {}

// `c` has straight alpha and is multiplied here, while the stored pixel is already premultiplied.
// Alpha 0.5 at coverage 0.5 gives a = 0.25, and 0.75 of the old pixel stays. The position is not
// checked, so callers keep x and y inside the canvas.
void UICanvas::Blend(int x, int y, Color c, float cover) {
  if (cover <= 0.0f) return;
  const float a = c.a * std::min(cover, 1.0f);
  Color& d = px[static_cast<size_t>(y * w + x)];
  d = Color(c.r * a, c.g * a, c.b * a, a) + d * (1.0f - a);
}

void UICanvas::Fill(const UISdf& sdf, const std::function<Color(UIVec2)>& color, bool bounded) {
  constexpr int B = 8;
  // Half the diagonal of an 8x8 block (about 5.66) plus a little over the half pixel of soft edge,
  // about 6.26 in all. A centre farther than this from the edge means no pixel of the block
  // touches the edge.
  const float reach = B * 0.7072f + 0.6f;
  for (int by = 0; by < h; by += B)
    for (int bx = 0; bx < w; bx += B) {
      const int ex = std::min(bx + B, w), ey = std::min(by + B, h);
      int mode = 0;  // 0: per pixel, 1: all inside
      if (bounded) {
        const float d = sdf(UIVec2(static_cast<float>(bx + ex) * 0.5f, static_cast<float>(by + ey) * 0.5f));
        if (d > reach) continue;
        if (d < -reach) mode = 1;
      }
      for (int y = by; y < ey; ++y)
        for (int x = bx; x < ex; ++x) {
          const UIVec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
          if (mode == 1) {
            Blend(x, y, color(p), 1.0f);
            continue;
          }
          const float d = sdf(p);
          if (d >= 0.5f) continue;
          // Coverage falls from 1 at half a pixel inside to 0 at half a pixel outside: d = 0 gives
          // 0.5, d = 0.25 gives 0.25.
          Blend(x, y, color(p), std::clamp(0.5f - d, 0.0f, 1.0f));
        }
    }
}

void UICanvas::Fill(const UISdf& sdf, Color c) {
  Fill(sdf, [c](UIVec2) { return c; });
}

void UICanvas::FillV(const UISdf& sdf, Color top, Color bottom) {
  const float hh = static_cast<float>(h);
  // The ramp follows the canvas height, not the shape's, so a small shape shows only its part of
  // the range.
  Fill(sdf, [=](UIVec2 p) { return top + (bottom - top) * (p.y / hh); });
}

void UICanvas::Outlined(const UISdf& sdf, Color fill, Color rim, float width, bool bounded) {
  // Subtracting `width` moves the edge outward by that much. This grown shape also lies under the
  // fill, so a translucent fill lets the rim colour through.
  Fill([&](UIVec2 p) { return sdf(p) - width; }, [rim](UIVec2) { return rim; }, bounded);
  Fill(
      sdf, [fill](UIVec2) { return fill; }, bounded);
}

void UICanvas::Stamp(const std::vector<uint8_t>& cov, int cw, int ch, int ox, int oy, Color c) {
  for (int y = 0; y < ch; ++y)
    for (int x = 0; x < cw; ++x) {
      const int tx = ox + x, ty = oy + y;
      // Clips to the canvas, which Blend does not do; text larger than the picture is cut off.
      if (tx < 0 || ty < 0 || tx >= w || ty >= h) continue;
      Blend(tx, ty, c, cov[static_cast<size_t>(y * cw + x)] / 255.0f);
    }
}

void UICanvas::Text(std::string_view s, float size, float cx, float cy, Color fill, Color rim, int rimPx,
                    FontStyle style) {
  std::vector<uint8_t> cov;
  int tw = 0, th = 0, base = 0;
  FontAtlas::Shared().RasterizeLine(s, size, style, cov, tw, th, base);
  if (tw == 0) return;
  const int ox = static_cast<int>(std::lround(cx - static_cast<float>(tw) / 2.0f));
  const int oy = static_cast<int>(std::lround(cy - static_cast<float>(th) / 2.0f));
  if (rimPx > 0) {
    // The rim: the coverage dilated by a disc of radius rimPx.
    const int W = tw + 2 * rimPx, H = th + 2 * rimPx;
    std::vector<uint8_t> dil(static_cast<size_t>(W * H), 0);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        int best = 0;
        for (int dy = -rimPx; dy <= rimPx && best < 255; ++dy)
          for (int dx = -rimPx; dx <= rimPx; ++dx) {
            // The extra rimPx in the limit rounds the disc out: for rimPx = 2 the limit is 6, so
            // offset (2, 1) with 5 counts and (2, 2) with 8 does not.
            if (dx * dx + dy * dy > rimPx * rimPx + rimPx) continue;
            const int sx = x - rimPx + dx, sy = y - rimPx + dy;
            if (sx < 0 || sy < 0 || sx >= tw || sy >= th) continue;
            // Taking the maximum rather than a sum keeps the glyphs' soft edges and cannot exceed
            // 255.
            best = std::max(best, static_cast<int>(cov[static_cast<size_t>(sy * tw + sx)]));
          }
        dil[static_cast<size_t>(y * W + x)] = static_cast<uint8_t>(best);
      }
    Stamp(dil, W, H, ox - rimPx, oy - rimPx, rim);
  }
  Stamp(cov, tw, th, ox, oy, fill);
}

namespace uisdf {

float Circle(UIVec2 p, UIVec2 c, float r) { return glm::length(p - c) - r; }
float Box(UIVec2 p, UIVec2 c, UIVec2 half, float r) {
  // The box is shrunk by `r` and the final subtraction grows it back, which rounds the corners.
  // With half = (10, 6) and r = 2, the centre has q = (-8, -4) and distance -4 - 2 = -6.
  const UIVec2 q = glm::abs(p - c) - half + UIVec2(r);
  return glm::length(glm::max(q, UIVec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}
float Segment(UIVec2 p, UIVec2 a, UIVec2 b, float r) {
  const UIVec2 pa = p - a, ba = b - a;
  // Clamping picks the nearest end beyond the segment, giving round caps. The ends must differ,
  // since the squared length divides.
  const float t = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
  return glm::length(pa - ba * t) - r;
}
// `d` keeps the smallest squared distance to an edge, and `s` flips at each edge crossed, so an
// odd count means inside. Either winding works. The list must not be empty, and neighbouring
// points must differ.
float Polygon(UIVec2 p, const std::vector<UIVec2>& v) {
  float d = glm::dot(p - v[0], p - v[0]);
  float s = 1.0f;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    const UIVec2 e = v[j] - v[i], w = p - v[i];
    const UIVec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
    d = std::min(d, glm::dot(b, b));
    const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}
UISdf Poly(std::vector<UIVec2> v) {
  // The function owns its point list, so it may outlive the caller's vector.
  return [v = std::move(v)](UIVec2 p) { return Polygon(p, v); };
}
std::vector<UIVec2> RegularPolygon(UIVec2 c, float r, int n, float rotDeg) {
  std::vector<UIVec2> v;
  for (int i = 0; i < n; ++i) {
    // With y down, angles grow clockwise: 0 degrees points right and -90 straight up.
    const float a = glm::radians(rotDeg + 360.0f * static_cast<float>(i) / static_cast<float>(n));
    v.push_back(c + UIVec2(std::cos(a), std::sin(a)) * r);
  }
  return v;
}
std::vector<UIVec2> StarPoints(UIVec2 c, float outer, float inner, int n) {
  std::vector<UIVec2> v;
  for (int i = 0; i < 2 * n; ++i) {
    // Points are 180/n degrees apart: for n = 5, an outer one at -90, an inner one at -54, and so
    // on.
    const float a = glm::radians(-90.0f + 180.0f * static_cast<float>(i) / static_cast<float>(n));
    const float r = (i % 2 == 0) ? outer : inner;
    v.push_back(c + UIVec2(std::cos(a), std::sin(a)) * r);
  }
  return v;
}

}  // namespace uisdf
