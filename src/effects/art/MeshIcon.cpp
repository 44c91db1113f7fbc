#include "effects/art/MeshIcon.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

struct Projected {
  float x, y, z;  // pixels of the supersampled raster (y down), depth along the view (larger is farther)
};

float Edge(const Projected& a, const Projected& b, float px, float py) {
  return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

/// The model's vertices seen along the view, fitted into a raster of w x h samples (y down).
struct Raster {
  int W = 0, H = 0;
  Vector3 fwd{0.0f}, light{0.0f};
  std::vector<Projected> p;
};

/// Samples of the raster: each holds the colour of the nearest face over it (alpha 1), or none.
std::vector<Color> RasteriseFaces(const Mesh& mesh, const MeshIcon::View& view, const Raster& r) {
  const int W = r.W, H = r.H;
  const Vector3& fwd = r.fwd;
  const Vector3& light = r.light;
  const std::vector<Projected>& p = r.p;
  std::vector<float> depth(static_cast<size_t>(W) * static_cast<size_t>(H), std::numeric_limits<float>::max());
  std::vector<Color> colour(depth.size(), Color(0.0f));
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const uint32_t ia = mesh.indices[t], ib = mesh.indices[t + 1], ic = mesh.indices[t + 2];
    if (ia >= p.size() || ib >= p.size() || ic >= p.size()) continue;
    const MeshVertex& va = mesh.vertices[ia];
    // Faces carry one normal on all three corners; a face turned away from the eye is never seen.
    if (glm::dot(va.normal, fwd) >= 0.0f) continue;
    const Projected &a = p[ia], &b = p[ib], &c = p[ic];
    const float area = Edge(a, b, c.x, c.y);
    if (std::abs(area) < 1e-6f) continue;
    const float lit = view.ambient + view.diffuse * std::max(0.0f, glm::dot(va.normal, light));
    const Color col(std::min(va.color.r * lit, 1.0f), std::min(va.color.g * lit, 1.0f),
                    std::min(va.color.b * lit, 1.0f), 1.0f);
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(W - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(H - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    // Barycentric weights as planes in pixel space, stepped along each row.
    const float inv = 1.0f / area;
    struct Plane {
      float dx, dy, c;
    };
    auto plane = [inv](const Projected& from, const Projected& to) {
      // Edge(from, to, x, y) = (to.x - from.x) * (y - from.y) - (to.y - from.y) * (x - from.x)
      const float ex = -(to.y - from.y) * inv, ey = (to.x - from.x) * inv;
      return Plane{ex, ey, -(ex * from.x + ey * from.y)};
    };
    const Plane e0 = plane(b, c), e1 = plane(c, a), e2 = plane(a, b);
    const float zdx = e0.dx * a.z + e1.dx * b.z + e2.dx * c.z;
    for (int y = y0; y <= y1; ++y) {
      const float px = static_cast<float>(x0) + 0.5f, py = static_cast<float>(y) + 0.5f;
      float w0 = e0.dx * px + e0.dy * py + e0.c, w1 = e1.dx * px + e1.dy * py + e1.c;
      float w2 = e2.dx * px + e2.dy * py + e2.c;
      float z = w0 * a.z + w1 * b.z + w2 * c.z;
      size_t at = static_cast<size_t>(y) * static_cast<size_t>(W) + static_cast<size_t>(x0);
      for (int x = x0; x <= x1; ++x, ++at, w0 += e0.dx, w1 += e1.dx, w2 += e2.dx, z += zdx) {
        if (w0 < 0.0f || w1 < 0.0f || w2 < 0.0f || z >= depth[at]) continue;
        depth[at] = z;
        colour[at] = col;
      }
    }
  }

  return colour;
}

/// The rim of `view` under the model: its silhouette (`cover`, per picture pixel) grown by rimPx.
void PaintRim(UICanvas& canvas, const MeshIcon::View& view, const std::vector<float>& cover) {
  const size_t n = cover.size();
  // The rim: the silhouette grown by rimPx, under the model. Only the neighbourhood of the model's
  // pixels is visited, and pixels the model covers whole need no rim.
  const int r = static_cast<int>(std::ceil(view.rimPx));
  {
    int bx0 = canvas.w, by0 = canvas.h, bx1 = -1, by1 = -1;
    for (int y = 0; y < canvas.h; ++y)
      for (int x = 0; x < canvas.w; ++x)
        if (cover[static_cast<size_t>(y * canvas.w + x)] > 0.0f) {
          bx0 = std::min(bx0, x);
          by0 = std::min(by0, y);
          bx1 = std::max(bx1, x);
          by1 = std::max(by1, y);
        }
    std::vector<float> falloff;
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx)
        falloff.push_back(std::clamp(view.rimPx + 0.5f - std::sqrt(static_cast<float>(dx * dx + dy * dy)), 0.0f, 1.0f));
    // Pixels within r (in x and in y) of some covered pixel: two passes of a running maximum.
    std::vector<uint8_t> rows(n, 0), near(n, 0);
    for (int y = 0; y < canvas.h; ++y)
      for (int x = 0; x < canvas.w; ++x)
        if (cover[static_cast<size_t>(y * canvas.w + x)] > 0.0f)
          for (int xx = std::max(0, x - r); xx <= std::min(canvas.w - 1, x + r); ++xx)
            rows[static_cast<size_t>(y * canvas.w + xx)] = 1;
    for (int y = 0; y < canvas.h; ++y)
      for (int x = 0; x < canvas.w; ++x)
        if (rows[static_cast<size_t>(y * canvas.w + x)])
          for (int yy = std::max(0, y - r); yy <= std::min(canvas.h - 1, y + r); ++yy)
            near[static_cast<size_t>(yy * canvas.w + x)] = 1;
    for (int y = std::max(0, by0 - r); y <= std::min(canvas.h - 1, by1 + r); ++y)
      for (int x = std::max(0, bx0 - r); x <= std::min(canvas.w - 1, bx1 + r); ++x) {
        const size_t at = static_cast<size_t>(y * canvas.w + x);
        if (!near[at] || cover[at] >= 1.0f) continue;
        float grown = 0.0f;
        size_t tap = 0;
        for (int dy = -r; dy <= r; ++dy)
          for (int dx = -r; dx <= r; ++dx, ++tap) {
            const int xx = x + dx, yy = y + dy;
            if (xx < 0 || yy < 0 || xx >= canvas.w || yy >= canvas.h) continue;
            grown = std::max(grown, cover[static_cast<size_t>(yy * canvas.w + xx)] * falloff[tap]);
          }
        canvas.Blend(x, y, view.rim, grown);
      }
  }
}

}  // namespace

