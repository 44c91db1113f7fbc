// Bullets under the real physics: the launch speed, the bounce and pass-through limits, the removal
// volumes, and no tunnelling through walls or enemies at the launch speed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "combat/Bullet.h"
#include "support/CombatWorld.h"
#include "combat/DelBullet.h"
#include "combat/Enemy.h"
#include "core/PlayDatas.h"
#include "core/PoolNames.h"
#include "engine/physics.h"
#include "engine/pool.h"
#include "engine/render.h"
#include "support/ParamNames.h"

using combattest::CombatWorld;
using combattest::LaneX;

namespace {

// Fires bullets in a freshly built CombatWorld and checks how they fly, bounce, pass through
// enemies and go back to the pool. Tests of flight call Fire and then Steps until the bullet
// leaves the pool's spawned set or a step budget runs out; tests of the hit counters hand a
// made-up Collision straight to OnCollisionEnter, so no movement is involved. A removed bullet is
// pooled, not destroyed, which is why its counters, velocity and trail can still be read after it
// is gone.
constexpr float kShotY = 1.4f;
// 3000 x 0.02 / 1.5 is 40 units per second, so at 0.02 s a step a bullet flies 0.8 units. The step
// budgets and distances below rest on that figure.
constexpr float kLaunchSpeed = 3000.0f * 0.02f / 1.5f;  // force x step / mass of the scene's bullets

// The wall position comes from the scene's assets, so the limit in the tunnelling test follows the
// scene if the walls are moved.
float WallInnerX() {
  const SceneNode walls = testsupport::Assets()["combat"]["walls"];
  return walls.Float("x") - 0.35f;  // half the visible wall's thickness
}

// Fills in just the object and its collider, enough to count a hit without a physics step. The
// same contact can therefore be repeated at will while the bullet stays where it was fired.
Collision Touch(GameObject* other) {
  Collision c;
  c.gameObject = other;
  c.collider = other->GetComponent<Collider>();
  return c;
}

// At yaw 30 the velocity is about (20, 0, 34.6): its length gives the speed and x/z gives tan 30,
// about 0.577. The unchanged height after three steps shows that the bullet does not drop. The
// wall points are random, so only their range of 2 to 8 is checked.
TEST(BulletTest, TheLaunchForceGivesFortyUnitsPerSecondAlongTheBulletsForward) {
  CombatWorld w;
  Bullet* b = w.Fire(12, Vector3(0.0f, kShotY, 20.0f), 30.0f, 5);
  w.Steps(3);
  const Vector3 v = b->rig->velocity();
  EXPECT_NEAR(glm::length(v), kLaunchSpeed, 0.01f);
  EXPECT_NEAR(v.x / v.z, std::tan(glm::radians(30.0f)), 1e-3f);
  EXPECT_FLOAT_EQ(b->transform->position().y, kShotY);
  EXPECT_TRUE(b->bStartRay);
  EXPECT_GE(b->nReboundWallAddNum, 2);
  EXPECT_LE(b->nReboundWallAddNum, 8);
}

// 300 shots over seven values give about 43 of each, so a floor of 10 leaves wide room for chance.
// Slots 0 and 1 exist to catch a draw below the range.
TEST(BulletTest, EveryWallPointFromTwoToEightIsDrawn) {
  CombatWorld w;
  std::vector<int> seen(9, 0);
  for (int i = 0; i < 300; ++i) {
    Bullet* b = w.Fire(1, Vector3(0.0f, kShotY, -200.0f), 0.0f, 1);
    ++seen[static_cast<size_t>(b->nReboundWallAddNum)];
    // Giving each bullet back at once keeps 300 shots from piling up in the world.
    w.pool().Despawn(b->gameObject);
  }
  EXPECT_EQ(seen[0] + seen[1], 0);
  for (int k = 2; k <= 8; ++k) EXPECT_GT(seen[static_cast<size_t>(k)], 10) << k;
}

// One row of the limit table: the points a wall hit adds, and the number of the hit that brings
// the sum to 15 or more.
struct WallCase {
  int add;
  int removedOnHit;
};

class BulletWallLimitTest : public ::testing::TestWithParam<WallCase> {};

TEST_P(BulletWallLimitTest, WallHitsAddTheirPointsUntilFifteen) {
  CombatWorld w;
  GameObject* wall = w.world().Find("Combat/WallLeft");
  ASSERT_NE(wall, nullptr);
  ASSERT_EQ(wall->tag, "ReboundWall");
  Bullet* b = w.Fire(1, Vector3(0.0f, kShotY, -200.0f), 0.0f, 1);
  // Replaces the random draw made at firing, so it has to come after Fire.
  b->nReboundWallAddNum = GetParam().add;
  for (int hit = 1; hit < GetParam().removedOnHit; ++hit) {
    // The hits before the last must leave the bullet spawned. With 7 points the sums are 7 and 14,
    // and the third hit makes 21.
    b->OnCollisionEnter(Touch(wall));
    ASSERT_TRUE(w.pool().IsSpawned(b->gameObject)) << "hit " << hit;
  }
  b->OnCollisionEnter(Touch(wall));
  EXPECT_FALSE(w.pool().IsSpawned(b->gameObject));
  EXPECT_FALSE(b->bStartRay);
}

// The removing hit is 15 divided by the points, rounded up: 2 points give 14 after seven hits and
// 16 on the eighth, while 3 and 5 land on 15 exactly, which shows that reaching the limit is
// enough.
INSTANTIATE_TEST_SUITE_P(Table, BulletWallLimitTest,
                         ::testing::Values(WallCase{2, 8}, WallCase{3, 5}, WallCase{4, 4}, WallCase{5, 3},
                                           WallCase{6, 3}, WallCase{7, 3}, WallCase{8, 2}),
                         testsupport::NamedBy([](const WallCase& c) { return "add " + std::to_string(c.add); }));

TEST(BulletLimitTest, SolidEnemiesCountOneEachAndTheFifteenthRemovesTheBullet) {
  CombatWorld w;
  // A health of 1000000 against an attack of 1 keeps the enemy alive and solid through all fifteen
  // hits.
  Enemy* e = w.SpawnEnemy(PoolNames::Enemy, 0, 1000000, 40.0f);
  Bullet* b = w.Fire(1, Vector3(0.0f, kShotY, -200.0f), 0.0f, 1);
  // The highest wall value is set on purpose: if enemy hits used it, the second one would reach 16
  // and remove the bullet long before the fifteenth.
  b->nReboundWallAddNum = 8;
  for (int hit = 1; hit < 15; ++hit) b->OnCollisionEnter(Touch(e->gameObject));
  EXPECT_TRUE(w.pool().IsSpawned(b->gameObject));
  EXPECT_EQ(b->nReboundCount, 14);
  b->OnCollisionEnter(Touch(e->gameObject));
  EXPECT_FALSE(w.pool().IsSpawned(b->gameObject));
}

// Seven enemies of health 3 stand 4 units apart in lane 4, and an attack of 1000 kills each one
// touched. The sixth must keep its full health, so the bullet has to go on the fifth pass and not
// on the next contact. Each pass also adds one to nReboundCount, which ends at 5, far from 15, so
// it is the crossing limit that ends the flight.
TEST(BulletLimitTest, ABulletThatKillsEverythingPassesThroughFiveEnemiesThenGoes) {
  CombatWorld w;
  std::vector<Enemy*> row;
  for (int i = 0; i < 7; ++i) row.push_back(w.SpawnEnemy(PoolNames::Enemy, 4, 3, 20.0f + 4.0f * static_cast<float>(i)));
  w.Steps(1);
  Bullet* b = w.Fire(30, Vector3(LaneX(4), kShotY, 14.0f), 0.0f, 1000);
  // 60 steps cover 48 units, enough to fly from z 14 past the last enemy at about 44 if the limit
  // failed.
  for (int i = 0; i < 60 && w.pool().IsSpawned(b->gameObject); ++i) w.Steps(1);
  EXPECT_FALSE(w.pool().IsSpawned(b->gameObject));
  EXPECT_EQ(b->nCrossEnemyCount, 5);
  EXPECT_EQ(b->nReboundCount, 5);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(w.pool().IsSpawned(row[static_cast<size_t>(i)]->gameObject)) << i;
  EXPECT_TRUE(w.pool().IsSpawned(row[5]->gameObject));
  EXPECT_EQ(row[5]->lHealt, 3);
}

TEST(BulletRemovalTest, TheFarVolumeTakesABulletBackStoppedAndWithItsTrailCleared) {
  CombatWorld w;
  Bullet* b = w.Fire(1, Vector3(0.0f, kShotY, 60.0f), 0.0f, 1);
  TrailRenderer* trail = b->trail[0];
  // Remembers that the trail had points during the flight; without this, the empty trail at the
  // end would prove nothing.
  bool trailSeen = false;
  for (int i = 0; i < 60 && w.pool().IsSpawned(b->gameObject); ++i) {
    w.Steps(1);
    trailSeen = trailSeen || trail->positionCount() > 0;
  }
  EXPECT_TRUE(trailSeen);
  EXPECT_FALSE(w.pool().IsSpawned(b->gameObject));
  EXPECT_FALSE(b->bStartRay);
  EXPECT_EQ(trail->positionCount(), 0);
  // No hit was counted, so the volume took the bullet and not the bounce limit.
  EXPECT_EQ(b->nReboundCount, 0);
  GameObject* again = w.pool().Spawn(PoolNames::Bullet[0]);
  // The velocity check below means something only if the pool hands out the very bullet that was
  // just removed, hence the ASSERT.
  ASSERT_EQ(again, b->gameObject);
  EXPECT_FLOAT_EQ(glm::length(b->rig->velocity()), 0.0f);
}

TEST(BulletRemovalTest, BulletsLeaveTheFieldOnEverySide) {
  CombatWorld w;
  struct Shot {
    Vector3 from;
    float yaw;
  };
  // Backwards over the board, and sideways in front of the walls' ends.
  const Shot shots[] = {{Vector3(0.0f, kShotY, 6.0f), 180.0f},
                        {Vector3(0.0f, kShotY, 2.0f), 90.0f},
                        {Vector3(0.0f, kShotY, 2.0f), -90.0f}};
  // Each shot has 100 steps, or 80 units, to leave. A count of zero hits shows that it went out
  // past the walls' ends instead of being used up by bounces.
  for (const Shot& s : shots) {
    Bullet* b = w.Fire(3, s.from, s.yaw, 1);
    for (int i = 0; i < 100 && w.pool().IsSpawned(b->gameObject); ++i) w.Steps(1);
    EXPECT_FALSE(w.pool().IsSpawned(b->gameObject)) << s.yaw;
    EXPECT_EQ(b->nReboundCount, 0) << s.yaw;
  }
}

// Fires towards -z, straight and at two slants, and keeps the lowest z seen. That value must stay
// above the collector's z from the assets.
TEST(BulletRemovalTest, ABulletBouncingBackIsTakenBeforeTheCollectorAndTheBoard) {
  CombatWorld w;
  const float collectorZ = testsupport::Assets()["combat"]["money"]["collector"][2].Float();
  for (const float yaw : {180.0f, 160.0f, -150.0f}) {
    Bullet* b = w.Fire(3, Vector3(0.0f, kShotY, 9.0f), yaw, 1);
    float nearest = b->transform->position().z;
    for (int i = 0; i < 100 && w.pool().IsSpawned(b->gameObject); ++i) {
      w.Steps(1);
      // The position is sampled only while the bullet is out of the pool, so where a pooled object
      // rests cannot affect the minimum.
      if (w.pool().IsSpawned(b->gameObject)) nearest = std::min(nearest, b->transform->position().z);
    }
    EXPECT_FALSE(w.pool().IsSpawned(b->gameObject)) << yaw;
    EXPECT_GT(nearest, collectorZ) << yaw;
  }
}

TEST(BulletRemovalTest, OnlyBulletsAreTakenBack) {
  CombatWorld w;
  GameObject* vol = w.world().Find("Combat/DelBulletFar");
  ASSERT_NE(vol, nullptr);
  GameObject* drop = w.pool().Spawn(PoolNames::MoneyMove, Vector3(0.0f, 0.1f, 20.0f), Quat::Identity());
  // Calls the volume's handler directly with a money drop's collider, so the outcome depends on
  // the handler's own filter and not on where the drop lies.
  vol->GetComponent<DelBullet>()->OnTriggerEnter(drop->GetComponent<Collider>());
  EXPECT_TRUE(w.pool().IsSpawned(drop));
}

struct AngleCase {
  float yaw;
};

class BulletTunnelTest : public ::testing::TestWithParam<float> {};

TEST_P(BulletTunnelTest, WallsSendEveryBulletBackAtFullSpeed) {
  CombatWorld w;
  const float yaw = GetParam();  // towards +x, from square on to a glancing 80 degrees off the normal
  Bullet* b = w.Fire(20, Vector3(0.0f, kShotY, 30.0f), yaw, 1);
  // The smallest wall value allows seven bounces before removal, which keeps the bullet in play
  // for as many steps as possible.
  b->nReboundWallAddNum = 2;
  const float inner = WallInnerX();
  float maxX = 0.0f;
  int bounces = 0;
  // Every yaw in the table lies between 0 and 180, so the flight starts with a positive x velocity
  // and 1 is the right sign to begin with.
  float lastVx = 1.0f;
  for (int i = 0; i < 60; ++i) {
    w.Steps(1);
    if (!w.pool().IsSpawned(b->gameObject)) break;
    maxX = std::max(maxX, std::abs(b->transform->position().x));
    const float vx = b->rig->velocity().x;
    // A negative product means that x velocity changed sign since the last step, which is one
    // bounce off a side wall.
    if (vx * lastVx < 0.0f) ++bounces;
    lastVx = vx;
  }
  // Contacts are found after the step that made them, so a bullet may sink up to one step's flight
  // (0.8) into the 2-thick collider, never through it.
  EXPECT_LT(maxX, inner + kLaunchSpeed * 0.02f) << "never far into the wall";
  EXPECT_GE(bounces, 1);
  if (w.pool().IsSpawned(b->gameObject)) {
    // Allows 5 %, or 2 units per second, of change from the bounces. A bullet already removed is
    // left out, as its velocity no longer tells anything about the bounce.
    EXPECT_NEAR(glm::length(b->rig->velocity()), kLaunchSpeed, 0.05f * kLaunchSpeed);
  }
}

INSTANTIATE_TEST_SUITE_P(Angles, BulletTunnelTest, ::testing::Values(90.0f, 60.0f, 30.0f, 15.0f, 120.0f, 160.0f),
                         testsupport::NamedBy([](float yaw) { return "yaw " + testsupport::Num(yaw); }));

class BulletEnemyTunnelTest : public ::testing::TestWithParam<float> {};

TEST_P(BulletEnemyTunnelTest, ASolidEnemyIsNeverCrossed) {
  CombatWorld w;
  const float yaw = GetParam();
  // With 1000000000 health and an attack of 1 the enemy cannot be killed, so it stays a solid box
  // and the bullet has to bounce.
  Enemy* e = w.SpawnEnemy(PoolNames::Enemy, 3, 1000000000, 30.0f);
  w.Steps(1);
  const Vector3 ep = e->transform->position();
  // Aimed at the middle of the enemy from 8 units away.
  const Vector3 dir(std::sin(glm::radians(yaw)), 0.0f, std::cos(glm::radians(yaw)));
  // The start is 8 units back along the flight direction: yaw 0 starts at ep.z - 8 and flies
  // towards +z, yaw 180 starts at ep.z + 8 and comes from the other side.
  Bullet* b = w.Fire(40, Vector3(ep.x, kShotY, ep.z) - dir * 8.0f, yaw, 1);
  bool hit = false;
  for (int i = 0; i < 30; ++i) {
    w.Steps(1);
    if (!w.pool().IsSpawned(b->gameObject)) break;
    const Vector3 rel = b->transform->position() - Vector3(ep.x, kShotY, ep.z);
    // Never deep inside the 1.5-wide box, where the contact would push it out of the far side.
    EXPECT_FALSE(std::abs(rel.x) < 0.4f && std::abs(rel.z) < 0.4f) << "step " << i;
    // Lost health is the proof of contact. Without it a bullet that missed would pass the depth
    // check on every step.
    hit = hit || e->lHealt < 1000000000;
  }
  EXPECT_TRUE(hit);
}

INSTANTIATE_TEST_SUITE_P(Angles, BulletEnemyTunnelTest, ::testing::Values(0.0f, 20.0f, -35.0f, 50.0f, 90.0f, 180.0f),
                         testsupport::NamedBy([](float yaw) { return "yaw " + testsupport::Num(yaw); }));

// Both bullets have an attack of 10. It equals the health of the enemy in lane 3, which is enough
// to count as a kill, and falls short of the 1000 in lane 5.
TEST(BulletTest, ABulletLooksAheadAndTurnsAnEnemyItWillKillIntoATrigger) {
  CombatWorld w;
  Enemy* e = w.SpawnEnemy(PoolNames::Enemy, 3, 10, 30.0f);
  Enemy* strong = w.SpawnEnemy(PoolNames::Enemy, 5, 1000, 30.0f);
  w.Steps(1);
  w.Fire(1, Vector3(LaneX(3), kShotY, 27.0f), 0.0f, 10);
  w.Fire(1, Vector3(LaneX(5), kShotY, 27.0f), 0.0f, 10);
  w.Steps(2);  // 1.6 units flown: both enemies lie within the 2 units looked ahead
  EXPECT_TRUE(e->box()->isTrigger);
  EXPECT_FALSE(strong->box()->isTrigger);
  // A weaker look makes it solid again.
  e->CheckBlood(9);
  EXPECT_FALSE(e->box()->isTrigger);
}

// After two steps the bullet is near z 21.6 and the enemy is put 2.5 ahead, outside the 2 units.
// The next steps close the gap to about 1.7 and 0.9, so a look-ahead using the enemy's old place
// near z 50 would miss it.
TEST(BulletTest, TheLookAheadSeesEachEnemyWhereItStandsAtThatStep) {
  CombatWorld w;
  Enemy* e = w.SpawnEnemy(PoolNames::Enemy, 3, 10, 50.0f);
  w.Steps(1);
  Bullet* b = w.Fire(1, Vector3(LaneX(3), kShotY, 20.0f), 0.0f, 10);
  w.Steps(2);
  EXPECT_FALSE(e->box()->isTrigger) << "far beyond the look-ahead";
  // Stopped and put just ahead of the bullet: the steps that follow look at its new place.
  e->Stop();
  // Stop comes first so that the enemy stays where it is put during the steps that follow.
  e->transform->SetPosition(Vector3(LaneX(3), 0.0f, b->transform->position().z + 2.5f));
  w.Steps(2);
  EXPECT_TRUE(e->box()->isTrigger);
}

TEST(BulletTest, TheLookAheadFindsEachEnemyAheadWhateverOrderTheLanesHoldThemIn) {
  // Enemies spawned out of z order, two abreast, with a bullet in each lane; only those within the
  // look-ahead of their lane's bullet turn into triggers.
  struct Case {
    int lane;
    float enemyZ;
    float bulletZ;
    bool ahead;
  };
  const Case cases[] = {
      {1, 45.0f, 42.0f, true},                            // ahead, spawned first
      {2, 25.0f, 27.0f, false},                           // behind its bullet
      {3, 58.0f, 27.0f, false},                           // far beyond the look-ahead
      {4, 33.0f, 30.0f, true},                            // abreast of lane 5
      {5, 33.0f, 30.0f, true},  {6, 20.0f, 17.0f, true},  // the nearest of the field, spawned last
  };
  CombatWorld w;
  std::vector<Enemy*> enemies;
  for (const Case& c : cases) enemies.push_back(w.SpawnEnemy(PoolNames::Enemy, c.lane, 10, c.enemyZ));
  w.Steps(1);
  // Attack and health are both 10 in every lane, so position alone decides the result. In lane 1
  // the bullet flies from 42 to 43.6, about 1.4 short of the enemy.
  for (const Case& c : cases) w.Fire(1, Vector3(LaneX(c.lane), kShotY, c.bulletZ), 0.0f, 10);
  w.Steps(2);
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(enemies[i]->box()->isTrigger, cases[i].ahead) << "lane " << cases[i].lane;
}

}  // namespace
