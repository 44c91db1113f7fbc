// A rendered frame may wait in the renderer's framebuffer to be shown while the next one starts: the
// renderer calls back exactly once per frame, after issuing the shadow map and before drawing into the
// framebuffer, so the frame that waits is still whole when the display copies it out.
// The renderer's own header wants the GL prototypes.
#define GL_GLEXT_PROTOTYPES 1
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/display.h"
#include "platform/gl/GLRenderer.h"
#include "engine/render.h"
#include "support/RenderTestDisplay.h"
#include "support/RenderTestScene.h"
#include "support/TempDir.h"

namespace {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

/// Centre pixel of a frame read back as rows of `channels` bytes a pixel.
Rgb Centre(const std::vector<uint8_t>& pixels, int w, int h, int channels = 4) {
  const size_t i = (static_cast<size_t>(h / 2) * static_cast<size_t>(w) + static_cast<size_t>(w / 2)) *
                   static_cast<size_t>(channels);
  return {pixels[i], pixels[i + 1], pixels[i + 2]};
}

bool Reddish(const Rgb& c) { return c.r > c.b + 40; }
bool Bluish(const Rgb& c) { return c.b > c.r + 40; }

class RenderPipeline : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    display_ = render_test::OpenTestDisplay(320, 480, why);
    if (!display_) GTEST_SKIP() << "no display for the renderer tests: " << why;
    w_.SetScreenSize(display_->screenWidth(), display_->screenHeight());
    render_test::BasicScene(w_, cube_, Vector3(50, 30, 0));
    box_ = render_test::AddBox(w_, "box", Vector3(0, 1, 0), Vector3(3, 2, 3), Color(0.9f, 0.1f, 0.1f, 1), cube_);
  }

  void FrameOverWaitingFrame(int samples);

  World w_;
  MeshPtr cube_ = render_test::UnitCube();
  MeshRenderer* box_ = nullptr;
  std::unique_ptr<Display> display_;
};

void RenderPipeline::FrameOverWaitingFrame(int samples) {
  // The test display's context is current: a renderer of its own draws into the same context.
  GLRenderer renderer;
  renderer.msaaSamples = samples;
  std::string error;
  ASSERT_TRUE(renderer.Init(error)) << error;
  const int sw = display_->screenWidth(), sh = display_->screenHeight();
  std::vector<uint8_t> rgba;
  int fw = 0, fh = 0;
  box_->SetColor(Color(0.9f, 0.1f, 0.1f, 1));

  renderer.RenderFrame(w_, sw, sh);
  ASSERT_TRUE(renderer.ReadFrame(rgba, fw, fh));
  ASSERT_TRUE(Reddish(Centre(rgba, fw, fh))) << "the red box fills the middle of the first frame";

  box_->SetColor(Color(0.1f, 0.1f, 0.9f, 1));
  int calls = 0;
  Rgb seenInCall;
  renderer.beforeScene = [&] {
    ++calls;
    std::vector<uint8_t> waiting;
    int ww = 0, wh = 0;
    if (renderer.ReadFrame(waiting, ww, wh)) seenInCall = Centre(waiting, ww, wh);
  };
  renderer.RenderFrame(w_, sw, sh);
  renderer.beforeScene = nullptr;
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(Reddish(seenInCall)) << "the call back saw the frame being drawn over, not the one waiting: "
                                   << seenInCall.r << " " << seenInCall.g << " " << seenInCall.b;
  ASSERT_TRUE(renderer.ReadFrame(rgba, fw, fh));
  EXPECT_TRUE(Bluish(Centre(rgba, fw, fh))) << "the second frame shows the box's new colour";
}

TEST_F(RenderPipeline, TheWaitingFrameIsWholeWhenTheRendererCallsBack) {
  // Drawn straight into the frame (as under a software rasteriser) and into a multisampled twin.
  for (const int samples : {0, 4}) {
    SCOPED_TRACE("samples " + std::to_string(samples));
    FrameOverWaitingFrame(samples);
  }
}

TEST_F(RenderPipeline, AScreenshotAfterRenderHoldsThatFrameWhateverWaits) {
  testsupport::TempDir dir{"render-pipeline"};
  int iw = 0, ih = 0;
  std::vector<uint8_t> rgb;
  const Color colours[] = {Color(0.9f, 0.1f, 0.1f, 1), Color(0.1f, 0.1f, 0.9f, 1), Color(0.9f, 0.1f, 0.1f, 1)};
  int n = 0;
  for (const Color& c : colours) {
    box_->SetColor(c);
    ASSERT_TRUE(display_->PumpEvents(w_));
    w_.Tick(1.0f / 60.0f);
    display_->Render(w_);
    if (n == 1) display_->WarmUp(w_);  // a warm-up between frames shows the waiting one and redraws
    const std::string path = (dir / ("frame" + std::to_string(n++) + ".png")).string();
    ASSERT_TRUE(render_test::SaveAndRead(*display_, path, iw, ih, rgb));
    const Rgb centre = Centre(rgb, iw, ih, 3);
    EXPECT_TRUE(c.r > c.b ? Reddish(centre) : Bluish(centre)) << "frame " << n - 1;
  }
  display_->Present();
}

TEST(RenderPipelineWindow, AShownWindowIsDrawnInPlaceAndLetterboxedOffscreen) {
  std::string why;
  // Shown, not hidden: a game screen that fills it is drawn straight into its back buffer.
  std::unique_ptr<Display> display = render_test::OpenTestDisplay(270, 480, why, /*hidden=*/false);
  if (!display) GTEST_SKIP() << why;
  World w;
  MeshPtr cube = render_test::UnitCube();
  render_test::BasicScene(w, cube, Vector3(50, 30, 0));
  MeshRenderer* box =
      render_test::AddBox(w, "box", Vector3(0, 1, 0), Vector3(3, 2, 3), Color(0.9f, 0.1f, 0.1f, 1), cube);
  testsupport::TempDir dir{"render-window"};
  struct Case {
    int windowW, windowH;
    Color colour;
  };
  // Filling the window, then wider than 9:16 (black bars: drawn offscreen and copied in).
  const Case cases[] = {{270, 480, Color(0.9f, 0.1f, 0.1f, 1)},
                        {270, 480, Color(0.1f, 0.1f, 0.9f, 1)},
                        {600, 480, Color(0.9f, 0.1f, 0.1f, 1)}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("case " + std::to_string(n));
    display->SetWindowSize(c.windowW, c.windowH);
    box->SetColor(c.colour);
    for (int frame = 0; frame < 2; ++frame) {  // the second frame draws over a shown one
      ASSERT_TRUE(display->PumpEvents(w));
      w.Tick(1.0f / 60.0f);
      display->Render(w);
    }
    int iw = 0, ih = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(
        render_test::SaveAndRead(*display, (dir / ("window" + std::to_string(n++) + ".png")).string(), iw, ih, rgb));
    EXPECT_EQ(iw, display->screenWidth());
    EXPECT_EQ(ih, display->screenHeight());
    const Rgb centre = Centre(rgb, iw, ih, 3);
    EXPECT_TRUE(c.colour.r > c.colour.b ? Reddish(centre) : Bluish(centre))
        << centre.r << " " << centre.g << " " << centre.b;
  }
  display->Present();
}

}  // namespace
