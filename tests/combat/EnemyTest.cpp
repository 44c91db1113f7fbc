// Enemies: hits on the solid and pass-through paths, growing and shrinking bodies, the payout of each
// kind, five-fold money, the money path, the shared time scale and the end of the lane.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "board/HebingParent.h"
#include "board/HebingRect.h"
#include "combat/Bullet.h"
#include "combat/CombatStats.h"
#include "support/CombatWorld.h"
#include "combat/Enemy.h"
#include "combat/GrowEnemy.h"
#include "combat/Map.h"
#include "combat/MoneyMove.h"
#include "core/EventsMgr.h"
#include "core/PlayDatas.h"
#include "core/PoolNames.h"
#include "core/PublicObjsManager.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/pool.h"
#include "engine/text3d.h"
#include "save/MyDataManager.h"
#include "support/ParamNames.h"

using combattest::CombatWorld;
using combattest::LaneX;
using Kind = Enemy::EnemyType;

namespace {

/// Muzzle height of a tower on a base.
constexpr float kShotY = 1.4f;

/// Every money drop out of the pool right now.
std::vector<MoneyMove*> Drops(World& world) {
  std::vector<MoneyMove*> out;
  world.ForEachObject([&](GameObject* g) {
    // Being active stands in for being out of the pool. A drop that has gone back no longer
    // counts, so a later call can show that the field is empty.
    if (g->activeInHierarchy())
      if (MoneyMove* m = g->GetComponent<MoneyMove>()) out.push_back(m);
  });
  return out;
}

/// A bullet of the pool, not launched, carrying `power`: the other side of a hit.
GameObject* HitBy(CombatWorld& w, int64_t power) {
  // The bullet waits at z -5, well away from the enemies the tests put at z 30, so it touches
  // nothing by itself and the hit comes from the test's own call.
  GameObject* b = w.pool().Spawn(PoolNames::Bullet[0], Vector3(0.0f, kShotY, -5.0f), Quat::Identity());
  b->GetComponent<Bullet>()->lPower = power;
  return b;
}

// Delivers the hit by calling OnCollisionEnter directly, without a physics step. A test therefore
// controls how many hits land and can check the result before time moves on. The contact point is
// the enemy's own position.
void SolidHit(Enemy* e, GameObject* bullet) {
  Collision c;
  c.gameObject = bullet;
  c.collider = bullet->GetComponent<Collider>();
  c.contact.point = e->transform->position();
  e->OnCollisionEnter(c);
}

// Fires a real bullet through the physics, because passing through or bouncing depends on how the
// colliders meet. Power 50 against health 50 is the lowest power that kills, and a killing bullet
// must not be turned back.
TEST(EnemyHitTest, PowerEqualToHealthPassesThroughAndKillsWithoutFlashOrZeroLabel) {
  CombatWorld w;
  Enemy* e = w.SpawnEnemy(PoolNames::Enemy, 3, 50, 30.0f);
  w.Steps(1);
  Bullet* b = w.Fire(1, Vector3(LaneX(3), kShotY, 22.0f), 0.0f, 50);
  // The limit of 40 steps makes a bullet that misses end in the failed assertion below and not in
  // an endless loop.
  for (int i = 0; i < 40 && w.pool().IsSpawned(e->gameObject); ++i) w.Steps(1);
  ASSERT_FALSE(w.pool().IsSpawned(e->gameObject));
  EXPECT_EQ(e->lHealt, 0);
  // The killing hit leaves the label at its last figure, so a 0 does not show for a moment on a
  // dying enemy.
  EXPECT_EQ(e->txtHealt->text, "50");
  for (ParticleSystem* f : e->psBehitEFX) EXPECT_FALSE(f->isPlaying());
  EXPECT_EQ(b->nCrossEnemyCount, 1);
  // Passing through counts as a rebound as well as a crossing. The bounce in the next test raises
  // the rebound count alone.
  EXPECT_EQ(b->nReboundCount, 1);
  w.Steps(2);
  EXPECT_GT(b->rig->velocity().z, 30.0f) << "the bullet flies on through";
  const std::vector<MoneyMove*> drops = Drops(w.world());
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0]->lMoney, 50);
}

