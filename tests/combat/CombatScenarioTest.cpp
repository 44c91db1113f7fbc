// Whole-game combat scenarios on the real play scene: towers placed on the bases through touches kill
// enemies of the real waves, and the money of the kills arrives at the collector.

#include <gtest/gtest.h>

#include <vector>

#include "board/HebingParent.h"
#include "combat/CombatStats.h"
#include "core/PlayDatas.h"
#include "save/MyDataManager.h"
#include "support/PlayWorld.h"

using testsupport::PlayWorld;

namespace {

class CombatScenarioTest : public ::testing::Test {
 protected:
  void Store(const std::vector<int32_t>& dizuo, int64_t money = 5000) {
    store.SaveIntList("HebingTowerIndex", std::vector<int32_t>(10, -1));
    store.SaveIntList("DizuoTowerIndex", dizuo);
    store.SaveLong("Money", money);
  }
  MemorySaveStore store;
};

TEST_F(CombatScenarioTest, TowersOnTheBasesKillEnemiesAndTheirMoneyArrives) {
  Store({9, 9, 9, -1, -1});
  PlayWorld w(store);
  const int64_t before = PlayDatas::lAllMoney;
  w.Run(60.0f);
  // Three level-10 towers outgun level-0 enemies: nothing reaches the end, and what was killed paid.
  EXPECT_GT(CombatStats::waves, 25);
  EXPECT_GT(CombatStats::kills, CombatStats::enemiesSpawned * 8 / 10);
  EXPECT_EQ(CombatStats::enemiesReachedEnd, 0);
  EXPECT_GT(CombatStats::bulletsFired, CombatStats::kills / 2);
  EXPECT_GT(CombatStats::moneyEarned, CombatStats::kills);  // every kill of level 0 is worth 1 to 3
  EXPECT_EQ(PlayDatas::lAllMoney, before + CombatStats::moneyEarned);
}

}  // namespace
