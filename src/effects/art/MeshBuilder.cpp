/*
 * Builds flat-shaded meshes out of solids and flat outlines. Each shape is broken into faces,
 * wound counter-clockwise as seen from outside in local space, which reach EmitFace directly or
 * through Quad and Polygon. There the current transform, colour and winding are applied and the
 * vertices join one growing mesh; only AppendMesh goes round this step. Transform and colour
 * affect just what is added afterwards, so both must be set before a shape. Build hands out a copy
 * of what has gathered so far.
 */
#include "effects/art/MeshBuilder.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = kPi / 180.0f;
constexpr float kSamePointEps = 1e-6f;

bool SamePoint(const Vector3& a, const Vector3& b) { return glm::dot(a - b, a - b) < kSamePointEps * kSamePointEps; }

bool HasBottom(Ends e) { return e == Ends::Both || e == Ends::BottomOnly; }
bool HasTop(Ends e) { return e == Ends::Both || e == Ends::TopOnly; }

// Shoelace sum, positive when the outline runs from +x towards +z. Extrude and FlatOutline reverse
// a negative outline, because Triangulate accepts only corners that turn the positive way as ears.
// The square (0,0), (1,0), (1,1), (0,1) gives 0.5 * (0 + 1 + 1 + 0) = 1.
float SignedArea(const std::vector<Vector2>& p) {
  float a = 0.0f;
  for (size_t i = 0; i < p.size(); ++i) {
    const Vector2& u = p[i];
    const Vector2& v = p[(i + 1) % p.size()];
    a += u.x * v.y - v.x * u.y;
  }
  return 0.5f * a;
}

float Cross2(const Vector2& o, const Vector2& a, const Vector2& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool InTriangle(const Vector2& p, const Vector2& a, const Vector2& b, const Vector2& c) {
  return Cross2(a, b, p) >= 0.0f && Cross2(b, c, p) >= 0.0f && Cross2(c, a, p) >= 0.0f;
}

/// Ear clipping of a simple polygon with positive signed area; triangles come out with positive
/// area too. Falls back to a fan if the outline is not simple, so that something is always drawn.
std::vector<uint32_t> Triangulate(const std::vector<Vector2>& p) {
  std::vector<uint32_t> out;
  std::vector<uint32_t> idx(p.size());
  for (size_t i = 0; i < p.size(); ++i) idx[i] = static_cast<uint32_t>(i);
  // Each pass clips one ear or leaves the loop, so n corners need at most n - 3 passes; the guard
  // is only a backstop.
  size_t guard = p.size() * p.size() + 8;
  while (idx.size() > 3 && guard-- > 0) {
    bool clipped = false;
    for (size_t i = 0; i < idx.size(); ++i) {
      const uint32_t ia = idx[(i + idx.size() - 1) % idx.size()];
      const uint32_t ib = idx[i];
      const uint32_t ic = idx[(i + 1) % idx.size()];
      if (Cross2(p[ia], p[ib], p[ic]) <= 1e-9f) continue;  // reflex or flat corner
      bool blocked = false;
      for (uint32_t j : idx) {
        if (j == ia || j == ib || j == ic) continue;
        if (InTriangle(p[j], p[ia], p[ib], p[ic])) {
          blocked = true;
          break;
        }
      }
      if (blocked) continue;
      out.insert(out.end(), {ia, ib, ic});
      idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
      break;
    }
    if (!clipped) break;
  }
  if (idx.size() == 3) {
    out.insert(out.end(), {idx[0], idx[1], idx[2]});
  } else if (idx.size() > 3) {
    for (size_t i = 1; i + 1 < idx.size(); ++i) out.insert(out.end(), {idx[0], idx[i], idx[i + 1]});
  }
  return out;
}

}  // namespace

MeshBuilder::MeshBuilder() {
  mesh_.vertices.reserve(1024);
  mesh_.indices.reserve(2048);
}

// The new matrix is multiplied on the right, so it acts on points before those already pushed:
// T(p) * RX(a) turns a part about its own origin, then moves it to p. Shapes that push a transform
// also pop it, leaving the caller's in place.
void MeshBuilder::PushTransform(const Matrix4x4& m) {
  stack_.push_back(transform_);
  transform_ = transform_ * m;
}

void MeshBuilder::PopTransform() {
  if (stack_.empty()) {
    transform_ = Matrix4x4(1.0f);
    return;
  }
  transform_ = stack_.back();
  stack_.pop_back();
}