// The other side of the limit: power 49 leaves 50 - 49 = 1 health, so the enemy stays and the
// bullet has to turn round. Together with the test above this pins the comparison to the exact
// value.
TEST(EnemyHitTest, PowerOneBelowHealthBouncesOffAndDealsItsDamage) {
  CombatWorld w;
  Enemy* e = w.SpawnEnemy(PoolNames::Enemy, 3, 50, 30.0f);
  w.Steps(1);
  Bullet* b = w.Fire(1, Vector3(LaneX(3), kShotY, 22.0f), 0.0f, 49);
  // Stops at the first change of health, so the checks below see the state after a single hit.
  for (int i = 0; i < 40 && e->lHealt == 50; ++i) w.Steps(1);
  EXPECT_EQ(e->lHealt, 1);
  EXPECT_TRUE(w.pool().IsSpawned(e->gameObject));
  EXPECT_EQ(e->txtHealt->text, "1");
  EXPECT_TRUE(e->psBehitEFX[0]->isPlaying());
  EXPECT_EQ(b->nReboundCount, 1);
  EXPECT_EQ(b->nCrossEnemyCount, 0);
  w.Steps(2);
  EXPECT_LT(b->rig->velocity().z, -30.0f) << "the bullet bounced back";
  // The sign of the speed alone would not show where the bullet is. It must also be back on the
  // near side, below z 29.25, and not inside the enemy.
  EXPECT_LT(b->transform->position().z, 30.0f - 0.75f);
  EXPECT_TRUE(Drops(w.world()).empty());
}

// Sends an object without a Bullet component through both entry points, solid and trigger, since
// each of them could take health by itself.
TEST(EnemyHitTest, OnlyBulletsHurt) {
  CombatWorld w;
  Enemy* e = w.SpawnEnemy(PoolNames::Enemy, 0, 10, 30.0f);
  GameObject* other = w.world().CreateGameObject("stone");
  other->AddComponent<SphereCollider>();
  Collision c;
  c.gameObject = other;
  e->OnCollisionEnter(c);
  e->OnTriggerEnter(other->GetComponent<Collider>());
  EXPECT_EQ(e->lHealt, 10);
}

// Expected body heights after 35 and then 70 of 100 health are lost. One kind goes from 1 up to 10
// and the other from 10 down to 1, so both pass 5.5 halfway.
struct GrowCase {
  const std::string* name;
  float afterFirst;
  float afterSecond;
};

class GrowEnemyTest : public ::testing::TestWithParam<GrowCase> {};

// The height runs between 1 and 10 by lost health divided by 70 % of the full health. With 100
// health, a loss of 35 is 35 / 70 = 0.5, which gives 1 + 0.5 x 9 = 5.5 for the growing kind and 10
// - 0.5 x 9 = 5.5 for the shrinking one. A loss of 70 reaches the far end.
TEST_P(GrowEnemyTest, HeightFollowsTheShareOfSeventyPercentOfHealthLost) {
  CombatWorld w;
  Enemy* e = w.SpawnEnemy(*GetParam().name, 2, 100, 30.0f);
  GrowEnemy* g = e->gameObject->GetComponent<GrowEnemy>();
  GameObject* bullet = HitBy(w, 35);
  SolidHit(e, bullet);
  EXPECT_EQ(e->lHealt, 65);
  EXPECT_EQ(e->txtHealt->text, "65");
  EXPECT_FLOAT_EQ(g->tranBoxBody->localScale().y, GetParam().afterFirst);
  // The label has to ride on the body as its height changes: at height 5.5 it sits at 5.5 x 0.5 +
  // 0.1 = 2.85.
  EXPECT_FLOAT_EQ(e->txtHealt->transform->localPosition().y, GetParam().afterFirst * 0.5f + 0.1f);
  // The flash is stretched along with the body: at height 5.5 its size is (5.5 - 1) x 2 + 3 = 12.
  EXPECT_FLOAT_EQ(e->psBehitEFX[0]->main.startSizeY.constant, (GetParam().afterFirst - 1.0f) * 2.0f + 3.0f);
  SolidHit(e, bullet);
  EXPECT_EQ(e->lHealt, 30);
  EXPECT_FLOAT_EQ(g->tranBoxBody->localScale().y, GetParam().afterSecond);
  // Beyond 70 % lost the height stays where it is.
  GameObject* small = HitBy(w, 5);
  // This hit takes health from 30 to 25, so 75 % is lost. Without an upper limit on the share the
  // body would go past its end height.
  SolidHit(e, small);
  EXPECT_FLOAT_EQ(g->tranBoxBody->localScale().y, GetParam().afterSecond);
  // Back in the pool and out again, it starts at its spawn height.
  w.pool().Despawn(e->gameObject);
  Enemy* again = w.SpawnEnemy(*GetParam().name, 2, 100, 30.0f);
  // The reset is only proved if the pool hands back the very object that was changed, so this is
  // asserted first.
  ASSERT_EQ(again, e);
  // The spawn height is the opposite end of the range: a body that finished at 10 started at 1,
  // and one that finished at 1 started at 10.
  EXPECT_FLOAT_EQ(g->tranBoxBody->localScale().y, GetParam().afterSecond == 10.0f ? 1.0f : 10.0f);
}

