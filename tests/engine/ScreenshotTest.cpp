// The GL renderer through a hidden window: the frame lands where the camera math says, lights and
// shadows change it, lines, trails, labels and particles show, and wide windows get bars.
#include <gtest/gtest.h>

#include <stb/stb_image.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/particles.h"
#include "engine/render.h"
#include "engine/text3d.h"
#include "support/RenderTestDisplay.h"
#include "support/RenderTestScene.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

// Holds a screenshot as tightly packed RGB bytes, three to a pixel, with the top row first. The
// world's screen coordinates start at the bottom, so lookups go through At, which turns the row
// round.
struct Image {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  /// Pixel at game-screen coordinates (origin bottom left).
  Vector3 At(float sx, float sy) const {
    // Clamping makes a point off the screen read the nearest edge pixel instead of running past
    // the buffer. The image must hold at least one pixel, since the upper bound is w - 1.
    const int x = std::clamp(static_cast<int>(sx), 0, w - 1);
    // Flips the vertical axis: with h = 960, sy = 0 reads row 959 and sy = 955 reads row 4.
    const int y = std::clamp(h - 1 - static_cast<int>(sy), 0, h - 1);
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
    // Channels stay in the range 0 to 255, so the margins in the tests are byte steps, not
    // fractions.
    return Vector3(p[0], p[1], p[2]);
  }
};

// Googletest builds a new fixture for each test, so no window, world or picture carries over from
// one test to the next.
class Screenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    display_ = render_test::OpenTestDisplay(540, 960, why);
    // A skip in SetUp keeps the test body from running, which is why the tests use display_
    // without a null check.
    if (!display_) GTEST_SKIP() << "no display for the renderer tests: " << why;
  }

  /// Runs a frame of `world`, renders it and reads the screenshot back.
  Image Shoot(World& world, const std::string& name) {
    // The order matters: events first, then one step of the world, then the drawing of that state.
    // Only afterwards does the world carry the window's screen size, so tests project points after
    // their first Shoot. Two shots of the same world lie one step of 1/60 s apart.
    EXPECT_TRUE(display_->PumpEvents(world));
    world.Tick(1.0f / 60.0f);
    display_->Render(world);
    const std::string path = (dir_ / (name + ".png")).string();
    Image img;
    render_test::SaveAndRead(*display_, path, img.w, img.h, img.rgb);
    return img;
  }

  std::unique_ptr<Display> display_;
  testsupport::TempDir dir_{"render-test"};  // ML_TEST_KEEP=1 keeps the pictures for a look
};

TEST_F(Screenshot, DrawsTheSceneWhereTheCameraProjectsIt) {
  World w;
  const MeshPtr cube = render_test::UnitCube();
  render_test::Scene s = render_test::BasicScene(w, cube, Vector3(60, 20, 0));
  // A cube of side 1 centred at y = 0.5 stands on y = 0 and has its top face at y = 1, the height
  // projected below.
  render_test::AddBox(w, "red", Vector3(-3, 0.5f, 0), Vector3(1), Color(1, 0.1f, 0.1f, 1), cube);
  render_test::AddBox(w, "blue", Vector3(3, 0.5f, 0), Vector3(1), Color(0.1f, 0.2f, 1, 1), cube);

  const Image img = Shoot(w, "scene");
  ASSERT_EQ(img.w, 540);
  ASSERT_EQ(img.h, 960);
  EXPECT_EQ(w.screenWidth(), 540);
  EXPECT_EQ(w.screenHeight(), 960);

  // The top face centres of the two cubes, where the camera says they are on the screen.
  const Vector3 redAt = s.camera->WorldToScreenPoint(Vector3(-3, 1, 0));
  const Vector3 blueAt = s.camera->WorldToScreenPoint(Vector3(3, 1, 0));
  // 270 is the middle of the 540 pixel wide screen.
  ASSERT_LT(redAt.x, 270.0f);  // left-handed: -x is on the left
  const Vector3 red = img.At(redAt.x, redAt.y), blue = img.At(blueAt.x, blueAt.y);
  // Lighting changes the exact shade, so the test asks for a clear lead of one channel over the
  // others rather than for fixed values.
  EXPECT_GT(red.r, red.g + 60) << "red cube pixel " << red.r << "," << red.g << "," << red.b;
  EXPECT_GT(red.r, red.b + 60);
  EXPECT_GT(blue.b, blue.r + 60) << "blue cube pixel " << blue.r << "," << blue.g << "," << blue.b;
  const Vector3 ground = img.At(270, 300);
  EXPECT_NEAR(ground.r, ground.g, 12.0f) << "the ground is grey";

  // The faces seen are the outer ones, lit by the sun: without its light they are darker.
  s.sun->intensity = 0.0f;
  const Image dark = Shoot(w, "unlit");
  EXPECT_GT(red.r, dark.At(redAt.x, redAt.y).r + 25);
}

