#pragma once
// Geometry checks shared by the model tests: index validity, flat normals that agree with the
// winding, and the signed volume of closed surfaces.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/mesh.h"

namespace meshcheck {

/// Indices in range and whole triangles; positions, normals and colours finite; normals of unit
/// length and pointing where the clockwise-from-outside winding says (cross(b - a, c - a)).
inline ::testing::AssertionResult WellFormed(const Mesh& m) {
  if (m.vertices.empty() || m.indices.empty()) return ::testing::AssertionFailure() << m.name << ": empty";
  if (m.indices.size() % 3 != 0) return ::testing::AssertionFailure() << m.name << ": partial triangle";
  for (uint32_t i : m.indices)
    if (i >= m.vertices.size()) return ::testing::AssertionFailure() << m.name << ": index " << i << " out of range";
  for (const MeshVertex& v : m.vertices) {
    for (int k = 0; k < 3; ++k)
      if (!std::isfinite(v.position[k]) || !std::isfinite(v.normal[k]))
        return ::testing::AssertionFailure() << m.name << ": non-finite vertex";
    for (int k = 0; k < 4; ++k)
      if (!(v.color[k] >= 0.0f && v.color[k] <= 1.0f))
        return ::testing::AssertionFailure() << m.name << ": colour channel outside 0..1";
    if (std::fabs(glm::length(v.normal) - 1.0f) > 1e-3f)
      return ::testing::AssertionFailure() << m.name << ": normal not of unit length";
  }
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    const MeshVertex& a = m.vertices[m.indices[t]];
    const MeshVertex& b = m.vertices[m.indices[t + 1]];
    const MeshVertex& c = m.vertices[m.indices[t + 2]];
    const Vector3 n = glm::cross(b.position - a.position, c.position - a.position);
    const float len = glm::length(n);
    if (!(len > 0.0f)) return ::testing::AssertionFailure() << m.name << ": degenerate triangle " << t / 3;
    if (glm::dot(n / len, a.normal) < 0.99f)
      return ::testing::AssertionFailure() << m.name << ": triangle " << t / 3 << " winds against its normal";
  }
  return ::testing::AssertionSuccess();
}

/// Signed volume by the divergence theorem: positive when every closed part faces outwards.
inline double SignedVolume(const Mesh& m) {
  double v = 0.0;
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const glm::dvec3 a(m.vertices[m.indices[t]].position);
    const glm::dvec3 b(m.vertices[m.indices[t + 1]].position);
    const glm::dvec3 c(m.vertices[m.indices[t + 2]].position);
    v += glm::dot(a, glm::cross(b, c)) / 6.0;
  }
  return v;
}

/// Sum of area vectors; zero (within rounding) for a closed surface.
inline Vector3 AreaSum(const Mesh& m) {
  glm::dvec3 s(0.0);
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const glm::dvec3 a(m.vertices[m.indices[t]].position);
    const glm::dvec3 b(m.vertices[m.indices[t + 1]].position);
    const glm::dvec3 c(m.vertices[m.indices[t + 2]].position);
    s += glm::cross(b - a, c - a) * 0.5;
  }
  return Vector3(s);
}

}  // namespace meshcheck
