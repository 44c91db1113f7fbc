// Multisampling on request: a dark bar turned across a light ground gets blended edge pixels with
// ML_MSAA=4 and hard stairs with ML_MSAA=0; asking for more samples than the driver has still draws.
// On OpenGL ES 3 (as WebGL 2) a shown window gets the multisampled frame without a GL error.

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/display.h"
#include "engine/render.h"
#include "support/RenderTestDisplay.h"
#include "support/RenderTestScene.h"

namespace fs = std::filesystem;

namespace {

struct Where {
  bool gles = false;   // an OpenGL ES 3 context
  bool shown = false;  // a shown window that the game screen fills (drawn in place when it can be)
};

/// Pixels that are neither the ground's grey nor the bar's black: the blend of an edge. `glError` is
/// the first GL error left after the frames.
int EdgeBlends(const char* samples, bool& drew, Where where = {}, GLenum* glError = nullptr) {
  setenv("ML_MSAA", samples, 1);
  if (where.gles) setenv("ML_GL_ES", "1", 1);
  std::string why;
  auto display = render_test::OpenTestDisplay(320, 568, why, /*hidden=*/!where.shown);
  unsetenv("ML_MSAA");
  unsetenv("ML_GL_ES");
  if (!display) {
    drew = false;
    return 0;
  }
  World w;
  w.SetScreenSize(display->screenWidth(), display->screenHeight());
  const MeshPtr cube = render_test::UnitCube();
  render_test::Scene s = render_test::BasicScene(w, cube, Vector3(90, 0, 0));
  s.sun->shadows = LightShadows::None;
  MeshRenderer* bar =
      render_test::AddBox(w, "Bar", Vector3(0, 0.2f, 0), Vector3(12, 0.2f, 0.6f), Color(0, 0, 0, 1), cube);
  bar->transform->SetEulerAngles(Vector3(0, 23, 0));
  for (int i = 0; i < 2; ++i) {
    display->PumpEvents(w);
    w.Tick(1.0f / 60.0f);
    display->Render(w);
  }
  if (glError) *glError = glGetError();
  const fs::path png = fs::temp_directory_path() / ("ml-msaa-" + std::to_string(::getpid()) + samples + ".png");
  drew = display->SaveScreenshot(png.string());
  int iw = 0, ih = 0, n = 0;
  unsigned char* px = drew ? stbi_load(png.string().c_str(), &iw, &ih, &n, 3) : nullptr;
  fs::remove(png);
  if (!px) {
    drew = false;
    return 0;
  }
  int blends = 0;
  for (int i = 0; i < iw * ih; ++i) {
    const int v = px[i * 3 + 1];
    if (v > 25 && v < 130) ++blends;  // the lit ground is brighter, the bar darker
  }
  stbi_image_free(px);
  return blends;
}

TEST(Multisample, AskedForSamplesSmoothTheEdgesAndTooManyStillDraw) {
  std::string why;
  if (!render_test::EnsureXDisplay(why)) GTEST_SKIP() << why;
  bool drew0 = false, drew4 = false, drewMany = false;
  const int hard = EdgeBlends("0", drew0);
  const int smooth = EdgeBlends("4", drew4);
  EdgeBlends("64", drewMany);
  ASSERT_TRUE(drew0);
  ASSERT_TRUE(drew4);
  EXPECT_TRUE(drewMany) << "more samples than the driver offers fall back to what it has";
  EXPECT_GT(smooth, hard * 3 + 40) << "hard " << hard << ", smooth " << smooth;
}

TEST(Multisample, AShownWindowOnOpenGLES3GetsTheResolvedFrameWithoutAGLError) {
  std::string why;
  if (!render_test::EnsureXDisplay(why)) GTEST_SKIP() << why;
  const Where es{/*gles=*/true, /*shown=*/true};
  bool drew0 = false, drew4 = false;
  GLenum error0 = GL_NO_ERROR, error4 = GL_NO_ERROR;
  const int hard = EdgeBlends("0", drew0, es, &error0);
  const int smooth = EdgeBlends("4", drew4, es, &error4);
  if (!drew0) GTEST_SKIP() << "no OpenGL ES 3 window here";
  EXPECT_EQ(error0, static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(error4, static_cast<GLenum>(GL_NO_ERROR)) << "the multisampled frame was copied where ES forbids it";
  ASSERT_TRUE(drew4);
  EXPECT_GT(smooth, hard * 3 + 40) << "hard " << hard << ", smooth " << smooth;
}

}  // namespace
