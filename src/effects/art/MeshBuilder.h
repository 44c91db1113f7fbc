#pragma once
// Builds low-poly, flat-shaded meshes from primitives. Every face gets its own vertices and one
// normal, and every vertex carries the current colour, so a whole model with several coloured parts
// is one mesh and one draw.
//
// Winding: a triangle (a, b, c) is emitted so that cross(b - a, c - a) points out of the solid. In the
// world's left-handed, y-up space that is clockwise seen from outside. The single switch
// kFlipWinding reverses every emitted triangle should a renderer ever want the other order.
//
// Every primitive is built in its own local frame and mapped by the current transform (SetTransform /
// PushTransform). Mirroring transforms are handled: the winding is corrected, so faces stay outward.

#include <string>
#include <vector>

#include "platform/mesh.h"

class MeshBuilder {
 public:
  static constexpr bool kFlipWinding = false;

  MeshBuilder();

  // --- state ---------------------------------------------------------------------------------
  void SetColor(const Color& c) { color_ = c; }
  const Color& color() const { return color_; }
  void SetTransform(const Matrix4x4& m) { transform_ = m; }
  const Matrix4x4& transform() const { return transform_; }
  /// Multiplies `m` onto the current transform (m is applied first); PopTransform restores.
  void PushTransform(const Matrix4x4& m);
  void PopTransform();

  // --- raw faces (points in the local frame of the current transform) ------------------------
  /// A planar convex polygon whose points are ordered so that cross(p1 - p0, p2 - p0) points out.
  /// Repeated neighbouring points are dropped; fewer than three distinct points emit nothing.
  void Polygon(const std::vector<Vector3>& points);
  void Triangle(const Vector3& a, const Vector3& b, const Vector3& c);
  void Quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d);

  // --- solids --------------------------------------------------------------------------------
  /// Axis-aligned box.
  void Box(const Vector3& center, const Vector3& size);
  /// Solid of revolution about the local y axis. `profile` holds (radius, y) pairs, running up the
  /// outside, across the top and (for hollow shapes) down the inside; a radius of 0 closes the
  /// shape on the axis. `segments` facets around; `phaseDeg` turns the first facet edge.
  void Lathe(const std::vector<Vector2>& profile, int segments, float phaseDeg = 0.0f);
  /// Closed cylinder (or prism with few segments) standing on `base`, along +y.
  void Cylinder(const Vector3& base, float radius, float height, int segments, float phaseDeg = 0.0f);
  /// Truncated cone standing on `base`: radius r0 at the bottom, r1 at the top.
  void Frustum(const Vector3& base, float r0, float r1, float height, int segments, float phaseDeg = 0.0f);
  void Cone(const Vector3& base, float radius, float height, int segments, float phaseDeg = 0.0f);
  /// Double cone: radius r at height hMid, points at y = 0 and y = hTop (a crystal).
  void Bipyramid(const Vector3& base, float radius, float hMid, float hTop, int segments, float phaseDeg = 0.0f);
  /// Geodesic sphere; subdivisions 0 (20 faces) to 3 (1280 faces).
  void Icosphere(const Vector3& center, float radius, int subdivisions);
  /// Ring about the local y axis: major radius R to the tube's centre, tube radius r.
  void Torus(const Vector3& center, float majorRadius, float minorRadius, int majorSegments, int minorSegments);
  /// Extrudes a simple polygon given in the xz plane (x, z) from y0 to y1; the top outline is
  /// scaled by `topScale` about the origin (tapers and bevels). Either winding of the outline is
  /// accepted; non-convex outlines are triangulated by ear clipping.
  void Extrude(const std::vector<Vector2>& outlineXZ, float y0, float y1, float topScale = 1.0f);

  // --- result --------------------------------------------------------------------------------
  int triangleCount() const { return static_cast<int>(mesh_.indices.size() / 3); }
  int vertexCount() const { return static_cast<int>(mesh_.vertices.size()); }
  /// Appends an already built mesh through the current transform, tinted by the current colour.
  void AppendMesh(const Mesh& other);
  /// The mesh built up to now, with its bounds computed.
  Mesh Build(std::string name) const;
  MeshPtr BuildShared(std::string name) const;

 private:
  void EmitFace(const std::vector<Vector3>& worldPoints, const std::vector<uint32_t>& localTriangles);
  Vector3 Xf(const Vector3& p) const;
  bool Mirrored() const;

  Mesh mesh_;
  Color color_{1.0f};
  Matrix4x4 transform_{1.0f};
  std::vector<Matrix4x4> stack_;
};

/// Transform helpers for placing primitives: angles in degrees about one axis.
namespace Xform {
Matrix4x4 T(const Vector3& p);
Matrix4x4 S(const Vector3& s);
inline Matrix4x4 S(float s) { return S(Vector3(s)); }
Matrix4x4 RX(float deg);
Matrix4x4 RY(float deg);
Matrix4x4 RZ(float deg);
/// Turns the local +y axis onto `dir` (for cylinders, cones and lathes along a direction).
Matrix4x4 AlongAxis(const Vector3& dir);
}  // namespace Xform

/// Simple 2D outlines (x, z) for Extrude.
namespace Outline {
std::vector<Vector2> Rect(float halfX, float halfZ);
/// Rectangle with its corners cut by `chamfer`.
std::vector<Vector2> Chamfered(float halfX, float halfZ, float chamfer);
std::vector<Vector2> RegularPolygon(int sides, float radius, float phaseDeg = 0.0f);
std::vector<Vector2> Star(int points, float outer, float inner, float phaseDeg = 90.0f);
std::vector<Vector2> Gear(int teeth, float outer, float inner);
}  // namespace Outline
