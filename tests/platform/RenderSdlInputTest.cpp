// The window's pointer as the game sees it: one press and one release per click whatever the source,
// positions in game-screen pixels from the bottom left with the bars taken off, the back key.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/input.h"
#include "platform/sdl/SdlInput.h"

namespace {

// Hand-built SDL events go through SdlInput with a letterboxed viewport, and the tests read back
// what InputSystem reports for them, frame by frame. The fixture installs the SDL backend once,
// Feed hands over an event, and Step runs one 60 Hz input pass and samples the pointer. A test
// therefore feeds first and steps afterwards, and a press and release fed together come out on
// successive steps. Expected positions follow from this viewport: game x is window x minus 210,
// game y is 960 minus window y.
SdlViewport Square960() {  // a 960 x 960 window: the 540-wide screen starts 210 pixels in
  SdlViewport v;
  v.windowW = v.windowH = v.drawableW = v.drawableH = 960;
  v.box = Letterbox::Fit(960, 960);
  return v;
}

// Motion and button data sit in different members of the SDL_Event union, so the branch has to
// fill the one that matches the type. Passing SDL_TOUCH_MOUSEID as `which` marks an event SDL made
// from a touch.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
  }
  return e;
}

// SDL gives finger positions as fractions of the window, measured from its top left.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float nx, float ny) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = nx;
  e.tfinger.y = ny;
  return e;
}

SDL_Event Key(SDL_Keycode k, bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = k;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

struct Frame {
  bool down, held, up;
  Vector2 pos;
};

class SdlPointer : public ::testing::Test {
 protected:
  void SetUp() override { input_.SetBackend(&sdl_); }
  void Feed(const SDL_Event& e) { EXPECT_TRUE(sdl_.HandleEvent(e, vp_)); }
  Frame Step() {
    input_.OnPlatformEvents(1.0f / 60.0f);
    return {input_.down(), input_.held(), input_.up(), input_.position()};
  }
  // Steps through a fixed number of frames and counts those that report a press, so a click
  // counted twice shows as 2.
  int Presses(int frames) {
    int n = 0;
    for (int i = 0; i < frames; ++i) n += Step().down ? 1 : 0;
    return n;
  }
  World world_;
  InputSystem input_;
  SdlInput sdl_;
  SdlViewport vp_ = Square960();
};

TEST_F(SdlPointer, AClickIsAPressThenAReleaseInGamePixels) {
  Feed(Mouse(SDL_MOUSEBUTTONDOWN, 480, 480));
  Feed(Mouse(SDL_MOUSEBUTTONUP, 480, 480));  // both within one frame
  const Frame a = Step();
  EXPECT_TRUE(a.down);
  EXPECT_FALSE(a.up);
  EXPECT_EQ(a.pos, Vector2(270, 480));
  const Frame b = Step();
  EXPECT_TRUE(b.up);
  EXPECT_FALSE(b.held);
}

TEST_F(SdlPointer, DragFollowsTheMouseFromTheBottomLeft) {
  Feed(Mouse(SDL_MOUSEBUTTONDOWN, 210, 959));
  Step();
  Feed(Mouse(SDL_MOUSEMOTION, 300, 700));
  // The last pixel column of the game screen: 749 - 210 = 539, and 960 - 1 = 959.
  Feed(Mouse(SDL_MOUSEMOTION, 749, 1));
  const Frame f = Step();
  EXPECT_TRUE(f.held);
  EXPECT_EQ(f.pos, Vector2(539, 959));
}

TEST_F(SdlPointer, FingersAreThePointerWhenNoMouseIsDown) {
  Feed(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f));
  Feed(Finger(SDL_FINGERDOWN, 8, 0.3f, 0.3f));  // a second finger is ignored
  Feed(Finger(SDL_FINGERMOTION, 8, 0.4f, 0.4f));
  const Frame a = Step();
  EXPECT_TRUE(a.down);
  EXPECT_EQ(a.pos, Vector2(270, 720));
  Feed(Finger(SDL_FINGERUP, 8, 0.4f, 0.4f));  // not the pointer's finger
  EXPECT_FALSE(Step().up);
  Feed(Finger(SDL_FINGERUP, 7, 0.5f, 0.5f));
  const Frame b = Step();
  EXPECT_TRUE(b.up);
  EXPECT_EQ(b.pos, Vector2(270, 480));
}

struct Echo {
  const char* name;
  bool touchFirst;
};
class SdlPointerEcho : public SdlPointer, public ::testing::WithParamInterface<Echo> {};

TEST_P(SdlPointerEcho, OneClickSeenByBothSourcesCountsOnce) {
  const bool touchFirst = GetParam().touchFirst;
  auto touch = [&] {
    Feed(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
    Feed(Finger(SDL_FINGERUP, 1, 0.5f, 0.5f));
  };
  auto click = [&] {
    Feed(Mouse(SDL_MOUSEBUTTONDOWN, 480, 480));
    Feed(Mouse(SDL_MOUSEBUTTONUP, 480, 480));
  };
  if (touchFirst) touch(), click();
  else click(), touch();
  // Six frames leave room for a late second press to turn up after the first click is over.
  EXPECT_EQ(Presses(6), 1);
}

INSTANTIATE_TEST_SUITE_P(Orders, SdlPointerEcho,
                         ::testing::Values(Echo{"TouchThenMouse", true}, Echo{"MouseThenTouch", false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(SdlPointer, InterleavedSourcesWhileHeldCountOnce) {
  Feed(Mouse(SDL_MOUSEBUTTONDOWN, 480, 480));
  Feed(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
  Feed(Finger(SDL_FINGERUP, 1, 0.5f, 0.5f));  // the finger never owned the pointer
  Feed(Mouse(SDL_MOUSEBUTTONUP, 480, 480));
  EXPECT_EQ(Presses(4), 1);
}

TEST_F(SdlPointer, MouseEventsMadeFromTouchesAndPressesOnTheBarsAreIgnored) {
  Feed(Mouse(SDL_MOUSEBUTTONDOWN, 480, 480, SDL_TOUCH_MOUSEID));
  Feed(Mouse(SDL_MOUSEBUTTONDOWN, 100, 480));    // left bar
  Feed(Finger(SDL_FINGERDOWN, 2, 0.95f, 0.5f));  // right bar
  EXPECT_EQ(Presses(3), 0);
  // Later real clicks still work.
  Feed(Mouse(SDL_MOUSEBUTTONDOWN, 300, 480));
  EXPECT_EQ(Presses(1), 1);
}

TEST_F(SdlPointer, ClicksInQuickSuccessionAreEachSeen) {
  for (int i = 0; i < 3; ++i) {
    Feed(Mouse(SDL_MOUSEBUTTONDOWN, 480, 480));
    Feed(Mouse(SDL_MOUSEBUTTONUP, 480, 480));
  }
  // At one press frame and one release frame a click, three clicks need six frames; eight leave
  // slack to catch an extra press.
  EXPECT_EQ(Presses(8), 3);
}

TEST_F(SdlPointer, BackKeysButNotKeyRepeats) {
  Feed(Key(SDLK_ESCAPE));
  Step();
  EXPECT_TRUE(input_.backDown());
  Feed(Key(SDLK_ESCAPE, /*repeat=*/true));
  Step();
  EXPECT_FALSE(input_.backDown());
  Feed(Key(SDLK_AC_BACK));
  Step();
  EXPECT_TRUE(input_.backDown());
  SDL_Event other = Key(SDLK_a);
  EXPECT_TRUE(sdl_.HandleEvent(other, vp_));
  Step();
  EXPECT_FALSE(input_.backDown());
}

}  // namespace