INSTANTIATE_TEST_SUITE_P(Kinds, GrowEnemyTest,
                         ::testing::Values(GrowCase{&PoolNames::GrowUpEnemy, 5.5f, 10.0f},
                                           GrowCase{&PoolNames::GrowDownEnemy, 5.5f, 1.0f}),
                         testsupport::ByNameField());

// Flashes are taken in array order, and one that is playing is passed over. Quick hits therefore
// light up to three flashes side by side instead of cutting one short.
TEST(EnemyFlashTest, ANewHitShowsTheFirstIdleFlashAndNoneWhenAllThreePlay) {
  CombatWorld w;
  Enemy* e = w.SpawnEnemy(PoolNames::Enemy, 1, 1000, 30.0f);
  e->PlayBehitEFX();
  e->PlayBehitEFX();
  EXPECT_TRUE(e->psBehitEFX[0]->isPlaying());
  EXPECT_TRUE(e->psBehitEFX[1]->isPlaying());
  EXPECT_FALSE(e->psBehitEFX[2]->isPlaying());
  e->PlayBehitEFX();
  // The third flash started last, so its time is the smallest of the three. After the tick all
  // three must be past it, while a restarted flash would have fallen back to its beginning.
  const float t2 = e->psBehitEFX[2]->time();
  w.world().Tick(0.05f);
  e->PlayBehitEFX();  // all three playing: nothing restarts
  for (ParticleSystem* f : e->psBehitEFX) EXPECT_GT(f->time(), t2);
  // Stopping the middle flash makes it the one idle entry, so the next hit has to find it between
  // two that are still playing.
  e->psBehitEFX[1]->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
  e->PlayBehitEFX();
  EXPECT_TRUE(e->psBehitEFX[1]->isPlaying());
}

// What one enemy kind leaves behind when it is killed. The payouts exclude one another in the
// table: a kind gives a money drop, coins, the five-fold boost or a tower box.
struct PayCase {
  const std::string* name;
  Kind kind;
  // A money drop worth the enemy's starting health lies on the field after the kill.
  bool drop;
  // One to three coins are added to the saved balance at once, with no drop to collect.
  bool coins;
  bool fiveMoney;
  int box;  // 0 none, else 2 or 4
  // Pool name of the death effect. Some kinds share one, so the test counts objects of this name
  // before and after the kill.
  const std::string* effect;
};

class EnemyPayoutTest : public ::testing::TestWithParam<PayCase> {};

