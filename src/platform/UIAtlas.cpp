/*
 * Draws the UI's pictures in code and packs them into one RGBA texture. AllRecipes() lists each
 * picture with its size, its borders and a painter that fills shapes given as signed distance
 * functions on a Canvas. The UIAtlas constructor only assigns places, so sizes and positions are
 * known before anything is painted. Pixels() runs the painters on its first call, in parallel, and
 * copies each canvas into its place. Both steps walk the same recipe list, so index k means the
 * same picture in the recipes and in sprites_.
 */
#include "platform/UIAtlas.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <cmath>
#include <functional>

#include "platform/FontAtlas.h"
#include "platform/ParallelFor.h"

namespace {

// The width is fixed and the height grows to fit. A picture plus its margins has to be no wider
// than this.
constexpr int kAtlasWidth = 1024;
constexpr int kExtrude = 2;  // each picture's edge texels repeated around it, against filtering seams


// ---- a small painter: signed distances in pixels (negative inside), composited "over" ------------

using V2 = glm::vec2;
using Sdf = std::function<float(V2)>;

// One picture's pixels, row by row from the top, with y running down. Painters work in pixel
// units, where pixel (x, y) has its centre at (x + 0.5, y + 0.5).
struct Canvas {
  int w, h;
  std::vector<Color> px;  // premultiplied
  Canvas(int w_, int h_) : w(w_), h(h_), px(static_cast<size_t>(w_ * h_), Color(0.0f)) {}

