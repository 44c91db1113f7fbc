#include "engine/mesh.h"

#include <algorithm>
#include <cmath>

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    boundsMin = boundsMax = Vector3(0.0f);
    return;
  }
  boundsMin = boundsMax = vertices.front().position;
  for (const MeshVertex& v : vertices) {
    boundsMin = glm::min(boundsMin, v.position);
    boundsMax = glm::max(boundsMax, v.position);
  }
}

void Mesh::Append(const Mesh& other, const Matrix4x4& m, const Color& tint) {
  if (&other == this) {
    // Appending a mesh to itself would read the vectors while they grow.
    const Mesh copy = other;
    Append(copy, m, tint);
    return;
  }
  const glm::mat3 linear(m);
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
  const uint32_t base = static_cast<uint32_t>(vertices.size());

  vertices.reserve(vertices.size() + other.vertices.size());
  for (const MeshVertex& v : other.vertices) {
    MeshVertex out;
    out.position = Vector3(m * Vector4(v.position, 1.0f));
    Vector3 n = normalMatrix * v.normal;
    const float len = glm::length(n);
    // A degenerate transform (a zero scale) has no meaningful normal: keep the original direction
    // rather than writing NaNs into the renderer's lighting.
    out.normal = (std::isfinite(len) && len > 1e-12f) ? n / len : v.normal;
    out.color = v.color * tint;
    vertices.push_back(out);
  }

  // A mirroring transform turns clockwise triangles anticlockwise; swap two corners so the faces
  // still wind clockwise seen from outside.
  const bool mirrored = glm::determinant(linear) < 0.0f;
  indices.reserve(indices.size() + other.indices.size());
  const size_t whole = other.indices.size() - other.indices.size() % 3;
  for (size_t i = 0; i < whole; i += 3) {
    const uint32_t a = other.indices[i] + base;
    const uint32_t b = other.indices[i + 1] + base;
    const uint32_t c = other.indices[i + 2] + base;
    indices.push_back(a);
    indices.push_back(mirrored ? c : b);
    indices.push_back(mirrored ? b : c);
  }

  RecalculateBounds();
  ++version;
}
