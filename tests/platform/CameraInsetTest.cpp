// A camera that leaves a strip at the top of the screen free: the view is framed below the strip, and
// the GL projection, the screen projection and the touch rays agree on where everything lies.

#include <gtest/gtest.h>

#include "platform/render.h"

namespace {

Camera* MakeCamera(World& w, const Vector3& pos, const Vector3& euler, float fov, float inset) {
  GameObject* go = w.CreateGameObject("cam");
  go->transform()->SetPosition(pos);
  go->transform()->SetEulerAngles(euler);
  auto* c = go->AddComponent<Camera>();
  c->fieldOfView = fov;
  c->topInset = inset;
  return c;
}

TEST(CameraInset, FramesTheViewInTheScreenBelowTheStrip) {
  World w;
  w.screenWidth = 1080;
  w.screenHeight = 1920;
  // tan(45°) = 1: at 10 units the frame is 20 units tall; the strip is 0.25 x 1080 = 270 pixels.
  Camera* cam = MakeCamera(w, Vector3(0), Vector3(0), 90.0f, 0.25f);
  EXPECT_FLOAT_EQ(cam->framedHeight(), 1650.0f);
  const Vector3 centre = cam->WorldToScreenPoint(Vector3(0, 0, 10));
  EXPECT_NEAR(centre.x, 540.0f, 1e-3f);
  EXPECT_NEAR(centre.y, 825.0f, 1e-3f);
  EXPECT_NEAR(cam->WorldToScreenPoint(Vector3(0, 10, 10)).y, 1650.0f, 1e-2f) << "the frame's top edge meets the strip";
  EXPECT_NEAR(cam->WorldToScreenPoint(Vector3(0, -10, 10)).y, 0.0f, 1e-2f);
  EXPECT_NEAR(cam->WorldToScreenPoint(Vector3(10.0f * 1080.0f / 1650.0f, 0, 10)).x, 1080.0f, 1e-2f);
}

TEST(CameraInset, ProjectionScreenPointsAndRaysAgree) {
  for (float inset : {0.0f, 0.1389f, 0.3f}) {
    World w;
    w.screenWidth = 540;
    w.screenHeight = 960;
    Camera* cam = MakeCamera(w, Vector3(0, 42.2f, -21.5f), Vector3(50, 0, 0), 50.0f, inset);
    const Matrix4x4 vp = cam->projectionMatrix() * cam->worldToCameraMatrix();
    for (const Vector3& p : {Vector3(0, 0, 0), Vector3(-8, 0, 60), Vector3(6, 2, -7), Vector3(3, 0, 30)}) {
      const Vector4 clip = vp * Vector4(p, 1.0f);
      const Vector2 ndc(clip.x / clip.w, clip.y / clip.w);
      const Vector2 gl((ndc.x + 1.0f) * 0.5f * 540.0f, (ndc.y + 1.0f) * 0.5f * 960.0f);
      const Vector3 s = cam->WorldToScreenPoint(p);
      EXPECT_NEAR(gl.x, s.x, 0.05f) << inset;
      EXPECT_NEAR(gl.y, s.y, 0.05f) << inset;
      const Ray r = cam->ScreenPointToRay(s);
      const Vector3 toP = glm::normalize(p - r.origin);
      EXPECT_GT(glm::dot(toP, r.direction), 0.99999f) << "the touch ray through the point's pixel meets it";
      const Vector3 back = cam->ScreenToWorldPoint(s);
      EXPECT_NEAR(glm::length(back - p), 0.0f, 1e-2f);
    }
  }
}

}  // namespace
