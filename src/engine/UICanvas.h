#pragma once
// A small painter for the UI atlas's pictures: shapes given as signed distances in pixels (negative
// inside), anti-aliased over one pixel and composited "over" into premultiplied RGBA. Coordinates
// have their origin at the picture's top left, y down.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/FontAtlas.h"
#include "engine/engine.h"

using UIVec2 = glm::vec2;
/// Signed distance in pixels from a point to a shape's edge, negative inside.
using UISdf = std::function<float(UIVec2)>;

class UICanvas {
 public:
  UICanvas(int width, int height);

  int w, h;
  std::vector<Color> px;  // premultiplied, row 0 at the top

  /// Composites `c` over the pixel with coverage `cover` (0..1).
  void Blend(int x, int y, Color c, float cover);
  /// Fills where sdf < 0; `color(p)` may vary across the shape. With `bounded`, blocks wholly
  /// outside (or inside) are decided from one sample, which needs `sdf` never to overstate the
  /// distance (true of exact distances and of their min/max); pass false otherwise.
  void Fill(const UISdf& sdf, const std::function<Color(UIVec2)>& color, bool bounded = true);
  void Fill(const UISdf& sdf, Color c);
  /// Fills with a colour running from `top` to `bottom` over the canvas height.
  void FillV(const UISdf& sdf, Color top, Color bottom);
  /// The shape with a rim `width` pixels wide outside it, then the shape itself.
  void Outlined(const UISdf& sdf, Color fill, Color rim, float width, bool bounded = true);
  /// Blends a coverage bitmap (text, for one) with its top-left corner at (ox, oy).
  void Stamp(const std::vector<uint8_t>& cov, int cw, int ch, int ox, int oy, Color c);
  /// One line of text of `px` pixels centred at (cx, cy), with a rim `rimPx` wide when > 0.
  void Text(std::string_view s, float px, float cx, float cy, Color fill, Color rim, int rimPx,
            FontStyle style = FontStyle::Bold);
};

/// Distance functions and point lists for UICanvas shapes.
namespace uisdf {
float Circle(UIVec2 p, UIVec2 c, float r);
/// A box of half extents `half` with corners rounded by `r`.
float Box(UIVec2 p, UIVec2 c, UIVec2 half, float r);
/// A capsule around the segment a-b of radius r.
float Segment(UIVec2 p, UIVec2 a, UIVec2 b, float r);
float Polygon(UIVec2 p, const std::vector<UIVec2>& v);
UISdf Poly(std::vector<UIVec2> v);
std::vector<UIVec2> RegularPolygon(UIVec2 c, float r, int n, float rotDeg);
/// n points alternating between the outer and inner radius, the first straight up.
std::vector<UIVec2> StarPoints(UIVec2 c, float outer, float inner, int n);
}  // namespace uisdf