void MeshIcon::Paint(UICanvas& canvas, const Mesh& mesh, const View& view) {
  if (mesh.indices.size() < 3 || canvas.w <= 0 || canvas.h <= 0) return;
  const int ss = std::clamp(view.supersample, 1, 8);
  const int W = canvas.w * ss, H = canvas.h * ss;

  // A left-handed, y-up basis: forward from the eye to the model, right, up.
  const Vector3 fwd = -glm::normalize(view.toEye);
  const Vector3 right = glm::normalize(glm::cross(Vector3(0.0f, 1.0f, 0.0f), fwd));
  const Vector3 up = glm::cross(fwd, right);
  const Vector3 light = glm::normalize(view.toLight);

  float minX = std::numeric_limits<float>::max(), maxX = -minX, minY = minX, maxY = -minX;
  for (const MeshVertex& v : mesh.vertices) {
    const float x = glm::dot(v.position, right), y = glm::dot(v.position, up);
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  const float spanX = std::max(maxX - minX, 1e-4f), spanY = std::max(maxY - minY, 1e-4f);
  const float border = view.margin * static_cast<float>(std::min(W, H)) + view.rimPx * static_cast<float>(ss);
  const float scale =
      std::min((static_cast<float>(W) - 2.0f * border) / spanX, (static_cast<float>(H) - 2.0f * border) / spanY);
  const float offX = (static_cast<float>(W) - spanX * scale) * 0.5f;
  const float offY = (static_cast<float>(H) - spanY * scale) * 0.5f;

  Raster ras;
  ras.W = W;
  ras.H = H;
  ras.fwd = fwd;
  ras.light = light;
  std::vector<Projected>& p = ras.p;
  p.resize(mesh.vertices.size());
  for (size_t i = 0; i < p.size(); ++i) {
    const Vector3& v = mesh.vertices[i].position;
    p[i] = {(glm::dot(v, right) - minX) * scale + offX, (maxY - glm::dot(v, up)) * scale + offY, glm::dot(v, fwd)};
  }

  const std::vector<Color> colour = RasteriseFaces(mesh, view, ras);

  // Down to the picture's pixels: the mean colour of the covered samples and their share as coverage.
  const size_t n = static_cast<size_t>(canvas.w) * static_cast<size_t>(canvas.h);
  std::vector<Color> model(n, Color(0.0f));
  std::vector<float> cover(n, 0.0f);
  const float perPixel = 1.0f / static_cast<float>(ss * ss);
  for (int y = 0; y < canvas.h; ++y)
    for (int x = 0; x < canvas.w; ++x) {
      Color sum(0.0f);
      for (int sy = 0; sy < ss; ++sy)
        for (int sx = 0; sx < ss; ++sx) sum += colour[static_cast<size_t>(y * ss + sy) * W + (x * ss + sx)];
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(canvas.w) + static_cast<size_t>(x);
      cover[at] = sum.a * perPixel;
      if (sum.a > 0.0f) model[at] = Color(sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, 1.0f);
    }

  if (view.rimPx > 0.0f) PaintRim(canvas, view, cover);
  for (size_t at = 0; at < n; ++at)
    if (cover[at] > 0.0f)
      canvas.Blend(static_cast<int>(at % static_cast<size_t>(canvas.w)),
                   static_cast<int>(at / static_cast<size_t>(canvas.w)), model[at], cover[at]);
}
