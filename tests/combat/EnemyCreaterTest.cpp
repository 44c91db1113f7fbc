// The spawner's rules: the 60 % lane roll, the priority of the special kinds, the box timer and the
// full board, the big enemy's lanes and cool-down, the growing enemy's proximity test, the chances
// and the level rules, and the chain of waves through the marker.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "board/HebingParent.h"
#include "combat/CombatStats.h"
#include "support/CombatWorld.h"
#include "combat/Enemy.h"
#include "combat/EnemyCreater.h"
#include "core/PlayDatas.h"
#include "core/PoolNames.h"
#include "engine/pool.h"
#include "save/MyDataManager.h"
#include "support/ParamNames.h"

using combattest::CombatWorld;
using Kind = Enemy::EnemyType;

namespace {

// Drives the enemy spawner wave by wave and checks which kind of enemy lands in which lane and
// with what health. Most tests go through the fixture: its constructor silences the special kinds,
// a test then makes one of them due, and Wave calls CreateEnemy, copies the lanes into Spawned
// records and empties them for the next round. The counters, thresholds and lane lists are shared
// through PlayDatas, so what one wave changes carries over to the next. The last test instead lets
// the world run and the waves start one another.
struct Spawned {
  int lane;
  Kind kind;
  int64_t health;
};

class EnemyCreaterTest : public ::testing::Test {
 protected:
  // Runs after the world is built, so these settings replace whatever the world started with. With
  // both kill counts at 0 and a box wait of 1e9 seconds, a plain Wave yields no coin, five-fold or
  // box enemy.
  EnemyCreaterTest() : c(EnemyCreater::_instance) {
    // No special enemy is due unless a test says so.
    PlayDatas::lCoinKillEnemyCount = 0;
    PlayDatas::lMoneyX5KillEnemyCount = 0;
    c->fTowerBoxTime = Time::time();
    c->fTowerBoxCreateNeedTime = 1e9f;
  }
  /// Sends one wave and returns what it put in the lanes, then clears the lanes.
  std::vector<Spawned> Wave(bool clear = true) {
    // Time does not advance here, so any number of waves can be sent at the same moment.
    c->CreateEnemy();
    // Taken before the lanes are cleared; tt may be null or refer to something other than a
    // marker, which is why the name is tested before it is despawned below.
    GameObject* marker = c->tt ? c->tt->gameObject : nullptr;
    std::vector<Spawned> out;
    auto& lanes = PlayDatas::_instance->lstTranLine;
    for (int i = 0; i < 8; ++i)
      for (GameObject* g : lanes[static_cast<size_t>(i)]) {
        const Enemy* e = g->GetComponent<Enemy>();
        // Copied by value because the enemies go back to the pool next. Lanes are walked from 0 to
        // 7, so the first record is the enemy in the lowest occupied lane, which the priority
        // tests rely on.
        out.push_back({i, e->enemyType, e->lHealt});
      }
    if (clear) Clear();
    if (marker && marker->name == PoolNames::CheckEnemy) w.pool().Despawn(marker);
    return out;
  }
  void Clear() {
    // Despawning alone is not enough for the next round: the lists are emptied too, or the next
    // Wave would report these enemies again.
    for (auto& lane : PlayDatas::_instance->lstTranLine) {
      for (GameObject* g : lane) w.pool().Despawn(g);
      lane.clear();
    }
  }
  // Must stay declared before c: members are initialised in this order, and c copies
  // EnemyCreater::_instance, which the world has to have set up first.
  CombatWorld w;
  EnemyCreater* c;
};

TEST_F(EnemyCreaterTest, EachLaneGetsAnOrdinaryEnemySixtyTimesInAHundredWithHealthOneToThreeBaseUnits) {
  c->lEnemyHealt = 1000;
  int count = 0;
  int64_t lo = INT64_MAX, hi = 0;
  std::vector<int> perLane(8, 0);
  const int waves = 1000;
  for (int i = 0; i < waves; ++i)
    for (const Spawned& s : Wave()) {
      ASSERT_EQ(s.kind, Kind::Enemy);
      ++count;
      ++perLane[static_cast<size_t>(s.lane)];
      lo = std::min(lo, s.health);
      hi = std::max(hi, s.health);
    }
  // 8000 rolls at 60 % expect 4800 enemies with a spread of about 0.0055, so 0.025 is over four
  // times that. A single lane has 1000 rolls and needs the wider 0.06.
  EXPECT_NEAR(count / (8.0 * waves), 0.6, 0.025);
  for (int n : perLane) EXPECT_NEAR(n / static_cast<double>(waves), 0.6, 0.06);
  EXPECT_GE(lo, 1000);
  EXPECT_LE(hi, 3000);
  // The bounds above would also hold for a constant health; these two require that the rolls fill
  // the range almost to both ends.
  EXPECT_LT(lo, 1100);
  EXPECT_GT(hi, 2900);
  EXPECT_EQ(CombatStats::waves, waves);
}

TEST_F(EnemyCreaterTest, ReachedCoinThresholdGivesOneCoinEnemyInTheFirstLaneThatPassesTheRoll) {
  c->lEnemyHealt = 100;
  for (int trial = 0; trial < 20; ++trial) {
    // Set to the current threshold on each trial, because a coin enemy both zeroes the count and
    // draws a new threshold.
    PlayDatas::lCoinKillEnemyCount = PlayDatas::lCoinNeedKillEnemy;
    const std::vector<Spawned> s = Wave();
    // All eight lanes can fail the 60 % roll, about once in 1500 waves. The coin enemy then stays
    // due, so the count must be untouched.
    if (s.empty()) {
      EXPECT_EQ(PlayDatas::lCoinKillEnemyCount, PlayDatas::lCoinNeedKillEnemy);
      continue;
    }
    EXPECT_EQ(s[0].kind, Kind::CoinEnemy);
    // The health is six times an ordinary roll: with a base of 100, a roll of 150 gives 900, and
    // the limits are 600 and 1800.
    EXPECT_EQ(s[0].health % 6, 0);
    EXPECT_GE(s[0].health, 600);
    EXPECT_LE(s[0].health, 1800);
    for (size_t i = 1; i < s.size(); ++i) EXPECT_EQ(s[i].kind, Kind::Enemy);
    EXPECT_EQ(PlayDatas::lCoinKillEnemyCount, 0);
    EXPECT_GE(PlayDatas::lCoinNeedKillEnemy, 300);
    EXPECT_LE(PlayDatas::lCoinNeedKillEnemy, 699);
  }
}

TEST_F(EnemyCreaterTest, WithBothThresholdsTheCoinEnemyComesFirstAndTheFiveFoldOneAtTheNextLane) {
  c->lEnemyHealt = 100;
  int checked = 0;
  for (int trial = 0; trial < 20; ++trial) {
    PlayDatas::lCoinKillEnemyCount = PlayDatas::lCoinNeedKillEnemy;
    PlayDatas::lMoneyX5KillEnemyCount = PlayDatas::lMoneyX5NeedKillEnemy;
    const std::vector<Spawned> s = Wave();
    // Both special kinds need a lane of their own, so a wave with fewer than two enemies cannot
    // show the order. The count of checked trials below makes sure that skipping does not empty
    // the test.
    if (s.size() < 2) continue;
    ++checked;
    EXPECT_EQ(s[0].kind, Kind::CoinEnemy);
    EXPECT_EQ(s[1].kind, Kind::FiveMoneyEnemy);
    EXPECT_EQ(s[1].health % 5, 0);
    for (size_t i = 2; i < s.size(); ++i) EXPECT_EQ(s[i].kind, Kind::Enemy);
    EXPECT_EQ(PlayDatas::lMoneyX5KillEnemyCount, 0);
    EXPECT_GE(PlayDatas::lMoneyX5NeedKillEnemy, 1500);
    EXPECT_LE(PlayDatas::lMoneyX5NeedKillEnemy, 2299);
  }
  EXPECT_GT(checked, 10);
}

TEST_F(EnemyCreaterTest, ADueBoxComesOnceWhenASlotIsFreeAndNeverWhileTheBoardIsFull) {
  c->lEnemyHealt = 100;
  ASSERT_TRUE(HebingParent::_instance->HaveHebingPlace());
  // 200 seconds have passed of a wait of 100, so the box is due at once. It stays due through
  // empty waves, which the loop below repeats until a lane passes its roll.
  c->fTowerBoxTime = Time::time() - 200.0f;
  c->fTowerBoxCreateNeedTime = 100.0f;
  std::vector<Spawned> s;
  while (s.empty()) s = Wave();
  EXPECT_EQ(s[0].kind, Kind::TowerBox2);  // no advert ready: the smaller box
  EXPECT_EQ(s[0].health % 3, 0);
  for (size_t i = 1; i < s.size(); ++i) EXPECT_EQ(s[i].kind, Kind::Enemy);
  // Spawning the box restarts its timer at the current time and draws a new wait of 35 to 119
  // seconds.
  EXPECT_FLOAT_EQ(c->fTowerBoxTime, Time::time());
  EXPECT_GE(c->fTowerBoxCreateNeedTime, 35.0f);
  EXPECT_LE(c->fTowerBoxCreateNeedTime, 119.0f);

  // Ten towers fill the board; the assertion that follows confirms it before the full-board rule
  // is tested.
  for (int i = 0; i < 10; ++i) HebingParent::_instance->CreateRandomTower(0);
  ASSERT_FALSE(HebingParent::_instance->HaveHebingPlace());
  // 500 seconds exceed the longest wait of 119, so the box is overdue whatever was drawn, and only
  // the full board can hold it back.
  c->fTowerBoxTime = Time::time() - 500.0f;
  for (int i = 0; i < 50; ++i)
    for (const Spawned& e : Wave()) ASSERT_EQ(e.kind, Kind::Enemy);
}

// The big chance is the unlocked index plus one and the grow chance is half of that, rounded down:
// index 10 gives 11 and 5, index 0 gives 1 and 0, and -1 gives 0 for both.
struct ChanceCase {
  int unlockMax;
  int big;
  int grow;
};

class EnemyChanceTest : public ::testing::TestWithParam<ChanceCase> {};

TEST_P(EnemyChanceTest, ChancesFollowTheHighestUnlockedLevel) {
  CombatWorld w;
  PlayDatas::nUnlockMaxTowerIndex = GetParam().unlockMax;
  EnemyCreater::_instance->ResetCreateSPEnemyChance();
  EXPECT_EQ(EnemyCreater::_instance->nCreateBigEnemyChance, GetParam().big);
  EXPECT_EQ(EnemyCreater::_instance->nCreateGrowEnemyChance, GetParam().grow);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EnemyChanceTest,
    ::testing::Values(ChanceCase{49, 50, 25}, ChanceCase{0, 1, 0}, ChanceCase{10, 11, 5}, ChanceCase{-1, 0, 0}),
    testsupport::NamedBy([](const ChanceCase& c) { return "unlocked " + std::to_string(c.unlockMax); }));

TEST_F(EnemyCreaterTest, BigEnemiesAvoidTheOuterLanesAndComeAtMostOnceInThreeWaves) {
  PlayDatas::nUnlockMaxTowerIndex = 49;
  c->ResetCreateSPEnemyChance();
  // Has to follow ResetCreateSPEnemyChance, which would set the chance back to 50. The grow level
  // of 99 lies above the unlocked 49 and keeps growing enemies out.
  c->nCreateBigEnemyChance = 100;
  c->nCreateGrowEnemyLevel = 99;
  std::set<int> lanes;
  std::vector<int> bigWaves;
  for (int i = 0; i < 30; ++i)
    for (const Spawned& s : Wave())
      if (s.kind == Kind::BigEnemy) {
        bigWaves.push_back(i);
        lanes.insert(s.lane);
        EXPECT_EQ(s.health % 5, 0);
      }
  ASSERT_EQ(bigWaves.size(), 10u);
  // With the chance at 100 only the cool-down spaces them: waves 0, 3, 6 and so on up to 27. Ten
  // entries for ten waves also means no wave held two.
  for (size_t i = 0; i < bigWaves.size(); ++i) EXPECT_EQ(bigWaves[i], static_cast<int>(3 * i));
  EXPECT_EQ(lanes.count(0), 0u);
  EXPECT_EQ(lanes.count(7), 0u);
  EXPECT_GT(lanes.size(), 2u);
}

TEST_F(EnemyCreaterTest, BigEnemyHealthIsFiveTimesThreeToFiveBaseUnits) {
  PlayDatas::nUnlockMaxTowerIndex = 49;
  c->nCreateBigEnemyChance = 100;
  c->nCreateGrowEnemyLevel = 99;
  c->lEnemyHealt = 1000;
  for (int i = 0; i < 12; ++i)
    for (const Spawned& s : Wave())
      if (s.kind == Kind::BigEnemy) {
        // With a base of 1000 the roll is 3000 to 5000 before the factor of five, so a roll of
        // 4000 gives 20000.
        EXPECT_GE(s.health, 15000);
        EXPECT_LE(s.health, 25000);
      }
}

TEST_F(EnemyCreaterTest, AGrowingEnemyBesideABigOneBecomesAnOrdinaryEnemy) {
  PlayDatas::nUnlockMaxTowerIndex = 49;
  c->nCreateGrowEnemyChance = 100;
  c->nCreateBigEnemyLevel = 99;
  Enemy* big = w.SpawnEnemy(PoolNames::BigEnemy, 3, 100, c->tranCreatePos[3]->position().z);
  // Takes the big enemy off the lane's list while it stays in the world. Wave then neither reports
  // nor despawns it, and every wave finds it still beside the spawn point of lane 3.
  PlayDatas::_instance->lstTranLine[3].clear();
  w.Steps(1);
  std::set<Kind> others;
  int laneThree = 0;
  for (int i = 0; i < 30; ++i)
    for (const Spawned& s : Wave()) {
      if (s.lane == 3) {
        EXPECT_EQ(s.kind, Kind::Enemy);
        ++laneThree;
      } else {
        others.insert(s.kind);
      }
    }
  // About 18 of 30 waves should put an enemy in lane 3; this guards against the check passing
  // because none came.
  EXPECT_GT(laneThree, 5);
  EXPECT_EQ(others, (std::set<Kind>{Kind::GrowUpEnemy, Kind::GrowDownEnemy}));
  (void)big;
}

// One level change: the direction, the saved level and base health before the call, then the
// health and level expected after it.
struct LevelCase {
  bool up;
  int64_t savedLevel;
  int64_t base;
  int64_t health;
  int64_t level;
};

class EnemyLevelTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(EnemyLevelTest, LevelChangesSetAndSaveTheBaseHealth) {
  const LevelCase p = GetParam();
  CombatWorld w;
  EnemyCreater* c = EnemyCreater::_instance;
  // The saved level and the base health are set separately, since the result depends on both: in
  // the table, raising a base of 77 at level 0 gives just 2.
  MyDataManager::_instance->SetEnemyLevel(p.savedLevel);
  c->lEnemyHealt = p.base;
  if (p.up) c->LevelUpEnemy();
  else c->LevelDownEnemy();
  EXPECT_EQ(c->lEnemyHealt, p.health);
  EXPECT_EQ(MyDataManager::_instance->GetEnemyHealt(), p.health);
  EXPECT_EQ(c->lLevelUp, p.level);
  EXPECT_EQ(MyDataManager::_instance->GetEnemyLevel(), p.level);
  EXPECT_EQ(PlayDatas::lEnemyLevel, p.level);
}

// The level comes out as it was saved, apart from -1, which is lifted to 0. Lowering does not take
// the health under 1, as the base of 2 at level 2 shows.
INSTANTIATE_TEST_SUITE_P(Table, EnemyLevelTest,
                         ::testing::Values(LevelCase{true, 1, 1, 20, 1}, LevelCase{true, 2, 20, 51, 2},
                                           LevelCase{true, 0, 77, 2, 0}, LevelCase{true, 3, 51, 130, 3},
                                           LevelCase{false, 1, 51, 8, 1}, LevelCase{false, 0, 20, 1, 0},
                                           LevelCase{false, 2, 2, 1, 2}, LevelCase{false, 3, 130, 50, 3},
                                           LevelCase{false, -1, 20, 1, 0}),
                         testsupport::NamedBy([](const LevelCase& c) {
                           return std::string(c.up ? "up" : "down") + " from " + std::to_string(c.savedLevel) +
                                  " base " + std::to_string(c.base);
                         }));

// Wave is not used here, so the marker stays in the world and sets off the next wave. Four windows
// of 6 seconds make 24 seconds, about 16 waves at full speed, hence the upper limit of 17.
// Checking each window catches a chain that starts well and then stops.
TEST_F(EnemyCreaterTest, WavesChainThroughTheMarkerWithoutABreak) {
  c->GameStartCreateEnemy();
  int64_t last = 0;
  for (int window = 0; window < 4; ++window) {
    w.Run(6.0f);
    EXPECT_GT(CombatStats::waves, last) << "no wave in window " << window;
    last = CombatStats::waves;
    EXPECT_LE(w.Out(PoolNames::CheckEnemy), 1);
  }
  // About 1.5 s per wave at full speed, slower as the front enemy comes nearer.
  EXPECT_GE(CombatStats::waves, 8);
  EXPECT_LE(CombatStats::waves, 17);
}

}  // namespace