// Kills one enemy of the kind with a single hit of its full health and compares the game's
// counters with their values before the hit. No time passes between the hit and the first checks,
// so the payout and the effect must come from the hit itself.
TEST_P(EnemyPayoutTest, EachKindPaysItsOwnWayAndEveryKillIsCounted) {
  const PayCase p = GetParam();
  CombatWorld w;
  Enemy* e = w.SpawnEnemy(*p.name, 4, 1000, 30.0f);
  ASSERT_EQ(e->enemyType, p.kind);
  const int64_t coins = MyDataManager::_instance->GetCoin();
  // Copied whole, so the loop below can show which source moved and that the others stayed as they
  // were.
  const auto bySource = CombatStats::coinsBySource;
  const int64_t bar = PlayDatas::lDestoryEnemyNum;
  const int64_t coinCount = PlayDatas::lCoinKillEnemyCount;
  const int64_t fiveCount = PlayDatas::lMoneyX5KillEnemyCount;
  const int effectsBefore = w.Out(*p.effect);
  SolidHit(e, HitBy(w, 1000));

  EXPECT_FALSE(w.pool().IsSpawned(e->gameObject));
  // The dead enemy must leave its lane list as well as the field, because the lists are what the
  // front-enemy search goes by.
  EXPECT_TRUE(PlayDatas::_instance->lstTranLine[4].empty());
  // The two kill counters rise for all kinds, not just for the kind whose name they carry.
  EXPECT_EQ(PlayDatas::lCoinKillEnemyCount, coinCount + 1);
  EXPECT_EQ(PlayDatas::lMoneyX5KillEnemyCount, fiveCount + 1);
  EXPECT_EQ(PlayDatas::lDestoryEnemyNum, bar + 1);
  EXPECT_EQ(w.Out(*p.effect), effectsBefore + 1);
  EXPECT_EQ(CombatStats::killsByKind[static_cast<size_t>(p.kind)], 1);

  const std::vector<MoneyMove*> drops = Drops(w.world());
  if (p.drop) {
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0]->lMoney, 1000);
  } else {
    EXPECT_TRUE(drops.empty());
  }
  const int64_t gained = MyDataManager::_instance->GetCoin() - coins;
  if (p.coins) {
    // The amount is drawn at random, so the test holds it to its range and then uses the actual
    // gain to check the report.
    EXPECT_GE(gained, 1);
    EXPECT_LE(gained, 3);
  } else {
    EXPECT_EQ(gained, 0);
  }
  // The reports credit every coin to the coin enemy.
  const auto enemy = static_cast<size_t>(CombatStats::CoinSource::Enemy);
  // For kinds that pay no coins the gain is 0, so the same loop then demands that no source has
  // changed.
  for (size_t k = 0; k < bySource.size(); ++k)
    EXPECT_EQ(CombatStats::coinsBySource[k], bySource[k] + (k == enemy ? gained : 0)) << "source " << k;
  EXPECT_EQ(PlayDatas::bIsFiveMoney, p.fiveMoney);
  // The board starts empty here, so a box from the kill lands in slot 0. For the other kinds that
  // slot has to stay free.
  HebingRect* first = HebingParent::_instance->Slot(0);
  if (p.box) {
    ASSERT_NE(first->tranInTower, nullptr);
    EXPECT_EQ(first->tranInTower->tag, p.box == 4 ? "TowerBox4" : "TowerBox2");
  } else {
    EXPECT_EQ(first->tranInTower, nullptr);
  }
  // Finished effects go back to the pool by themselves.
  w.Run(2.5f);
  EXPECT_EQ(w.Out(*p.effect), effectsBefore);
  EXPECT_EQ(w.Out(PoolNames::EfxHitBox), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EnemyPayoutTest,
    ::testing::Values(
        PayCase{&PoolNames::Enemy, Kind::Enemy, true, false, false, 0, &PoolNames::EnemyDestoryEFX},
        PayCase{&PoolNames::BigEnemy, Kind::BigEnemy, true, false, false, 0, &PoolNames::BigEnemyDestoryEFX},
        PayCase{&PoolNames::GrowUpEnemy, Kind::GrowUpEnemy, true, false, false, 0, &PoolNames::EFXGrowUpEnemyDestory},
        PayCase{&PoolNames::GrowDownEnemy, Kind::GrowDownEnemy, true, false, false, 0, &PoolNames::EnemyDestoryEFX},
        PayCase{&PoolNames::CoinEnemy, Kind::CoinEnemy, false, true, false, 0, &PoolNames::CoinEnemyDestoryEFX},
        PayCase{&PoolNames::FiveMoneyEnemy, Kind::FiveMoneyEnemy, false, false, true, 0,
                &PoolNames::FiveMoneyEnemyDestoryEFX},
        PayCase{&PoolNames::EnemyTowerBox2, Kind::TowerBox2, false, false, false, 2, &PoolNames::EFXTowerBox2},
        PayCase{&PoolNames::EnemyTowerBox4, Kind::TowerBox4, false, false, false, 4, &PoolNames::EFXTowerBox4}),
    testsupport::ByNameField());

