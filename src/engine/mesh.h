#pragma once
// Triangle meshes made in code. Vertices carry their own colour so that one low-poly model can have
// several flat-shaded parts in one draw; the material colour of a MeshRenderer multiplies it.

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"

struct MeshVertex {
  Vector3 position{0.0f};
  Vector3 normal{0.0f, 1.0f, 0.0f};
  Color color{1.0f};
};

class Mesh {
 public:
  std::string name;
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;  // triangles, clockwise seen from outside in world (left-handed) space
  Vector3 boundsMin{0.0f}, boundsMax{0.0f};
  /// Bumped whenever the geometry changes, so GPU copies are refreshed.
  uint64_t version = 1;

  void RecalculateBounds();
  /// Appends `other` transformed by `m` (normals by its inverse transpose), tinted by `tint`.
  void Append(const Mesh& other, const Matrix4x4& m = Matrix4x4(1.0f), const Color& tint = Color(1.0f));
};

using MeshPtr = std::shared_ptr<const Mesh>;
