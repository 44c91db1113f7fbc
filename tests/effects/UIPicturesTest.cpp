// The game's pictures in the UI atlas, and the tower icons in the colours of the tower models.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effects/art/ArtPalette.h"
#include "effects/art/ModelFactory.h"
#include "effects/art/UIPictures.h"
#include "engine/UIAtlas.h"

namespace {

struct Atlas {
  Atlas() : a((UIPictures::Install(), UIAtlas::Shared())), px(a.Pixels()) {}
  /// Straight RGBA (0..1) at (x, y) of a picture.
  Color At(const UISpriteData& d, int x, int y) const {
    const size_t i = (static_cast<size_t>(d.y + y) * static_cast<size_t>(a.width()) + static_cast<size_t>(d.x + x)) * 4;
    return {px[i] / 255.0f, px[i + 1] / 255.0f, px[i + 2] / 255.0f, px[i + 3] / 255.0f};
  }
  UIAtlas& a;
  const std::vector<uint8_t>& px;
};

float Distance(const Color& a, const Color& b) { return glm::length(Vector3(a) - Vector3(b)); }

TEST(UIPictures, TheAtlasHoldsEveryPictureTheScreensNameWithoutOverlaps) {
  UIPictures::Install();
  UIAtlas& a = UIAtlas::Shared();
  std::vector<std::string> names = {"white", "panel", "button",  "bar_bg", "bar_fill", "coin",    "money",   "lock",
                                    "ads",   "hand",  "spinner", "Lv1-9",  "Lv10-19",  "Lv20-29", "Lv30-39", "Lv40-50"};
  for (int i = 1; i <= 50; ++i) names.push_back(std::to_string(i));
  for (const std::string& n : names) EXPECT_NE(a.GetSprite(n), nullptr) << n;
  EXPECT_EQ(a.GetSprite("0"), nullptr);
  EXPECT_EQ(a.GetSprite("51"), nullptr);
  EXPECT_EQ(a.sprites().size(), UIPictures::All().size() + 1) << "the game's pictures and white";
  const auto& s = a.sprites();
  for (size_t i = 0; i < s.size(); ++i) {
    EXPECT_GE(s[i].x, 0);
    EXPECT_GE(s[i].y, 0);
    EXPECT_LE(s[i].x + s[i].width, a.width());
    EXPECT_LE(s[i].y + s[i].height, a.height());
    EXPECT_LE(s[i].borderLeft + s[i].borderRight, s[i].width);
    for (size_t j = i + 1; j < s.size(); ++j) {
      const bool apart = s[i].x + s[i].width <= s[j].x || s[j].x + s[j].width <= s[i].x ||
                         s[i].y + s[i].height <= s[j].y || s[j].y + s[j].height <= s[i].y;
      EXPECT_TRUE(apart) << s[i].name << " overlaps " << s[j].name;
    }
  }
}

TEST(UIPictures, SolidPicturesAreSolidInTheMiddleAndRoundOnesEmptyInTheCorner) {
  const Atlas at;
  for (const char* n : {"7", "33", "Lv40-50", "coin"}) {
    const UISpriteData* d = at.a.GetSprite(n);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(at.At(*d, d->width / 2, d->height / 2).a, 1.0f) << n;
  }
  EXPECT_EQ(at.At(*at.a.GetSprite("coin"), 0, 0).a, 0.0f);
}

TEST(UIPictures, EachTowerIconIsPaintedInItsModelsColourWithItsTiersRim) {
  const Atlas at;
  for (int level = 1; level <= 50; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const UISpriteData* d = at.a.GetSprite(std::to_string(level));
    ASSERT_NE(d, nullptr);
    // Inside the tower's body in every tier's shape, clear of the barrels, the gem and the number.
    const float W = static_cast<float>(d->width);
    const Color body = at.At(*d, static_cast<int>(W / 2 - 12), static_cast<int>(W * 0.44f + 12));
    const Color model = ModelFactory::TowerBaseColor(level);
    EXPECT_LT(Distance(body, model), 0.02f) << "icon " << body.r << "," << body.g << "," << body.b << " model "
                                            << model.r << "," << model.g << "," << model.b;
    // The model is built in that colour too.
    int painted = 0;
    for (const MeshVertex& v : ModelFactory::TowerMesh(level)->vertices) painted += Distance(v.color, model) < 1e-3f;
    EXPECT_GT(painted, 0);
    // The rim (the icon's outer band) is the metal of the model's tier.
    EXPECT_LT(Distance(at.At(*d, d->width / 2, 2), ArtPalette::TowerTierColor(level)), 0.02f);
  }
}

TEST(UIPictures, TierRimsChangeWhereTheModelsChangeShape) {
  for (int level = 2; level <= 50; ++level) {
    const bool newTier = ModelFactory::TowerTier(level) != ModelFactory::TowerTier(level - 1);
    EXPECT_EQ(ArtPalette::TowerTierColor(level) != ArtPalette::TowerTierColor(level - 1), newTier) << level;
  }
  EXPECT_EQ(ArtPalette::TowerColor(0), ArtPalette::TowerColor(1));
  EXPECT_EQ(ArtPalette::TowerColor(99), ArtPalette::TowerColor(50));
  EXPECT_EQ(ArtPalette::TowerTierColor(-3), ArtPalette::TowerTierColor(1));
}

}  // namespace
