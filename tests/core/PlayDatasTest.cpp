/*
 * Pins the short money format and the balance tables, both reached through PlayDatas without
 * building a world.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/PlayDatas.h"
#include "engine/random.h"

// The unit is chosen before rounding, so 999999 stays in thousands and prints as 1000.0 K.
// Negative values are printed in full: -5000 gets no unit.
TEST(MinifyLong, AbbreviatesByThousands) {
  struct Case {
    int64_t value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {999, "999"},
      {-5, "-5"},
      {-5000, "-5000"},
      {1000, "1.0 K"},
      {1500, "1.5 K"},
      {1250, "1.3 K"},  // a half rounds away from zero
      {999999, "1000.0 K"},
      {1000000, "1.0 M"},
      {1234567, "1.2 M"},
      {2500000000LL, "2.5 B"},
      {1000000000000LL, "1.0 KB"},
      {1000000000000000LL, "1.0 MB"},
      {1000000000000000000LL, "1.0 BB"},
      {8223372036854775807LL, "8.2 BB"},
      {INT64_MAX, "9.2 BB"},
  };
  for (const Case& c : cases) EXPECT_EQ(PlayDatas::MinifyLong(c.value), c.text) << c.value;
}

TEST(BalanceTables, MatchTheirDerivedRules) {
  // The coin price rises by 2 per index, from 5 at index 0 to 103 at index 49.
  for (int k = 0; k < 50; ++k) EXPECT_EQ(PlayDatas::nBuyTowerNeedCoin[k], 5 + 2 * k);
  EXPECT_EQ(PlayDatas::lTowerNeedMoney[0], 100);
  EXPECT_EQ(PlayDatas::lTowerNeedMoney[50], 355314861969062LL);
  EXPECT_EQ(PlayDatas::lTowerPower[49], 318075151108LL);
  EXPECT_FLOAT_EQ(PlayDatas::fTowerSpeed[49], 0.08f);
  EXPECT_FLOAT_EQ(PlayDatas::fTowerPowerUIUse[50], 84.40f);
  // Prices and powers only grow with the level.
  for (int k = 1; k < 51; ++k) {
    EXPECT_GT(PlayDatas::lTowerNeedMoney[k], PlayDatas::lTowerNeedMoney[k - 1]) << k;
    EXPECT_GT(PlayDatas::lTowerPower[k], PlayDatas::lTowerPower[k - 1]) << k;
  }
}
