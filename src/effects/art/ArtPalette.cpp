/*
 * Turns a tower level into its colours. Every path clamps the level first, so 0 counts as 1 and 99
 * as 50; the tier then picks saturation, value and rim metal, while the place inside the tier sets
 * the hue.
 */
#include "effects/art/ArtPalette.h"

namespace {

int ClampLevel(int level) { return std::clamp(level, 1, 50); }

}  // namespace

int ArtPalette::TowerTier(int level) { return std::min(ClampLevel(level) / 10, 4); }

// Level 25 is 5 steps into a tier of 10: 0.5 * 0.92 + 0.14 = 0.60. Level 49 gives about 1.03,
// which Hsv wraps.
float ArtPalette::TowerHue(int level) {
  level = ClampLevel(level);
  const int tier = TowerTier(level);
  const int first = tier == 0 ? 1 : tier * 10;
  const int count = tier == 0 ? 9 : (tier == 4 ? 11 : 10);
  return static_cast<float>(level - first) / static_cast<float>(count) * 0.92f + 0.07f * static_cast<float>(tier);
}

Color ArtPalette::TowerColor(int level) {
  level = ClampLevel(level);
  static constexpr float kSat[5] = {0.62f, 0.78f, 0.45f, 0.85f, 0.7f};
  static constexpr float kVal[5] = {0.95f, 0.92f, 1.0f, 0.8f, 1.0f};
  if (level == 50) return {0.96f, 0.95f, 1.0f, 1.0f};
  const int tier = TowerTier(level);
  return Hsv(TowerHue(level), kSat[tier], kVal[tier]);
}

Color ArtPalette::TowerTierColor(int level) {
  static constexpr Color kTiers[5] = {{0.80f, 0.52f, 0.30f, 1},
                                      {0.78f, 0.82f, 0.88f, 1},
                                      {1.00f, 0.80f, 0.22f, 1},
                                      {0.90f, 0.20f, 0.35f, 1},
                                      {0.55f, 0.95f, 1.00f, 1}};
  return kTiers[TowerTier(level)];
}