// Once adding is stopped, a kill leaves the bar alone but still reaches the statistics, so the two
// counts must be kept apart.
TEST(EnemyPayoutTest, AFullDoubleSpeedBarIsNotFilledByKills) {
  CombatWorld w;
  PlayDatas::_instance->StopAddDestoryEnemyNum();
  const int64_t bar = PlayDatas::lDestoryEnemyNum;
  SolidHit(w.SpawnEnemy(PoolNames::Enemy, 0, 5, 30.0f), HitBy(w, 5));
  EXPECT_EQ(PlayDatas::lDestoryEnemyNum, bar);
  EXPECT_EQ(CombatStats::kills, 1);
}

// The first hit takes health from 5 to 0 and puts the enemy back in the pool. More contacts of the
// same step can still arrive after that, here one solid and one trigger, and they must not pay or
// count again.
TEST(EnemyPayoutTest, TwoHitsInOneStepPayOnce) {
  CombatWorld w;
  Enemy* e = w.SpawnEnemy(PoolNames::Enemy, 0, 5, 30.0f);
  GameObject* b = HitBy(w, 5);
  SolidHit(e, b);
  SolidHit(e, b);
  e->OnTriggerEnter(b->GetComponent<Collider>());
  EXPECT_EQ(Drops(w.world()).size(), 1u);
  EXPECT_EQ(CombatStats::kills, 1);
}

// The factor is fixed when the drop is made. The first kill gives 1000 x 5 = 5000 and keeps it
// after the boost stops, while the second gives plain 1000.
TEST(FiveMoneyTest, TheBoostMultipliesDropsAtDeathNotAtPickUp) {
  CombatWorld w;
  Map::_instance->PlayFiveMoneyEFX();
  SolidHit(w.SpawnEnemy(PoolNames::Enemy, 0, 1000, 30.0f), HitBy(w, 1000));
  std::vector<MoneyMove*> drops = Drops(w.world());
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0]->lMoney, 5000);
  Map::_instance->StopFiveMoney();
  EXPECT_FALSE(PlayDatas::bIsFiveMoney);
  SolidHit(w.SpawnEnemy(PoolNames::Enemy, 1, 1000, 30.0f), HitBy(w, 1000));
  drops = Drops(w.world());
  ASSERT_EQ(drops.size(), 2u);
  int64_t total = 0;
  // Adding up avoids relying on the order in which the world lists its objects.
  for (MoneyMove* m : drops) total += m->lMoney;
  EXPECT_EQ(total, 6000);
  const int64_t money = PlayDatas::lAllMoney;
  // Six seconds let both drops walk their paths to the collector. The boost is off all that time,
  // so a factor applied at pick-up would give a total other than 6000.
  w.Run(6.0f);
  EXPECT_TRUE(Drops(w.world()).empty());
  EXPECT_EQ(PlayDatas::lAllMoney, money + 6000);
  EXPECT_EQ(CombatStats::moneyEarned, 6000);
}

// The end of the boost is tested just before and just after it is due, 0.2 seconds to either side.
TEST(FiveMoneyTest, ASecondFiveFoldKillRestartsTheBoostAndTheOfferSetsItsOwnLength) {
  CombatWorld w;
  Map* map = Map::_instance;
  SolidHit(w.SpawnEnemy(PoolNames::FiveMoneyEnemy, 0, 10, 30.0f), HitBy(w, 10));
  EXPECT_TRUE(PlayDatas::bIsFiveMoney);
  EXPECT_TRUE(map->psFiveMoney->isPlaying());
  w.Run(5.0f);
  SolidHit(w.SpawnEnemy(PoolNames::FiveMoneyEnemy, 1, 10, 30.0f), HitBy(w, 10));
  // The time counts from the second kill. A timer left from the first would be due 5 seconds
  // sooner and would have ended the boost by now.
  w.Run(map->fFiveMoneyTime - 0.2f);
  EXPECT_TRUE(PlayDatas::bIsFiveMoney);
  w.Run(0.4f);
  EXPECT_FALSE(PlayDatas::bIsFiveMoney);
  EXPECT_FALSE(map->psFiveMoney->isPlaying());

  map->PlayFiveMoneyEFX();
  w.Run(3.0f);
  // From this call on the boost lasts fADSMoneyX5Time, whatever was left of the earlier run after
  // its 3 seconds.
  map->ResetMoneyX5Time();
  w.Run(map->fADSMoneyX5Time - 0.2f);
  EXPECT_TRUE(PlayDatas::bIsFiveMoney);
  w.Run(0.4f);
  EXPECT_FALSE(PlayDatas::bIsFiveMoney);
}

