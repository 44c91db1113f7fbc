// What the renderer leaves out must not show: an instance outside the camera's view and a caster whose
// shadow misses the sun's map change no pixel, while a caster out of view whose shadow falls into it
// still casts, and a model half inside the view is still drawn.
// The renderer's own counters come from the GL backend's display, whose headers want the GL prototypes.
#define GL_GLEXT_PROTOTYPES 1
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/render.h"
#include "platform/sdl/SdlDisplay.h"
#include "support/RenderTestDisplay.h"
#include "support/RenderTestScene.h"
#include "support/TempDir.h"

namespace {

class RenderCull : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    display_ = render_test::OpenTestDisplay(540, 960, why);
    if (!display_) GTEST_SKIP() << "no display for the renderer tests: " << why;
    sdl_ = dynamic_cast<SdlDisplay*>(display_.get());
    ASSERT_NE(sdl_, nullptr);
    w_.SetScreenSize(display_->screenWidth(), display_->screenHeight());
    // Light travels along (0.707, -0.707, 0): shadows fall towards +x.
    scene_ = render_test::BasicScene(w_, cube_, Vector3(45, 90, 0));
    render_test::AddBox(w_, "pillar", Vector3(0, 2, 0), Vector3(1, 4, 1), Color(0.9f, 0.8f, 0.3f, 1), cube_);
  }

  std::vector<uint8_t> Shoot(const std::string& name) {
    return render_test::Shoot(*display_, w_, (dir_ / (name + ".png")).string());
  }

  /// Pixel at game-screen coordinates (origin bottom left), as r + g + b.
  int Brightness(const std::vector<uint8_t>& rgb, const Vector3& screen) const {
    return render_test::Brightness(*display_, rgb, screen);
  }

  static int Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (size_t i = 0; i < a.size(); i += 3)
      if (std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 0) ++n;
    return n;
  }

  World w_;
  MeshPtr cube_ = render_test::UnitCube();
  render_test::Scene scene_;
  std::unique_ptr<Display> display_;
  SdlDisplay* sdl_ = nullptr;
  testsupport::TempDir dir_{"render-cull"};  // ML_TEST_KEEP=1 keeps the pictures for a look
};

TEST_F(RenderCull, ModelsOutsideTheViewAreLeftOutAndChangeNoPixel) {
  const std::vector<uint8_t> before = Shoot("before");
  const GLRenderer::Stats plain = sdl_->stats();

  // Behind the camera, far beyond the ground's far end, and high above the view: none is seen, and
  // none casts (shadows off for the check of the main pass alone).
  struct Case {
    const char* name;
    Vector3 pos;
  };
  const Case cases[] = {{"behind", Vector3(0, 12, -30)}, {"far", Vector3(0, 1, 300)}, {"above", Vector3(0, 80, 0)}};
  for (const Case& c : cases) {
    MeshRenderer* r = render_test::AddBox(w_, c.name, c.pos, Vector3(1), Color(1, 0, 0, 1), cube_);
    r->castShadows = false;
  }
  const std::vector<uint8_t> after = Shoot("after");
  const GLRenderer::Stats culled = sdl_->stats();
  EXPECT_EQ(culled.culledInstances, plain.culledInstances + 3);
  EXPECT_EQ(culled.meshInstances, plain.meshInstances) << "culled instances are not sent to the GPU";
  EXPECT_EQ(Differing(before, after), 0);
}

TEST_F(RenderCull, AModelHalfInsideTheViewIsDrawn) {
  const Vector3 edge = scene_.camera->ScreenToWorldPoint(Vector3(0.0f, 480.0f, 17.0f));  // left edge, mid height
  const Vector3 inside = scene_.camera->ScreenToWorldPoint(Vector3(6.0f, 480.0f, 17.0f));
  const Vector3 screenInside = scene_.camera->WorldToScreenPoint(inside);
  const std::vector<uint8_t> before = Shoot("before");
  const GLRenderer::Stats plain = sdl_->stats();
  // Its centre is 1.5 units outside the left edge, its right end 0.5 inside.
  MeshRenderer* r = render_test::AddBox(w_, "straddling", edge - scene_.camera->transform->right() * 1.5f,
                                        Vector3(4, 0.5f, 0.5f), Color(1, 0, 0, 1), cube_);
  r->castShadows = false;
  const std::vector<uint8_t> after = Shoot("after");
  EXPECT_EQ(sdl_->stats().culledInstances, plain.culledInstances);
  const int i = (static_cast<int>(960 - 1 - screenInside.y) * 540 + static_cast<int>(screenInside.x)) * 3;
  EXPECT_GT(after[i], after[i + 1] + 60) << "the red box shows at the screen's edge";
  EXPECT_GT(Differing(before, after), 20);
}

TEST_F(RenderCull, ACasterWhoseShadowMissesTheMapIsLeftOutOfTheShadowPass) {
  const std::vector<uint8_t> before = Shoot("before");
  const GLRenderer::Stats plain = sdl_->stats();
  ASSERT_TRUE(plain.shadows);
  // Far off the ground's side, with the sun throwing its shadow further away: it darkens nothing.
  render_test::AddBox(w_, "far caster", Vector3(60, 3, 0), Vector3(2, 6, 2), Color(1, 0, 0, 1), cube_);
  const std::vector<uint8_t> after = Shoot("after");
  const GLRenderer::Stats culled = sdl_->stats();
  EXPECT_EQ(culled.culledCasters, plain.culledCasters + 1);
  EXPECT_EQ(culled.shadowCasters, plain.shadowCasters);
  EXPECT_EQ(Differing(before, after), 0);
}

TEST_F(RenderCull, ACasterOutOfViewStillThrowsItsShadowIntoIt) {
  // A tall pole left of the view: the sun lays its shadow along +x across the visible ground.
  const Vector3 screen = scene_.camera->WorldToScreenPoint(Vector3(-1, 0, 0));
  ASSERT_GT(screen.x, 20.0f);
  MeshRenderer* pole =
      render_test::AddBox(w_, "pole", Vector3(-14, 8, 0), Vector3(0.6f, 16, 0.6f), Color(1, 0, 0, 1), cube_);
  const std::vector<uint8_t> withPole = Shoot("with");
  const GLRenderer::Stats seen = sdl_->stats();
  EXPECT_EQ(seen.culledInstances, 1) << "the pole itself is out of view";
  EXPECT_EQ(seen.culledCasters, 0);
  pole->gameObject->SetActive(false);
  const std::vector<uint8_t> without = Shoot("without");
  EXPECT_LT(Brightness(withPole, screen) + 60, Brightness(without, screen))
      << "the ground where the pole's shadow lands is darker with the pole";
}

}  // namespace
