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
  printf("kills %lld waves %lld spawned %lld money %lld earned %lld end %lld bullets %lld\n",
         (long long)CombatStats::kills, (long long)CombatStats::waves, (long long)CombatStats::enemiesSpawned,
         (long long)PlayDatas::lAllMoney, (long long)CombatStats::moneyEarned, (long long)CombatStats::enemiesReachedEnd,
         (long long)CombatStats::bulletsFired);
  EXPECT_GT(CombatStats::kills, 0);
  EXPECT_GT(PlayDatas::lAllMoney, before);
}

}  // namespace
