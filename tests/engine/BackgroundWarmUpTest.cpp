// The background warm-up: threads with GL contexts of their own draw hidden scenes while the window
// keeps its renderer, and leave the window's frames as they were.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "support/RenderTestDisplay.h"
#include "support/RenderTestScene.h"
#include "support/TempDir.h"

namespace {

// Opens a 540 by 960 test display for each test, or skips the test with the reason when there is
// none.
class BackgroundWarmUp : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    display_ = render_test::OpenTestDisplay(540, 960, why);
    if (!display_) GTEST_SKIP() << "no display for the renderer tests: " << why;
  }

  // Runs one full frame of the window and reads it back. The world is ticked on every call, so two
  // shots can match only if nothing in the scene moves by itself.
  std::vector<uint8_t> Shoot(World& world, const std::string& name) {
    display_->PumpEvents(world);
    world.Tick(1.0f / 60.0f);
    display_->Render(world);
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    render_test::SaveAndRead(*display_, (dir_ / (name + ".png")).string(), w, h, rgb);
    return rgb;
  }

  std::unique_ptr<Display> display_;
  testsupport::TempDir dir_{"warm-up-test"};
};

// Reads Mesa's switches for its shader cache. Only the exact words 1, true and yes count as off;
// an unset variable or another spelling doesn't.
bool ShaderCacheOff() {
  for (const char* name : {"MESA_SHADER_CACHE_DISABLE", "MESA_GLSL_CACHE_DISABLE"}) {
    const char* v = std::getenv(name);
    if (v && (std::strcmp(v, "1") == 0 || std::strcmp(v, "true") == 0 || std::strcmp(v, "yes") == 0)) return true;
  }
  return false;
}

TEST_F(BackgroundWarmUp, BackgroundWarmUpLeavesTheWindowsFramesAsTheyWere) {
  const MeshPtr cube = render_test::UnitCube();
  World w;
  render_test::BasicScene(w, cube, Vector3(60, 20, 0));
  render_test::AddBox(w, "box", Vector3(0, 0.5f, 0), Vector3(1), Color(0.2f, 0.4f, 1, 1), cube);
  GameObject* root = w.CreateGameObject("UI Root");
  // With a UI sprite over the box, the compared frame covers both the 3D and the UI drawing.
  root->AddComponent<UIRoot>();
  auto* sprite = w.CreateGameObject("badge", root->transform())->AddComponent<UISprite>();
  sprite->SetSpriteName("white");
  sprite->SetDimensions(200, 200);
  sprite->SetColor(Color(0, 1, 0, 1));
  const std::vector<uint8_t> before = Shoot(w, "before");

  // Hidden scenes of their own: a blended box and a line, drawn by two threads at once.
  World a, b;
  render_test::BasicScene(a, cube, Vector3(50, -30, 0));
  render_test::AddBox(a, "glass", Vector3(0, 0.5f, 0), Vector3(2), Color(1, 0, 0, 0.5f), cube);
  render_test::BasicScene(b, cube, Vector3(50, -30, 0));
  b.CreateGameObject("line")->AddComponent<LineRenderer>()->SetPositions({Vector3(-3, 1, 0), Vector3(3, 1, 0)});
  // Both hidden worlds are ticked here, before the warm-up threads get them, so that their
  // components have had their Start.
  a.Tick(1.0f / 60.0f);
  b.Tick(1.0f / 60.0f);
  // The worlds are handed over by address, so a and b have to live until FinishBackgroundWarmUp
  // returns. The indices asked about below follow the order of this list.
  const bool started = display_->StartBackgroundWarmUp({&a, &b});
  if (!started) {
    // A refusal is accepted only when the environment turns the cache off; otherwise the test
    // fails before it skips.
    EXPECT_TRUE(ShaderCacheOff()) << "no background warm-up although the driver keeps a shader cache";
    GTEST_SKIP() << "the shader cache is off: no background warm-up";
  }
  display_->FinishBackgroundWarmUp();
  EXPECT_TRUE(display_->BackgroundWarmUpDone(0));
  EXPECT_TRUE(display_->BackgroundWarmUpDone(1));

  const std::vector<uint8_t> after = Shoot(w, "after");
  ASSERT_EQ(before.size(), after.size());
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing both pixel buffers.
  EXPECT_TRUE(before == after) << "the window's frame changed after the background warm-up";
}

}  // namespace
