/*
 * Compares the meshes MeshBuilder produces with geometry worked out by hand. Each test feeds
 * shapes to a builder, takes the mesh from Build and measures it: signed volume shows size and
 * facing, the sum of area vectors shows whether the surface is closed, and triangle and vertex
 * counts show what was left out or shared. One parameterised suite covers closed solids, a second
 * covers shapes with faces left out. PolygonArea and kStarArea supply expected values to both.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "effects/art/MeshBuilder.h"
#include "support/MeshChecks.h"
#include "support/ParamNames.h"

namespace {

constexpr double kPi = 3.14159265358979;

// A regular n-gon of corner radius r is n triangles of area r * r * sin(2 pi / n) / 2. The solids
// have flat sides, so this replaces the circle's area: a hexagon of radius 1 gives 2.598, not
// 3.142.
double PolygonArea(int n, double r) { return 0.5 * n * r * r * std::sin(2.0 * kPi / n); }

struct SolidCase {
  std::string name;
  std::function<void(MeshBuilder&)> build;
  double volume;     // exact volume of the faceted solid
  double tolerance;  // relative
};

class MeshBuilderSolids : public ::testing::TestWithParam<SolidCase> {};

TEST_P(MeshBuilderSolids, ClosedOutwardAndOfTheRightVolume) {
  const SolidCase& c = GetParam();
  MeshBuilder b;
  c.build(b);
  const Mesh m = b.Build(c.name);
  EXPECT_TRUE(meshcheck::WellFormed(m));
  // Triangles wound the wrong way count as negative volume, so an inside-out solid fails here even
  // if its size is right.
  EXPECT_NEAR(meshcheck::SignedVolume(m), c.volume, c.volume * c.tolerance);
  // The area vectors of a closed surface cancel out; a missing face leaves a remainder as long as
  // its area.
  EXPECT_LT(glm::length(meshcheck::AreaSum(m)), 1e-3f) << "surface is not closed";
}

const double kStarArea = [] {
  const auto p = Outline::Star(5, 1.0f, 0.4f);
  double a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const auto& u = p[i];
    const auto& v = p[(i + 1) % p.size()];
    // Shoelace formula: half the sum of these cross products is the enclosed area. Its sign
    // depends on the direction of the outline, hence the fabs on return.
    a += static_cast<double>(u.x) * v.y - static_cast<double>(v.x) * u.y;
  }
  return std::fabs(a) * 0.5;
}();

INSTANTIATE_TEST_SUITE_P(
    Primitives, MeshBuilderSolids,
    ::testing::Values(SolidCase{"box",
                                [](MeshBuilder& b) {
                                  b.Box({1, 2, 3}, {2, 3, 4});
                                },
                                24.0, 1e-5},
                      SolidCase{"mirrored box",
                                [](MeshBuilder& b) {
                                  // Mirroring one axis reverses the winding of each triangle.
                                  // Unless the builder turns them back, the volume comes out as
                                  // -6.
                                  b.SetTransform(Xform::S({-1, 1, 1}));
                                  b.Box({0, 0, 0}, {1, 2, 3});
                                },
                                6.0, 1e-5},
                      SolidCase{"scaled and turned box",
                                [](MeshBuilder& b) {
                                  // Turning keeps the volume and the scale multiplies it by 2 * 1
                                  // * 0.5 = 1, so the unit box still measures 1.
                                  b.PushTransform(Xform::RY(33.0f) * Xform::RX(71.0f) * Xform::S({2, 1, 0.5f}));
                                  b.Box({0, 0, 0}, {1, 1, 1});
                                },
                                1.0, 1e-4},
                      SolidCase{"hexagonal prism",
                                [](MeshBuilder& b) {
                                  b.Cylinder({0, 0, 0}, 1.0f, 2.0f, 6);
                                },
                                PolygonArea(6, 1.0) * 2.0, 1e-5},
                      SolidCase{"frustum",
                                [](MeshBuilder& b) {
                                  // Volume is height / 3 * (A + a + sqrt(A * a)). With octagons of
                                  // 2.828 and 0.707 that is 1 * (2.828 + 0.707 + 1.414) = 4.95.
                                  b.Frustum({0, 1, 0}, 1.0f, 0.5f, 3.0f, 8);
                                },
                                3.0 / 3.0 *
                                    (PolygonArea(8, 1.0) + PolygonArea(8, 0.5) +
                                     std::sqrt(PolygonArea(8, 1.0) * PolygonArea(8, 0.5))),
                                1e-5},
                      SolidCase{"cone",
                                [](MeshBuilder& b) {
                                  // A third of base times height: the height of 3 cancels the
                                  // third and leaves the base area.
                                  b.Cone({0, 0, 0}, 1.0f, 3.0f, 5);
                                },
                                PolygonArea(5, 1.0), 1e-5},
                      SolidCase{"bipyramid",
                                [](MeshBuilder& b) {
                                  // Both pyramids share the waist, so where it lies does not
                                  // matter: area 2 times the total height 3, divided by 3, is 2.
                                  b.Bipyramid({0, 0, 0}, 1.0f, 1.0f, 3.0f, 4);
                                },
                                PolygonArea(4, 1.0), 1e-5},
                      SolidCase{"cylinder along z",
                                [](MeshBuilder& b) {
                                  // The cylinder is built along y and turned onto z, which must
                                  // leave its volume at 0.75 * 2 = 1.5.
                                  b.PushTransform(Xform::AlongAxis({0, 0, 1}));
                                  b.Cylinder({0, 0, 0}, 0.5f, 2.0f, 12);
                                },
                                PolygonArea(12, 0.5) * 2.0, 1e-5},
                      SolidCase{"non-convex star extrusion",
                                [](MeshBuilder& b) { b.Extrude(Outline::Star(5, 1.0f, 0.4f), 0.0f, 0.5f); },
                                kStarArea * 0.5, 1e-4},
                      SolidCase{"star extrusion given the other way round",
                                [](MeshBuilder& b) {
                                  auto o = Outline::Star(5, 1.0f, 0.4f);
                                  // The same star with its points in reverse order must give the
                                  // same positive volume, so callers may pass either direction.
                                  std::reverse(o.begin(), o.end());
                                  b.Extrude(o, 1.0f, 0.5f);
                                },
                                kStarArea * 0.5, 1e-4},
                      SolidCase{"torus",
                                [](MeshBuilder& b) {
                                  // The expected value is that of the smooth torus, 2 * pi^2 * R *
                                  // r^2 = 9.87. Flat facets with 32 and 16 segments enclose about
                                  // 3% less, hence the 5% tolerance; the icosphere below is
                                  // likewise compared with a smooth sphere.
                                  b.Torus({0, 0, 0}, 2.0f, 0.5f, 32, 16);
                                },
                                2.0 * kPi* kPi * 2.0 * 0.25, 0.05},
                      SolidCase{"icosphere",
                                [](MeshBuilder& b) {
                                  b.Icosphere({0, 0, 0}, 1.0f, 2);
                                },
                                4.0 / 3.0 * kPi, 0.05}),
    testsupport::ByNameField());

TEST(MeshBuilder, GearVolumeLiesBetweenItsRootAndTipDiscs) {
  // A gear has no handy closed form: its volume lies between its root and tip discs.
  MeshBuilder b;
  b.Extrude(Outline::Gear(8, 1.0f, 0.7f), 0.0f, 1.0f);
  const Mesh m = b.Build("gear");
  EXPECT_TRUE(meshcheck::WellFormed(m));
  EXPECT_LT(glm::length(meshcheck::AreaSum(m)), 1e-3f);
  const double v = meshcheck::SignedVolume(m);
  // The factor 0.9 leaves room for a root made of straight edges, which can cut inside the circle
  // of radius 0.7. The range is 1.39 to 3.14.
  EXPECT_GT(v, kPi * 0.7 * 0.7 * 0.9);
  EXPECT_LT(v, kPi);
}

TEST(MeshBuilder, HollowLatheFacesOutOnBothSkins) {
  // A cup: outer wall up, lip inwards, inner wall down, floor back to the axis.
  MeshBuilder b;
  b.Lathe({{0, 0}, {1.0f, 0}, {1.0f, 1.0f}, {0.8f, 1.0f}, {0.8f, 0.2f}, {0, 0.2f}}, 16);
  const Mesh m = b.Build("cup");
  ASSERT_TRUE(meshcheck::WellFormed(m));
  // The outer 16-sided prism, 1 high, less the hollow, which starts at 0.2 and is 0.8 high: 3.061
  // - 1.959 * 0.8 = 1.494.
  const double expected = PolygonArea(16, 1.0) * 1.0 - PolygonArea(16, 0.8) * 0.8;
  EXPECT_NEAR(meshcheck::SignedVolume(m), expected, 1e-4);
  // Faces of the inner wall (side faces inside radius 0.9) point at the axis, the outer ones away.
  int inward = 0, outward = 0;
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    const MeshVertex& a = m.vertices[m.indices[t]];
    const Vector3 c =
        (a.position + m.vertices[m.indices[t + 1]].position + m.vertices[m.indices[t + 2]].position) / 3.0f;
    // Bottom, floor and lip have vertical normals; only the walls are wanted here.
    if (std::fabs(a.normal.y) > 1e-3f) continue;
    // Cosine between the face normal and the direction from the axis to the face: near 1 points
    // away, near -1 points at the axis.
    const float radial = glm::dot(Vector2(a.normal.x, a.normal.z), glm::normalize(Vector2(c.x, c.z)));
    // 0.9 separates the walls: centres of inner faces lie within 0.8, those of outer faces at
    // about 0.98.
    if (std::hypot(c.x, c.z) < 0.9f) {
      EXPECT_LT(radial, -0.9f);
      ++inward;
    } else {
      EXPECT_GT(radial, 0.9f);
      ++outward;
    }
  }
  // Without these counts the loop would also pass on a mesh that has no walls at all.
  EXPECT_GT(outward, 0);
  EXPECT_GT(inward, 0);
}

TEST(MeshBuilder, RepeatedOrTooFewPointsEmitNothingDegenerate) {
  MeshBuilder b;
  b.Polygon({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}});  // only two distinct points
  EXPECT_EQ(b.triangleCount(), 0);
  // The doubled {0, 0, 1} and the closing repeat of the first point drop out, which leaves four
  // corners and so two triangles. The count starts from zero because the polygon before it added
  // nothing.
  b.Polygon({{0, 0, 0}, {0, 0, 1}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {0, 0, 0}});
  EXPECT_EQ(b.triangleCount(), 2);
  const Mesh m = b.Build("quad");
  EXPECT_TRUE(meshcheck::WellFormed(m));
  EXPECT_EQ(m.vertices.size(), 4u);  // one flat face shares its corners
  EXPECT_NEAR(m.vertices[0].normal.y, 1.0f, 1e-6f);
}

TEST(MeshBuilder, ZeroScaleEmitsNothingRatherThanNaNNormals) {
  MeshBuilder b;
  // Flattening y takes all area from the side faces; normalising their zero-length normals would
  // give NaN.
  b.SetTransform(Xform::S({1, 0, 1}));
  b.Box({0, 0, 0}, {1, 1, 1});
  const Mesh m = b.Build("flat");
  for (const MeshVertex& v : m.vertices) EXPECT_TRUE(std::isfinite(v.normal.x) && std::isfinite(v.normal.y));
  // Two results are accepted: no triangles at all, or a well-formed mesh.
  EXPECT_TRUE(m.indices.empty() || meshcheck::WellFormed(m));
}

TEST(MeshBuilder, ColourAndTransformStackApplyToWhatFollows) {
  MeshBuilder b;
  b.SetColor({1, 0, 0, 1});
  b.PushTransform(Xform::T({5, 0, 0}));
  b.Box({0, 0, 0}, {1, 1, 1});
  b.PopTransform();
  // Colour is not on the transform stack: popping restores the position only, so the second box
  // needs its own colour.
  b.SetColor({0, 0, 1, 1});
  b.Box({0, 0, 0}, {1, 1, 1});
  const Mesh m = b.Build("two");
  // A box has 6 flat faces with 4 corners each, so 24 vertices. They are stored in call order: the
  // first 24 belong to the red box, the rest to the blue one.
  ASSERT_EQ(m.vertices.size(), 48u);
  for (size_t i = 0; i < 24; ++i) {
    // The tolerance serves as a range check: corners of a unit box centred on 5 lie at 4.5 or 5.5.
    EXPECT_NEAR(m.vertices[i].position.x, 5.0f, 0.5f + 1e-5f);
    EXPECT_EQ(m.vertices[i].color, Color(1, 0, 0, 1));
  }
  for (size_t i = 24; i < 48; ++i) {
    EXPECT_NEAR(m.vertices[i].position.x, 0.0f, 0.5f + 1e-5f);
    EXPECT_EQ(m.vertices[i].color, Color(0, 0, 1, 1));
  }
  EXPECT_NEAR(m.boundsMin.x, -0.5f, 1e-5f);
  EXPECT_NEAR(m.boundsMax.x, 5.5f, 1e-5f);
}

TEST(MeshBuilder, AlongAxisTurnsUpOntoTheDirection) {
  // {0, -1, 0} is the delicate case: straight against up, the cross product that would give a
  // turning axis is zero. The last direction is not of unit length, so the result is compared with
  // its normalised form.
  const Vector3 dirs[] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0.3f, -0.5f, 0.8f}};
  for (const Vector3& d : dirs) {
    // With w = 0 the vector is a direction, so a translation in the matrix would have no effect.
    const Vector3 got = Vector3(Xform::AlongAxis(d) * Vector4(0, 1, 0, 0));
    EXPECT_NEAR(glm::distance(got, glm::normalize(d)), 0.0f, 1e-5f) << d.x << "," << d.y << "," << d.z;
  }
}

TEST(MeshBuilder, OutlinesRunAntiClockwiseInXZ) {
  const std::vector<std::vector<Vector2>> outlines = {Outline::Rect(1, 2), Outline::Chamfered(1, 1, 0.3f),
                                                      Outline::RegularPolygon(7, 1), Outline::Star(6, 1, 0.5f),
                                                      Outline::Gear(10, 1, 0.8f)};
  for (const auto& o : outlines) {
    double a = 0;
    // Twice the signed area, with the second coordinate of each point standing for z; a positive
    // sum means anti-clockwise.
    for (size_t i = 0; i < o.size(); ++i) a += o[i].x * o[(i + 1) % o.size()].y - o[(i + 1) % o.size()].x * o[i].y;
    EXPECT_GT(a, 0.0);
  }
}

}  // namespace

namespace {

struct OpenCase {
  std::string name;
  std::function<void(MeshBuilder&)> build;
  Vector3 missingArea;  // minus the area vector of the faces left out: what the open surface sums to
  size_t triangles;
};

class MeshBuilderLeftOutFaces : public ::testing::TestWithParam<OpenCase> {};

TEST_P(MeshBuilderLeftOutFaces, LeaveOutExactlyTheFacesAskedFor) {
  const OpenCase& c = GetParam();
  MeshBuilder b;
  c.build(b);
  const Mesh m = b.Build(c.name);
  EXPECT_TRUE(meshcheck::WellFormed(m));
  // The count is needed beside the area sum, because opposite missing faces cancel and leave the
  // sum at zero.
  EXPECT_EQ(m.indices.size() / 3, c.triangles);
  const Vector3 sum = meshcheck::AreaSum(m);
  EXPECT_LT(glm::length(sum - c.missingArea), 1e-3f) << sum.x << " " << sum.y << " " << sum.z;
}

const float kOctagon = static_cast<float>(PolygonArea(8, 1.0));

INSTANTIATE_TEST_SUITE_P(
    Primitives, MeshBuilderLeftOutFaces,
    ::testing::Values(OpenCase{"box without its bottom",
                               [](MeshBuilder& b) {
                                 // The bottom is 2 * 4 = 8 and faces down, so without it the rest
                                 // sums to 8 upwards. Two of the 12 triangles are gone.
                                 b.Box({1, 2, 3}, {2, 3, 4}, BoxFace::kNoBottom);
                               },
                               {0, 8, 0},
                               10},
                      OpenCase{"box front only",
                               [](MeshBuilder& b) {
                                 // Here the sum is simply the one face kept: 2 * 3 = 6 towards
                                 // negative z.
                                 b.Box({0, 0, 0}, {2, 3, 4}, BoxFace::kNegZ);
                               },
                               {0, 0, -6},
                               2},
                      OpenCase{"cylinder without its floor",
                               [](MeshBuilder& b) {
                                 // Eight sides make 16 triangles and the eight-cornered lid makes
                                 // 6, together 22.
                                 b.Cylinder({0, 0, 0}, 1.0f, 2.0f, 8, 0.0f, Ends::TopOnly);
                               },
                               {0, kOctagon, 0},
                               22},
                      OpenCase{"cylinder without its lid",
                               [](MeshBuilder& b) {
                                 b.Cylinder({0, 0, 0}, 1.0f, 2.0f, 8, 0.0f, Ends::BottomOnly);
                               },
                               {0, -kOctagon, 0},
                               22},
                      OpenCase{"open tube",
                               [](MeshBuilder& b) {
                                 // Floor and lid are equal and opposite, so the sum is zero as for
                                 // a closed cylinder; only 16 triangles instead of 28 show that
                                 // both are gone.
                                 b.Cylinder({0, 0, 0}, 1.0f, 2.0f, 8, 0.0f, Ends::None);
                               },
                               {0, 0, 0},
                               16},
                      OpenCase{"cone without its base",
                               [](MeshBuilder& b) {
                                 b.Cone({0, 0, 0}, 1.0f, 2.0f, 8, 0.0f, Ends::None);
                               },
                               {0, kOctagon, 0},
                               8},
                      OpenCase{
                          "extrusion without its floor",
                          [](MeshBuilder& b) { b.Extrude(Outline::Rect(1.0f, 1.0f), 0.0f, 1.0f, 1.0f, Ends::TopOnly); },
                          {0, 4, 0},
                          10},
                      OpenCase{"flat star",
                               [](MeshBuilder& b) { b.FlatOutline(Outline::Star(5, 1.0f, 0.4f), 0.5f); },
                               {0, static_cast<float>(kStarArea), 0},
                               8},
                      OpenCase{"downward faces skipped",
                               [](MeshBuilder& b) {
                                 // Must give the same result as asking for the box without its
                                 // bottom.
                                 b.SetSkipDownwardFaces(true);
                                 b.Box({0, 1, 0}, {2, 3, 4});
                               },
                               {0, 8, 0},
                               10},
                      OpenCase{"tilted faces kept",
                               [](MeshBuilder& b) {
                                 b.SetSkipDownwardFaces(true);
                                 // Tilted by 30 degrees, no face points straight down, so all 12
                                 // triangles stay and the box is closed.
                                 b.PushTransform(Xform::RX(30.0f));
                                 b.Box({0, 1, 0}, {2, 3, 4});
                               },
                               {0, 0, 0},
                               12}),
    [](const ::testing::TestParamInfo<OpenCase>& i) { return testsupport::TestName(i.param.name); });

TEST(MeshBuilder, FlatRingsShareTheirCorners) {
  // A tube's top ring is one flat face: its 16 corners are shared by all eight segments, not
  // repeated per segment, and the tube stays closed.
  MeshBuilder b;
  // The profile ends on its first point instead of on the axis: up the outer wall, inwards, down
  // the inner wall and back along the bottom.
  b.Lathe({{1.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 1.0f}, {0.5f, 0.0f}, {1.0f, 0.0f}}, 8);
  const Mesh m = b.Build("tube");
  EXPECT_TRUE(meshcheck::WellFormed(m));
  EXPECT_LT(glm::length(meshcheck::AreaSum(m)), 1e-3f);
  int up = 0, down = 0;
  for (const MeshVertex& v : m.vertices) {
    // Wall normals are level, so 0.999 picks out the flat rings. Eight outer and eight inner
    // corners make 16; four per segment would make 32.
    up += v.normal.y > 0.999f ? 1 : 0;
    down += v.normal.y < -0.999f ? 1 : 0;
  }
  EXPECT_EQ(up, 16);
  EXPECT_EQ(down, 16);
  EXPECT_GT(meshcheck::SignedVolume(m), 0.0);
}

}  // namespace
