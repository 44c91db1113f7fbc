// The sky behind the field: where nothing is drawn, each pixel has the colour of the view direction
// through it (the haze between the horizon colour and the darker ground tone below the horizon), to
// within a step of 8-bit colour, across the whole screen of a camera looking down as play's does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/render.h"
#include "support/RenderTestDisplay.h"
#include "support/TempDir.h"

namespace {

/// The sky's colour for a view direction, from the camera's two colours.
Vector3 ExpectedSky(const Camera& cam, const Vector3& dir) {
  const Vector3 top(cam.skyTopColor.r, cam.skyTopColor.g, cam.skyTopColor.b);
  const Vector3 horizon(cam.skyHorizonColor.r, cam.skyHorizonColor.g, cam.skyHorizonColor.b);
  const Vector3 ground = glm::mix(top, horizon, 0.45f) * 0.92f;
  const float y = dir.y / glm::length(dir);
  if (y >= 0.0f) {
    const float t = std::clamp(y * 1.6f, 0.0f, 1.0f);
    return glm::mix(horizon, top, t * (2.0f - t));
  }
  const float s = std::clamp(-y, 0.0f, 1.0f);
  return glm::mix(horizon, ground, s * s * (3.0f - 2.0f * s));
}

TEST(RenderSky, EveryPixelOfAnEmptyViewHasItsDirectionsColour) {
  std::string why;
  auto display = render_test::OpenTestDisplay(540, 960, why);
  if (!display) GTEST_SKIP() << "no display for the renderer tests: " << why;
  World w;
  w.SetScreenSize(display->screenWidth(), display->screenHeight());
  GameObject* go = w.CreateGameObject("Main Camera");
  go->tag = "MainCamera";
  go->transform()->SetPosition(Vector3(0, 30, -14));
  go->transform()->SetEulerAngles(Vector3(50, 0, 0));  // pitched down like the play camera
  Camera* cam = go->AddComponent<Camera>();
  cam->fieldOfView = 50.0f;
  // Colours far apart, so that the gradient spans many steps of 8-bit colour.
  cam->skyTopColor = Color(0.1f, 0.3f, 0.9f, 1.0f);
  cam->skyHorizonColor = Color(0.95f, 0.9f, 0.6f, 1.0f);
  testsupport::TempDir dir("render-sky");
  const std::vector<uint8_t> rgb = render_test::Shoot(*display, w, (dir / "sky.png").string());
  ASSERT_FALSE(rgb.empty());

  const int iw = display->screenWidth(), ih = display->screenHeight();
  const Vector3 eye = go->transform()->position();
  int worst = 0, checked = 0;
  for (int y = 0; y < ih; y += 7)
    for (int x = 0; x < iw; x += 5) {
      const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      const Vector3 dirThrough = cam->ScreenToWorldPoint(Vector3(px, py, 100.0f)) - eye;
      const Vector3 want = ExpectedSky(*cam, dirThrough) * 255.0f;
      const size_t i = (static_cast<size_t>(ih - 1 - y) * iw + x) * 3;
      for (int c = 0; c < 3; ++c)
        worst = std::max(worst, static_cast<int>(std::lround(std::fabs(rgb[i + c] - want[c]))));
      ++checked;
    }
  EXPECT_GT(checked, 10000);
  EXPECT_LE(worst, 1) << "largest difference from the exact colour, in steps of 8-bit colour";
}

}  // namespace
