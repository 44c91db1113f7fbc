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

#include "engine/mesh.h"

/// Faces of an axis-aligned box, to be or'ed together: a face that rests on the floor or inside
/// another part is never seen, and leaving it out spares the vertex and triangle work of every copy.
namespace BoxFace {
constexpr unsigned kPosX = 1u, kNegX = 2u, kPosY = 4u, kNegY = 8u, kPosZ = 16u, kNegZ = 32u;
constexpr unsigned kAll = 63u;
/// Standing on the floor or on another part.
constexpr unsigned kNoBottom = kAll & ~kNegY;
}  // namespace BoxFace

/// Which end discs a solid along y gets; as for boxes, an end on the floor or inside another part
/// can be left out. The side faces are always built.
enum class Ends { Both, TopOnly, BottomOnly, None };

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
  /// While on, faces turned straight down in the model's frame (normal within about 2.5 degrees of -y)
  /// are not built. For models that only ever turn about y and are seen by a camera looking down
  /// on them: no such face is ever in view, and a light from above never reaches one first either,
  /// so shadows stay the same.
  void SetSkipDownwardFaces(bool on) { skipDownward_ = on; }

  // --- raw faces (points in the local frame of the current transform) ------------------------
  /// A planar convex polygon whose points are ordered so that cross(p1 - p0, p2 - p0) points out.
  /// Repeated neighbouring points are dropped; fewer than three distinct points emit nothing.
  void Polygon(const std::vector<Vector3>& points);
  void Triangle(const Vector3& a, const Vector3& b, const Vector3& c);
  void Quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d);

  // --- solids --------------------------------------------------------------------------------
  /// Axis-aligned box; `faces` (BoxFace bits) chooses which of its six faces are built.
  void Box(const Vector3& center, const Vector3& size, unsigned faces = BoxFace::kAll);
  /// Solid of revolution about the local y axis. `profile` holds (radius, y) pairs, running up the
  /// outside, across the top and (for hollow shapes) down the inside; a radius of 0 closes the
  /// shape on the axis. `segments` facets around; `phaseDeg` turns the first facet edge.
  void Lathe(const std::vector<Vector2>& profile, int segments, float phaseDeg = 0.0f);
  /// Closed cylinder (or prism with few segments) standing on `base`, along +y.
  void Cylinder(const Vector3& base, float radius, float height, int segments, float phaseDeg = 0.0f,
                Ends ends = Ends::Both);
  /// Truncated cone standing on `base`: radius r0 at the bottom, r1 at the top.
  void Frustum(const Vector3& base, float r0, float r1, float height, int segments, float phaseDeg = 0.0f,
               Ends ends = Ends::Both);
  /// Cone; Ends::None or Ends::TopOnly leave out its base disc.
  void Cone(const Vector3& base, float radius, float height, int segments, float phaseDeg = 0.0f,
            Ends ends = Ends::Both);
  /// Double cone: radius r at height hMid, points at y = 0 and y = hTop (a crystal).
  void Bipyramid(const Vector3& base, float radius, float hMid, float hTop, int segments, float phaseDeg = 0.0f);
  /// Octahedron centred on `center`: a few pixels across it reads as round as a sphere, at 8
  /// triangles against the coarsest sphere's 20.
  void Bead(const Vector3& center, float radius);
  /// Geodesic sphere; subdivisions 0 (20 faces) to 3 (1280 faces).
  void Icosphere(const Vector3& center, float radius, int subdivisions);
  /// Ring about the local y axis: major radius R to the tube's centre, tube radius r.
  void Torus(const Vector3& center, float majorRadius, float minorRadius, int majorSegments, int minorSegments);
  /// Extrudes a simple polygon given in the xz plane (x, z) from y0 to y1; the top outline is
  /// scaled by `topScale` about the origin (tapers and bevels). Either winding of the outline is
  /// accepted; non-convex outlines are triangulated by ear clipping.
  void Extrude(const std::vector<Vector2>& outlineXZ, float y0, float y1, float topScale = 1.0f,
               Ends ends = Ends::Both);
  /// The top face of an extrusion alone: a flat polygon at height y facing +y (an emblem laid on
  /// a surface, drawn a little proud of it).
  void FlatOutline(const std::vector<Vector2>& outlineXZ, float y);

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
  bool skipDownward_ = false;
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
