// Painted markings ("_StripeColor" materials) are smoothed over each pixel: a slanted line thinner
// than a pixel never vanishes from a row of the screen, nor doubles its weight from one row to the
// next, as point-sampled geometry of the same width does.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/render.h"
#include "support/RenderTestDisplay.h"
#include "support/RenderTestScene.h"
#include "support/TempDir.h"

namespace {

TEST(RenderStripes, AThinSlantedLineKeepsAnEvenWeightOnEveryRow) {
  std::string why;
  auto display = render_test::OpenTestDisplay(540, 960, why);
  if (!display) GTEST_SKIP() << "no display for the renderer tests: " << why;
  World w;
  w.SetScreenSize(display->screenWidth(), display->screenHeight());
  MeshPtr cube = render_test::UnitCube();
  render_test::Scene scene = render_test::BasicScene(w, cube, Vector3(50, 30, 0));
  scene.sun->shadows = LightShadows::None;  // an evenly lit ground: only the marking changes colours
  // A white ground 6 wide running away from the camera, turned a little so that its centre line
  // crosses the pixel columns; the line is 0.005 wide in the model (0.03 on the ground), under a
  // pixel across at this distance.
  MeshRenderer* strip =
      render_test::AddBox(w, "strip", Vector3(0, 0.02f, 8), Vector3(6, 0.02f, 30), Color(1, 1, 1, 1), cube);
  strip->transform->SetEulerAngles(Vector3(0, 4, 0));
  strip->castShadows = false;
  strip->material.SetColor(Material::StripeColorID(), Color(0, 0, 0, 1));
  strip->material.SetVector(Material::StripeShapeID(), Vector4(0.0f, 0.0025f, 0.0f, 0.0f));
  strip->material.SetVector(Material::StripeDashesID(), Vector4(1.0f, 1.0f, -1.0f, 0.0f));  // one unbroken line

  ASSERT_TRUE(display->PumpEvents(w));
  w.Tick(1.0f / 60.0f);
  display->Render(w);
  testsupport::TempDir dir{"render-stripes"};
  int iw = 0, ih = 0;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(render_test::SaveAndRead(*display, (dir / "stripes.png").string(), iw, ih, rgb));

  // Ink of a row: how much darker than the white ground its pixels are, summed, in units of one
  // fully black pixel.
  auto brightness = [&](int x, int y) {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(iw) + static_cast<size_t>(x)) * 3;
    return rgb[i] + rgb[i + 1] + rgb[i + 2];
  };
  std::vector<double> ink;
  for (int y = ih / 3; y < ih * 2 / 3; ++y) {
    int white = 0;
    for (int x = iw / 2 - 90; x < iw / 2 + 90; ++x) white = std::max(white, brightness(x, y));
    double sum = 0.0;
    for (int x = iw / 2 - 90; x < iw / 2 + 90; ++x) sum += std::max(0, white - brightness(x, y) - 3);
    ink.push_back(white > 0 ? sum / white : 0.0);
  }
  ASSERT_FALSE(ink.empty());
  const double lightest = *std::min_element(ink.begin(), ink.end());
  EXPECT_GT(lightest, 0.1) << "the line vanished from a row";
  for (size_t i = 1; i < ink.size(); ++i) {
    const double a = ink[i - 1], b = ink[i];
    EXPECT_LT(std::max(a, b), 1.6 * std::min(a, b) + 0.05)
        << "rows " << i - 1 << " and " << i << ": " << a << " then " << b;
  }
}

}  // namespace
