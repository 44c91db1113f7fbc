/*
 * Builds the gallery in an empty world, collects the sprites under its roots, and checks that
 * those with a picture lie on the canvas and together show every picture of the atlas.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/UIGallery.h"
#include "engine/UIAtlas.h"
#include "engine/ui.h"
#include "support/PlayWorld.h"

TEST(UIGallery, ShowsEveryPictureOfTheAtlasOnTheCanvas) {
  World w;
  w.SetScreenSize(540, 960);
  BuildUIGallery(w, testsupport::Assets());
  std::vector<UISprite*> sprites;
  ASSERT_FALSE(w.roots().empty());
  std::set<std::string> shown;
  for (GameObject* r : w.roots()) r->GetComponentsInChildren<UISprite>(sprites);
  // A canvas 1080 wide on a 540 by 960 screen is 1920 high, so halfH is 960; the checks allow one
  // unit more.
  const float halfH = 1080.0f * 960.0f / 540.0f / 2.0f;
  for (UISprite* s : sprites) {
    if (!s->hasPicture()) continue;
    shown.insert(s->spriteName());
    const UIRect r = s->uiRect();
    EXPECT_GE(r.xMin, -541.0f) << s->spriteName();
    EXPECT_LE(r.xMax, 541.0f) << s->spriteName();
    EXPECT_GE(r.yMin, -halfH - 1.0f) << s->spriteName();
    EXPECT_LE(r.yMax, halfH + 1.0f) << s->spriteName();
  }
  for (const UISpriteData& d : UIAtlas::Shared().sprites()) EXPECT_EQ(shown.count(d.name), 1u) << d.name;
}