TEST_F(Screenshot, HardShadowsDarkenTheGroundBehindACasterAndNoneLeavesIt) {
  World w;
  const MeshPtr cube = render_test::UnitCube();
  // Light travels along (0.707, -0.707, 0): a pillar's shadow falls towards +x.
  render_test::Scene s = render_test::BasicScene(w, cube, Vector3(45, 90, 0));
  // The pillar reaches from y = 0 to y = 4. With light falling at 45 degrees its shadow covers the
  // ground from x = 0.5 to x = 4.5, so x = 3 lies well inside it and x = -3 on the lit side.
  render_test::AddBox(w, "pillar", Vector3(0, 2, 0), Vector3(1, 4, 1), Color(0.9f, 0.8f, 0.3f, 1), cube);

  const Image hard = Shoot(w, "hard");
  s.sun->shadows = LightShadows::None;
  const Image none = Shoot(w, "none");
  ASSERT_EQ(hard.w, none.w);
  // Projected once the window has set the screen size.
  const Vector3 shadowed = s.camera->WorldToScreenPoint(Vector3(3, 0, 0));  // in the shade of (0, 3, 0)
  const Vector3 open = s.camera->WorldToScreenPoint(Vector3(-3, 0, 0));

  const Vector3 inHard = hard.At(shadowed.x, shadowed.y), inNone = none.At(shadowed.x, shadowed.y);
  // The margin applies to the sum of the three channels, so 60 means about 20 steps in each.
  EXPECT_LT(inHard.r + inHard.g + inHard.b + 60.0f, inNone.r + inNone.g + inNone.b)
      << "shadowed ground " << inHard.r << " vs unshadowed " << inNone.r;
  const Vector3 openHard = hard.At(open.x, open.y), openNone = none.At(open.x, open.y);
  EXPECT_NEAR(openHard.r, openNone.r, 3.0f) << "ground out of the shadow is the same either way";
}