Vector3 MeshBuilder::Xf(const Vector3& p) const { return Vector3(transform_ * Vector4(p, 1.0f)); }

bool MeshBuilder::Mirrored() const { return glm::determinant(glm::mat3(transform_)) < 0.0f; }

// Takes local corners and triangles whose indices count from the face's own first corner, and
// gives the whole face one normal. Vertices are shared inside a face but not between faces, which
// keeps the edges between them hard.
void MeshBuilder::EmitFace(const std::vector<Vector3>& localPoints, const std::vector<uint32_t>& tris) {
  if (localPoints.size() < 3 || tris.size() < 3) return;
  const bool mirrored = Mirrored();
  std::vector<Vector3> world(localPoints.size());
  for (size_t i = 0; i < localPoints.size(); ++i) world[i] = Xf(localPoints[i]);

  // Summing the cross products weights each triangle by its area, so slivers barely sway the
  // normal.
  Vector3 area(0.0f);
  for (size_t t = 0; t + 2 < tris.size(); t += 3) {
    const Vector3& a = world[tris[t]];
    const Vector3& b = world[tris[t + 1]];
    const Vector3& c = world[tris[t + 2]];
    area += glm::cross(b - a, c - a);
  }
  // Mirroring reverses the turn of the corners and with it the cross product; negating points the
  // normal outwards again.
  if (mirrored) area = -area;
  const float len = glm::length(area);
  if (!(len > 1e-10f) || !std::isfinite(len)) return;  // degenerate: nothing visible to draw
  const Vector3 normal = area / len;
  // Tested after the transform: a face within about 2.6 degrees of straight down is dropped, while
  // the underside of a part tilted by 25 degrees stays.
  if (skipDownward_ && normal.y < -0.999f) return;

  const uint32_t base = static_cast<uint32_t>(mesh_.vertices.size());
  for (const Vector3& w : world) mesh_.vertices.push_back(MeshVertex{w, normal, color_});
  // Mirroring and kFlipWinding each reverse the order once, so together they cancel out. With swap
  // set, corners 0, 1, 2 are written as 0, 2, 1.
  const bool swap = mirrored != kFlipWinding;
  for (size_t t = 0; t + 2 < tris.size(); t += 3) {
    mesh_.indices.push_back(base + tris[t]);
    mesh_.indices.push_back(base + (swap ? tris[t + 2] : tris[t + 1]));
    mesh_.indices.push_back(base + (swap ? tris[t + 1] : tris[t + 2]));
  }
}

// Fans out from the first corner, so the points must be planar and convex; concave outlines go
// through Triangulate instead. Repeated neighbours are dropped first, also across the end of the
// list, which turns a quad with two equal corners into a triangle.
void MeshBuilder::Polygon(const std::vector<Vector3>& points) {
  std::vector<Vector3> pts;
  pts.reserve(points.size());
  for (const Vector3& p : points)
    if (pts.empty() || !SamePoint(pts.back(), p)) pts.push_back(p);
  while (pts.size() > 1 && SamePoint(pts.front(), pts.back())) pts.pop_back();
  if (pts.size() < 3) return;
  std::vector<uint32_t> tris;
  tris.reserve((pts.size() - 2) * 3);
  for (uint32_t i = 1; i + 1 < pts.size(); ++i) tris.insert(tris.end(), {0u, i, i + 1});
  EmitFace(pts, tris);
}

void MeshBuilder::Triangle(const Vector3& a, const Vector3& b, const Vector3& c) { Polygon({a, b, c}); }

void MeshBuilder::Quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d) {
  // A quad that is not planar is drawn as two triangles, each with its own flat normal.
  const Vector3 n = glm::cross(b - a, c - a);
  // The next line measures how far d lies from the plane of a, b, c. If b and c coincide the cross
  // product is zero and so is off, and Polygon then removes the repeat.
  const float nl = glm::length(n);
  const float off = nl > 1e-12f ? std::fabs(glm::dot(n / nl, d - a)) : 0.0f;
  if (off < 1e-4f) {  // planar, or a corner repeated (the tip of a cone): one polygon
    Polygon({a, b, c, d});
  } else {
    Polygon({a, b, c});
    Polygon({a, c, d});
  }
}