// The path turns at right angles: forward, sideways, forward, sideways, forward to the collector's
// z, then across to its x. Each pair of neighbouring points shares one coordinate, which the
// equalities below check.
TEST(MoneyPathTest, TwoForwardStepsOfAThirdThenToTheCollector) {
  CombatWorld w;
  const Vector3 c = PublicObjsManager::_instance->tranMoneyCheck->position();
  // The distance of 30 makes a third 10, and a forward step may differ from that by half, giving 5
  // to 15. Two of the longest steps cover exactly 30, so the path does not run past the collector
  // and have to turn back.
  Enemy* e = w.SpawnEnemy(PoolNames::Enemy, 6, 10, c.z + 30.0f);
  const Vector3 ep = e->transform->position();
  float minStep = 1e9f, maxStep = -1e9f, minX = 1e9f, maxX = -1e9f;
  // The steps are random, so the path is built many times: the limits must hold in all rounds, and
  // the extremes collected here show that the whole range is used.
  for (int i = 0; i < 300; ++i) {
    e->CreateMoneyMoveObj();
    const auto& p = e->vecMoneyPath;
    for (const Vector3& q : p) EXPECT_FLOAT_EQ(q.y, 0.1f);
    EXPECT_FLOAT_EQ(p[0].x, ep.x);
    EXPECT_FLOAT_EQ(p[1].z, p[0].z);
    EXPECT_FLOAT_EQ(p[2].x, p[1].x);
    EXPECT_FLOAT_EQ(p[3].z, p[2].z);
    EXPECT_FLOAT_EQ(p[4].x, p[3].x);
    EXPECT_FLOAT_EQ(p[4].z, c.z);
    EXPECT_FLOAT_EQ(p[5].x, c.x);
    EXPECT_FLOAT_EQ(p[5].z, c.z);
    // The sideways move keeps z, so the second forward step can be measured from the first point
    // to the third.
    for (float step : {ep.z - p[0].z, p[0].z - p[2].z}) {
      EXPECT_GE(step, 5.0f - 1e-4f);
      EXPECT_LE(step, 15.0f + 1e-4f);
      minStep = std::min(minStep, step);
      maxStep = std::max(maxStep, step);
    }
    for (float x : {p[1].x, p[3].x}) {
      EXPECT_GE(x, -7.0f);
      EXPECT_LE(x, 7.0f);
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
    }
  }
  // 300 rounds give 600 steps. If none came within half a unit of either end, the range would be
  // narrower than intended, or the step fixed.
  EXPECT_LT(minStep, 5.5f);
  EXPECT_GT(maxStep, 14.5f);
  EXPECT_LT(minX, -6.0f);
  EXPECT_GT(maxX, 6.0f);
}

// Listener that counts how often the stop event is raised, so a test can tell one call from
// several.
struct StopCounter {
  int calls = 0;
  void OnStop(void*) { ++calls; }
};

