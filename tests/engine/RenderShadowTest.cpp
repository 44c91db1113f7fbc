// The sun's shadow in either filter: a pillar darkens the ground behind it, hard or soft, and the soft
// filter changes only the pixels along the shadow's rim, not its core nor the lit ground.
#define GL_GLEXT_PROTOTYPES 1
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/render.h"
#include "support/RenderTestDisplay.h"
#include "support/RenderTestScene.h"
#include "support/TempDir.h"

namespace {

class RenderShadow : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    display_ = render_test::OpenTestDisplay(540, 960, why);
    if (!display_) GTEST_SKIP() << "no display for the renderer tests: " << why;
    w_.SetScreenSize(display_->screenWidth(), display_->screenHeight());
    // Light travels along (0.707, -0.707, 0): the pillar's shadow falls towards +x.
    scene_ = render_test::BasicScene(w_, cube_, Vector3(45, 90, 0));
    render_test::AddBox(w_, "pillar", Vector3(0, 2, 0), Vector3(1, 4, 1), Color(0.9f, 0.8f, 0.3f, 1), cube_);
  }

  std::vector<uint8_t> Shoot(LightShadows filter, const std::string& name) {
    scene_.sun->shadows = filter;
    return render_test::Shoot(*display_, w_, (dir_ / (name + ".png")).string());
  }

  /// r + g + b of the pixel showing world point `p`.
  int Brightness(const std::vector<uint8_t>& rgb, const Vector3& p) const {
    return render_test::Brightness(*display_, rgb, scene_.camera->WorldToScreenPoint(p));
  }

  World w_;
  MeshPtr cube_ = render_test::UnitCube();
  render_test::Scene scene_;
  std::unique_ptr<Display> display_;
  testsupport::TempDir dir_{"render-shadow"};  // ML_TEST_KEEP=1 keeps the pictures for a look
};

TEST_F(RenderShadow, HardAndSoftShadowsDarkenTheGroundAndDifferOnlyAtTheRim) {
  const std::vector<uint8_t> none = Shoot(LightShadows::None, "none");
  const std::vector<uint8_t> hard = Shoot(LightShadows::Hard, "hard");
  const std::vector<uint8_t> soft = Shoot(LightShadows::Soft, "soft");
  ASSERT_EQ(hard.size(), soft.size());
  ASSERT_EQ(hard.size(), none.size());
  // On the ground, the pillar's shadow runs from its foot along +x; (-3, 0, 0) lies upwind, in light.
  const Vector3 core(2.5f, 0.0f, 0.0f), lit(-3.0f, 0.0f, 0.0f);
  for (const auto* image : {&hard, &soft}) {
    const bool isSoft = image == &soft;
    EXPECT_LT(Brightness(*image, core) + 60, Brightness(none, core)) << (isSoft ? "soft" : "hard");
    EXPECT_NEAR(Brightness(*image, lit), Brightness(none, lit), 3) << (isSoft ? "soft" : "hard");
  }
  EXPECT_NEAR(Brightness(soft, core), Brightness(hard, core), 3);

  // The filters part only where the map's depths change within a few texels: the rim.
  int differing = 0, shadowed = 0;
  for (size_t i = 0; i < hard.size(); i += 3) {
    const int h = hard[i] + hard[i + 1] + hard[i + 2], s = soft[i] + soft[i + 1] + soft[i + 2];
    const int n = none[i] + none[i + 1] + none[i + 2];
    if (std::abs(h - s) > 3) ++differing;
    if (n - h > 60) ++shadowed;
  }
  EXPECT_GT(differing, 0) << "the soft filter blurs the rim";
  EXPECT_LT(differing, shadowed / 2) << "but leaves the shadow's core alone";
}

}  // namespace
