/*
 * Exercises a tower's shot interval and bullet power, its states, its target search and its
 * cadence, then the bullet pool under long fire. Upgrade levels and boost flags are PlayDatas
 * statics, so a test sets them before the call or step meant to use them. The usual path is to
 * spawn a tower, arm it with SetCanShootTower, advance the world with Steps, and read the tower's
 * fields or the shot count. A step is 0.02 s, which gives the step counts below. The last suite
 * uses CombatLoad instead and compares pool counts before and after play.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/CombatLoad.h"

#include "combat/Enemy.h"
#include "combat/Tower.h"
#include "core/EventsMgr.h"
#include "core/PlayDatas.h"
#include "core/PoolNames.h"
#include "core/PoolsManager.h"
#include "engine/pool.h"
#include "engine/render.h"
#include "support/PlayWorld.h"
#include "support/ParamNames.h"

using testsupport::TowerWorld;

namespace {

// The interval is the level's table value less one percent per speed upgrade, and doubled is half
// of that. Level 50 with 10 upgrades: 0.08 * 0.90 = 0.072 s, halved to 0.036 s.
struct IntervalCase {
  int level;
  int speedUp;
  float interval;
  float doubled;
};

class TowerIntervalTest : public ::testing::TestWithParam<IntervalCase> {};

TEST_P(TowerIntervalTest, SpeedUpgradeTakesOnePercentAndDoubleSpeedHalves) {
  const IntervalCase c = GetParam();
  TowerWorld w;
  PlayDatas::nSpeedUpLevel = c.speedUp;
  Tower* t = w.SpawnTower(c.level);
  t->SetCanShootTower();
  EXPECT_NEAR(t->fShootSpeed, c.interval, 1e-6f);
  EXPECT_NEAR(t->fDoubleShootSpeed, c.doubled, 1e-6f);
  // The base interval stays the bare table entry, without the upgrade's discount. Levels count
  // from 1 and the table from 0, hence the minus one.
  EXPECT_FLOAT_EQ(t->fBaseShootSpeed, PlayDatas::fTowerSpeed[c.level - 1]);
  PlayDatas::bIsDoubleSpeed = true;
  t->SetTowerDoubleSpeed();
  EXPECT_NEAR(t->fShootSpeed, c.doubled, 1e-6f);
  PlayDatas::bIsDoubleSpeed = false;
  t->ResetBackTowerDoubleSpeed();
  EXPECT_NEAR(t->fShootSpeed, c.interval, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Table, TowerIntervalTest,
                         ::testing::Values(IntervalCase{1, 0, 0.5f, 0.25f}, IntervalCase{1, 10, 0.45f, 0.225f},
                                           IntervalCase{1, 25, 0.375f, 0.1875f}, IntervalCase{50, 10, 0.072f, 0.036f}),
                         testsupport::NamedBy([](const IntervalCase& c) {
                           return "level " + std::to_string(c.level) + " speed up " + std::to_string(c.speedUp);
                         }));

// The bonus is a fifth of the level's power per upgrade, cut to a whole number before it is added.
// Level 1 has power 8, so one upgrade gives 8 + 1.6, stored as 9, and five give 8 + 8 = 16.
struct PowerCase {
  int level;
  int powerUp;
  int64_t power;
};

class TowerPowerTest : public ::testing::TestWithParam<PowerCase> {};

TEST_P(TowerPowerTest, PowerUpgradeAddsAFifthPerLevelAndDoublePowerDoubles) {
  const PowerCase c = GetParam();
  TowerWorld w;
  PlayDatas::nPowerUpLevel = c.powerUp;
  Tower* t = w.SpawnTower(c.level);
  t->SetCanShootTower();
  EXPECT_EQ(t->lBulletPower, c.power);
  // Unlike fBaseShootSpeed, the base power already includes the upgrade bonus; what it leaves out
  // is the doubling.
  EXPECT_EQ(t->lBaseBulletPower, c.power);
  PlayDatas::bIsDoublePower = true;
  t->SetTowerDoublePower();
  EXPECT_EQ(t->lBulletPower, c.power * 2);
  // The boost touches lBulletPower alone. The undoubled value survives in the base, and ending the
  // boost brings the power back to it.
  EXPECT_EQ(t->lBaseBulletPower, c.power);
  PlayDatas::bIsDoublePower = false;
  t->ResetBackTowerDoublePower();
  EXPECT_EQ(t->lBulletPower, c.power);
}

// The last row shows the single-precision bonus: 318075151108 * 25 * 0.2 as float is not exact.
INSTANTIATE_TEST_SUITE_P(
    Table, TowerPowerTest,
    ::testing::Values(PowerCase{1, 0, 8}, PowerCase{1, 1, 9}, PowerCase{1, 5, 16}, PowerCase{1, 25, 48},
                      PowerCase{2, 3, 15 + 9},
                      PowerCase{50, 25, 318075151108LL + static_cast<int64_t>(318075151108.0f * 25.0f * 0.2f)}),
    testsupport::NamedBy([](const PowerCase& c) {
      return "level " + std::to_string(c.level) + " power up " + std::to_string(c.powerUp);
    }));

// A tower that has not been armed holds -1 in its derived values, which no computed power or
// interval can equal.
TEST(TowerTest, ConstructionMarksValuesAsNotComputed) {
  Tower t;
  EXPECT_EQ(t.lBulletPower, -1);
  EXPECT_EQ(t.lBaseBulletPower, -1);
  EXPECT_EQ(t.fShootSpeed, -1.0f);
  EXPECT_EQ(t.fBaseShootSpeed, -1.0f);
  EXPECT_EQ(t.fDoubleShootSpeed, -1.0f);
  EXPECT_FALSE(t.bStartScanTarget);
  EXPECT_FALSE(t.bLookTarget);
}

TEST(TowerTest, SetCanShootTowerDuringDoublePowerGivesTheUndoubledPowerUntilBoostsAreApplied) {
  TowerWorld w;
  PlayDatas::bIsDoublePower = true;
  Tower* t = w.SpawnTower(3);
  t->SetCanShootTower();
  // Arming does not look at the boost flag: power is 24 although double power is on. Code that
  // arms a tower during a boost must also call SetTowerDoublePower to reach 48.
  EXPECT_EQ(t->lBulletPower, 24);
  t->SetTowerDoublePower();
  EXPECT_EQ(t->lBulletPower, 48);
}

TEST(TowerTest, SpeedUpgradeDuringDoubleSpeedTakesEffectAtHalfTheNewInterval) {
  TowerWorld w;
  Tower* t = w.SpawnTower(1);
  t->SetCanShootTower();
  PlayDatas::bIsDoubleSpeed = true;
  t->SetTowerDoubleSpeed();
  EXPECT_NEAR(t->fShootSpeed, 0.25f, 1e-6f);
  PlayDatas::nSpeedUpLevel = 10;
  // Changing the upgrade level alone does not alter a live tower; ResetSpeed recomputes it and
  // keeps the running boost: 0.5 * 0.9 / 2 = 0.225 s.
  t->ResetSpeed();
  EXPECT_NEAR(t->fShootSpeed, 0.225f, 1e-6f);
  PlayDatas::bIsDoubleSpeed = false;
  t->ResetBackTowerDoubleSpeed();
  // Ending the boost returns to the upgraded 0.45 s, not to the 0.5 s that applied when the boost
  // began.
  EXPECT_NEAR(t->fShootSpeed, 0.45f, 1e-6f);
}

TEST(TowerTest, StatesSetScaleShadowsAndScanning) {
  TowerWorld w;
  Tower* t = w.SpawnTower(4);
  // The quarter turn gives SetHebingTower a rotation to clear; from an unrotated tower the angle
  // check below would prove nothing.
  t->transform->SetLocalEulerAngles(Vector3(0, 90, 0));
  t->SetCanShootTower();
  EXPECT_FLOAT_EQ(t->transform->localScale().x, 1.2f);
  EXPECT_TRUE(t->bStartScanTarget);
  EXPECT_TRUE(t->meshRenderer->castShadows);
  EXPECT_TRUE(t->meshRenderer->receiveShadows);
  t->SetHebingTower();
  EXPECT_FLOAT_EQ(t->transform->localScale().y, 0.8f);
  EXPECT_FALSE(t->bStartScanTarget);
  EXPECT_FALSE(t->meshRenderer->castShadows);
  EXPECT_FALSE(t->meshRenderer->receiveShadows);
  EXPECT_NEAR(glm::length(t->transform->localEulerAngles() - Vector3(0.0f)), 0.0f, 1e-3f);
  // A scale that neither state uses shows that SetCreateHebingTower leaves the scale as it finds
  // it, where SetHebingTower would set 0.8.
  t->transform->SetLocalScale(Vector3(0.3f));
  t->SetCreateHebingTower();
  EXPECT_FLOAT_EQ(t->transform->localScale().z, 0.3f);
}

TEST(TowerTest, SubscribesOnceWhenShootingAndUnsubscribesOnTheBoardAndInThePool) {
  TowerWorld w;
  EventsMgr* bus = EventsMgr::GetInstance();
  // The bus may already hold other handlers for this event, so the test compares with the count
  // taken before the tower exists.
  const size_t base = bus->HandlerCount(eEventsKey::StopTower);
  Tower* t = w.SpawnTower(2);
  t->SetCanShootTower();
  EXPECT_EQ(bus->HandlerCount(eEventsKey::StopTower), base + 1);
  t->PickUpTower();
  // Picking the tower up keeps its subscription; it is putting it into the SetHebingTower state
  // that ends it.
  EXPECT_EQ(bus->HandlerCount(eEventsKey::StopTower), base + 1);
  t->SetHebingTower();
  EXPECT_EQ(bus->HandlerCount(eEventsKey::StopTower), base);
  t->SetCanShootTower();
  // Despawning straight from the shooting state must unsubscribe too, otherwise a pooled tower
  // would go on receiving StopTower.
  w.pool().Despawn(t->gameObject);
  EXPECT_EQ(bus->HandlerCount(eEventsKey::StopTower), base);
}

TEST(TowerTest, NeverShootsWithEveryLaneEmpty) {
  TowerWorld w;
  Tower* t = w.SpawnTower(1);
  t->SetCanShootTower();
  // 300 steps are 6 s, time for about twelve shots at level 1's 0.5 s interval.
  w.Steps(300);
  EXPECT_EQ(w.Shots(1), 0);
  EXPECT_EQ(t->tranTarget, nullptr);
}

TEST(TowerTest, FirstShotComesAfterTheTurnPlusOneIntervalThenAtTheCadence) {
  TowerWorld w;
  // The same enemy heads every lane, so the first lane drawn has a target.
  GameObject* e = w.AddEnemy(0, Vector3(4, 0, 30), 1000);
  for (int lane = 1; lane < 8; ++lane) PlayDatas::_instance->lstTranLine[static_cast<size_t>(lane)].push_back(e);
  Tower* t = w.SpawnTower(1, Vector3(0, 0.3f, 7.5f));
  t->SetCanShootTower();
  // Target found on the first step; turn 0.2 s; then 0.5 s to the first shot: 0.7 s = 35 steps.
  w.Steps(33);
  EXPECT_EQ(w.Shots(1), 0);
  EXPECT_TRUE(t->bLookTarget);
  // The 33 steps before and these 4 bracket the expected step 35 with two steps of slack on each
  // side, so small rounding in the timers does not matter.
  w.Steps(4);
  EXPECT_EQ(w.Shots(1), 1);
  w.Steps(250);  // 5 s more: ten shots at 0.5 s
  // One shot so far plus ten more gives 11; the tolerance of one covers a shot falling on the edge
  // of the window.
  EXPECT_NEAR(w.Shots(1), 11, 1);
  // It faces the target (its forward points at the enemy's x, z).
  const Vector3 f = t->transform->forward();
  const Vector3 want = glm::normalize(Vector3(4, 0, 30) - Vector3(0, 0, 7.5f));
  // A dot product above 0.999 means the two directions are less than about 2.6 degrees apart.
  EXPECT_GT(glm::dot(Vector3(f.x, 0, f.z), want), 0.999f);
}

TEST(TowerTest, DropsADeadTargetAndStopsOnTheStopTowerEvent) {
  TowerWorld w;
  GameObject* e = w.AddEnemy(0, Vector3(0, 0, 30), 10);
  for (int lane = 1; lane < 8; ++lane) PlayDatas::_instance->lstTranLine[static_cast<size_t>(lane)].push_back(e);
  Tower* t = w.SpawnTower(1);
  t->SetCanShootTower();
  w.Steps(3);  // turning
  ASSERT_NE(t->tranTarget, nullptr);
  EXPECT_FALSE(t->bLookTarget);
  // The event arrives 0.06 s into the 0.2 s turn. It has to drop the target and leave the tower
  // scanning, so that it can pick a target again by itself.
  EventsMgr::GetInstance()->TriigerEvent(eEventsKey::StopTower, nullptr);
  EXPECT_EQ(t->tranTarget, nullptr);
  EXPECT_TRUE(t->bStartScanTarget);
  w.Steps(20);  // a cancelled turn never completes; a new one starts and ends
  ASSERT_TRUE(t->bLookTarget);
  // Health is set directly and the test takes nothing out of the lanes, so the tower itself has to
  // notice within one step that its target is dead.
  e->GetComponent<Enemy>()->lHealt = 0;
  w.Steps(1);
  EXPECT_EQ(t->tranTarget, nullptr);
  EXPECT_FALSE(t->bLookTarget);
}

TEST(TowerTest, AimPointModeShootsWithoutEnemiesAndPickUpStopsIt) {
  TowerWorld w;
  Tower* t = w.SpawnTower(1, Vector3(0, 0.3f, 7.5f));
  t->SetCanShootTower();
  PlayDatas::bIsShootDirection = true;
  PlayDatas::vecShootDirection = Vector3(-5, 0, 20);
  // 26 steps are 0.52 s, just over one interval. The shot comes without the 0.2 s turn that an
  // enemy target costs, which would put it at step 35.
  w.Steps(26);
  EXPECT_EQ(w.Shots(1), 1);
  const Vector3 f = t->transform->forward();
  // The expected direction is the aim point less the tower's x and z, (-5, 0, 20 - 7.5). Its y is
  // 0, so the tower must stay level in spite of standing at height 0.3.
  EXPECT_GT(glm::dot(f, glm::normalize(Vector3(-5, 0, 12.5f))), 0.999f);
  t->PickUpTower();
  w.Steps(100);
  EXPECT_EQ(w.Shots(1), 1);
  // The flag is static and outlives this world, so it is cleared for whatever runs next.
  PlayDatas::bIsShootDirection = false;
}

}  // namespace

namespace {

// The bullets a level's towers can have in flight are built with the scene or when a tower takes a
// base: firing at double speed, against lanes kept full, never builds another one.
struct ReserveCase {
  const char* name;
  std::vector<int32_t> bases;  // level index per base, -1 none
};

class BulletReserveTest : public ::testing::TestWithParam<ReserveCase> {};

TEST_P(BulletReserveTest, FiringAtDoubleSpeedNeverBuildsABullet) {
  CombatLoad::Shape shape;
  shape.bases = GetParam().bases;
  shape.doubleSpeed = true;
  shape.perLane = 8;
  shape.weakPercent = 0;  // every enemy takes many shots: the towers fire all the time
  CombatLoad load(testsupport::Assets(), shape);
  Pool* pool = PoolsManager::POOL_OBJS;
  ASSERT_NE(pool, nullptr);
  std::vector<int> built, most(PlayDatas::kTowerLevels, 0);
  // The totals are taken after the load is built and before its first frame, so bullets built up
  // front are part of the baseline.
  for (const std::string& b : PoolNames::Bullet) built.push_back(pool->TotalCount(b));
  // 1800 frames, or 30 s of play at 60 frames per second.
  for (int f = 0; f < 60 * 30; ++f) {
    load.Frame();
    for (size_t k = 0; k < PoolNames::Bullet.size(); ++k)
      most[k] = std::max(most[k], pool->SpawnedCount(PoolNames::Bullet[k]));
  }
  for (int32_t k : shape.bases) {
    if (k < 0) continue;
    const size_t i = static_cast<size_t>(k);
    // A tower that never fired would also leave the total unchanged, so the peak in flight has to
    // be above zero for the next check to count.
    EXPECT_GT(most[i], 0) << "level " << k + 1 << " fired";
    EXPECT_EQ(pool->TotalCount(PoolNames::Bullet[i]), built[i]) << "level " << k + 1 << " built bullets in play";
  }
}

// Bases that repeat a level draw on the same bullet pool: five at index 0 in the first row, three
// at index 49 in the last, which also leaves one base empty.
INSTANTIATE_TEST_SUITE_P(Levels, BulletReserveTest,
                         ::testing::Values(ReserveCase{"slow", {0, 0, 0, 0, 0}},
                                           ReserveCase{"mixed", {0, 9, 19, 29, 44}},
                                           ReserveCase{"fastest", {49, 49, -1, 48, 49}}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