void MeshBuilder::Box(const Vector3& c, const Vector3& size, unsigned faces) {
  const Vector3 h = size * 0.5f;
  const Vector3 X(h.x, 0, 0), Y(0, h.y, 0), Z(0, 0, h.z);
  // Each face: centre f, tangents t1, t2 with cross(t1, t2) the outward normal.
  auto face = [&](const Vector3& f, const Vector3& t1, const Vector3& t2) {
    // With t1 to the right and t2 up, this starts at the bottom left and runs counter-clockwise.
    // Swapping the two tangents would turn the face inwards.
    Polygon({f - t1 - t2, f + t1 - t2, f + t1 + t2, f - t1 + t2});
  };
  if (faces & BoxFace::kPosX) face(c + X, Y, Z);
  if (faces & BoxFace::kNegX) face(c - X, Z, Y);
  if (faces & BoxFace::kPosY) face(c + Y, Z, X);
  if (faces & BoxFace::kNegY) face(c - Y, X, Z);
  if (faces & BoxFace::kPosZ) face(c + Z, X, Y);
  if (faces & BoxFace::kNegZ) face(c - Z, Y, X);
}

// Spins a profile of (radius, y) points about the y axis. The direction of the profile decides the
// facing: upwards gives walls that face outwards, so a closed solid runs from the bottom of the
// axis out, up and back in. A cylinder is (0,0), (r,0), (r,h), (0,h): floor, wall, lid.
void MeshBuilder::Lathe(const std::vector<Vector2>& profile, int segments, float phaseDeg) {
  if (profile.size() < 2 || segments < 3) return;
  const int n = segments;
  std::vector<float> cs(static_cast<size_t>(n)), sn(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) {
    const float a = (phaseDeg + 360.0f * static_cast<float>(j) / static_cast<float>(n)) * kDegToRad;
    cs[static_cast<size_t>(j)] = std::cos(a);
    sn[static_cast<size_t>(j)] = std::sin(a);
  }
  auto at = [&](const Vector2& rp, int j) {
    // Wrapping j makes the last segment end on the very first column, so rounding can't leave a
    // gap at the seam.
    const size_t k = static_cast<size_t>(((j % n) + n) % n);
    return Vector3(rp.x * cs[k], rp.y, rp.x * sn[k]);
  };
  for (size_t k = 0; k + 1 < profile.size(); ++k) {
    const Vector2 A = profile[k];
    const Vector2 B = profile[k + 1];
    const bool aAxis = std::fabs(A.x) < 1e-6f;
    const bool bAxis = std::fabs(B.x) < 1e-6f;
    // Two points on the axis span no surface; a Frustum with a lid and r1 = 0 ends this way.
    if (aAxis && bAxis) continue;
    if (std::fabs(A.y - B.y) < 1e-6f && (aAxis || bAxis)) {
      // A flat disc closing the shape on the axis: one polygon instead of a fan of slivers.
      std::vector<Vector3> ring;
      ring.reserve(static_cast<size_t>(n));
      if (bAxis) {  // moving inwards: a lid facing up (points by decreasing angle)
        for (int j = n - 1; j >= 0; --j) ring.push_back(at(A, j));
      } else {  // moving outwards from the axis: a floor facing down
        for (int j = 0; j < n; ++j) ring.push_back(at(B, j));
      }
      Polygon(ring);
      continue;
    }
    if (std::fabs(A.y - B.y) < 1e-6f) {
      // A flat ring (the top of a tube, a band round a torus of few sides): one face whose
      // corners every segment shares, as a ring of quads each with its own corners would not.
      std::vector<Vector3> ring;
      std::vector<uint32_t> tris;
      ring.reserve(static_cast<size_t>(2 * n));
      tris.reserve(static_cast<size_t>(6 * n));
      for (int j = 0; j < n; ++j) {
        ring.push_back(at(A, j));
        ring.push_back(at(B, j));
      }
      const uint32_t m = static_cast<uint32_t>(2 * n);
      for (uint32_t j = 0; j < static_cast<uint32_t>(n); ++j) {
        // Even indices lie on A, odd ones on B. The modulo joins the last segment to the first:
        // with n = 8, j = 7 gives a0 = 14, b0 = 15, a1 = 0, b1 = 1.
        const uint32_t a0 = 2 * j, b0 = 2 * j + 1, a1 = (2 * j + 2) % m, b1 = (2 * j + 3) % m;
        tris.insert(tris.end(), {a0, b0, b1, a0, b1, a1});
      }
      EmitFace(ring, tris);
      continue;
    }
    for (int j = 0; j < n; ++j) Quad(at(A, j), at(B, j), at(B, j + 1), at(A, j + 1));
  }
}

