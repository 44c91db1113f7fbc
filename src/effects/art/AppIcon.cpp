/*
 * Draws the app icon in software and returns it as RGBA bytes, top row first. Render paints a sky
 * gradient and a lane on a canvas four times the icon's size, then rasterises the tower mesh over
 * them with one shade per triangle and a depth buffer. Last, it averages each 4 by 4 block into
 * one pixel, whose alpha comes from a rounded-square mask.
 */
#include "effects/art/AppIcon.h"

#include <algorithm>
#include <cmath>

#include "effects/art/ArtPalette.h"
#include "effects/art/ModelFactory.h"
#include "engine/mesh.h"

namespace {

using P = ArtPalette;

struct Canvas {
  int n;
  std::vector<float> rgb;    // n*n*3
  std::vector<float> depth;  // n*n, larger is nearer
  Canvas(int size)
      : n(size), rgb(static_cast<size_t>(size * size * 3), 0.0f), depth(static_cast<size_t>(size * size), -1e9f) {}
  void Put(int x, int y, const Vector3& c) {
    const size_t i = static_cast<size_t>(y * n + x);
    rgb[i * 3] = c.x, rgb[i * 3 + 1] = c.y, rgb[i * 3 + 2] = c.z;
  }
};

/// Fills a triangle given in canvas pixels (x right, y down) with depth z (larger nearer).
void Triangle(Canvas& cv, const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& col) {
  // Twice the signed area. Dividing by it makes the weights positive inside for either winding, so
  // triangles are not culled by facing; near-zero areas are dropped before they can be divisors.
  const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  if (std::fabs(area) < 1e-6f) return;
  const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
  const int x1 = std::min(cv.n - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
  const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
  const int y1 = std::min(cv.n - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      // Weights of the corners at the pixel's centre. They sum to 1, so a negative one means that
      // the centre lies outside.
      const float w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
      const float w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
      const float w2 = 1.0f - w0 - w1;
      if (w0 < 0.0f || w1 < 0.0f || w2 < 0.0f) continue;
      const float z = w0 * a.z + w1 * b.z + w2 * c.z;
      const size_t i = static_cast<size_t>(y * cv.n + x);
      // On equal depth the triangle drawn first keeps the pixel.
      if (z <= cv.depth[i]) continue;
      cv.depth[i] = z;
      cv.Put(x, y, col);
    }
}

Vector3 Rgb(const Color& c) { return Vector3(c.r, c.g, c.b); }

}  // namespace

std::vector<uint8_t> AppIcon::Render(int size) {
  // Sizes below 16 are raised to 16, so the result can hold more than the caller's size * size * 4
  // bytes.
  size = std::max(16, size);
  constexpr int kSuper = 4;
  Canvas cv(size * kSuper);
  const float n = static_cast<float>(cv.n);

  // The sky, deepening upwards, and a lane running into it.
  const Vector3 top(0.35f, 0.65f, 0.91f), horizon(0.85f, 0.93f, 0.98f);
  for (int y = 0; y < cv.n; ++y)
    for (int x = 0; x < cv.n; ++x) cv.Put(x, y, glm::mix(top, horizon, static_cast<float>(y) / n));
  const Vector3 lane = Rgb(P::kLane);
  // Two triangles make the lane. Their depth of -1e8 beats the canvas's initial -1e9, which Put
  // left unchanged under the sky, yet stays far behind the tower.
  Triangle(cv, {n * 0.42f, n * 0.42f, -1e8f}, {n * 0.58f, n * 0.42f, -1e8f}, {n * 0.95f, n, -1e8f}, lane);
  Triangle(cv, {n * 0.42f, n * 0.42f, -1e8f}, {n * 0.95f, n, -1e8f}, {n * 0.05f, n, -1e8f}, lane);

  // The tower, turned a little and seen from slightly above, filling most of the icon.
  const MeshPtr mesh = ModelFactory::TowerMesh(kLevel);
  const float yaw = 0.55f, pitch = 0.35f;
  auto view = [&](const Vector3& p) {
    const Vector3 r(p.x * std::cos(yaw) - p.z * std::sin(yaw), p.y, p.x * std::sin(yaw) + p.z * std::cos(yaw));
    return Vector3(r.x, r.y * std::cos(pitch) - r.z * std::sin(pitch), r.y * std::sin(pitch) + r.z * std::cos(pitch));
  };
  // Bounds of the turned mesh, measured first so that the scale and centring below fit the model
  // whatever its size.
  Vector3 mn(1e9f), mx(-1e9f);
  for (const MeshVertex& v : mesh->vertices) {
    const Vector3 q = view(v.position);
    mn = glm::min(mn, q), mx = glm::max(mx, q);
  }
  const float extent = std::max(mx.x - mn.x, mx.y - mn.y);
  // The larger side fills 74% of the canvas: for size 64, n is 256 and the tower spans about 189
  // canvas pixels. The floor of 1e-3 avoids dividing by zero.
  const float scale = n * 0.74f / std::max(extent, 1e-3f);
  const Vector2 centre(n * 0.5f, n * 0.53f);
  auto toCanvas = [&](const Vector3& p) {
    const Vector3 q = view(p);
    // Canvas y runs downwards, so the height above the middle of the bounds is subtracted.
    return Vector3(centre.x + (q.x - (mn.x + mx.x) * 0.5f) * scale, centre.y - (q.y - (mn.y + mx.y) * 0.5f) * scale,
                   -q.z);
  };
  const Vector3 light = glm::normalize(Vector3(-0.4f, 0.8f, -0.5f));
  for (size_t t = 0; t + 2 < mesh->indices.size(); t += 3) {
    const MeshVertex& a = mesh->vertices[mesh->indices[t]];
    const MeshVertex& b = mesh->vertices[mesh->indices[t + 1]];
    const MeshVertex& c = mesh->vertices[mesh->indices[t + 2]];
    const Vector3 normal = glm::normalize(a.normal + b.normal + c.normal);
    // Brightness runs from 0.45 for faces turned away to 1.0 for faces towards the light. As view
    // is a pure rotation, the dot product does not depend on yaw or pitch.
    const float lit = 0.45f + 0.55f * std::max(0.0f, glm::dot(view(normal), view(light)));
    const Vector3 col = glm::min(Rgb(a.color) * lit, Vector3(1.0f));
    Triangle(cv, toCanvas(a.position), toCanvas(b.position), toCanvas(c.position), col);
  }

  // Down to the icon's size, inside a rounded square.
  std::vector<uint8_t> out(static_cast<size_t>(size * size * 4), 0);
  const float radius = static_cast<float>(size) * 0.2f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      Vector3 sum(0.0f);
      float inside = 0.0f;
      for (int sy = 0; sy < kSuper; ++sy)
        for (int sx = 0; sx < kSuper; ++sx) {
          const int cx = x * kSuper + sx, cy = y * kSuper + sy;
          const size_t i = static_cast<size_t>(cy * cv.n + cx) * 3;
          sum += Vector3(cv.rgb[i], cv.rgb[i + 1], cv.rgb[i + 2]);
          const float fx = (static_cast<float>(cx) + 0.5f) / kSuper, fy = (static_cast<float>(cy) + 0.5f) / kSuper;
          // How far the sample lies beyond the inner square on each axis, zero along the straight
          // sides. At size 100 the radius is 20: a sample near (2, 2) is off by about 18 on both
          // axes, and 648 > 400 puts it outside; near (2, 50) only 324 remains, inside.
          const float dx = std::max({radius - fx, fx - (static_cast<float>(size) - radius), 0.0f});
          const float dy = std::max({radius - fy, fy - (static_cast<float>(size) - radius), 0.0f});
          if (dx * dx + dy * dy <= radius * radius) inside += 1.0f;
        }
      const float k = 1.0f / (kSuper * kSuper);
      const size_t o = static_cast<size_t>(y * size + x) * 4;
      // Adding 0.5 before the cast rounds to the nearest value instead of cutting off.
      out[o] = static_cast<uint8_t>(std::clamp(sum.x * k, 0.0f, 1.0f) * 255.0f + 0.5f);
      out[o + 1] = static_cast<uint8_t>(std::clamp(sum.y * k, 0.0f, 1.0f) * 255.0f + 0.5f);
      out[o + 2] = static_cast<uint8_t>(std::clamp(sum.z * k, 0.0f, 1.0f) * 255.0f + 0.5f);
      // Only alpha follows the mask; the colour above averages all 16 samples, so edge pixels are
      // not darkened. With 8 samples inside, alpha is 0.5 * 255 + 0.5 = 128.
      out[o + 3] = static_cast<uint8_t>(inside * k * 255.0f + 0.5f);
    }
  return out;
}
