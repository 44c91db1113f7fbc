// Scroll momentum of the toolkit's panels: a flick carries the contents on after the finger lifts
// and they slow to a stop; a finger that rests before it lifts, a new press, or the end of the
// contents stops them; without momentum nothing coasts.

#include <gtest/gtest.h>

#include <string>

#include "support/UITestWorld.h"

using uitest::UIWorld;

namespace {

struct List {
  GameObject* obj;
  UIPanel* panel;
};

List MakeList(UIWorld& u, float momentum) {
  GameObject* list = u.world->CreateGameObject("List", u.rootT());
  auto* panel = list->AddComponent<UIPanel>();
  panel->clipping = UIClipping::SoftClip;
  panel->baseClipRegion = {0, 0, 400, 300};
  panel->scroll = UIScrollMovement::Vertical;
  panel->momentum = momentum;
  // Forty rows of 100 from y = 100 down: 4000 units of contents under a 300-unit window.
  for (int i = 0; i < 40; ++i) {
    UISprite* s = u.Sprite("Row" + std::to_string(i), {0, 100.0f - 100.0f * static_cast<float>(i)}, {380, 100}, 0,
                           list->transform());
    s->gameObject->AddComponent<UIBoxCollider>();
  }
  return {list, panel};
}

float Y(const List& l) { return l.obj->transform()->localPosition().y; }

UISystem* System(UIWorld& u) { return u.world->GetSystem<UISystem>(); }

}  // namespace

TEST(UIScrollMomentum, AFlickCoastsOnAndSlowsToAStop) {
  UIWorld u;
  const List l = MakeList(u, 0.92f);
  u.Drag({0, -100}, {0, 100}, 4);  // fast: 200 units in four frames, then a frame after the lift
  const float released = Y(l);
  EXPECT_GT(released, 200.0f + 1.0f) << "it has coasted on the frame after the lift";
  EXPECT_EQ(System(u)->coastingPanel(), l.panel);
  u.Frames(3);
  const float early = Y(l) - released;
  EXPECT_GT(early, 20.0f);
  u.Frames(3);
  const float later = Y(l) - released - early;
  EXPECT_GT(later, 0.0f);
  EXPECT_LT(later, early) << "it slows down";
  u.Seconds(3.0f);
  EXPECT_EQ(System(u)->coastingPanel(), nullptr);
  const float stopped = Y(l);
  EXPECT_GT(stopped, released + 100.0f);
  u.Frames(10);
  EXPECT_FLOAT_EQ(Y(l), stopped);
}

TEST(UIScrollMomentum, RestingFingerANewPressOrTheEndStopTheContents) {
  {
    UIWorld u;
    const List l = MakeList(u, 0.92f);
    const Vector2 a = u.Screen({0, -100}), b = u.Screen({0, 100});
    u.touches.Press(a);
    for (int i = 1; i <= 4; ++i) u.touches.Move(a + (b - a) * (static_cast<float>(i) / 4.0f));
    for (int i = 0; i < 8; ++i) u.touches.Move(b);  // rests before lifting
    u.touches.Release(b);
    u.Settle();
    u.Seconds(1.0f);
    EXPECT_LT(Y(l), 200.0f + 15.0f);
  }
  {
    UIWorld u;
    const List l = MakeList(u, 0.92f);
    u.Drag({0, -100}, {0, 100}, 4);
    u.Frames(2);
    u.touches.Press(u.Screen({0, 0}));
    u.Frames(2);
    const float caught = Y(l);
    EXPECT_EQ(System(u)->coastingPanel(), nullptr);
    u.Frames(10);
    EXPECT_FLOAT_EQ(Y(l), caught);
    u.touches.Release(u.Screen({0, 0}));
    u.Settle();
  }
  {
    UIWorld u;
    const List l = MakeList(u, 0.98f);
    for (int i = 0; i < 4; ++i) u.Drag({0, -140}, {0, 140}, 2);  // hard flicks towards the end
    u.Seconds(5.0f);
    EXPECT_NEAR(Y(l), 3700.0f, 1e-2f) << "the last row stops at the window's bottom";
    EXPECT_EQ(System(u)->coastingPanel(), nullptr);
  }
}

TEST(UIScrollMomentum, WithoutMomentumTheContentsStopWithTheFinger) {
  UIWorld u;
  const List l = MakeList(u, 0.0f);
  u.Drag({0, -100}, {0, 100}, 4);
  EXPECT_EQ(System(u)->coastingPanel(), nullptr);
  u.Frames(20);
  EXPECT_NEAR(Y(l), 200.0f, 1e-3f);
}