// One enemy reaching the end clears all ten from the field, with their effects but without any
// payout. The lanes stand at different depths, so the others are removed without being near the
// end themselves.
TEST(LaneEndTest, AnEnemyAtTheEndClearsEveryLaneUnpaidStopsTheTowersAndResetsTheTimeScale) {
  CombatWorld w;
  StopCounter stops;
  EventsMgr::GetInstance()->AttachEvent(eEventsKey::StopTower,
                                        EventsMgr::CommonEvent::Bind(&stops, &StopCounter::OnStop));
  std::vector<Enemy*> all;
  for (int lane = 0; lane < 8; ++lane) all.push_back(w.SpawnEnemy(PoolNames::Enemy, lane, 40, 30.0f + lane));
  all.push_back(w.SpawnEnemy(PoolNames::CoinEnemy, 5, 40, 45.0f));
  // The front enemy of lane 2 walks the last units into the end volume.
  GameObject* walker = w.pool().Spawn(PoolNames::Enemy, Vector3(LaneX(2), 0.0f, 13.0f), Quat::Identity());
  walker->GetComponent<Enemy>()->SetEnemy(4.0f, 40, 2);
  auto& lane2 = PlayDatas::_instance->lstTranLine[2];
  // Goes in at the front because the list runs from the nearest enemy to the farthest: the walker
  // is at z 13, the other at z 32.
  lane2.insert(lane2.begin(), walker);
  all.push_back(walker->GetComponent<Enemy>());

  const int64_t money = PlayDatas::lAllMoney, coins = MyDataManager::_instance->GetCoin();
  const int64_t bar = PlayDatas::lDestoryEnemyNum, coinCount = PlayDatas::lCoinKillEnemyCount;
  const int effects = w.Out(PoolNames::EnemyDestoryEFX);
  for (int i = 0; i < 120 && !lane2.empty(); ++i) w.play().Frames(1);
  w.play().Frames(1);

  for (const auto& lane : PlayDatas::_instance->lstTranLine) EXPECT_TRUE(lane.empty());
  for (Enemy* e : all) {
    EXPECT_FALSE(w.pool().IsSpawned(e->gameObject));
    EXPECT_EQ(e->lHealt, 40) << "cleared enemies keep their health";
  }
  // Eight enemies from the loop and the walker make nine plain effects. The coin enemy shows its
  // own.
  EXPECT_EQ(w.Out(PoolNames::EnemyDestoryEFX), effects + 9);
  EXPECT_EQ(w.Out(PoolNames::CoinEnemyDestoryEFX), 1);
  EXPECT_EQ(stops.calls, 1);
  EXPECT_FLOAT_EQ(PlayDatas::fEnemyMoveSpeedTime, 1.0f);
  // Counted once for the enemy that arrived, not for the nine swept away with it, and none of the
  // ten is a kill.
  EXPECT_EQ(CombatStats::enemiesReachedEnd, 1);
  EXPECT_EQ(CombatStats::kills, 0);
  // Time for any drop or delayed payout to arrive, so that the balances below would show it.
  w.Run(3.0f);
  EXPECT_EQ(PlayDatas::lAllMoney, money);
  EXPECT_EQ(MyDataManager::_instance->GetCoin(), coins);
  EXPECT_EQ(PlayDatas::lDestoryEnemyNum, bar);
  EXPECT_EQ(PlayDatas::lCoinKillEnemyCount, coinCount);
  EXPECT_TRUE(Drops(w.world()).empty());
}

// The wave marker carries an Enemy component too and walks the same way, so the end volume has to
// tell it from a real enemy by more than that component.
TEST(LaneEndTest, OnlyEnemiesSetItOff) {
  CombatWorld w;
  StopCounter stops;
  EventsMgr::GetInstance()->AttachEvent(eEventsKey::StopTower,
                                        EventsMgr::CommonEvent::Bind(&stops, &StopCounter::OnStop));
  Enemy* e = w.SpawnEnemy(PoolNames::Enemy, 0, 40, 30.0f);
  GameObject* marker = w.pool().Spawn(PoolNames::CheckEnemy, Vector3(0.0f, 0.0f, 13.0f), Quat::Identity());
  marker->GetComponent<Enemy>()->SetCheckEnemy(4.0f);
  // At full speed 4 the marker would cover 8 units in this time. The check asks for just over 2,
  // which leaves room for the shared slowdown.
  w.Run(2.0f);
  EXPECT_LT(marker->transform()->position().z, 11.0f) << "the marker walked through the end volume";
  EXPECT_TRUE(w.pool().IsSpawned(e->gameObject));
  EXPECT_EQ(stops.calls, 0);
}

TEST(TimeScaleTest, EveryWalkFollowsTheFrontEnemy) {
  CombatWorld w;
  w.SpawnEnemy(PoolNames::Enemy, 0, 40, 30.0f);
  w.SpawnEnemy(PoolNames::Enemy, 2, 40, 20.0f);
  w.play().Frames(1);
  // The nearest enemy counts whatever its lane: z 20 in lane 2 gives 12.5 / 54, about 0.23. Going
  // by lane 0 alone would give 22.5 / 54, about 0.42.
  EXPECT_FLOAT_EQ(PlayDatas::fEnemyMoveSpeedTime, (20.0f - 7.5f) / 54.0f);
}

