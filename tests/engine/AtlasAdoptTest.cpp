// Atlases take pixels kept from an earlier run only when they fit their layout; anything else is
// refused and the atlas paints as before.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "effects/art/UIPictures.h"
#include "engine/FontAtlas.h"
#include "engine/UIAtlas.h"

namespace {

/// Offers `atlas` pixels of its own size with one byte changed, and of sizes one byte off either
/// way: only the first is taken, and what Pixels() gives is exactly what was offered.
template <class Atlas>
void CheckAdopt(Atlas& atlas) {
  const std::vector<uint8_t> painted = atlas.Pixels();
  ASSERT_FALSE(painted.empty());
  std::vector<uint8_t> shorter(painted.begin(), painted.end() - 1);
  std::vector<uint8_t> longer = painted;
  longer.push_back(7);
  EXPECT_FALSE(atlas.AdoptPixels(shorter));
  EXPECT_FALSE(atlas.AdoptPixels(longer));
  EXPECT_EQ(atlas.Pixels(), painted);
  std::vector<uint8_t> kept = painted;
  kept[kept.size() / 2] ^= 0x5a;
  EXPECT_TRUE(atlas.AdoptPixels(kept));
  EXPECT_EQ(atlas.Pixels(), kept);
  EXPECT_TRUE(atlas.AdoptPixels(painted));  // as painted, for the tests after this one
}

TEST(AtlasAdopt, UIAtlasTakesOnlyPixelsOfItsLayout) {
  UIPictures::Install();
  CheckAdopt(UIAtlas::Shared());
}

TEST(AtlasAdopt, FontAtlasTakesOnlyAFieldOfItsSize) { CheckAdopt(FontAtlas::Shared()); }

}  // namespace
