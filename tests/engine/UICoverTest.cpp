// Which screens hide the 3D scene: only an active, stretched, fully opaque plain picture covers it,
// so the renderer can skip the scene behind a full-screen menu and never behind a dialog's veil.

#include <gtest/gtest.h>

#include "support/UITestWorld.h"

using uitest::UIWorld;

namespace {

UIAnchor* Cover(UIWorld& u, const char* picture, float alpha, bool stretch = true) {
  UISprite* s = u.Sprite("Cover", {0, 0}, {100, 100});
  s->SetSpriteName(picture);
  s->color.a = alpha;
  auto* a = s->gameObject->AddComponent<UIAnchor>();
  a->stretch = stretch;
  a->Apply();
  return a;
}

}  // namespace

TEST(UICover, OnlyAnOpaqueStretchedPictureCoversTheScreen) {
  struct Case {
    const char* picture;
    float alpha;
    bool stretch;
    bool covers;
  } cases[] = {{"white", 1.0f, true, true},
               {"white", 0.7f, true, false},    // a dialog's veil lets the scene through
               {"panel", 1.0f, true, false},    // rounded corners show what is behind
               {"white", 1.0f, false, false}};  // not sized to the screen
  for (const Case& c : cases) {
    UIWorld u;
    Cover(u, c.picture, c.alpha, c.stretch);
    EXPECT_EQ(u.world->GetSystem<UISystem>()->CoversScreen(), c.covers) << c.picture << " " << c.alpha;
  }
}

TEST(UICover, AHiddenFadedOrDestroyedCoverNoLonger) {
  UIWorld u;
  UIAnchor* a = Cover(u, "white", 1.0f);
  UISystem* ui = u.world->GetSystem<UISystem>();
  ASSERT_TRUE(ui->CoversScreen());
  a->gameObject->SetActive(false);
  EXPECT_FALSE(ui->CoversScreen());
  a->gameObject->SetActive(true);
  EXPECT_TRUE(ui->CoversScreen());
  // A parent's alpha fades it too.
  GameObject* screen = u.world->CreateGameObject("Screen", u.rootT());
  auto* panel = screen->AddComponent<UIPanel>();
  a->transform->SetParent(screen->transform(), false);
  panel->SetAlpha(0.5f);
  EXPECT_FALSE(ui->CoversScreen());
  panel->SetAlpha(1.0f);
  EXPECT_TRUE(ui->CoversScreen());
  u.world->Destroy(a->gameObject);
  u.Frames(1);
  EXPECT_FALSE(ui->CoversScreen());
}