TEST(TimeScaleTest, WalksSlowDownTogether) {
  CombatWorld w2;
  // The front-enemy search looks past lane 0 only when lane 0 holds an enemy.
  GameObject* g = w2.pool().Spawn(PoolNames::Enemy, Vector3(LaneX(0), 0.0f, 40.0f), Quat::Identity());
  g->GetComponent<Enemy>()->SetEnemy(4.0f, 40, 0);
  PlayDatas::_instance->lstTranLine[0].push_back(g);
  GameObject* far = w2.pool().Spawn(PoolNames::Enemy, Vector3(LaneX(5), 0.0f, 60.0f), Quat::Identity());
  far->GetComponent<Enemy>()->SetEnemy(4.0f, 40, 5);
  PlayDatas::_instance->lstTranLine[5].push_back(far);
  w2.Run(0.5f);
  // At z 40 the scale is about 0.6: both walk 4 x 0.6 x 0.5 = 1.2 units instead of 2.
  const float moved = 40.0f - g->transform()->position().z;
  // The scale falls a little as the front enemy advances, so the distance is slightly under 1.2
  // and needs the tolerance.
  EXPECT_NEAR(moved, 1.2f, 0.1f);
  // The far enemy has to use the front enemy's scale. Its own z of 60 would give about 0.97 and a
  // walk of nearly 2 units.
  EXPECT_NEAR(60.0f - far->transform()->position().z, moved, 0.02f);
}

// Walks are handed the shared factor through ResetSpeedMoveTime. The test goes through sequences
// in which a remembered earlier factor could make a needed update look like a repeat.
TEST(TimeScaleTest, AWalkTakesEveryChangeOfTheFactorAndOnlyItsOwnWalkIsTouched) {
  CombatWorld w;
  GameObject* g = w.pool().Spawn(PoolNames::Enemy, Vector3(LaneX(1), 0.0f, 50.0f), Quat::Identity());
  Enemy* e = g->GetComponent<Enemy>();
  PlayDatas::fEnemyMoveSpeedTime = 1.0f;
  e->SetEnemy(4.0f, 40, 1);
  ASSERT_TRUE(e->tranMove.IsActive());
  // NaN fails every ordered comparison, so a plain test for less than zero would let it through to
  // the walk.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Changes, repeats, a return to an earlier factor, negatives and NaN (both stop the walk).
  const struct {
    float factor;
    float scale;
  } steps[] = {{0.5f, 0.5f},   {1.0f, 1.0f}, {0.5f, 0.5f},   {0.5f, 0.5f}, {-1.0f, 0.0f},
               {0.25f, 0.25f}, {nan, 0.0f},  {0.25f, 0.25f}, {0.0f, 0.0f}, {1.0f, 1.0f}};
  // The order matters: 0.25 follows both the negative factor and NaN, which shows that a stopped
  // walk starts moving again.
  for (const auto& s : steps) {
    PlayDatas::fEnemyMoveSpeedTime = s.factor;
    e->ResetSpeedMoveTime();
    EXPECT_FLOAT_EQ(e->tranMove.timeScale(), s.scale) << "factor " << s.factor;
  }
  // The same object as the wave marker: its new walk starts at the factor of the moment and follows it.
  PlayDatas::fEnemyMoveSpeedTime = 0.8f;
  e->Stop();
  e->SetCheckEnemy(4.0f);
  ASSERT_TRUE(e->tranCheckMove.IsActive());
  EXPECT_FLOAT_EQ(e->tranCheckMove.timeScale(), 0.8f);
  PlayDatas::fEnemyMoveSpeedTime = 1.0f;  // the factor the dead walk was last given
  e->ResetSpeedMoveTime();
  // The first walk ended on 1.0 and this one began at 0.8. If the old value were still remembered,
  // the change to 1.0 would pass for a repeat and the marker would stay at 0.8.
  EXPECT_FLOAT_EQ(e->tranCheckMove.timeScale(), 1.0f);
  // And back to an enemy's walk, begun at the factor the previous one ended on.
  e->Stop();
  e->SetEnemy(4.0f, 40, 1);
  PlayDatas::fEnemyMoveSpeedTime = 0.5f;
  e->ResetSpeedMoveTime();
  EXPECT_FLOAT_EQ(e->tranMove.timeScale(), 0.5f);
  // The factor is a static that outlives this world, so it is put back to full speed.
  PlayDatas::fEnemyMoveSpeedTime = 1.0f;
}

}  // namespace
