// Render components without a display: camera projection, the main camera, materials, trails,
// lines, bounds and the letterbox fit.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/display.h"
#include "engine/render.h"
#include "engine/text3d.h"
#include "support/RenderTestScene.h"
#include "support/ParamNames.h"

namespace {

// Leaves the object untagged, and takes the screen size from the world, so a test that projects
// points sets that size itself. The pointer is to a component of an object inside the world and
// must not outlive it.
Camera* MakeCamera(World& w, const Vector3& pos, const Vector3& euler, float fov) {
  GameObject* go = w.CreateGameObject("cam");
  go->transform()->SetPosition(pos);
  go->transform()->SetEulerAngles(euler);
  auto* c = go->AddComponent<Camera>();
  c->fieldOfView = fov;
  return c;
}

// Angles are in degrees, and the field of view is the vertical one: at 90 degrees the view is 10
// units high each way at depth 10, whatever the width.
struct Pose {
  Vector3 position;
  Vector3 euler;
  float fov;
  int screenW, screenH;
};

class CameraRoundTrip : public ::testing::TestWithParam<Pose> {};

TEST_P(CameraRoundTrip, ScreenToWorldAndBackIsTheSamePoint) {
  const Pose p = GetParam();
  World w;
  w.SetScreenSize(p.screenW, p.screenH);
  Camera* cam = MakeCamera(w, p.position, p.euler, p.fov);
  const float W = static_cast<float>(p.screenW), H = static_cast<float>(p.screenH);
  // Two opposite corners, the centre and two lopsided points; a mirrored or swapped axis could go
  // unseen at the centre alone.
  const Vector2 points[] = {{0, 0}, {W, H}, {W * 0.5f, H * 0.5f}, {W * 0.13f, H * 0.91f}, {W * 0.77f, H * 0.05f}};
  for (const Vector2& s : points)
    for (float depth : {1.0f, 10.0f, 57.5f}) {
      // The z of a screen point is depth along the camera's forward axis, not distance from the
      // camera, so it must come back unchanged even for the corners.
      const Vector3 world = cam->ScreenToWorldPoint(Vector3(s, depth));
      const Vector3 back = cam->WorldToScreenPoint(world);
      EXPECT_NEAR(back.x, s.x, 0.05f) << "depth " << depth;
      EXPECT_NEAR(back.y, s.y, 0.05f) << "depth " << depth;
      // The tolerance grows with depth, as float error does: 0.001 at depth 1, 0.0575 at 57.5.
      EXPECT_NEAR(back.z, depth, 1e-3f * depth);

      const Ray ray = cam->ScreenPointToRay(Vector3(s, 0.0f));
      EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
      // Here depth is a distance along the ray, which starts on the near plane and may run aslant,
      // so the point's view depth differs from it. Only x and y are compared: every point of the
      // ray must land on the same pixel.
      const Vector3 onRay = cam->WorldToScreenPoint(ray.origin + ray.direction * depth);
      EXPECT_NEAR(onRay.x, s.x, 0.05f);
      EXPECT_NEAR(onRay.y, s.y, 0.05f);
    }
}

INSTANTIATE_TEST_SUITE_P(Poses, CameraRoundTrip,
                         ::testing::Values(Pose{{0, 0, 0}, {0, 0, 0}, 60.0f, 1080, 1920},
                                           Pose{{0, 42.2f, -21.5f}, {50, 0, 0}, 50.0f, 1080, 1920},
                                           Pose{{0, 47, -24}, {50, 0, 0}, 50.0f, 1080, 2052},
                                           Pose{{3, 5, 7}, {20, 135, 10}, 35.0f, 540, 960}),
                         testsupport::NamedBy([](const Pose& p) {
                           // It takes both values to tell the poses apart: two share a field of
                           // view of 50 and two share a 1080x1920 screen.
                           return "fov " + testsupport::Num(p.fov) + " on " + std::to_string(p.screenW) + "x" +
                                  std::to_string(p.screenH);
                         }));

TEST(Camera, ProjectsKnownPointsOfAnUnturnedCamera) {
  World w;
  w.SetScreenSize(1080, 1920);
  Camera* cam = MakeCamera(w, Vector3(0), Vector3(0), 90.0f);  // tan(45°) = 1
  const Vector3 centre = cam->WorldToScreenPoint(Vector3(0, 0, 10));
  EXPECT_NEAR(centre.x, 540.0f, 1e-3f);
  EXPECT_NEAR(centre.y, 960.0f, 1e-3f);
  EXPECT_NEAR(centre.z, 10.0f, 1e-5f);
  // Top right corner at 10 units: half height 10, half width 10 * 9/16.
  const Vector3 corner = cam->WorldToScreenPoint(Vector3(10.0f * 1080.0f / 1920.0f, 10.0f, 10.0f));
  EXPECT_NEAR(corner.x, 1080.0f, 1e-2f);
  EXPECT_NEAR(corner.y, 1920.0f, 1e-2f);
  // Left-handed: +x is to the right of a camera looking along +z; behind it z is negative.
  EXPECT_GT(cam->WorldToScreenPoint(Vector3(1, 0, 5)).x, 540.0f);
  EXPECT_LT(cam->WorldToScreenPoint(Vector3(0, 0, -5)).z, 0.0f);

  const Ray r = cam->ScreenPointToRay(Vector3(540, 960, 0));
  EXPECT_NEAR(r.direction.z, 1.0f, 1e-6f);
  // With the camera at the origin looking along +z, the ray's origin has the near plane's distance
  // as its z; rays start there, not at the camera's position.
  EXPECT_NEAR(r.origin.z, cam->nearClipPlane, 1e-6f);
}

TEST(Camera, PitchedDownCameraLooksAtTheGroundAhead) {
  World w;
  w.SetScreenSize(1080, 1920);
  Camera* cam = MakeCamera(w, Vector3(0, 42.2f, -21.5f), Vector3(50, 0, 0), 50.0f);
  const Ray r = cam->ScreenPointToRay(Vector3(540, 960, 0));
  // Guards the division below: a level ray would divide by zero, and a rising one would meet the
  // ground behind the camera.
  ASSERT_LT(r.direction.y, 0.0f);
  // Solves origin.y + t * direction.y = 0 for the ground plane. From a height of 42.2 at 50
  // degrees the hit lies about 35.4 ahead, near z = 13.9.
  const float t = -r.origin.y / r.direction.y;
  const Vector3 hit = r.origin + r.direction * t;
  // 42.2 / tan(50°) ahead of the camera.
  EXPECT_NEAR(hit.z, -21.5f + 42.2f / std::tan(glm::radians(50.0f)), 0.05f);
  EXPECT_NEAR(hit.x, 0.0f, 1e-3f);
}

TEST(Camera, AspectFollowsTheWorldScreen) {
  World w;
  w.SetScreenSize(540, 960);
  Camera* cam = MakeCamera(w, Vector3(0), Vector3(0), 60.0f);
  EXPECT_FLOAT_EQ(cam->aspect(), 0.5625f);
  // The camera is not touched between the two checks, so the aspect has to be worked out from the
  // world's present size: 0.5625 first, then about 0.526.
  w.SetScreenSize(1080, 2052);
  EXPECT_NEAR(cam->aspect(), 1080.0f / 2052.0f, 1e-6f);
}

TEST(Camera, MainIsTheTaggedActiveCameraOfTheCurrentWorld) {
  World w;
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* plain = MakeCamera(w, Vector3(0), Vector3(0), 60.0f);
  // Without a tagged camera, an untagged one serves as the main camera.
  EXPECT_EQ(Camera::main(), plain);
  Camera* tagged = MakeCamera(w, Vector3(0), Vector3(0), 60.0f);
  tagged->gameObject->tag = "MainCamera";
  EXPECT_EQ(Camera::main(), tagged);
  // An inactive object takes its camera out of the choice, tag or not, and so does disabling the
  // component alone, as the next step shows.
  tagged->gameObject->SetActive(false);
  EXPECT_EQ(Camera::main(), plain);
  plain->SetEnabled(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST(Camera, ADestroyedCameraIsNoLongerMain) {
  World w;
  Camera* cam = MakeCamera(w, Vector3(0), Vector3(0), 60.0f);
  cam->gameObject->tag = "MainCamera";
  ASSERT_EQ(Camera::main(), cam);
  // From here on cam dangles, so it is no longer read; the lookup must not hand it out either.
  w.DestroyImmediate(cam->gameObject);
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST(Material, PropertiesByNameReadBackAndDefaultToZero) {
  Material m;
  m.SetColor("_Color", Color(0.2f, 0.4f, 0.6f, 0.8f));
  EXPECT_EQ(m.color, Color(0.2f, 0.4f, 0.6f, 0.8f));
  EXPECT_EQ(m.GetColor("_Color"), m.color);
  EXPECT_FALSE(m.HasProperty("_PanelSizeX"));
  // A missing property reads as zero, so only HasProperty can tell it from one that was set to
  // zero.
  EXPECT_EQ(m.GetFloat("_PanelSizeX"), 0.0f);
  m.SetFloat("_PanelSizeX", 0.5f);
  m.SetVector("_PanelOffsetAndSharpness", Vector4(0.25f, 0.3f, 1000, 4));
  m.SetFloat("_PanelSizeX", 0.75f);  // overwrite, not a second entry
  EXPECT_TRUE(m.HasProperty("_PanelSizeX"));
  EXPECT_EQ(m.GetFloat("_PanelSizeX"), 0.75f);
  EXPECT_EQ(m.GetVector("_PanelOffsetAndSharpness"), Vector4(0.25f, 0.3f, 1000, 4));
  const int id = Material::PropertyToID("_PanelSizeY");
  EXPECT_EQ(Material::PropertyToID("_PanelSizeY"), id);
  EXPECT_NE(Material::PropertyToID("_PanelSizeX"), id);
  // Ids and names reach the same entry: written by id here, read by name below.
  m.SetFloat(id, 0.5f);
  EXPECT_EQ(m.GetFloat("_PanelSizeY"), 0.5f);
}

TEST(MeshRenderer, WorldBoundsFollowRotationAndScale) {
  World w;
  const MeshPtr cube = render_test::UnitCube();
  // The unit cube scaled by (2, 4, 6) has half extents 1, 2, 3. The quarter turn about y makes
  // them 3, 2, 1, so x runs from -2 to 4, y starts at 0 and z ends at 4.
  MeshRenderer* r = render_test::AddBox(w, "box", Vector3(1, 2, 3), Vector3(2, 4, 6), Color(1), cube);
  r->transform->SetEulerAngles(Vector3(0, 90, 0));  // x and z extents swap
  Vector3 mn, mx;
  ASSERT_TRUE(r->WorldBounds(mn, mx));
  EXPECT_NEAR(mn.x, 1 - 3, 1e-4f);
  EXPECT_NEAR(mx.x, 1 + 3, 1e-4f);
  EXPECT_NEAR(mn.y, 2 - 2, 1e-4f);
  EXPECT_NEAR(mx.z, 3 + 1, 1e-4f);
  // Without a mesh there are no bounds, so callers must check the result before using the two
  // vectors.
  r->mesh = nullptr;
  EXPECT_FALSE(r->WorldBounds(mn, mx));
}

TEST(TrailRenderer, KeepsSamplesForItsTimeAndSpacing) {
  World w;
  auto* t = w.CreateGameObject("trail")->AddComponent<TrailRenderer>();
  t->time = 0.5f;
  t->minVertexDistance = 0.1f;
  // Times are passed in by hand instead of ticking the world, which makes each sample's age exact.
  t->Sample(Vector3(0, 0, 0), 0.0);
  t->Sample(Vector3(0.05f, 0, 0), 0.1);  // too close to the last sample
  EXPECT_EQ(t->positionCount(), 1);
  t->Sample(Vector3(1, 0, 0), 0.2);
  t->Sample(Vector3(2, 0, 0), 0.4);
  EXPECT_EQ(t->positionCount(), 3);
  t->Sample(Vector3(3, 0, 0), 0.65);  // the sample of time 0 has lived longer than 0.5 s
  ASSERT_EQ(t->positionCount(), 3);
  EXPECT_EQ(t->GetPoint(0).position, Vector3(1, 0, 0));
  EXPECT_EQ(t->GetPoint(2).position, Vector3(3, 0, 0));
  t->emitting = false;
  // Not emitting adds no point but keeps the old ones until they age out, and that ageing goes on,
  // as the call at 2.0 shows.
  t->Sample(Vector3(4, 0, 0), 0.7);
  EXPECT_EQ(t->positionCount(), 3);
  t->Sample(Vector3(5, 0, 0), 2.0);  // everything has faded, nothing new
  EXPECT_EQ(t->positionCount(), 0);
}

TEST(TrailRenderer, RingKeepsTheNewestWhenFullAndClearsOnDisable) {
  World w;
  GameObject* go = w.CreateGameObject("trail");
  auto* t = go->AddComponent<TrailRenderer>();
  t->time = 1000.0f;
  // Ten more than fit, so the samples at x = 0 to 9 are overwritten and index 0, the oldest, is x
  // = 10. The long lifetime keeps age from removing any.
  const int n = TrailRenderer::kMaxPoints + 10;
  for (int i = 0; i < n; ++i) t->Sample(Vector3(static_cast<float>(i), 0, 0), i * 0.01);
  ASSERT_EQ(t->positionCount(), TrailRenderer::kMaxPoints);
  EXPECT_EQ(t->GetPoint(0).position.x, 10.0f);
  EXPECT_EQ(t->GetPoint(TrailRenderer::kMaxPoints - 1).position.x, static_cast<float>(n - 1));
  // Deactivating drops the points, so an object switched on again elsewhere has no old trail to
  // join up with.
  go->SetActive(false);
  EXPECT_EQ(t->positionCount(), 0);
}

TEST(TrailRenderer, SamplesItsObjectEveryFrame) {
  World w;
  GameObject* go = w.CreateGameObject("mover");
  auto* t = go->AddComponent<TrailRenderer>();
  t->time = 10.0f;
  for (int i = 0; i < 5; ++i) {
    // The move comes before the tick, so each frame samples the new position, the first one at the
    // origin.
    go->transform()->SetPosition(Vector3(0, 0, static_cast<float>(i)));
    w.Tick(1.0f / 60.0f);
  }
  ASSERT_EQ(t->positionCount(), 5);
  EXPECT_EQ(t->GetPoint(4).position, Vector3(0, 0, 4));
}

TEST(LineRenderer, LocalPositionsFollowTheTransformAndBadIndexesAreIgnored) {
  World w;
  GameObject* go = w.CreateGameObject("line");
  go->transform()->SetPosition(Vector3(10, 0, 0));
  auto* l = go->AddComponent<LineRenderer>();
  l->SetPositionCount(2);
  l->SetPosition(1, Vector3(0, 0, 5));
  // With two positions, index 2 is one past the end: the write neither grows the line nor touches
  // index 1. Reading out of range gives the zero vector.
  l->SetPosition(2, Vector3(9, 9, 9));
  l->SetPosition(-1, Vector3(9, 9, 9));
  EXPECT_EQ(l->GetPosition(1), Vector3(0, 0, 5));
  EXPECT_EQ(l->GetPosition(7), Vector3(0));
  EXPECT_EQ(l->WorldPosition(1), Vector3(0, 0, 5));
  // Until now the object's offset was left out, since positions count as world space by default;
  // now (0, 0, 5) gains the object's 10 along x.
  l->useWorldSpace = false;
  EXPECT_EQ(l->WorldPosition(1), Vector3(10, 0, 5));
}

// The window's size, then the expected area. It has no y because the full height is used in every
// case.
struct Fit {
  int dw, dh;
  int x, w, h;
};
class LetterboxFit : public ::testing::TestWithParam<Fit> {};

TEST_P(LetterboxFit, NarrowsWideAreasToPortraitAndCentresThem) {
  const Fit f = GetParam();
  const Letterbox b = Letterbox::Fit(f.dw, f.dh);
  EXPECT_EQ(b.x, f.x);
  EXPECT_EQ(b.y, 0);
  EXPECT_EQ(b.w, f.w);
  EXPECT_EQ(b.h, f.h);
}

// The width is cut to 9/16 of the height and the rest is split between the sides: for 1920x1080
// that is 607.5, rounded to 608, and (1920 - 608) / 2 = 656.
INSTANTIATE_TEST_SUITE_P(Sizes, LetterboxFit,
                         ::testing::Values(Fit{540, 960, 0, 540, 960},       // exactly 9:16
                                           Fit{960, 960, 210, 540, 960},     // square: bars of 210
                                           Fit{1920, 1080, 656, 608, 1080},  // landscape
                                           Fit{1080, 2052, 0, 1080, 2052},   // taller phones fill the area
                                           Fit{0, 0, 0, 1, 1}),              // never an empty screen
                         testsupport::NamedBy([](const Fit& f) {
                           return "window " + std::to_string(f.dw) + "x" + std::to_string(f.dh);
                         }));

TEST(Letterbox, MapsWindowPixelsToTheGameScreenFromTheBottomLeft) {
  // The screen is 540 wide and starts at x = 210. Window y runs down and screen y up, so (750, 0)
  // becomes (750 - 210, 960 - 0) = (540, 960).
  const Letterbox b = Letterbox::Fit(960, 960);
  EXPECT_EQ(b.ToScreen(Vector2(210, 960)), Vector2(0, 0));
  EXPECT_EQ(b.ToScreen(Vector2(750, 0)), Vector2(540, 960));
  EXPECT_EQ(b.ToScreen(Vector2(480, 480)), Vector2(270, 480));
  // Points on a bar are not clamped: 100 - 210 gives x = -110, which Contains rejects.
  EXPECT_FALSE(b.Contains(b.ToScreen(Vector2(100, 480))));  // on the left bar
  EXPECT_TRUE(b.Contains(b.ToScreen(Vector2(300, 10))));
}

}  // namespace