void MeshBuilder::Cylinder(const Vector3& base, float radius, float height, int segments, float phaseDeg, Ends ends) {
  Frustum(base, radius, radius, height, segments, phaseDeg, ends);
}

// base is the centre of the lower end, not of the solid. Leaving out an end omits its point on the
// axis, so the tube stays open there.
void MeshBuilder::Frustum(const Vector3& base, float r0, float r1, float height, int segments, float phaseDeg,
                          Ends ends) {
  std::vector<Vector2> profile;
  if (HasBottom(ends)) profile.push_back({0.0f, 0.0f});
  profile.push_back({r0, 0.0f});
  profile.push_back({r1, height});
  if (HasTop(ends)) profile.push_back({0.0f, height});
  PushTransform(Xform::T(base));
  Lathe(profile, segments, phaseDeg);
  PopTransform();
}

void MeshBuilder::Cone(const Vector3& base, float radius, float height, int segments, float phaseDeg, Ends ends) {
  std::vector<Vector2> profile;
  if (HasBottom(ends)) profile.push_back({0.0f, 0.0f});
  profile.push_back({radius, 0.0f});
  profile.push_back({0.0f, height});
  PushTransform(Xform::T(base));
  Lathe(profile, segments, phaseDeg);
  PopTransform();
}

// hMid and hTop are both measured from base, the lower tip: with 0.1 and 0.34 the waist is 0.1 up
// and the upper point 0.24 tall.
void MeshBuilder::Bipyramid(const Vector3& base, float radius, float hMid, float hTop, int segments, float phaseDeg) {
  PushTransform(Xform::T(base));
  Lathe({{0.0f, 0.0f}, {radius, hMid}, {0.0f, hTop}}, segments, phaseDeg);
  PopTransform();
}

void MeshBuilder::Bead(const Vector3& center, float radius) {
  Bipyramid(center - Vector3(0, radius, 0), radius, radius, 2.0f * radius, 4);
}

