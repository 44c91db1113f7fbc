// The camera fit keeps the shell's two camera positions and frames the field below the banner strip
// and the top bar: on every phone shape, every slot, base and lane end projects inside the screen
// and clear of both strips.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "board/HebingRect.h"
#include "core/CameraFit.h"
#include "engine/render.h"
#include "support/PhoneScreens.h"
#include "support/PlayWorld.h"

namespace {

using testsupport::kPhoneScreens;
using testsupport::PhoneScreen;

struct ScreenBox {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};

/// Screen bounds of every mesh under `t`.
void Project(const Camera& cam, Transform* t, ScreenBox& b) {
  if (const MeshRenderer* mr = t->gameObject->GetComponent<MeshRenderer>()) {
    Vector3 mn, mx;
    if (mr->WorldBounds(mn, mx))
      for (int i = 0; i < 8; ++i) {
        const Vector3 s =
            cam.WorldToScreenPoint(Vector3((i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z));
        b.x0 = std::min(b.x0, s.x), b.y0 = std::min(b.y0, s.y), b.x1 = std::max(b.x1, s.x), b.y1 = std::max(b.y1, s.y);
      }
  }
  for (int i = 0; i < t->childCount(); ++i) Project(cam, t->GetChild(i), b);
}

float StripsPx(const PhoneScreen& s) {
  const SceneData& d = testsupport::Assets();
  const float units = d["shell"].Float("bannerHeight") + d["hud"]["topBar"].Float("height");
  return units * static_cast<float>(s.w) / 1080.0f;
}

class CameraFitScreens : public ::testing::TestWithParam<PhoneScreen> {};

TEST_P(CameraFitScreens, SlotsBasesAndLaneEndsLieBelowTheBannerAndTheTopBar) {
  const PhoneScreen s = GetParam();
  MemorySaveStore store;
  testsupport::PlayWorld pw(store);
  testsupport::UseScreen(pw, s);
  const Camera* cam = pw.camera();
  ASSERT_NE(cam, nullptr);
  const Vector3 expected = CheckScreen::CameraPositionFor(s.w, s.h);
  EXPECT_EQ(cam->transform->position(), expected) << "the fit changes the lens only";

  std::vector<std::pair<std::string, Transform*>> parts;
  for (int i = 0; i < 10; ++i) parts.push_back({"slot " + std::to_string(i), pw.Slot(i)->transform});
  for (int i = 0; i < 5; ++i) parts.push_back({"base " + std::to_string(i), pw.Base(i)->transform});
  for (int i = 0; i < 8; ++i) {
    GameObject* lane = pw.world().Find("Combat/Lane" + std::to_string(i));
    ASSERT_NE(lane, nullptr) << i;
    parts.push_back({"lane " + std::to_string(i), lane->transform()});
  }
  const float top = static_cast<float>(s.h) - StripsPx(s);
  for (const auto& [what, t] : parts) {
    ScreenBox b;
    Project(*cam, t, b);
    ASSERT_LT(b.x0, b.x1) << what << " has no mesh";
    EXPECT_GE(b.x0, 0.0f) << testsupport::Name(s) << " " << what;
    EXPECT_LE(b.x1, static_cast<float>(s.w)) << testsupport::Name(s) << " " << what;
    EXPECT_GE(b.y0, 0.0f) << testsupport::Name(s) << " " << what;
    EXPECT_LE(b.y1, top) << testsupport::Name(s) << " " << what << " reaches into the banner or the top bar";
  }
}

TEST_P(CameraFitScreens, TouchesStillLandOnTheirSlots) {
  // The ray of a slot's projected centre must come back to that slot: the lens shift is applied both ways.
  MemorySaveStore store;
  testsupport::PlayWorld pw(store);
  testsupport::UseScreen(pw, GetParam());
  pw.Tap("buy");
  EXPECT_EQ(pw.SlotLevel(0), 1) << testsupport::Name(GetParam());
  pw.Drag("slot:0", "base:3");
  EXPECT_EQ(pw.BaseLevel(3), 1) << testsupport::Name(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Phones, CameraFitScreens, ::testing::ValuesIn(kPhoneScreens),
                         [](const ::testing::TestParamInfo<PhoneScreen>& i) { return testsupport::Name(i.param); });

TEST(CameraFitSolve, TheExtentFillsTheFreeRectangleExactly) {
  // A field seen between tangents -0.3..0.5 (y) and -0.2..0.2 (x) on 1080x1920 with 300 units kept at
  // the top and 100 at the bottom: its top and bottom land on the strips' edges, its middle on x = 0.
  const CameraFit::Extent e{-0.2f, 0.2f, -0.3f, 0.5f};
  const CameraFit::Margins m{300.0f, 100.0f, 0.0f};
  const CameraFit::Lens lens = CameraFit::Solve(e, 1080, 1920, m, 1080.0f, 10.0f, 120.0f);
  const float tanHalf = std::tan(lens.fieldOfView * 0.5f * 3.14159265f / 180.0f);
  auto screenY = [&](float ty) { return (ty / tanHalf + 2.0f * lens.shift.y + 1.0f) * 0.5f * 1920.0f; };
  EXPECT_NEAR(screenY(0.5f), 1920.0f - 300.0f, 0.5f);
  EXPECT_NEAR(screenY(-0.3f), 100.0f, 0.5f);
  EXPECT_NEAR(lens.shift.x, 0.0f, 1e-5f);
  // Clamped to the allowed field of view when the extent asks for more.
  const CameraFit::Lens wide = CameraFit::Solve({-5, 5, -5, 5}, 1080, 1920, m, 1080.0f, 10.0f, 60.0f);
  EXPECT_NEAR(wide.fieldOfView, 60.0f, 1e-3f);
}

TEST(CameraLens, ScreenPointsAndRaysAgreeUnderAShift) {
  MemorySaveStore store;
  testsupport::PlayWorld pw(store);
  Camera* cam = pw.camera();
  cam->lensShift = Vector2(0.07f, -0.12f);
  const Vector3 p(3.0f, 0.5f, 20.0f);
  const Vector3 s = cam->WorldToScreenPoint(p);
  const Ray r = cam->ScreenPointToRay(s);
  const Vector3 toP = glm::normalize(p - r.origin);
  EXPECT_GT(glm::dot(toP, r.direction), 0.99999f);
  const Vector3 back = cam->ScreenToWorldPoint(s);
  EXPECT_NEAR(glm::length(back - p), 0.0f, 1e-3f);
  // The projection matrix puts the point at the same pixel.
  const Vector4 clip = cam->projectionMatrix() * cam->worldToCameraMatrix() * Vector4(p, 1.0f);
  EXPECT_NEAR((clip.x / clip.w + 1.0f) * 0.5f * static_cast<float>(cam->pixelWidth()), s.x, 0.05f);
  EXPECT_NEAR((clip.y / clip.w + 1.0f) * 0.5f * static_cast<float>(cam->pixelHeight()), s.y, 0.05f);
}

}  // namespace
