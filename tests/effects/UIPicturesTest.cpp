// The game's pictures in the UI atlas, and the tower icons painted from the tower models.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effects/art/ArtPalette.h"
#include "effects/art/ModelFactory.h"
#include "effects/art/UIPictures.h"
#include "engine/UIAtlas.h"

namespace {

// Binds references to the shared atlas and its pixel buffer. The comma expression runs
// UIPictures::Install before the atlas is fetched, so the pictures are there to be read. Members
// are initialised in declaration order, and px is taken from a, so a must stay declared first.
struct Atlas {
  Atlas() : a((UIPictures::Install(), UIAtlas::Shared())), px(a.Pixels()) {}
  /// Straight RGBA (0..1) at (x, y) of a picture.
  Color At(const UISpriteData& d, int x, int y) const {
    // Pixels lie row by row, four bytes each. In an atlas 256 wide, pixel (2, 1) of a picture
    // placed at (10, 5) starts at byte (6 * 256 + 12) * 4 = 6192. Nothing checks x and y here:
    // beyond the picture's size they read a neighbour's pixels.
    const size_t i = (static_cast<size_t>(d.y + y) * static_cast<size_t>(a.width()) + static_cast<size_t>(d.x + x)) * 4;
    return {px[i] / 255.0f, px[i + 1] / 255.0f, px[i + 2] / 255.0f, px[i + 3] / 255.0f};
  }
  UIAtlas& a;
  const std::vector<uint8_t>& px;
};

// Compares the three colour channels only; alpha is dropped by the conversion to Vector3.
float Distance(const Color& a, const Color& b) { return glm::length(Vector3(a) - Vector3(b)); }

TEST(UIPictures, TheAtlasHoldsEveryPictureTheScreensNameWithoutOverlaps) {
  UIPictures::Install();
  UIAtlas& a = UIAtlas::Shared();
  std::vector<std::string> names = {"white", "panel", "button",  "bar_bg", "bar_fill", "coin",    "money",   "lock",
                                    "ads",   "hand",  "spinner", "Lv1-9",  "Lv10-19",  "Lv20-29", "Lv30-39", "Lv40-50"};
  // Level icons are named by their plain number, so the lookups of 0 and 51 below probe just
  // outside both ends.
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
    // Borders that together exceeded the width would leave a negative middle part.
    EXPECT_LE(s[i].borderLeft + s[i].borderRight, s[i].width);
    for (size_t j = i + 1; j < s.size(); ++j) {
      // Edges may touch: a picture at x 0 with width 10 and one at x 10 count as apart, since 10
      // <= 10.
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
    // Exact comparison works because 255 / 255.0f is exactly 1, so an alpha byte of 254 already
    // fails.
    EXPECT_EQ(at.At(*d, d->width / 2, d->height / 2).a, 1.0f) << n;
  }
  EXPECT_EQ(at.At(*at.a.GetSprite("coin"), 0, 0).a, 0.0f);
}

/// Colour direction only: a shaded pixel of a surface keeps its hue and saturation.
Vector3 Chroma(const Color& c) {
  const Vector3 v(c);
  const float n = glm::length(v);
  // Scaling to unit length cancels brightness: (0.2, 0.4, 0.4) and (0.4, 0.8, 0.8) both give (1/3,
  // 2/3, 2/3). Near black there is no direction to speak of, so zero is returned instead of
  // dividing by almost nothing.
  return n > 1e-4f ? v / n : Vector3(0.0f);
}

TEST(UIPictures, EachTowerIconShowsItsOwnModel) {
  const Atlas at;
  std::vector<std::vector<Color>> pictures;
  for (int level = 1; level <= 50; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const UISpriteData* d = at.a.GetSprite(std::to_string(level));
    ASSERT_NE(d, nullptr);
    // The model's own colour, lit: some opaque pixel has the body's hue.
    const Color model = ModelFactory::TowerBaseColor(level);
    int body = 0, opaque = 0;
    std::vector<Color> picture;
    for (int y = 0; y < d->height; ++y)
      for (int x = 0; x < d->width; ++x) {
        const Color c = at.At(*d, x, y);
        // Stored before the opacity test so that every pixel keeps its index for the neighbour
        // comparison. Weighting by alpha keeps the colour hidden under transparent pixels out of
        // that comparison.
        picture.push_back(c * c.a);
        if (c.a < 0.99f) continue;
        ++opaque;
        body += glm::length(Chroma(c) - Chroma(model)) < 0.03f;
      }
    EXPECT_GT(body, 40) << "pixels in the model's colour";
    // A tower standing in its picture, with clear space round it: no tile behind it.
    EXPECT_GT(opaque, d->width * d->height / 8);
    // For a 64 by 64 picture the two bounds ask for more than 512 and fewer than 3072 opaque
    // pixels.
    EXPECT_LT(opaque, d->width * d->height * 3 / 4);
    EXPECT_EQ(at.At(*d, 0, 0).a, 0.0f);
    EXPECT_EQ(at.At(*d, d->width - 1, 0).a, 0.0f);
    // The model is built in that colour too.
    int painted = 0;
    // Vertex colours carry no lighting, so they are compared directly and not by chroma.
    for (const MeshVertex& v : ModelFactory::TowerMesh(level)->vertices) painted += Distance(v.color, model) < 1e-3f;
    EXPECT_GT(painted, 0);
    pictures.push_back(std::move(picture));
  }
  // No two neighbouring levels look alike: the hue moves and every level adds a detail.
  for (size_t k = 1; k < pictures.size(); ++k) {
    float differs = 0.0f;
    for (size_t i = 0; i < pictures[k].size() && i < pictures[k - 1].size(); ++i)
      differs += glm::length(pictures[k][i] - pictures[k - 1][i]);
    // pictures[k] belongs to level k + 1, hence the two numbers in the message. The sum runs over
    // the whole picture.
    EXPECT_GT(differs, 200.0f) << "levels " << k << " and " << k + 1 << " look alike";
  }
}

TEST(UIPictures, TierRimsChangeWhereTheModelsChangeShape) {
  for (int level = 2; level <= 50; ++level) {
    const bool newTier = ModelFactory::TowerTier(level) != ModelFactory::TowerTier(level - 1);
    // Checks both directions: the rim colour must change at a new tier and must stay the same
    // within one.
    EXPECT_EQ(ArtPalette::TowerTierColor(level) != ArtPalette::TowerTierColor(level - 1), newTier) << level;
  }
  // Levels outside 1 to 50 are clamped to the nearest end.
  EXPECT_EQ(ArtPalette::TowerColor(0), ArtPalette::TowerColor(1));
  EXPECT_EQ(ArtPalette::TowerColor(99), ArtPalette::TowerColor(50));
  EXPECT_EQ(ArtPalette::TowerTierColor(-3), ArtPalette::TowerTierColor(1));
}

}  // namespace