void MeshBuilder::Icosphere(const Vector3& center, float radius, int subdivisions) {
  const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
  std::vector<Vector3> v = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                            {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
  for (Vector3& p : v) p = glm::normalize(p);
  std::vector<glm::uvec3> f = {{0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                               {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                               {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
  // Each round splits every face into four, so the counts run 20, 80, 320, 1280; the clamp stops
  // the growth there.
  subdivisions = std::clamp(subdivisions, 0, 3);
  for (int s = 0; s < subdivisions; ++s) {
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> mid;
    auto midpoint = [&](uint32_t a, uint32_t b) {
      // The sorted pair names an edge whichever way it is walked, so the two triangles beside it
      // share one midpoint.
      const auto key = std::minmax(a, b);
      auto it = mid.find(key);
      if (it != mid.end()) return it->second;
      v.push_back(glm::normalize(v[a] + v[b]));
      const uint32_t id = static_cast<uint32_t>(v.size() - 1);
      mid.emplace(key, id);
      return id;
    };
    std::vector<glm::uvec3> next;
    next.reserve(f.size() * 4);
    for (const glm::uvec3& tri : f) {
      const uint32_t a = midpoint(tri.x, tri.y), b = midpoint(tri.y, tri.z), c = midpoint(tri.z, tri.x);
      next.push_back({tri.x, a, c});
      next.push_back({tri.y, b, a});
      next.push_back({tri.z, c, b});
      next.push_back({a, b, c});
    }
    f.swap(next);
  }
  for (const glm::uvec3& tri : f) {
    Vector3 a = v[tri.x], b = v[tri.y], c = v[tri.z];
    // The solid is still centred on the origin here, so a + b + c points outwards and a negative
    // product means inward winding.
    if (glm::dot(glm::cross(b - a, c - a), a + b + c) < 0.0f) std::swap(b, c);
    Triangle(center + a * radius, center + b * radius, center + c * radius);
  }
}

// The profile repeats its first point at the end, because Lathe joins only neighbouring points and
// does not close the loop. With 3 minor segments the angles are -90, 30, 150 and 270; the middle
// two share a height and become a flat ring. Keep majorRadius above minorRadius, or the profile
// crosses the axis.
void MeshBuilder::Torus(const Vector3& center, float majorRadius, float minorRadius, int majorSegments,
                        int minorSegments) {
  if (minorSegments < 3) return;
  std::vector<Vector2> profile;
  profile.reserve(static_cast<size_t>(minorSegments) + 1);
  // Up the outside, over the top, down the inside: the profile circle counter-clockwise in (r, y).
  for (int i = 0; i <= minorSegments; ++i) {
    const float a = (-90.0f + 360.0f * static_cast<float>(i) / static_cast<float>(minorSegments)) * kDegToRad;
    profile.push_back({majorRadius + minorRadius * std::cos(a), minorRadius * std::sin(a)});
  }
  PushTransform(Xform::T(center));
  Lathe(profile, majorSegments);
  PopTransform();
}

// topScale shrinks the upper end towards the y axis, not the outline's own centre, so an
// off-centre outline leans. At 0 the walls meet in a point and no lid is drawn.
void MeshBuilder::Extrude(const std::vector<Vector2>& outlineXZ, float y0, float y1, float topScale, Ends ends) {
  if (outlineXZ.size() < 3) return;
  std::vector<Vector2> o = outlineXZ;
  if (SignedArea(o) < 0.0f) std::reverse(o.begin(), o.end());
  // Reversed heights would turn the walls inside out. topScale stays with the higher end.
  if (y1 < y0) std::swap(y0, y1);
  const size_t n = o.size();
  auto lo = [&](size_t i) { return Vector3(o[i % n].x, y0, o[i % n].y); };
  auto hi = [&](size_t i) { return Vector3(o[i % n].x * topScale, y1, o[i % n].y * topScale); };
  for (size_t i = 0; i < n; ++i) Quad(lo(i), hi(i), hi(i + 1), lo(i + 1));

  // One triangulation serves both ends, since uniform scaling keeps the shape; the lid only needs
  // the opposite order to face up.
  const std::vector<uint32_t> tris = Triangulate(o);
  std::vector<Vector3> bottom(n), top(n);
  for (size_t i = 0; i < n; ++i) {
    bottom[i] = lo(i);
    top[i] = hi(i);
  }
  if (HasBottom(ends)) EmitFace(bottom, tris);  // counter-clockwise in (x, z) faces down
  std::vector<uint32_t> flipped(tris.size());
  for (size_t t = 0; t + 2 < tris.size(); t += 3) {
    flipped[t] = tris[t];
    flipped[t + 1] = tris[t + 2];
    flipped[t + 2] = tris[t + 1];
  }
  if (topScale > 1e-6f && HasTop(ends)) EmitFace(top, flipped);
}

void MeshBuilder::FlatOutline(const std::vector<Vector2>& outlineXZ, float y) {
  if (outlineXZ.size() < 3) return;
  std::vector<Vector2> o = outlineXZ;
  if (SignedArea(o) < 0.0f) std::reverse(o.begin(), o.end());
  const std::vector<uint32_t> tris = Triangulate(o);
  std::vector<Vector3> face(o.size());
  for (size_t i = 0; i < o.size(); ++i) face[i] = Vector3(o[i].x, y, o[i].y);
  std::vector<uint32_t> up(tris.size());
  for (size_t t = 0; t + 2 < tris.size(); t += 3) {
    up[t] = tris[t];
    up[t + 1] = tris[t + 2];
    up[t + 2] = tris[t + 1];
  }
  EmitFace(face, up);
}

void MeshBuilder::AppendMesh(const Mesh& other) {
  mesh_.Append(other, transform_, color_);
  if (kFlipWinding) {
    // Append keeps the other mesh's order; our switch applies to everything this builder emits.
    const size_t start = mesh_.indices.size() - other.indices.size() / 3 * 3;
    // These triangles did not pass through EmitFace, so its winding switch is repeated here. start
    // counts back over whole triangles: 10 indices in the other mesh count as 9.
    for (size_t t = start; t + 2 < mesh_.indices.size(); t += 3) std::swap(mesh_.indices[t + 1], mesh_.indices[t + 2]);
  }
}

Mesh MeshBuilder::Build(std::string name) const {
  Mesh m = mesh_;
  m.name = std::move(name);
  m.RecalculateBounds();
  return m;
}

MeshPtr MeshBuilder::BuildShared(std::string name) const {
  return std::make_shared<const Mesh>(Build(std::move(name)));
}

// --- transforms --------------------------------------------------------------------------------

namespace Xform {
Matrix4x4 T(const Vector3& p) { return glm::translate(Matrix4x4(1.0f), p); }
Matrix4x4 S(const Vector3& s) { return glm::scale(Matrix4x4(1.0f), s); }
Matrix4x4 RX(float deg) { return glm::rotate(Matrix4x4(1.0f), deg * kDegToRad, Vector3(1, 0, 0)); }
// A positive angle turns +x towards -z, against the direction in which phaseDeg counts.
Matrix4x4 RY(float deg) { return glm::rotate(Matrix4x4(1.0f), deg * kDegToRad, Vector3(0, 1, 0)); }
Matrix4x4 RZ(float deg) { return glm::rotate(Matrix4x4(1.0f), deg * kDegToRad, Vector3(0, 0, 1)); }
// Turns +y onto dir, whose length does not matter; a zero vector gives identity. The cross product
// supplies both the axis and the sine of the angle.
Matrix4x4 AlongAxis(const Vector3& dir) {
  const float len = glm::length(dir);
  if (!(len > 1e-9f)) return Matrix4x4(1.0f);
  const Vector3 d = dir / len;
  const Vector3 up(0, 1, 0);
  const Vector3 axis = glm::cross(up, d);
  const float s = glm::length(axis);
  const float c = glm::dot(up, d);
  // Along y there is no axis to divide by: straight up needs no turn, straight down takes half a
  // turn about x.
  if (s < 1e-6f) return c > 0.0f ? Matrix4x4(1.0f) : RX(180.0f);
  return glm::rotate(Matrix4x4(1.0f), std::atan2(s, c), axis / s);
}
}  // namespace Xform

// --- outlines ----------------------------------------------------------------------------------

namespace Outline {
std::vector<Vector2> Rect(float hx, float hz) { return {{-hx, -hz}, {hx, -hz}, {hx, hz}, {-hx, hz}}; }

std::vector<Vector2> Chamfered(float hx, float hz, float c) {
  // A cut of the full half size would merge neighbouring corners. With hx = 0.1, hz = 0.5 and c =
  // 0.2 it becomes 0.099, leaving an edge 0.002 long.
  c = std::min({c, hx * 0.99f, hz * 0.99f});
  return {{-hx + c, -hz}, {hx - c, -hz}, {hx, -hz + c}, {hx, hz - c},
          {hx - c, hz},   {-hx + c, hz}, {-hx, hz - c}, {-hx, -hz + c}};
}

std::vector<Vector2> RegularPolygon(int sides, float radius, float phaseDeg) {
  std::vector<Vector2> p;
  for (int i = 0; i < sides; ++i) {
    const float a = (phaseDeg + 360.0f * static_cast<float>(i) / static_cast<float>(sides)) * kDegToRad;
    p.push_back({radius * std::cos(a), radius * std::sin(a)});
  }
  return p;
}

// Outer and inner corners alternate: five points give ten corners, 36 degrees apart. Deep notches
// make the outline concave, so draw it with FlatOutline or Extrude rather than Polygon.
std::vector<Vector2> Star(int points, float outer, float inner, float phaseDeg) {
  std::vector<Vector2> p;
  for (int i = 0; i < points * 2; ++i) {
    const float a = (phaseDeg + 180.0f * static_cast<float>(i) / static_cast<float>(points)) * kDegToRad;
    const float r = (i % 2 == 0) ? outer : inner;
    p.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return p;
}

std::vector<Vector2> Gear(int teeth, float outer, float inner) {
  std::vector<Vector2> p;
  const float step = 360.0f / static_cast<float>(teeth);
  for (int i = 0; i < teeth; ++i) {
    const float a0 = step * static_cast<float>(i);
    // A tooth rises over the first 15% of its step, stays out until 45%, is down at 60%, and the
    // rest is gap. With 8 teeth the step is 45 and the first corners lie at 0, 6.75, 20.25 and 27
    // degrees.
    const float ang[4] = {a0, a0 + step * 0.15f, a0 + step * 0.45f, a0 + step * 0.6f};
    const float rad[4] = {inner, outer, outer, inner};
    for (int k = 0; k < 4; ++k) {
      const float a = ang[k] * kDegToRad;
      p.push_back({rad[k] * std::cos(a), rad[k] * std::sin(a)});
    }
  }
  return p;
}
}  // namespace Outline
