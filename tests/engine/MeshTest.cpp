/*
 * Checks how a mesh computes its bounds and how Append merges a transformed, optionally tinted
 * copy of another mesh into it. Most cases start from the same small triangle and compare results
 * with hand-worked values. Where winding matters, the normal recomputed from the index order is
 * held against the one stored in the vertices.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

#include "engine/mesh.h"

namespace {

/// One upward triangle, clockwise seen from above (cross(b - a, c - a) is +y).
Mesh OneTriangle() {
  Mesh m;
  m.name = "tri";
  const Vector3 up(0, 1, 0);
  m.vertices = {{{0, 0, 0}, up, {1, 0.5f, 0.25f, 1}}, {{0, 0, 1}, up, {1, 1, 1, 1}}, {{1, 0, 0}, up, {1, 1, 1, 0.5f}}};
  m.indices = {0, 1, 2};
  m.RecalculateBounds();
  return m;
}

// Uses winding alone and ignores stored normals, so the two can be compared. The corners must not
// be collinear, or normalize divides by zero.
Vector3 FaceNormal(const Mesh& m, size_t tri) {
  const Vector3 a = m.vertices[m.indices[tri * 3]].position;
  const Vector3 b = m.vertices[m.indices[tri * 3 + 1]].position;
  const Vector3 c = m.vertices[m.indices[tri * 3 + 2]].position;
  return glm::normalize(glm::cross(b - a, c - a));
}

TEST(Mesh, BoundsOfEmptyAndFilledMeshes) {
  Mesh empty;
  // Stale non-zero bounds show that an empty mesh is reset to zero rather than left untouched.
  empty.boundsMin = Vector3(5);
  empty.boundsMax = Vector3(7);
  empty.RecalculateBounds();
  EXPECT_EQ(empty.boundsMin, Vector3(0));
  EXPECT_EQ(empty.boundsMax, Vector3(0));

  Mesh m = OneTriangle();
  m.vertices[1].position = {-2, 3, 4};
  m.RecalculateBounds();
  EXPECT_EQ(m.boundsMin, Vector3(-2, 0, 0));
  EXPECT_EQ(m.boundsMax, Vector3(1, 3, 4));
}

TEST(Mesh, AppendOffsetsIndicesMovesPointsTintsAndBumpsVersion) {
  Mesh m = OneTriangle();
  const uint64_t before = m.version;
  m.Append(OneTriangle(), glm::translate(Matrix4x4(1.0f), Vector3(10, 0, 0)), Color(0.5f, 1, 1, 0.5f));
  ASSERT_EQ(m.vertices.size(), 6u);
  ASSERT_EQ(m.indices.size(), 6u);
  EXPECT_EQ(m.indices[3], 3u);
  EXPECT_EQ(m.indices[5], 5u);
  EXPECT_EQ(m.vertices[3].position, Vector3(10, 0, 0));
  // Tint multiplies per channel: (1, 0.5, 0.25, 1) * (0.5, 1, 1, 0.5).
  EXPECT_EQ(m.vertices[3].color, Color(0.5f, 0.5f, 0.25f, 0.5f));
  EXPECT_EQ(m.vertices[3].normal, Vector3(0, 1, 0)) << "a translation leaves normals alone";
  EXPECT_EQ(m.boundsMax.x, 11.0f);
  EXPECT_GT(m.version, before);
}

TEST(Mesh, NormalsFollowTheInverseTransposeUnderNonUniformScale) {
  // A face tilted 45 degrees: squashing y by 4 must tilt its normal further, not keep it at 45.
  Mesh slope;
  const Vector3 n = glm::normalize(Vector3(0, 1, -1));
  slope.vertices = {{{0, 0, 0}, n, Color(1)}, {{0, 1, 1}, n, Color(1)}, {{1, 0, 0}, n, Color(1)}};
  slope.indices = {0, 1, 2};
  Mesh out;
  out.Append(slope, glm::scale(Matrix4x4(1.0f), Vector3(1, 0.25f, 1)));
  // The squashed edges (0, 0.25, 1) and (1, 0, 0) cross to (0, 1, -0.25), whereas scaling the
  // normal like a position would give (0, 0.25, -1).
  const Vector3 expected = FaceNormal(out, 0);
  EXPECT_NEAR(glm::distance(out.vertices[0].normal, expected), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::length(out.vertices[0].normal), 1.0f, 1e-5f);
}

TEST(Mesh, MirroringKeepsTrianglesWoundAgainstTheirNormals) {
  Mesh out;
  // Negating x alone would turn the face to -y, so two indices of the triangle must swap to keep
  // it at +y.
  out.Append(OneTriangle(), glm::scale(Matrix4x4(1.0f), Vector3(-1, 1, 1)));
  EXPECT_NEAR(glm::dot(FaceNormal(out, 0), out.vertices[0].normal), 1.0f, 1e-5f);
  EXPECT_NEAR(out.vertices[0].normal.y, 1.0f, 1e-5f);
}

TEST(Mesh, ZeroScaleKeepsNormalsFinite) {
  Mesh out;
  // A zero scale has no inverse, so the inverse transpose can't be used as is.
  out.Append(OneTriangle(), glm::scale(Matrix4x4(1.0f), Vector3(1, 0, 1)));
  for (const MeshVertex& v : out.vertices) {
    EXPECT_TRUE(std::isfinite(v.normal.x) && std::isfinite(v.normal.y) && std::isfinite(v.normal.z));
    EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-5f);
  }
}

TEST(Mesh, AppendingAMeshToItselfDoublesIt) {
  Mesh m = OneTriangle();
  // Source and destination share their vectors here, so growth during the copy must not disturb
  // what is still being read.
  m.Append(m, glm::translate(Matrix4x4(1.0f), Vector3(0, 2, 0)));
  ASSERT_EQ(m.vertices.size(), 6u);
  EXPECT_EQ(m.vertices[5].position, Vector3(1, 2, 0));
  EXPECT_EQ(m.indices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
}

}  // namespace