  // Takes a colour with straight alpha and multiplies it in here: opaque white at coverage 0.5 on
  // an empty pixel stores 0.5 in all four channels. There is no range check, so callers must pass
  // a pixel inside the canvas.
  void Blend(int x, int y, Color c, float cover) {
    if (cover <= 0.0f) return;
    const float a = c.a * std::min(cover, 1.0f);
    Color& d = px[static_cast<size_t>(y * w + x)];
    d = Color(c.r * a, c.g * a, c.b * a, a) + d * (1.0f - a);
  }
  /// Fills where sdf < 0, anti-aliased over one pixel; `color(p)` may vary across the shape. Blocks
  /// wholly outside (or inside) are decided from one sample, which needs `sdf` to never overstate
  /// the distance (true of exact distances and of their min/max); pass exact = false otherwise.
  void Fill(const Sdf& sdf, const std::function<Color(V2)>& color, bool bounded = true) {
    constexpr int B = 8;
    // Half the diagonal of an 8 x 8 block, about 5.66, plus a little over the half pixel of edge
    // smoothing. If the distance at the block's centre exceeds this, no pixel centre in the block
    // can be touched; below the negative value, all are fully covered.
    const float reach = B * 0.7072f + 0.6f;
    for (int by = 0; by < h; by += B)
      for (int bx = 0; bx < w; bx += B) {
        const int ex = std::min(bx + B, w), ey = std::min(by + B, h);
        int mode = 0;  // 0: per pixel, 1: all inside
        if (bounded) {
          // The centre is taken from the cut-off block end, so smaller blocks at the right and
          // bottom edges are sampled in their own middle.
          const float d = sdf(V2(static_cast<float>(bx + ex) * 0.5f, static_cast<float>(by + ey) * 0.5f));
          if (d > reach) continue;
          if (d < -reach) mode = 1;
        }
        for (int y = by; y < ey; ++y)
          for (int x = bx; x < ex; ++x) {
            const V2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            if (mode == 1) {
              Blend(x, y, color(p), 1.0f);
              continue;
            }
            const float d = sdf(p);
            if (d >= 0.5f) continue;
            // Coverage falls from 1 at half a pixel inside to 0 at half a pixel outside; a pixel
            // centre exactly on the edge gets 0.5.
            Blend(x, y, color(p), std::clamp(0.5f - d, 0.0f, 1.0f));
          }
      }
  }
  void Fill(const Sdf& sdf, Color c) {
    Fill(sdf, [c](V2) { return c; });
  }
  /// Fills with a colour running from `top` to `bottom` over the canvas height.
  void FillV(const Sdf& sdf, Color top, Color bottom) {
    // The gradient is tied to the canvas and not to the shape, so a shape covering only part of
    // the height shows only that part of the colour range.
    const float hh = static_cast<float>(h);
    Fill(sdf, [=](V2 p) { return top + (bottom - top) * (p.y / hh); });
  }
  /// The shape with a dark rim `rim` pixels wide outside it, then the shape itself.
  void Outlined(const Sdf& sdf, Color fill, Color rim, float width, bool bounded = true) {
    // Subtracting the width from a distance moves the edge outwards by that much. The enlarged
    // shape is filled completely with the rim colour and then covered by the shape itself, so what
    // stays visible is the rim.
    Fill([&](V2 p) { return sdf(p) - width; }, [rim](V2) { return rim; }, bounded);
    Fill(sdf, [fill](V2) { return fill; }, bounded);
  }
  /// Blends a coverage bitmap (e.g. text) with its top-left corner at (ox, oy).
  void Stamp(const std::vector<uint8_t>& cov, int cw, int ch, int ox, int oy, Color c) {
    for (int y = 0; y < ch; ++y)
      for (int x = 0; x < cw; ++x) {
        const int px_ = ox + x, py = oy + y;
        // Parts of the bitmap beyond the canvas are dropped, so text may overhang; Blend() relies
        // on this check.
        if (px_ < 0 || py < 0 || px_ >= w || py >= h) continue;
        Blend(px_, py, c, cov[static_cast<size_t>(y * cw + x)] / 255.0f);
      }
  }
};

float sdCircle(V2 p, V2 c, float r) { return glm::length(p - c) - r; }
// Distance to a box with rounded corners. `half` includes the rounding, so r should not exceed the
// smaller half side. For half 10 and r 4, a point 10 to the right of the centre gives q = (4, -6)
// and 4 + 0 - 4 = 0, which is on the edge.
float sdBox(V2 p, V2 c, V2 half, float r) {
  const V2 q = glm::abs(p - c) - half + V2(r);
  return glm::length(glm::max(q, V2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}
// Distance to a stroke with round ends, r being half its thickness. The two end points must
// differ, since their squared distance is the divisor.
float sdSegment(V2 p, V2 a, V2 b, float r) {
  const V2 pa = p - a, ba = b - a;
  const float t = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
  return glm::length(pa - ba * t) - r;
}
// Finds the nearest edge by squared distance and takes one root at the end. The sign starts
// positive and flips at each edge crossed on one side of the point, so an odd count leaves it
// negative, meaning inside.
float sdPolygon(V2 p, const std::vector<V2>& v) {
  float d = glm::dot(p - v[0], p - v[0]);
  float s = 1.0f;
  // j trails i by one and starts at the last point, which closes the outline without repeating a
  // point in the list.
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    const V2 e = v[j] - v[i], w = p - v[i];
    const V2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
    d = std::min(d, glm::dot(b, b));
    const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}
Sdf Poly(std::vector<V2> v) {
  // The points are moved into the returned function, which therefore does not depend on the
  // caller's list.
  return [v = std::move(v)](V2 p) { return sdPolygon(p, v); };
}
// Corners at equal angles, the first at rotDeg. With four corners and no rotation, they lie right,
// below, left and above, which makes a diamond.
std::vector<V2> RegularPolygon(V2 c, float r, int n, float rotDeg) {
  std::vector<V2> v;
  for (int i = 0; i < n; ++i) {
    const float a = glm::radians(rotDeg + 360.0f * static_cast<float>(i) / static_cast<float>(n));
    v.push_back(c + V2(std::cos(a), std::sin(a)) * r);
  }
  return v;
}
// Outer and inner points alternate, 2n in all, starting at -90 degrees, which is the top because y
// runs down. Five points give a corner every 36 degrees.
std::vector<V2> StarPoints(V2 c, float outer, float inner, int n) {
  std::vector<V2> v;
  for (int i = 0; i < 2 * n; ++i) {
    const float a = glm::radians(-90.0f + 180.0f * static_cast<float>(i) / static_cast<float>(n));
    const float r = (i % 2 == 0) ? outer : inner;
    v.push_back(c + V2(std::cos(a), std::sin(a)) * r);
  }
  return v;
}

Color Grey(float v, float a = 1.0f) { return {v, v, v, a}; }
// Factors above 1 brighten up to the limit of 1 per channel; alpha is left alone.
Color Shade(Color c, float k) { return {std::min(c.r * k, 1.0f), std::min(c.g * k, 1.0f), std::min(c.b * k, 1.0f), c.a}; }
Color Hsv(float h, float s, float v) {
  // Whole turns are dropped, so callers may pass a hue above 1: 1.48 is the same as 0.48.
  h = h - std::floor(h);
  // i is the sixth of the colour circle and f the position in it. Hue 0.58 gives 3.48, so i = 3
  // and f = 0.48, a blue.
  const float i = std::floor(h * 6.0f), f = h * 6.0f - i;
  const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (static_cast<int>(i) % 6) {
    case 0: return {v, t, p, 1};
    case 1: return {q, v, p, 1};
    case 2: return {p, v, t, 1};
    case 3: return {p, q, v, 1};
    case 4: return {t, p, v, 1};
    default: return {v, p, q, 1};
  }
}

const Color kInk{0.10f, 0.10f, 0.14f, 1.0f};
const Color kGold{1.00f, 0.80f, 0.20f, 1.0f};
const Color kGoldDark{0.75f, 0.50f, 0.08f, 1.0f};

/// Text centred at (cx, baseline-relative cy = centre of the em box), white with a dark rim.
void Text(Canvas& c, std::string_view s, float px, float cx, float cy, Color fill, Color rim, int rimPx,
          FontStyle style = FontStyle::Bold) {
  std::vector<uint8_t> cov;
  int w = 0, h = 0, base = 0;
  FontAtlas::Shared().RasterizeLine(s, px, style, cov, w, h, base);
  // Nothing was rasterized, so there is nothing to centre or stamp.
  if (w == 0) return;
  const int ox = static_cast<int>(std::lround(cx - static_cast<float>(w) / 2.0f));
  const int oy = static_cast<int>(std::lround(cy - static_cast<float>(h) / 2.0f));
  if (rimPx > 0) {
    // Dilate by a disc of radius rimPx.
    std::vector<uint8_t> dil(cov.size() + 0, 0);
    // The rim bitmap is larger by rimPx on each side so that the widened glyphs are not cut off.
    const int W = w + 2 * rimPx, H = h + 2 * rimPx;
    dil.assign(static_cast<size_t>(W * H), 0);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        int best = 0;
        // Each rim pixel takes the strongest coverage found within the disc. The search ends early
        // once full coverage is reached, since nothing can exceed it.
        for (int dy = -rimPx; dy <= rimPx && best < 255; ++dy)
          for (int dx = -rimPx; dx <= rimPx; ++dx) {
            // The added rimPx rounds the disc out to about half a pixel more. For a rim of 4 the
            // limit is 20, so the offset (4, 2) still counts.
            if (dx * dx + dy * dy > rimPx * rimPx + rimPx) continue;
            const int sx = x - rimPx + dx, sy = y - rimPx + dy;
            if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
            best = std::max(best, static_cast<int>(cov[static_cast<size_t>(sy * w + sx)]));
          }
        dil[static_cast<size_t>(y * W + x)] = static_cast<uint8_t>(best);
      }
    // Shifted back by rimPx to keep both bitmaps centred on the same point. The rim is stamped
    // first and the text covers its middle.
    c.Stamp(dil, W, H, ox - rimPx, oy - rimPx, rim);
  }
  c.Stamp(cov, w, h, ox, oy, fill);
}

// ---- the pictures ------------------------------------------------------------------------------

struct PictureRecipe {
  // The key by which the picture is looked up in the atlas.
  std::string name;
  int w, h;
  // Border widths in pixels for nine-part drawing, in the order left, right, top, bottom. Recipes
  // are built by position, so this order matters.
  int bl, br, bt, bb;
  // Called with an empty canvas of exactly w x h pixels. Pixels() runs painters in parallel, so a
  // painter should draw on its own canvas and change nothing shared.
  std::function<void(Canvas&)> paint;
};

// A dark plate with a lighter face on it, moved up to leave a thicker lip below. For a 128 pixel
// button with lip 8 the plate spans 1 to 127 and the face 3 to 117 in height, so 2 pixels show
// above and 10 below.
void RoundedShaded(Canvas& c, float r, float top, float bottom, float lip) {
  const V2 half(c.w / 2.0f - 1.0f, c.h / 2.0f - 1.0f), ctr(c.w / 2.0f, c.h / 2.0f);
  c.Fill([=](V2 p) { return sdBox(p, ctr, half, r); }, Grey(0.62f));
  c.FillV([=](V2 p) { return sdBox(p, ctr - V2(0, lip / 2), half - V2(2, 2 + lip / 2), r - 2); }, Grey(top), Grey(bottom));
  // A soft highlight across the top.
  c.Fill([=](V2 p) { return sdBox(p, V2(ctr.x, r * 0.55f + 3), V2(half.x - r * 0.6f, r * 0.22f), r * 0.22f); },
         Grey(1.0f, 0.35f));
}

// Layers a plate, a base, barrels, a body and the level number, each painted over the one before.
// Ten levels share one turret shape, while the plate's rim and the body take their colours from
// TierColor() and TowerColor().
void TowerIcon(Canvas& c, int level) {
  const Color col = UIAtlas::TowerColor(level);
  const Color rim = UIAtlas::TierColor(level);
  // Subtracting 1 first keeps round numbers in the lower block: level 10 gives tier 0, 11 gives 1
  // and 50 gives 4.
  const int tier = (std::clamp(level, 1, 50) - 1) / 10;
  const float W = static_cast<float>(c.w);
  const V2 ctr(W / 2, W / 2);
  // The tier colour shows only as a 5 pixel rim, because the darker face painted next has its
  // sides 5 pixels further in.
  c.Fill([&](V2 p) { return sdBox(p, ctr, V2(W / 2 - 1), 22); }, rim);
  c.FillV([&](V2 p) { return sdBox(p, ctr, V2(W / 2 - 6), 18); }, Shade(col, 0.62f), Shade(col, 0.30f));
  c.Fill([&](V2 p) { return sdCircle(p, V2(W / 2, W * 0.40f), W * 0.36f); },
         [&](V2 p) { return Color(1, 1, 1, 0.18f * std::max(0.0f, 1.0f - glm::length(p - ctr) / (W * 0.45f))); });

  const Color body = col, dark = Shade(col, 0.55f);
  const float cx = W / 2, cy = W * 0.44f;
  // Base plate shared by every tier.
  const std::vector<V2> base = {{cx - 34, cy + 40}, {cx + 34, cy + 40}, {cx + 26, cy + 22}, {cx - 26, cy + 22}};
  c.Outlined(Poly(base), dark, kInk, 3);
  switch (tier) {
    case 0:
      // The barrel starts at the turret's middle and is painted first, so the body hides its lower
      // end.
      c.Outlined([&](V2 p) { return sdSegment(p, V2(cx, cy), V2(cx, cy - 40), 7); }, dark, kInk, 3);
      c.Outlined([&](V2 p) { return sdCircle(p, V2(cx, cy + 6), 24); }, body, kInk, 3);
      break;
    case 1:
      c.Outlined([&](V2 p) { return sdSegment(p, V2(cx, cy), V2(cx, cy - 42), 7); }, dark, kInk, 3);
      c.Outlined(
          [&](V2 p) {
            float d = sdBox(p, V2(cx, cy + 6), V2(24, 20), 3);
            // Taking the smaller distance joins shapes. Three battlements at -16, 0 and +16 merge
            // with the block and get one common outline.
            for (int i = -1; i <= 1; ++i) d = std::min(d, sdBox(p, V2(cx + 16.0f * i, cy - 16), V2(5, 6), 1));
            return d;
          },
          body, kInk, 3);
      break;
    case 2:
      // Steps from -1 to 1, which gives two parallel barrels 9 pixels to either side of the
      // middle.
      for (int s = -1; s <= 1; s += 2)
        c.Outlined([&](V2 p) { return sdSegment(p, V2(cx + 9.0f * s, cy), V2(cx + 9.0f * s, cy - 42), 6); }, dark, kInk, 3);
      c.Outlined(Poly(RegularPolygon(V2(cx, cy + 6), 27, 6, 0)), body, kInk, 3);
      break;
    case 3:
      // Three barrels leave one point and fan out, their ends 18 pixels apart.
      for (int s = -1; s <= 1; ++s)
        c.Outlined([&](V2 p) { return sdSegment(p, V2(cx, cy), V2(cx + 18.0f * s, cy - 40), 5); }, dark, kInk, 3);
      c.Outlined(Poly(StarPoints(V2(cx, cy + 6), 30, 18, 6)), body, kInk, 3);
      break;
    default: {
      const std::vector<V2> crown = {{cx - 30, cy + 22}, {cx + 30, cy + 22}, {cx + 34, cy - 16}, {cx + 16, cy - 2},
                                     {cx, cy - 30},      {cx - 16, cy - 2}, {cx - 34, cy - 16}};
      c.Outlined(Poly(crown), body, kInk, 3);
      c.Outlined(Poly(RegularPolygon(V2(cx, cy + 6), 10, 4, 0)), Color(0.85f, 0.98f, 1, 1),
                 kInk, 2);
      break;
    }
  }
  // Painted last so that the number lies over the turret's base. It is clamped like the tier, so
  // an out-of-range level shows the number whose look it has.
  Text(c, std::to_string(std::clamp(level, 1, 50)), 50, W / 2, W * 0.80f, Color(1), kInk, 4);
}

// A shield with `band` stars and a chevron below them; the layout is made for 1 to 5 stars.
void Emblem(Canvas& c, int band) {
  const float W = static_cast<float>(c.w), cx = W / 2;
  const std::vector<V2> shield = {{cx - 58, 22}, {cx + 58, 22}, {cx + 58, 86}, {cx, W - 14}, {cx - 58, 86}};
  // The minus 5 grows the shield by five pixels, which leaves a dark border once the shield itself
  // is painted on top.
  c.Fill([&](V2 p) { return sdPolygon(p, shield) - 5; }, kInk);
  c.FillV(Poly(shield), Grey(0.98f), Grey(0.72f));
  const std::vector<V2> inner = {{cx - 46, 34}, {cx + 46, 34}, {cx + 46, 82}, {cx, W - 32}, {cx - 46, 82}};
  c.Fill([&](V2 p) { return std::abs(sdPolygon(p, inner)) - 2; }, Grey(0.55f));
  // One to five stars: the band.
  const int n = band;
  const float r = n <= 3 ? 17.0f : 13.0f;
  for (int i = 0; i < n; ++i) {
    float x, y;
    if (n <= 3) {
      // Centres the row: two stars stand at -19 and +19 from the middle, three at -38, 0 and +38.
      x = cx + (static_cast<float>(i) - (n - 1) / 2.0f) * 38.0f;
      y = 68;
    } else {
      const int row = i < 3 ? 0 : 1;
      // Four stars split into 3 and 1, five into 3 and 2; each row is centred by itself.
      const int inRow = row == 0 ? 3 : n - 3;
      const int k = row == 0 ? i : i - 3;
      x = cx + (static_cast<float>(k) - (inRow - 1) / 2.0f) * 30.0f;
      y = row == 0 ? 58.0f : 88.0f;
    }
    c.Outlined(Poly(StarPoints(V2(x, y), r, r * 0.45f, 5)), kGold, kGoldDark, 2);
  }
  // A chevron under the stars.
  const float y = n <= 3 ? 100.0f : 112.0f;
  // Two strokes meeting at y + 12 form a V, joined into one shape so that their overlap is not
  // blended twice.
  c.Fill([&](V2 p) { return std::min(sdSegment(p, V2(cx - 22, y), V2(cx, y + 12), 4), sdSegment(p, V2(cx + 22, y), V2(cx, y + 12), 4)); },
         Grey(0.35f));
}

// Points are fractions of the canvas size; both sound pictures use this shape.
Sdf Speaker(float W) {
  return Poly({{W * 0.18f, W * 0.38f}, {W * 0.32f, W * 0.38f}, {W * 0.52f, W * 0.20f}, {W * 0.52f, W * 0.80f},
               {W * 0.32f, W * 0.62f}, {W * 0.18f, W * 0.62f}});
}

// Lists all pictures. The order here becomes the index order of the atlas, and names should be
// unique because the lookup stops at the first match. UIAnchor::coversScreen() depends on the name
// "white".
std::vector<PictureRecipe> AllRecipes() {
  std::vector<PictureRecipe> s;
  // Uses one border width for all four sides; pictures with uneven borders are pushed directly.
  auto add = [&](std::string n, int w, int h, int b, std::function<void(Canvas&)> f) {
    s.push_back({std::move(n), w, h, b, b, b, b, std::move(f)});
  };
  // Set texel by texel with no softened edge, so the picture stays solid when stretched to any
  // size.
  add("white", 8, 8, 0, [](Canvas& c) { std::fill(c.px.begin(), c.px.end(), Color(1)); });
  add("panel", 96, 96, 40, [](Canvas& c) {
    const V2 ctr(48, 48);
    c.Fill([&](V2 p) { return sdBox(p, ctr, V2(47), 32); }, Grey(0.70f));
    c.FillV([&](V2 p) { return sdBox(p, ctr, V2(43), 28); }, Grey(1.0f), Grey(0.90f));
  });
  add("panel_flat", 64, 64, 24, [](Canvas& c) { c.Fill([](V2 p) { return sdBox(p, V2(32), V2(31), 20); }, Grey(1)); });
  add("button", 128, 128, 48, [](Canvas& c) { RoundedShaded(c, 40, 1.0f, 0.80f, 8); });
  add("button_circle", 128, 128, 0, [](Canvas& c) {
    c.Fill([](V2 p) { return sdCircle(p, V2(64), 63); }, Grey(0.62f));
    c.FillV([](V2 p) { return sdCircle(p, V2(64, 61), 58); }, Grey(1.0f), Grey(0.80f));
    c.Fill([](V2 p) { return sdCircle(p, V2(64, 34), 30); }, Grey(1.0f, 0.25f));
  });
  // The absolute distance makes a 7 pixel wide ring out of the box; at half size 44 its outer edge
  // lies at 47.5, just inside the canvas.
  add("frame", 96, 96, 36, [](Canvas& c) { c.Fill([](V2 p) { return std::abs(sdBox(p, V2(48), V2(44), 28)) - 3.5f; }, Grey(1)); });
  s.push_back({"tab", 128, 96, 44, 44, 44, 8, [](Canvas& c) {
                 // The box reaches down to y = 140 on a canvas 96 high, so only the upper corners
                 // appear rounded and the bottom is cut straight.
                 c.Fill([](V2 p) { return sdBox(p, V2(64, 70), V2(63, 70), 36); }, Grey(0.65f));
                 c.FillV([](V2 p) { return sdBox(p, V2(64, 72), V2(59, 70), 32); }, Grey(1.0f), Grey(0.88f));
               }});
  add("bar_bg", 64, 32, 15, [](Canvas& c) {
    c.Fill([](V2 p) { return sdBox(p, V2(32, 16), V2(31, 15), 15); }, Grey(0.12f, 0.9f));
    c.Fill([](V2 p) { return sdBox(p, V2(32, 18), V2(28, 11), 11); }, Grey(0.22f, 0.9f));
  });
  add("bar_fill", 64, 32, 15, [](Canvas& c) {
    c.FillV([](V2 p) { return sdBox(p, V2(32, 16), V2(31, 15), 15); }, Grey(1.0f), Grey(0.78f));
    c.Fill([](V2 p) { return sdBox(p, V2(32, 10), V2(24, 3), 3); }, Grey(1.0f, 0.45f));
  });
  add("circle", 64, 64, 0, [](Canvas& c) { c.Fill([](V2 p) { return sdCircle(p, V2(32), 31); }, Grey(1)); });
  add("ring", 64, 64, 0, [](Canvas& c) { c.Fill([](V2 p) { return std::abs(sdCircle(p, V2(32), 27)) - 4; }, Grey(1)); });
  add("glow", 128, 128, 0, [](Canvas& c) {
    c.Fill([](V2 p) { return sdCircle(p, V2(64), 63); },
           [](V2 p) {
             // Opacity falls with the square of the distance from the rim: 1 in the middle, 0.25
             // halfway out, 0 at the edge.
             const float t = std::max(0.0f, 1.0f - glm::length(p - V2(64)) / 63.0f);
             return Color(1, 1, 1, t * t);
           });
  });
  add("shadow", 64, 64, 28, [](Canvas& c) {
    c.Fill([](V2 p) { return sdBox(p, V2(32), V2(31), 30); },
           [](V2 p) {
             // The depth inside the shape sets the darkness. It reaches the full 0.6 at 24 pixels
             // from the edge, so 12 pixels give 0.3.
             const float d = -sdBox(p, V2(32), V2(31), 30);
             return Color(0, 0, 0, std::clamp(d / 24.0f, 0.0f, 1.0f) * 0.6f);
           });
  });
  add("check", 96, 96, 0, [](Canvas& c) {
    auto f = [](V2 p) { return std::min(sdSegment(p, V2(20, 50), V2(40, 72), 8), sdSegment(p, V2(40, 72), V2(78, 26), 8)); };
    c.Outlined(f, Color(0.35f, 0.90f, 0.35f, 1), kInk, 4);
  });
  add("lock", 128, 128, 0, [](Canvas& c) {
    // Taking the larger distance keeps what two shapes share: the ring and the half plane above y
    // = 64, which leaves an arch. The body painted next covers its open ends.
    c.Outlined([](V2 p) { return std::max(std::abs(sdCircle(p, V2(64, 48), 24)) - 7, p.y - 64); },
               Grey(0.80f), kInk, 4);
    c.Outlined([](V2 p) { return sdBox(p, V2(64, 80), V2(40, 30), 8); }, kGold, kInk, 4);
    c.Fill([](V2 p) { return std::min(sdCircle(p, V2(64, 74), 8), sdBox(p, V2(64, 88), V2(3.5f, 10), 2)); }, kGoldDark);
  });
  add("ads", 128, 128, 0, [](Canvas& c) {
    c.Outlined([](V2 p) { return sdBox(p, V2(54, 64), V2(38, 28), 8); }, Grey(1), kInk, 4);
    c.Outlined(Poly({{92, 64}, {118, 42}, {118, 86}}), Grey(1), kInk, 4);
    c.Fill(Poly({{44, 48}, {68, 64}, {44, 80}}), kInk);
  });
  add("play", 96, 96, 0, [](Canvas& c) { c.Outlined(Poly({{30, 18}, {80, 48}, {30, 78}}), Grey(1), kInk, 4); });
  add("back", 96, 96, 0, [](Canvas& c) {
    auto f = [](V2 p) {
      return std::min({sdSegment(p, V2(22, 48), V2(76, 48), 8), sdSegment(p, V2(22, 48), V2(46, 24), 8),
                       sdSegment(p, V2(22, 48), V2(46, 72), 8)});
    };
    c.Outlined(f, Grey(1), kInk, 4);
  });
  add("close", 96, 96, 0, [](Canvas& c) {
    auto f = [](V2 p) { return std::min(sdSegment(p, V2(26, 26), V2(70, 70), 9), sdSegment(p, V2(70, 26), V2(26, 70), 9)); };
    c.Outlined(f, Grey(1), kInk, 4);
  });
  add("sound_on", 128, 128, 0, [](Canvas& c) {
    c.Outlined(Speaker(128), Grey(1), kInk, 4);
    for (int i = 0; i < 2; ++i) {
      const float r = 22.0f + 18.0f * static_cast<float>(i);
      // Rings of radius 22 and 40 are cut off left of x = 66, which leaves two arcs on the
      // speaker's right.
      c.Outlined([r](V2 p) { return std::max(std::abs(sdCircle(p, V2(60, 64), r)) - 4.5f, 66.0f - p.x); }, Grey(1), kInk, 3);
    }
  });
  add("sound_off", 128, 128, 0, [](Canvas& c) {
    c.Outlined(Speaker(128), Grey(0.8f), kInk, 4);
    auto x = [](V2 p) { return std::min(sdSegment(p, V2(78, 48), V2(108, 80), 6), sdSegment(p, V2(108, 48), V2(78, 80), 6)); };
    c.Outlined(x, Color(0.95f, 0.3f, 0.3f, 1), kInk, 3);
  });
  // Shared by both shadow pictures; the flag picks the ground shadow and light block, or the grey
  // block with a stroke across it.
  auto shadowPic = [](Canvas& c, bool on) {
    // An ellipse measured in scaled space. Multiplying by the shorter half axis, 12, keeps the
    // result from overstating the real distance, as the block test in Fill() requires.
    if (on) c.Fill([](V2 p) { return (glm::length((p - V2(76, 96)) / V2(40, 12)) - 1.0f) * 12.0f; }, Grey(0.1f, 0.55f));
    c.Outlined([](V2 p) { return sdBox(p, V2(56, 62), V2(26, 26), 4); }, on ? Grey(1) : Grey(0.8f), kInk, 4);
    c.Outlined([](V2 p) { return sdCircle(p, V2(98, 28), 14); }, kGold, kInk, 3);
    if (!on) {
      auto x = [](V2 p) { return sdSegment(p, V2(24, 104), V2(104, 24), 6); };
      c.Outlined(x, Color(0.95f, 0.3f, 0.3f, 1), kInk, 3);
    }
  };
  add("shadow_on", 128, 128, 0, [shadowPic](Canvas& c) { shadowPic(c, true); });
  add("shadow_off", 128, 128, 0, [shadowPic](Canvas& c) { shadowPic(c, false); });
  add("settings", 128, 128, 0, [](Canvas& c) {
    auto gear = [](V2 p) {
      const V2 d = p - V2(64);
      const float a = std::atan2(d.y, d.x);
      // The cosine gives eight waves around the circle, and scaling by 3 before clamping flattens
      // them into teeth. The radius runs between 32 and 48.
      const float teeth = std::clamp(std::cos(a * 8.0f) * 3.0f, -1.0f, 1.0f);
      const float r = 40.0f + teeth * 8.0f;
      // Keeps the gear outside a hole of radius 15 in its middle.
      return std::max(glm::length(d) - r, -(glm::length(d) - 15.0f));
    };
    // The radius changes steeply at the sides of the teeth, so this value can overstate the
    // distance. The last argument turns the block test off and samples each pixel.
    c.Outlined(gear, Grey(1), kInk, 4, false);
  });
  add("user", 128, 128, 0, [](Canvas& c) {
    c.Outlined([](V2 p) { return sdCircle(p, V2(64, 42), 22); }, Grey(1), kInk, 4);
    // A large circle cut off below y = 112 serves as the shoulders.
    c.Outlined([](V2 p) { return std::max(sdCircle(p, V2(64, 120), 46), p.y - 112.0f); }, Grey(1), kInk, 4);
  });
  add("tower", 128, 128, 0, [](Canvas& c) {
    c.Outlined(Poly({{30, 110}, {98, 110}, {86, 84}, {42, 84}}), Grey(0.85f), kInk, 4);
    c.Outlined([](V2 p) { return sdSegment(p, V2(64, 64), V2(64, 18), 8); }, Grey(0.7f), kInk, 4);
    c.Outlined([](V2 p) { return sdCircle(p, V2(64, 70), 26); }, Grey(1), kInk, 4);
  });
  add("power", 128, 128, 0, [](Canvas& c) {
    c.Outlined(Poly({{74, 10}, {30, 72}, {60, 72}, {50, 118}, {98, 52}, {68, 52}}),
               Color(1.0f, 0.85f, 0.2f, 1), kInk, 4);
  });
  add("speed", 128, 128, 0, [](Canvas& c) {
    for (int i = 0; i < 2; ++i) {
      const float x = 36.0f + 34.0f * static_cast<float>(i);
      c.Outlined([x](V2 p) { return std::min(sdSegment(p, V2(x, 30), V2(x + 26, 64), 9), sdSegment(p, V2(x + 26, 64), V2(x, 98), 9)); },
                 Color(0.35f, 0.85f, 1.0f, 1), kInk, 4);
    }
  });
  add("offer", 128, 128, 0, [](Canvas& c) {
    // The negated circle cuts the hole out of the tag, and the rim follows the hole as well. The
    // polygon is kept inside the function object.
    c.Outlined([tag = Poly({{20, 64}, {52, 26}, {110, 26}, {110, 102}, {52, 102}})](V2 p) { return std::max(tag(p), -sdCircle(p, V2(46, 64), 8)); },
               Color(1.0f, 0.45f, 0.35f, 1), kInk, 4);
    // A rim of 0 skips the widening step, so the rim colour has no effect here.
    Text(c, "%", 52, 80, 64, Color(1), kInk, 0);
  });
  add("box", 128, 128, 0, [](Canvas& c) {
    c.Outlined([](V2 p) { return sdBox(p, V2(64, 78), V2(42, 34), 4); }, Color(0.85f, 0.35f, 0.95f, 1), kInk, 4);
    c.Outlined([](V2 p) { return sdBox(p, V2(64, 44), V2(48, 10), 4); }, Color(0.95f, 0.5f, 1.0f, 1), kInk, 4);
    c.Fill([](V2 p) { return sdBox(p, V2(64, 74), V2(7, 40), 1); }, kGold);
    c.Outlined([](V2 p) { return std::min(sdCircle(p, V2(50, 26), 10), sdCircle(p, V2(78, 26), 10)); }, kGold, kInk, 3);
  });
  add("star", 128, 128, 0, [](Canvas& c) {
    c.Outlined(Poly(StarPoints(V2(64, 68), 56, 24, 5)), kGold, kGoldDark, 4);
  });
  add("arrow_up", 96, 96, 0, [](Canvas& c) {
    c.Outlined(Poly({{48, 10}, {86, 50}, {62, 50}, {62, 86}, {34, 86}, {34, 50}, {10, 50}}),
               Color(0.35f, 0.9f, 0.4f, 1), kInk, 4);
  });
  add("arrow_down", 96, 96, 0, [](Canvas& c) {
    c.Outlined(Poly({{48, 86}, {86, 46}, {62, 46}, {62, 10}, {34, 10}, {34, 46}, {10, 46}}),
               Color(0.95f, 0.35f, 0.3f, 1), kInk, 4);
  });
  add("hand", 128, 128, 0, [](Canvas& c) {
    // All parts are joined before outlining, so the dark rim runs round the whole hand and not
    // between the fingers.
    auto hand = [](V2 p) {
      float d = sdSegment(p, V2(52, 22), V2(52, 70), 11);                                   // pointing finger
      d = std::min(d, sdBox(p, V2(66, 88), V2(30, 26), 14));                               // palm
      d = std::min(d, sdSegment(p, V2(72, 62), V2(72, 74), 9));                            // folded fingers
      d = std::min(d, sdSegment(p, V2(88, 66), V2(88, 78), 9));
      d = std::min(d, sdSegment(p, V2(38, 80), V2(28, 66), 8));                            // thumb
      return d;
    };
    c.Outlined(hand, Grey(1), kInk, 4);
  });
  add("spinner", 128, 128, 0, [](Canvas& c) {
    for (int i = 0; i < 8; ++i) {
      // Eight dots, 45 degrees apart, starting at the top and running clockwise. Opacity drops by
      // a ninth per dot, so the last one still has about 0.22.
      const float a = glm::radians(-90.0f + 45.0f * static_cast<float>(i));
      const V2 p0 = V2(64) + V2(std::cos(a), std::sin(a)) * 44.0f;
      const float alpha = 1.0f - static_cast<float>(i) / 9.0f;
      c.Fill([p0](V2 p) { return sdCircle(p, p0, 12); }, Grey(1, alpha));
    }
  });
  add("coin", 128, 128, 0, [](Canvas& c) {
    c.Fill([](V2 p) { return sdCircle(p, V2(64), 62); }, kGoldDark);
    // The face sits 3 pixels above the rim's centre and is 6 smaller in radius, which leaves 3
    // pixels of rim at the top but 9 at the bottom.
    c.FillV([](V2 p) { return sdCircle(p, V2(64, 61), 56); }, Color(1.0f, 0.90f, 0.40f, 1), kGold);
    c.Fill([](V2 p) { return std::abs(sdCircle(p, V2(64, 61), 44)) - 2.5f; }, kGoldDark);
    c.Fill(Poly(StarPoints(V2(64, 64), 30, 13, 5)), Color(1.0f, 0.96f, 0.70f, 1));
  });
  add("money", 128, 128, 0, [](Canvas& c) {
    const Color green{0.30f, 0.78f, 0.40f, 1};
    // The darker note is painted first and 12 pixels lower, so its lower edge shows beneath the
    // front one.
    c.Outlined([](V2 p) { return sdBox(p, V2(64, 70), V2(56, 32), 6); }, Shade(green, 0.75f), kInk, 3);
    c.Outlined([](V2 p) { return sdBox(p, V2(64, 58), V2(56, 32), 6); }, green, kInk, 3);
    c.Fill([](V2 p) { return std::abs(sdBox(p, V2(64, 58), V2(46, 22), 4)) - 1.5f; }, Shade(green, 0.6f));
    Text(c, "$", 56, 64, 58, Color(1, 1, 1, 1), Shade(green, 0.5f), 3);
  });
  s.push_back({"toggle_on", 128, 64, 0, 0, 0, 0, [](Canvas& c) {
                 c.Outlined([](V2 p) { return sdBox(p, V2(64, 32), V2(58, 26), 26); }, Color(0.35f, 0.85f, 0.40f, 1), kInk, 3);
                 // The knob sits 26 pixels right of the middle here and 26 left in "toggle_off",
                 // so swapping the pictures moves only the knob.
                 c.Outlined([](V2 p) { return sdCircle(p, V2(90, 32), 21); }, Grey(1), kInk, 2);
               }});
  s.push_back({"toggle_off", 128, 64, 0, 0, 0, 0, [](Canvas& c) {
                 c.Outlined([](V2 p) { return sdBox(p, V2(64, 32), V2(58, 26), 26); }, Grey(0.55f), kInk, 3);
                 c.Outlined([](V2 p) { return sdCircle(p, V2(38, 32), 21); }, Grey(0.92f), kInk, 2);
               }});
  // The level is captured by value because the painter runs later, when the loop has long ended.
  for (int level = 1; level <= 50; ++level)
    add(std::to_string(level), 128, 128, 0, [level](Canvas& c) { TowerIcon(c, level); });
  const char* bands[] = {"Lv1-9", "Lv10-19", "Lv20-29", "Lv30-39", "Lv40-50"};
  // Band b is drawn with b + 1 stars, so the order of the names decides the star count.
  for (int b = 0; b < 5; ++b) add(bands[b], 160, 160, 0, [b](Canvas& c) { Emblem(c, b + 1); });
  return s;
}

// Built on first use and kept. The constructor and Pixels() both index this same list.
std::vector<PictureRecipe>& Recipes() {
  static std::vector<PictureRecipe> recipes = AllRecipes();
  return recipes;
}

}  // namespace

// Levels are clamped to 1 to 50. Level 25 has tier 2 and step 4, which gives hue 0.98, saturation
// 0.71 and value 0.92. Hues above 1, such as 1.48 for level 10, are wrapped in Hsv().
Color UIAtlas::TowerColor(int level) {
  const int i = std::clamp(level, 1, 50) - 1;
  const int tier = i / 10, step = i % 10;
  // Ten hues a block, starting at blue; later blocks a little deeper.
  const float hue = 0.58f + static_cast<float>(step) * 0.1f;
  const float sat = 0.55f + 0.08f * static_cast<float>(tier);
  const float val = 0.98f - 0.03f * static_cast<float>(tier);
  return Hsv(hue, std::min(sat, 0.9f), val);
}

Color UIAtlas::TierColor(int level) {
  static const Color kTiers[5] = {{0.80f, 0.52f, 0.30f, 1}, {0.78f, 0.82f, 0.88f, 1}, {1.00f, 0.80f, 0.22f, 1},
                                  {0.90f, 0.20f, 0.35f, 1}, {0.55f, 0.95f, 1.00f, 1}};
  // The same blocks of ten as the turret shapes: levels 1 to 10 take the first colour, 41 to 50
  // the last.
  return kTiers[(std::clamp(level, 1, 50) - 1) / 10];
}

// The one atlas, made on first use; C++ runs this initialization once even if several threads
// arrive together.
UIAtlas& UIAtlas::Shared() {
  static UIAtlas atlas;
  return atlas;
}

UIAtlas::UIAtlas() {
  const std::vector<PictureRecipe>& recipes = Recipes();
  // Shelf packing, tallest first; the order of `sprites_` stays the declaration order.
  std::vector<size_t> order(recipes.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorting by height keeps similar pictures on one shelf and wastes less room. Equal heights keep
  // their declared order, so the layout is the same in each run.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return recipes[a].h > recipes[b].h; });
  sprites_.resize(recipes.size());
  int x = 0, y = 0, shelf = 0;
  for (size_t k : order) {
    const PictureRecipe& sp = recipes[k];
    const int cw = sp.w + 2 * kExtrude, ch = sp.h + 2 * kExtrude;
    // Starts a new shelf below the tallest cell of the current one. The five 160 pixel emblems
    // take 164 each and end at 820, one 128 pixel cell brings that to 952, and the next would
    // reach 1084, so it moves down to y = 164.
    if (x + cw > kAtlasWidth) {
      x = 0;
      y += shelf;
      shelf = 0;
    }
    UISpriteData& d = sprites_[k];
    d.name = sp.name;
    // The stored position is that of the picture itself, past the repeated edge texels, so texture
    // coordinates built from it leave the margin out.
    d.x = x + kExtrude;
    d.y = y + kExtrude;
    d.width = sp.w;
    d.height = sp.h;
    d.borderLeft = sp.bl;
    d.borderRight = sp.br;
    d.borderTop = sp.bt;
    d.borderBottom = sp.bb;
    x += cw;
    shelf = std::max(shelf, ch);
  }
  width_ = kAtlasWidth;
  // Doubles from 64 until the last shelf fits, so the height is a power of two.
  height_ = 64;
  while (height_ < y + shelf) height_ *= 2;
}

// Returns null for an unknown name. The pointer refers into sprites_, which belongs to the atlas.
const UISpriteData* UIAtlas::GetSprite(std::string_view name) const {
  const int i = IndexOf(name);
  return i < 0 ? nullptr : &sprites_[static_cast<size_t>(i)];
}

// A plain search through the list, with -1 for no match. UISprite keeps the index it gets, so this
// does not run for each draw.
int UIAtlas::IndexOf(std::string_view name) const {
  for (size_t i = 0; i < sprites_.size(); ++i)
    if (sprites_[i].name == name) return static_cast<int>(i);
  return -1;
}

// Paints everything on the first call and returns the kept buffer afterwards.
const std::vector<uint8_t>& UIAtlas::Pixels() {
  if (!pixels_.empty()) return pixels_;
  // Four bytes per texel, starting fully transparent. The buffer gets its full size before the
  // parallel part, so the workers write into memory that no longer moves.
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
  const std::vector<PictureRecipe>& recipes = Recipes();
  FontAtlas::Shared();  // made before the painters share it
  // Each worker paints one picture on its own canvas and writes only to that picture's cell. The
  // cells do not overlap, so the writes need no lock.
  ParallelFor(recipes.size(), [&](size_t k) {
    const PictureRecipe& sp = recipes[k];
    const UISpriteData& d = sprites_[k];
    Canvas c(sp.w, sp.h);
    sp.paint(c);
    for (int yy = -kExtrude; yy < sp.h + kExtrude; ++yy)
      for (int xx = -kExtrude; xx < sp.w + kExtrude; ++xx) {
        // The loops run 2 texels past each side and the source position is clamped, so x = -2 and
        // x = -1 both repeat column 0.
        const int sx = std::clamp(xx, 0, sp.w - 1), sy = std::clamp(yy, 0, sp.h - 1);
        const Color p = c.px[static_cast<size_t>(sy * sp.w + sx)];
        const float a = p.a;
        // Undoes the multiplication by alpha: 0.5 in all channels becomes white with alpha 0.5.
        // Empty texels are stored as transparent white, which also avoids dividing by zero and
        // keeps filtering from darkening the edges.
        const Color straight = a > 1e-4f ? Color(p.r / a, p.g / a, p.b / a, a) : Color(1, 1, 1, 0);
        uint8_t* o = &pixels_[(static_cast<size_t>(d.y + yy) * static_cast<size_t>(width_) + static_cast<size_t>(d.x + xx)) * 4];
        // Adding 0.5 rounds to the nearest byte, so 0.5 becomes 128 and 1 becomes 255.
        for (int ch = 0; ch < 4; ++ch) o[ch] = static_cast<uint8_t>(std::clamp(straight[ch], 0.0f, 1.0f) * 255.0f + 0.5f);
      }
  });
  return pixels_;
}