TEST_F(Screenshot, DrawsLinesTrailsLabelsAndParticles) {
  World w;
  const MeshPtr cube = render_test::UnitCube();
  render_test::Scene s = render_test::BasicScene(w, cube, Vector3(60, 20, 0));
  // Darkens the ground so that a channel above 180 has to come from the things drawn over it.
  s.ground->SetColor(Color(0.2f, 0.2f, 0.2f, 1));

  auto* line = w.CreateGameObject("line")->AddComponent<LineRenderer>();
  line->SetPositions({Vector3(-6, 0.1f, -2), Vector3(6, 0.1f, -2)});
  line->SetWidth(0.5f, 0.5f);
  line->SetColors(Color(1, 0, 1, 1), Color(1, 0, 1, 1));

  GameObject* mover = w.CreateGameObject("mover");
  auto* trail = mover->AddComponent<TrailRenderer>();
  trail->time = 5.0f;
  trail->startWidth = trail->endWidth = 0.6f;
  trail->startColor = trail->endColor = Color(0, 1, 0, 1);
  // Far below the 1 unit between the samples, so none of them counts as too close to the one
  // before.
  trail->minVertexDistance = 0.01f;
  // Lays seven points from x = -3 to x = 3 directly, without moving the object frame by frame. All
  // carry time 0, and with a trail time of 5 s they outlast the fraction of a second run here.
  for (int i = 0; i <= 6; ++i) trail->Sample(Vector3(-3 + i, 0.1f, 3), 0.0);
  // Puts the object on the last sample, so that the trail ends where its owner stands.
  mover->transform()->SetPosition(Vector3(3, 0.1f, 3));

  GameObject* label = w.CreateGameObject("label");
  label->transform()->SetPosition(Vector3(0, 1, -6));
  auto* text = label->AddComponent<TextMesh>();
  text->text = "88";
  text->characterSize = 2.0f;
  text->color = Color(1, 1, 0, 1);

  GameObject* fx = w.CreateGameObject("fx");
  fx->transform()->SetPosition(Vector3(-4, 2, 6));
  auto* ps = fx->AddComponent<ParticleSystem>();
  ps->main.startSize = 2.0f;
  // Without speed and with a long lifetime the single particle is still at the emitter when the
  // picture is taken, so the emitter's position can be projected to find it.
  ps->main.startSpeed = 0.0f;
  ps->main.startLifetime = 100.0f;
  ps->main.startColor = Color(0, 1, 1, 1);
  ps->renderer.shape = ParticleShape::Square;
  // Additive blending would add the background's red to the particle; plain blending keeps the red
  // channel low enough for the check below.
  ps->renderer.additive = false;
  ps->Emit(1);
  w.RunFor(0.1f);

  const Image img = Shoot(w, "overlay");
  const Vector3 onLine = s.camera->WorldToScreenPoint(Vector3(0, 0.1f, -2));
  const Vector3 l = img.At(onLine.x, onLine.y);
  EXPECT_GT(l.r, 180) << "line";
  EXPECT_GT(l.b, 180) << "line";
  EXPECT_LT(l.g, 80) << "line";
  const Vector3 onTrail = s.camera->WorldToScreenPoint(Vector3(0, 0.1f, 3));
  const Vector3 t = img.At(onTrail.x, onTrail.y);
  EXPECT_GT(t.g, 180) << "trail";
  EXPECT_LT(t.r, 80) << "trail";
  const Vector3 onFx = s.camera->WorldToScreenPoint(Vector3(-4, 2, 6));
  const Vector3 p = img.At(onFx.x, onFx.y);
  EXPECT_GT(p.g, 180) << "particle";
  EXPECT_GT(p.b, 180) << "particle";
  EXPECT_LT(p.r, 80) << "particle";
  // Yellow glyph pixels around the label's anchor.
  const Vector3 c = s.camera->WorldToScreenPoint(Vector3(0, 1, -6));
  int yellow = 0;
  // Searches 121 by 81 pixels, 9801 in all, because the strokes of the digits need not cross the
  // anchor itself. More than 200 hits, about two percent, are enough.
  for (int dy = -40; dy <= 40; ++dy)
    for (int dx = -60; dx <= 60; ++dx) {
      const Vector3 q = img.At(c.x + dx, c.y + dy);
      if (q.r > 200 && q.g > 200 && q.b < 90) ++yellow;
    }
  EXPECT_GT(yellow, 200) << "label glyph pixels";
}

TEST_F(Screenshot, PanelClipPropertiesCutAModelToAScreenRectangle) {
  World w;
  const MeshPtr cube = render_test::UnitCube();
  render_test::Scene s = render_test::BasicScene(w, cube, Vector3(60, 20, 0));
  // The bar spans x = -5 to 5 with its top at y = 0.2. Both probes, at x = -3 and x = 3, lie on
  // that top face, so only the clip rectangle can make them differ.
  MeshRenderer* bar = render_test::AddBox(w, "bar", Vector3(0, 0.1f, 0), Vector3(10, 0.2f, 1), Color(1, 0, 0, 1), cube);
  // The left half of the screen, hard edges.
  bar->SetFloat("_PanelSizeX", 0.5f);
  bar->SetFloat("_PanelSizeY", 1.0f);
  bar->SetVector("_PanelOffsetAndSharpness", Vector4(0.0f, 0.0f, 1000.0f, 1000.0f));
  const Image img = Shoot(w, "clipped");
  const Vector3 left = s.camera->WorldToScreenPoint(Vector3(-3, 0.2f, 0));
  const Vector3 right = s.camera->WorldToScreenPoint(Vector3(3, 0.2f, 0));
  const Vector3 l = img.At(left.x, left.y), r = img.At(right.x, right.y);
  EXPECT_GT(l.r, l.g + 80) << "inside the rectangle the model is drawn";
  EXPECT_NEAR(r.r, r.g, 12.0f) << "outside it the grey ground shows";
}

TEST_F(Screenshot, TheSkyRunsFromTheHorizonColourToTheTopColour) {
  World w;
  GameObject* cam = w.CreateGameObject("Main Camera");
  cam->transform()->SetEulerAngles(Vector3(-30, 0, 0));  // looking 30° up: 5° to 55° above the horizon
  auto* c = cam->AddComponent<Camera>();
  c->fieldOfView = 50.0f;
  c->skyTopColor = Color(0, 0, 1, 1);
  c->skyHorizonColor = Color(1, 0, 0, 1);
  const Image img = Shoot(w, "sky");
  // Neither edge of the view reaches straight up or the exact horizon, so both pixels may be
  // mixtures and are judged by which channel leads.
  const Vector3 top = img.At(270, 955), bottom = img.At(270, 5);
  EXPECT_GT(top.b, top.r + 80) << "top " << top.r << "," << top.b;
  EXPECT_GT(bottom.r, bottom.b + 80) << "bottom " << bottom.r << "," << bottom.b;
}

