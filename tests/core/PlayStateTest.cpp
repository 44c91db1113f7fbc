/*
 * Checks how the play state is filled from saved values, then how money, kill counters, the
 * front-enemy search and the proximity tests behave on it. Many of the values are PlayDatas
 * statics that outlive a world, so tests run InitAll again or set them outright. The fixture adds
 * the components and leaves the start to Init, which lets a test write to the store first. The
 * last test builds its own world and lets GameRunManager run the start on a first frame.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/EventsMgr.h"
#include "core/GameRunManager.h"
#include "core/PlayDatas.h"
#include "core/PoolsManager.h"
#include "engine/audio.h"
#include "platform/headless/MemorySaveStore.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "engine/savestore.h"
#include "save/MyDataManager.h"
#include "scene/GameWiring.h"

namespace {

/// A world with the save store and the play state only, on a fresh in-memory store.
class PlayStateTest : public ::testing::Test {
 protected:
  // The store and the wiring are in place before the components are created. The fixed seed makes
  // the random draws repeat from run to run.
  void SetUp() override {
    Random::InitState(3);
    SaveStores::SetCurrent(&store);
    EventsMgr::ResetForTests();
    WireGameCalls();  // the play state reads the save store through the scene's wiring
    world = std::make_unique<World>();
    GameObject* g = world->CreateGameObject("managers");
    data = g->AddComponent<MyDataManager>();
    play = g->AddComponent<PlayDatas>();
  }
  // The world goes first, while the store is still the current one; the other way round,
  // components would be destroyed with no store behind them.
  void TearDown() override {
    world.reset();
    SaveStores::SetCurrent(nullptr);
    EventsMgr::ResetForTests();
  }
  // The save data has to be initialised first, because the play state then reads its values
  // through it.
  void Init() {
    data->InitAll();
    play->InitAll();
  }
  GameObject* EnemyAt(float z) {
    GameObject* e = world->CreateGameObject("enemy");
    e->transform()->SetPosition({0, 0, z});
    return e;
  }

  MemorySaveStore store;
  std::unique_ptr<World> world;
  MyDataManager* data = nullptr;
  PlayDatas* play = nullptr;
};

}  // namespace

TEST_F(PlayStateTest, FirstStartFillsThePlayStateFromTheDefaults) {
  // The flag is static, so a value from an earlier session would carry over unless InitAll clears
  // it.
  PlayDatas::bIsDoublePower = true;  // left over from an earlier run
  Init();
  EXPECT_EQ(PlayDatas::lAllMoney, 5000);
  EXPECT_EQ(PlayDatas::nChooseTowerIndex, 0);
  EXPECT_EQ(PlayDatas::nUnlockMaxTowerIndex, 0);
  EXPECT_EQ(PlayDatas::lEnemyLevel, 0);
  EXPECT_FLOAT_EQ(PlayDatas::fOffer, 1.0f);
  EXPECT_FLOAT_EQ(PlayDatas::fEnemyMoveSpeedTime, 1.0f);
  EXPECT_FALSE(PlayDatas::bIsDoublePower);
  EXPECT_TRUE(PlayDatas::bIsVolume);
  EXPECT_FLOAT_EQ(static_cast<float>(AudioListener::volume), 1.0f);
  EXPECT_EQ(PlayDatas::lMaxLongValue, 8223372036854775807LL);
}

TEST_F(PlayStateTest, UnlockedLevelAndOfferComeFromTheStore) {
  // The expected index is the last unlocked one, firstLocked - 1, held at 0 or above. The offer
  // factor drops by 0.02 per upgrade level: level 10 gives 1 - 0.2 = 0.8.
  struct Case {
    int firstLocked;  // -1: all unlocked
    int offer;
    int expectUnlock;
    float expectOffer;
  } cases[] = {{-1, 0, 49, 1.0f},
               {3, 1, 2, 0.98f},
               {1, 10, 0, 0.8f},
               // A stored list with level 1 locked is damaged: level 1 is always unlocked.
               {0, 25, 0, 0.5f}};
  // The cases share one world and store, so InitAll must overwrite what the case before left
  // behind.
  for (const Case& c : cases) {
    std::vector<bool> locks(50, true);
    if (c.firstLocked >= 0)
      for (int i = c.firstLocked; i < 50; ++i) locks[static_cast<size_t>(i)] = false;
    store.SaveBoolList("TowerLockState", locks);
    store.SaveInt("OfferUpgradeLevel", c.offer);
    Init();
    EXPECT_EQ(PlayDatas::nUnlockMaxTowerIndex, c.expectUnlock) << c.firstLocked;
    EXPECT_FLOAT_EQ(PlayDatas::fOffer, c.expectOffer) << c.offer;
  }
}

TEST_F(PlayStateTest, SoundOffSilencesTheListener) {
  store.SaveBool("Volume", false);
  Init();
  EXPECT_FALSE(PlayDatas::bIsVolume);
  EXPECT_FLOAT_EQ(static_cast<float>(AudioListener::volume), 0.0f);
  store.SaveBool("Volume", true);
  Init();
  EXPECT_FLOAT_EQ(static_cast<float>(AudioListener::volume), 1.0f);
}

// The cap lies 10^18 below INT64_MAX, yet cap + INT64_MAX still wraps in 64 bits, so comparing the
// finished sum with the cap would not be enough.
TEST_F(PlayStateTest, MoneyIsCappedAndNeverWraps) {
  Init();
  const int64_t cap = PlayDatas::lMaxLongValue;
  PlayDatas::lAllMoney = cap;
  play->AddAllMoney(1);
  EXPECT_EQ(PlayDatas::lAllMoney, cap);
  PlayDatas::lAllMoney = cap - 1;
  // A sum that passes the cap is cut to it, not refused: 1 of the 5 is credited.
  play->AddAllMoney(5);
  EXPECT_EQ(PlayDatas::lAllMoney, cap);
  PlayDatas::lAllMoney = cap;
  play->AddAllMoney(INT64_MAX);  // would overflow 64 bits
  EXPECT_EQ(PlayDatas::lAllMoney, cap);
  PlayDatas::lAllMoney = 100;
  play->AddAllMoney(250);
  EXPECT_EQ(PlayDatas::lAllMoney, 350);
}

TEST_F(PlayStateTest, KillThresholdsStayInTheirRanges) {
  Init();
  // Both ends are inclusive, 400 possible values for coins and 800 for the money bonus. Many draws
  // make an off-by-one at an end likely to show.
  for (int i = 0; i < 2000; ++i) {
    play->ResetCoinNeedKillEnemy();
    play->ResetMoneyX5NeedKillEnemy();
    ASSERT_GE(PlayDatas::lCoinNeedKillEnemy, 300);
    ASSERT_LE(PlayDatas::lCoinNeedKillEnemy, 699);
    ASSERT_GE(PlayDatas::lMoneyX5NeedKillEnemy, 1500);
    ASSERT_LE(PlayDatas::lMoneyX5NeedKillEnemy, 2299);
  }
}

TEST_F(PlayStateTest, SpeedBarCounterFreezesWhileFull) {
  Init();
  play->AddDestoryEnemyNum();
  play->AddDestoryEnemyNumOfPrg(10);
  EXPECT_EQ(PlayDatas::lDestoryEnemyNum, 11);
  // While stopped, both ways of adding are ignored, and kills made in that time are not caught up
  // later.
  play->StopAddDestoryEnemyNum();
  play->AddDestoryEnemyNum();
  play->AddDestoryEnemyNumOfPrg(10);
  EXPECT_EQ(PlayDatas::lDestoryEnemyNum, 11);
  // Starting again also clears the counter, so the bar fills from 0 and not from 11.
  play->StartAddDestoryEnemyNum();
  EXPECT_EQ(PlayDatas::lDestoryEnemyNum, 0);
  play->AddDestoryEnemyNum();
  EXPECT_EQ(PlayDatas::lDestoryEnemyNum, 1);
}

TEST_F(PlayStateTest, FrontEnemySearchComparesOnlyLivingFrontEnemies) {
  Init();
  auto& lanes = play->lstTranLine;
  // 0.7 is neither the default nor a result of the search, so finding it again proves that the
  // scale was not written.
  PlayDatas::fEnemyMoveSpeedTime = 0.7f;
  play->GetFirstEnemyToEndPosResetMoveSpeed();  // all empty: lane 0, scale unchanged
  EXPECT_EQ(play->firstEnemyLane(), 0);
  EXPECT_FLOAT_EQ(PlayDatas::fEnemyMoveSpeedTime, 0.7f);

  lanes[3].push_back(EnemyAt(20));  // lane 0 empty: never replaced, scale unchanged
  play->GetFirstEnemyToEndPosResetMoveSpeed();
  EXPECT_EQ(play->firstEnemyLane(), 0);
  EXPECT_FLOAT_EQ(PlayDatas::fEnemyMoveSpeedTime, 0.7f);

  lanes[3].clear();
  lanes[0].push_back(EnemyAt(30));
  lanes[2].push_back(EnemyAt(20));
  lanes[2].push_back(EnemyAt(5));   // behind the front one: not looked at
  lanes[5].push_back(EnemyAt(20));  // equal z: the lower lane stays chosen
  play->GetFirstEnemyToEndPosResetMoveSpeed();
  EXPECT_EQ(play->firstEnemyLane(), 2);
  // The scale is the front enemy's distance from z = 7.5 divided by 54, here 12.5 / 54, about
  // 0.23.
  EXPECT_FLOAT_EQ(PlayDatas::fEnemyMoveSpeedTime, (20.0f - 7.5f) / 54.0f);

  // The pointer is kept because removal moves the next enemy into slot 0; reading lanes[2][0]
  // again would remove that one too.
  GameObject* front = lanes[2][0];
  play->DelForListEnemy(2, front);
  play->DelForListEnemy(2, front);  // not there any more: no effect
  EXPECT_EQ(lanes[2].size(), 1u);
  play->GetFirstEnemyToEndPosResetMoveSpeed();
  EXPECT_EQ(play->firstEnemyLane(), 2);
  // The enemy at z = 5 is now the front one and already past 7.5, so the scale turns negative,
  // about -0.046. Code that uses it has to expect that.
  EXPECT_FLOAT_EQ(PlayDatas::fEnemyMoveSpeedTime, (5.0f - 7.5f) / 54.0f);  // not clamped
  play->ResetEnemyMoveSpeedTime();
  EXPECT_FLOAT_EQ(PlayDatas::fEnemyMoveSpeedTime, 1.0f);
}

TEST_F(PlayStateTest, ProximityTestsLookAtTheirOwnLayerAndCubeSize) {
  Init();
  // The names are registered before box looks them up with NameToLayer.
  LayerMask::Register("BigEnemy");
  LayerMask::Register("GrowEnemy");
  auto box = [&](const char* layer, Vector3 at) {
    GameObject* g = world->CreateGameObject(layer);
    g->layer = LayerMask::NameToLayer(layer);
    g->transform()->SetPosition(at);
    g->AddComponent<BoxCollider>();
    return g;
  };
  box("BigEnemy", {0, 0, 0});
  box("GrowEnemy", {20, 0, 0});
  world->Tick(0.02f);
  // The box ends at x = 0.5. A query box reaching 0.5 to each side touches it from 0.9, where it
  // starts at 0.4, but not from 1.2, where it starts at 0.7.
  EXPECT_TRUE(play->CheckGrowEnemyRoundHaveBigEnemy({0.9f, 0, 0}));  // unit boxes touch
  EXPECT_FALSE(play->CheckGrowEnemyRoundHaveBigEnemy({1.2f, 0, 0}));
  EXPECT_FALSE(play->CheckGrowEnemyRoundHaveBigEnemy({20, 0, 0}));    // other layer
  // The enemy's box starts at 19.5. From 16.5 the query reaches 19.7 and hits; from 16.0 it
  // reaches 19.2 and misses.
  EXPECT_TRUE(play->CheckBigEnemyRoundHaveGrowEnemy({16.5f, 0, 0}));  // 3.2 half-extent reaches it
  EXPECT_FALSE(play->CheckBigEnemyRoundHaveGrowEnemy({16.0f, 0, 0}));
  EXPECT_FALSE(play->CheckBigEnemyRoundHaveGrowEnemy({0, 0, 0}));
}

TEST(StartUp, FirstStartRunsTheSequenceOnTheFirstFrame) {
  MemorySaveStore store;
  SaveStores::SetCurrent(&store);
  EventsMgr::ResetForTests();
  WireGameCalls();
  {
    // The inner block ends the world's life before the store is detached and the bus reset below.
    World w;
    Pools::Create("objs");
    GameObject* m = w.CreateGameObject("managers");
    m->AddComponent<PoolsManager>();
    m->AddComponent<MyDataManager>();
    m->AddComponent<PlayDatas>();
    auto* run = w.CreateGameObject("run")->AddComponent<GameRunManager>();
    EXPECT_FALSE(store.HasKey("Money"));  // nothing is read or written before the first frame
    w.Tick(1.0f / 60.0f);
    EXPECT_TRUE(run->started());
    EXPECT_TRUE(EventsMgr::GetInstance()->CheckIsEvent(eEventsKey::StopTower));
    EXPECT_EQ(PoolsManager::POOL_OBJS, Pools::Find("objs"));
    // The store began empty, so these 18 entries were all written during the first frame.
    EXPECT_EQ(store.Entries().size(), 18u);
    EXPECT_EQ(PlayDatas::lAllMoney, 5000);
    EXPECT_TRUE(run->IsInvoking("CheckAndRate"));
    // The wait counts from the first frame: 59.5 s later the call is still pending, and after one
    // more second, at 60.5 s, it is gone.
    w.RunFor(59.5f);
    EXPECT_TRUE(run->IsInvoking("CheckAndRate"));
    w.RunFor(1.0f);
    EXPECT_FALSE(run->IsInvoking("CheckAndRate"));  // ran once, 60 s after the first frame
  }
  SaveStores::SetCurrent(nullptr);
  EventsMgr::ResetForTests();
}