TEST_F(Screenshot, WideWindowsShowAPortraitScreenBetweenBars) {
  World w;
  const MeshPtr cube = render_test::UnitCube();
  render_test::BasicScene(w, cube, Vector3(60, 20, 0));
  // At a height of 960 the portrait screen takes 540 of the 960 columns and leaves 420 for the
  // bars. The screenshot holds the game screen alone, without them.
  display_->SetWindowSize(960, 960);
  const Image img = Shoot(w, "wide");
  EXPECT_EQ(display_->screenWidth(), 540);
  EXPECT_EQ(display_->screenHeight(), 960);
  EXPECT_EQ(w.screenWidth(), 540);
  EXPECT_EQ(img.w, 540);
  EXPECT_EQ(img.h, 960);
}

TEST(ScreenshotOnGles, TheSameShadersAndPassesRunOnAnOpenGLES3Context) {
  testsupport::LogCapture log(/*echoToStderr=*/true);
  // The variable has to be set before the display opens, and is removed straight after, even if
  // opening failed, so that later tests get the usual context. The log capture starts earlier
  // still, as the log is the proof of which context was made.
  setenv("ML_GL_ES", "1", 1);
  std::string why;
  auto d = render_test::OpenTestDisplay(270, 480, why);
  unsetenv("ML_GL_ES");
  log.Stop();
  if (!d) GTEST_SKIP() << "no OpenGL ES 3 window here: " << why;
  ASSERT_TRUE(log.Has("OpenGL ES")) << "the display did not report an OpenGL ES context";

  World w;
  const MeshPtr cube = render_test::UnitCube();
  render_test::Scene s = render_test::BasicScene(w, cube, Vector3(60, 20, 0));
  render_test::AddBox(w, "red", Vector3(-3, 0.5f, 0), Vector3(1), Color(1, 0.1f, 0.1f, 1), cube);
  auto* line = w.CreateGameObject("line")->AddComponent<LineRenderer>();
  line->SetPositions({Vector3(-6, 0.1f, -2), Vector3(6, 0.1f, -2)});
  // The label and the particles are not checked by pixel; they are here so that their drawing runs
  // on this context too.
  auto* text = w.CreateGameObject("label")->AddComponent<TextMesh>();
  text->text = "12";
  auto* ps = w.CreateGameObject("fx")->AddComponent<ParticleSystem>();
  ps->Emit(5);
  d->PumpEvents(w);
  w.Tick(1.0f / 60.0f);
  d->Render(w);
  const testsupport::TempDir dir("render-es");
  const auto path = dir / "frame.png";
  ASSERT_TRUE(d->SaveScreenshot(path.string()));
  int iw = 0, ih = 0, n = 0;
  // Asking for 3 channels fixes the layout at three bytes per pixel whatever the file holds, which
  // the offset below relies on.
  unsigned char* data = stbi_load(path.string().c_str(), &iw, &ih, &n, 3);
  ASSERT_NE(data, nullptr);
  const Vector3 at = s.camera->WorldToScreenPoint(Vector3(-3, 1, 0));
  // The same vertical flip as in Image::At but without clamping, so the projected point must lie
  // on the screen.
  const unsigned char* p =
      data + (static_cast<size_t>(ih - 1 - static_cast<int>(at.y)) * iw + static_cast<int>(at.x)) * 3;
  // A failed EXPECT does not leave the test, so the pixels are still freed.
  EXPECT_GT(p[0], p[1] + 60);
  stbi_image_free(data);
}

TEST(ScreenshotWithoutFrame, FailsCleanlyBeforeAnythingIsRendered) {
  std::string why;
  auto d = render_test::OpenTestDisplay(270, 480, why);
  if (!d) GTEST_SKIP() << "no display for the renderer tests: " << why;
  const testsupport::TempDir dir("render-none");
  const auto path = dir / "frame.png";
  // The display is open but Render has not run, so there is no frame to save: the call must report
  // failure and leave no file behind.
  EXPECT_FALSE(d->SaveScreenshot(path.string()));
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
