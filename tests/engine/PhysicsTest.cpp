/*
 * Checks the physics engine by what gameplay code can observe: small scenes are built from boxes
 * and balls, advanced a fixed number of steps, then judged by positions, velocities, recorded
 * contacts and query results. Most tests use the world fixture, whose contact logs collect the
 * names that collision and trigger callbacks report; the field-write tests build a new world per
 * flight so that two runs can be compared. Expected numbers follow from a step of 0.02 s, so 50
 * steps are one second. Component fields are written between steps and reach the engine at the
 * next step, or through SyncTransforms when a query must see them first. Several tests register
 * the same layer names, which works because registering a known name returns its existing index.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics.h"
#include "support/LogCapture.h"
#include "support/ParamNames.h"
#include "support/PhysicsTestWorld.h"

namespace {

using physicstest::ContactLog;
using physicstest::PhysicsWorld;

// --- bounces and material combination --------------------------------------------------------

struct BounceCase {
  const char* name;
  // Bounciness of each side, from 0 (all normal speed lost) to 1 (all of it returned).
  float ballBounce;
  float wallBounce;
  // Set on the ball alone. The wall keeps the mode its collider starts with, so the rows also show
  // which of two different modes decides the result.
  PhysicMaterialCombine ballCombine;
  float expectedSpeedBack;  // of 10 m/s
};

class PhysicsBounce : public PhysicsWorld, public ::testing::WithParamInterface<BounceCase> {};

// Shoots a ball along +x at a static wall and reads the speed once it has rebounded, then checks
// what each side was told about the contact.
TEST_P(PhysicsBounce, SpeedAfterHittingAWall) {
  const BounceCase& k = GetParam();
  // Centred at x = 5 and 1 thick, so the face the ball meets is at x = 4.5. The contact-point and
  // position checks below depend on that number.
  GameObject* wall = Box("wall", Vector3(5, 0, 0), Vector3(1, 4, 4));
  auto* wc = wall->GetComponent<BoxCollider>();
  wc->bounciness = k.wallBounce;
  // Friction is off on both sides so that the hit acts along x alone, which keeps the vertical
  // speed near zero.
  wc->friction = 0.0f;
  GameObject* ball = Ball("ball", Vector3(0, 0, 0), 0.25f, Vector3(10, 0, 0));
  auto* bc = ball->GetComponent<SphereCollider>();
  bc->bounciness = k.ballBounce;
  bc->bounceCombine = k.ballCombine;
  bc->friction = 0.0f;

  // One second: the ball's centre has 4.25 m to go before its surface touches, about 0.43 s at 10
  // m/s, so the rebound is over well before the reading.
  Steps(50);

  const Vector3 v = Body(ball)->velocity();
  // The rebound runs towards -x, hence the sign change. The tolerance is 5% of the approach speed,
  // 0.5 m/s.
  EXPECT_NEAR(-v.x, k.expectedSpeedBack, 0.05f * 10.0f) << k.name;
  EXPECT_NEAR(v.y, 0.0f, 0.05f);
  EXPECT_LT(ball->transform()->position().x, 4.5f) << "the ball stays on its side of the wall";
  ASSERT_EQ(Log(ball)->collisions, std::vector<std::string>{"wall"});
  ASSERT_EQ(Log(wall)->collisions, std::vector<std::string>{"ball"});
  // Each side learns about the other one, with a normal pointing towards itself.
  EXPECT_EQ(Log(ball)->last.rigidbody, nullptr);
  // Only the ball has a body: the wall's record points to it, while the ball's record of the wall
  // holds null.
  EXPECT_EQ(Log(wall)->last.rigidbody, Body(ball));
  EXPECT_LT(Log(ball)->last.contact.normal.x, -0.9f);
  EXPECT_GT(Log(wall)->last.contact.normal.x, 0.9f);
  EXPECT_NEAR(Log(ball)->last.contact.point.x, 4.5f, 0.1f);
  // The other side's motion as seen from the wall, reversed: 0 - 10 = -10. It is the approach
  // speed from before the bounce, since the same value is expected in each row, even where the
  // ball ends at rest.
  EXPECT_NEAR(Log(wall)->last.relativeVelocity.x, -10.0f, 0.5f);
}

// Expected speeds are the combined bounciness times 10 m/s. Average of 1 and 0 is 0.5, giving 5;
// maximum of 1 and 0 gives 10; multiply of 1 and 0.5 gives 5, where an average would have given
// 7.5 and failed.
INSTANTIATE_TEST_SUITE_P(
    Combine, PhysicsBounce,
    ::testing::Values(BounceCase{"both elastic", 1.0f, 1.0f, PhysicMaterialCombine::Average, 10.0f},
                      BounceCase{"average of 1 and 0", 1.0f, 0.0f, PhysicMaterialCombine::Average, 5.0f},
                      BounceCase{"maximum wins over average", 1.0f, 0.0f, PhysicMaterialCombine::Maximum, 10.0f},
                      BounceCase{"multiply", 1.0f, 0.5f, PhysicMaterialCombine::Multiply, 5.0f},
                      BounceCase{"dead", 0.0f, 0.0f, PhysicMaterialCombine::Average, 0.0f}),
    testsupport::ByNameField());

// Advances time through the world's own tick instead of stepping physics directly, so it covers
// the conversion of elapsed time into fixed steps and the copy of the body's pose back to the
// transform.
TEST_F(PhysicsWorld, WorldTickRunsStepsAndMovesTheTransform) {
  GameObject* ball = Ball("ball", Vector3(0, 10, 0), 0.25f, Vector3(3, 0, 0));
  Body(ball)->useGravity = true;
  world.RunFor(1.0f);
  const Vector3 p = ball->transform()->position();
  EXPECT_NEAR(p.x, 3.0f, 0.1f);
  // Free fall for one second is 4.905 m. Summing it in 0.02 s steps differs from that formula by
  // about 0.1 m, which the tolerance of 0.3 leaves room for.
  EXPECT_NEAR(p.y, 10.0f - 0.5f * 9.81f, 0.3f);
  EXPECT_NEAR(Body(ball)->velocity().y, -9.81f, 0.3f);
}

TEST_F(PhysicsWorld, MovingADynamicBodysTransformTeleportsIt) {
  GameObject* ball = Ball("ball", Vector3(0, 0, 0), 0.25f, Vector3(1, 0, 0));
  Steps(5);
  // Writing the transform of a simulated body counts as a move order: the body must jump there
  // before the step integrates, rather than overwrite the transform with its old pose.
  ball->transform()->SetPosition(Vector3(20, 0, 0));
  Steps(1);
  // 20 from the teleport plus 1 m/s for 0.02 s. The tolerance is far below 0.02, so a step that
  // was skipped or run twice would fail.
  EXPECT_NEAR(ball->transform()->position().x, 20.02f, 1e-3f);
  EXPECT_NEAR(Body(ball)->velocity().x, 1.0f, 1e-4f) << "the velocity survives the teleport";
}

TEST_F(PhysicsWorld, KinematicTeleportDoesNotFlingWhatItLandsOn) {
  GameObject* ball = Ball("ball", Vector3(0, 0, 0), 0.25f, Vector3(0.0f));
  GameObject* enemy = Box("enemy", Vector3(0, 0, 50), Vector3(1, 1, 1));
  enemy->AddComponent<Rigidbody>()->isKinematic = true;
  Steps(2);
  // A jump of 49.4 m in one step would read as 2470 m/s if it were turned into a velocity. The box
  // lands with its face at z = 0.1, inside the ball of radius 0.25, so the solver does have an
  // overlap to push apart.
  enemy->transform()->SetPosition(Vector3(0, 0, 0.6f));  // back to the far end of a lane
  Steps(3);
  // The ball may be pushed out of the overlap, but must not pick up the apparent speed of the
  // jump.
  EXPECT_LT(glm::length(Body(ball)->velocity()), 20.0f);
  // A kinematic body moved by its transform reports no velocity, even after such a jump.
  EXPECT_EQ(glm::length(Body(enemy)->velocity()), 0.0f);
}

TEST_F(PhysicsWorld, BodiesSwitchBetweenKinematicAndDynamic) {
  GameObject* ball = Ball("ball", Vector3(0, 10, 0), 0.25f, Vector3(0.0f));
  Body(ball)->useGravity = true;
  // Kinematic movers synced in the same step as the switch must still follow their transforms.
  std::vector<GameObject*> movers;
  // Five boxes at x = 10 to 18, two apart, clear of each other and of the ball at x = 0.
  for (int i = 0; i < 5; ++i) {
    GameObject* m = Box("m", Vector3(10.0f + 2.0f * i, 0, 0), Vector3(1, 1, 1));
    m->AddComponent<Rigidbody>()->isKinematic = true;
    movers.push_back(m);
  }
  Steps(10);
  // After 0.2 s of gravity the ball is about 0.2 m lower. This height is the reference for the
  // kinematic phase below.
  const float fallen = ball->transform()->position().y;
  EXPECT_LT(fallen, 9.9f);
  Body(ball)->isKinematic = true;
  // Moved between the same two steps as the ball's switch, so one sync has to handle both the
  // changed motion type and five changed poses.
  for (GameObject* m : movers) m->transform()->Translate(Vector3(0, 0, 5), Space::World);
  Steps(10);
  EXPECT_NEAR(ball->transform()->position().y, fallen, 1e-4f) << "kinematic: gravity no longer acts";
  // Probes the collider rather than the transform: a box left behind at z = 0 would be 4.5 m short
  // of the probe at z = 5.
  for (GameObject* m : movers) EXPECT_TRUE(Physics::CheckBox(m->transform()->position(), Vector3(0.1f)));
  ball->transform()->SetPosition(Vector3(0, 20, 0));
  Steps(1);
  EXPECT_NEAR(ball->transform()->position().y, 20.0f, 1e-4f) << "and it follows its transform";
  Body(ball)->isKinematic = false;
  Steps(10);
  EXPECT_LT(ball->transform()->position().y, 19.9f) << "dynamic again: it falls";
}

// Turns a mode into the readable part of a test name. The switch has no default branch, and a
// value outside the four modes falls through to the last return.
std::string ForceName(ForceMode m) {
  switch (m) {
    case ForceMode::Force: return "force";
    case ForceMode::Acceleration: return "acceleration";
    case ForceMode::Impulse: return "impulse";
    case ForceMode::VelocityChange: return "velocity change";
  }
  return "unknown";
}

// The parameter is the ball's speed in m/s.
class PhysicsRally : public PhysicsWorld, public ::testing::WithParamInterface<float> {};

TEST_P(PhysicsRally, ElasticBouncesKeepTheirSpeed) {
  // Two walls 6 apart: dozens of bounces; each one would add or lose speed if penetration were
  // resolved through the velocity.
  for (float x : {-4.0f, 4.0f}) {
    // Each wall is 2 thick and centred 4 from the middle, so the inner faces are at x = -3 and x =
    // 3.
    GameObject* w = Box(x < 0 ? "left" : "right", Vector3(x, 0, 0), Vector3(2, 4, 4));
    w->GetComponent<BoxCollider>()->bounciness = 1.0f;
  }
  GameObject* ball = Ball("ball", Vector3(0, 0, 0), 0.15f, Vector3(GetParam(), 0, 0));
  ball->GetComponent<SphereCollider>()->bounciness = 1.0f;
  // Five seconds. The centre travels 5.7 m between bounces (6 minus the ball's diameter), so 30
  // m/s gives about 26 bounces and 40 m/s about 35, both above the 20 required.
  Steps(250);
  EXPECT_GT(Log(ball)->collisions.size(), 20u);
  // The sign depends on whether the number of bounces was odd or even, so only the magnitude is
  // compared. One percent covers the whole run, not a single bounce.
  EXPECT_NEAR(std::fabs(Body(ball)->velocity().x), GetParam(), 0.01f * GetParam());
  // Beyond the inner faces the ball would have tunnelled into a wall or through it.
  EXPECT_LT(std::fabs(ball->transform()->position().x), 3.0f);
}

// Up to 40 m/s (0.8 m a step): less than half of the 2 m walls.
INSTANTIATE_TEST_SUITE_P(Speeds, PhysicsRally, ::testing::Values(30.0f, 40.0f),
                         testsupport::NamedBy([](float speed) { return "at " + testsupport::Num(speed); }));

// Imitates a bullet pool: one ball is recycled per step while the others fly, cross a trigger and
// hit a wall, with queries mixed in. After warming up, the engine's allocation counter must stand
// still.
TEST_F(PhysicsWorld, PoolChurnTakesNothingFromTheHeapOnceWarm) {
  GameObject* wall = Box("wall", Vector3(0, 0, 20), Vector3(20, 4, 2));
  GameObject* volume = Box("volume", Vector3(0, 0, 10), Vector3(20, 4, 1), /*trigger=*/true);
  (void)wall;
  (void)volume;
  std::vector<GameObject*> balls;
  // Spaced 0.4 with a diameter of 0.3, the balls do not touch their neighbours. They span x = -8
  // to 7.6, inside the 20 wide trigger and wall.
  for (int i = 0; i < 40; ++i) balls.push_back(Ball("b", Vector3(-8.0f + 0.4f * i, 0, 0), 0.15f, Vector3(0, 0, 30)));
  // Declared outside the cycle so that the same result vector and hit record serve each query
  // instead of being built anew.
  std::vector<Collider*> found;
  RaycastHit hit;
  // Each ball comes round again after 40 steps, in which it could fly 24 m. The wall's face is 19
  // m away, so between two recyclings a ball enters and leaves the trigger and reaches the wall,
  // which makes pairs appear and disappear all the time.
  auto cycle = [&](int k) {
    GameObject* b = balls[static_cast<size_t>(k) % balls.size()];
    b->SetActive(false);
    b->transform()->SetPosition(Vector3(b->transform()->position().x, 0, 0));
    b->SetActive(true);
    // The launch speed is set again after activation because the ball has hit the wall since its
    // last launch and no longer moves at 30 m/s.
    Body(b)->SetVelocity(Vector3(0, 0, 30));
    Physics::Linecast(Vector3(0, 0, 0), Vector3(0, 0, 30), hit);
    Physics::OverlapBox(Vector3(0, 0, 10), Vector3(3.0f), found);
    Steps(1);
  };
  // Warm-up: 300 cycles take the 40 balls round seven and a half times, letting pools and buffers
  // grow to the size this load needs.
  for (int k = 0; k < 300; ++k) cycle(k);
  const uint64_t before = PhysicsSystem::engineHeapAllocations();
  for (int k = 300; k < 600; ++k) cycle(k);
  // Exact equality: a single engine allocation in the second 300 cycles fails the test.
  EXPECT_EQ(PhysicsSystem::engineHeapAllocations(), before);
}

// --- forces -----------------------------------------------------------------------------------

struct ForceCase {
  ForceMode mode;
  float force;
  // Also the final speed along z, because the body starts at rest.
  float expectedDv;  // for a 1.5 kg body over one 0.02 s step
};

class PhysicsForce : public PhysicsWorld, public ::testing::WithParamInterface<ForceCase> {};

// Applies one force to a resting body and reads the velocity after the next step, then once more a
// step later.
TEST_P(PhysicsForce, OneStepChangesVelocityByTheMode) {
  GameObject* ball = Ball("ball", Vector3(0, 0, 0), 0.1f, Vector3(0, 0, 0));
  Body(ball)->mass = 1.5f;
  // Lets the body enter the simulation with its mass before the measured step.
  Steps(1);
  Body(ball)->SetVelocity(Vector3(0.0f));
  // Put to sleep on purpose: AddForce has to wake the body, otherwise the velocity would stay at
  // zero.
  Body(ball)->Sleep();
  Body(ball)->AddForce(Vector3(0, 0, GetParam().force), GetParam().mode);
  Steps(1);
  EXPECT_NEAR(Body(ball)->velocity().z, GetParam().expectedDv, 1e-3f);
  Steps(1);
  EXPECT_NEAR(Body(ball)->velocity().z, GetParam().expectedDv, 1e-3f) << "a force acts for one step only";
}

// How each mode treats mass and time: force 3000 * 0.02 / 1.5 = 40, acceleration 100 * 0.02 = 2
// without the mass, impulse 3 / 1.5 = 2 without the time, and velocity change 7 is added as it
// stands.
INSTANTIATE_TEST_SUITE_P(Modes, PhysicsForce,
                         ::testing::Values(ForceCase{ForceMode::Force, 3000.0f, 40.0f},
                                           ForceCase{ForceMode::Acceleration, 100.0f, 2.0f},
                                           ForceCase{ForceMode::Impulse, 3.0f, 2.0f},
                                           ForceCase{ForceMode::VelocityChange, 7.0f, 7.0f}),
                         testsupport::NamedBy([](const ForceCase& c) { return ForceName(c.mode); }));

TEST_F(PhysicsWorld, DragSlowsAndFrozenAxesStayPut) {
  GameObject* a = Ball("a", Vector3(0, 0, 0), 0.1f, Vector3(10, 0, 0));
  GameObject* b = Ball("b", Vector3(0, 5, 0), 0.1f, Vector3(10, 0, 0));
  // The factor after 50 steps is about 0.37, so roughly 3.7 of the 10 m/s remain.
  Body(a)->drag = 1.0f;
  // This ball is launched at 10 m/s along the very axis that is frozen. Unfrozen, it would be 10 m
  // away after the second.
  Body(b)->constraints = RigidbodyConstraints::FreezePositionX;
  Steps(50);
  // 1 / (1 + 0.02)^50 of the speed is left after one second.
  EXPECT_NEAR(Body(a)->velocity().x, 10.0f * std::pow(1.0f / 1.02f, 50.0f), 0.1f);
  EXPECT_NEAR(b->transform()->position().x, 0.0f, 1e-4f);
}

// --- triggers ---------------------------------------------------------------------------------

TEST_F(PhysicsWorld, KinematicBodyEntersAStaticTriggerOnce) {
  GameObject* volume = Box("volume", Vector3(0, 0, 0), Vector3(4, 1, 1), /*trigger=*/true);
  GameObject* enemy = Box("enemy", Vector3(0, 0, 10), Vector3(1, 1, 1));
  enemy->AddComponent<Rigidbody>()->isKinematic = true;
  GameObject* prop = Box("prop", Vector3(1, 0, 10), Vector3(1, 1, 1));  // no body: never reported

  // A hundred moves of 0.1 bring both boxes from z = 10 to about 0. They overlap the volume once
  // their centres are closer than 1, so the overlap lasts for around ten steps and must still give
  // one entry.
  for (int i = 0; i < 100; ++i) {
    enemy->transform()->Translate(Vector3(0, 0, -0.1f), Space::World);
    prop->transform()->Translate(Vector3(0, 0, -0.1f), Space::World);
    Steps(1);
  }
  // Confirms that the enemy really arrived, so that the single entry is not explained by a path
  // that stopped short.
  ASSERT_LT(enemy->transform()->position().z, 0.5f);
  EXPECT_EQ(Log(volume)->triggers, std::vector<std::string>{"enemy"});
  EXPECT_EQ(Log(enemy)->triggers, std::vector<std::string>{"volume"});
  EXPECT_TRUE(Log(prop)->triggers.empty());
  // The prop travels beside the enemy with their faces meeting at x = 0.5. A kinematic body
  // against a static solid gives no collision entry.
  EXPECT_TRUE(Log(enemy)->collisions.empty());
}

// Neither side is moved by the solver here, so the pair has to be detected between two kinematic
// bodies. Each side gets one entry.
TEST_F(PhysicsWorld, KinematicTriggerMeetsAKinematicSolid) {
  GameObject* marker = Box("marker", Vector3(0, 0, 5), Vector3(1, 1, 1), /*trigger=*/true);
  marker->AddComponent<Rigidbody>()->isKinematic = true;
  GameObject* enemy = Box("enemy", Vector3(0, 0, 0), Vector3(1, 1, 1));
  enemy->AddComponent<Rigidbody>()->isKinematic = true;
  // Sixty moves of 0.1 carry the marker from z = 5 to -1, from clear of the enemy to right through
  // it.
  for (int i = 0; i < 60; ++i) {
    marker->transform()->Translate(Vector3(0, 0, -0.1f), Space::World);
    Steps(1);
  }
  EXPECT_EQ(Log(enemy)->triggers, std::vector<std::string>{"marker"});
  EXPECT_EQ(Log(marker)->triggers, std::vector<std::string>{"enemy"});
}

TEST_F(PhysicsWorld, SolidSwitchedToTriggerLetsTheBodyThrough) {
  GameObject* enemy = Box("enemy", Vector3(0, 0, 5), Vector3(2, 2, 1));
  auto* ec = enemy->GetComponent<BoxCollider>();
  ec->bounciness = 1.0f;
  GameObject* ball = Ball("ball", Vector3(0, 0, 0), 0.2f, Vector3(0, 0, 20));
  ball->GetComponent<SphereCollider>()->bounciness = 1.0f;

  // 0.6 s at 20 m/s. The ball touches the face at z = 4.5 when its centre is at 4.3, after about
  // 11 steps, and is well on its way back at the end.
  Steps(30);
  EXPECT_LT(Body(ball)->velocity().z, -19.0f) << "solid: the ball bounced";
  EXPECT_EQ(Log(enemy)->collisions, std::vector<std::string>{"ball"});

  // Switched on the live collider, with no re-creation or deactivation. The second flight repeats
  // the first from the same start.
  ec->isTrigger = true;
  ball->transform()->SetPosition(Vector3(0, 0, 0));
  Body(ball)->SetVelocity(Vector3(0, 0, 20));
  Steps(30);
  // Unhindered, the ball covers 12 m; the box ends at z = 5.5.
  EXPECT_GT(ball->transform()->position().z, 6.0f) << "trigger: the ball passed";
  EXPECT_NEAR(Body(ball)->velocity().z, 20.0f, 1e-3f);
  EXPECT_EQ(Log(enemy)->triggers, std::vector<std::string>{"ball"});
  EXPECT_EQ(Log(ball)->triggers, std::vector<std::string>{"enemy"});
  // Still the one collision from the first flight: passing through the trigger added an entry to
  // the trigger list alone.
  EXPECT_EQ(Log(enemy)->collisions.size(), 1u);
}

TEST_F(PhysicsWorld, SwitchingWhileTouchingReportsTheNewKind) {
  // A collider switched while a partner is inside it meets that partner anew.
  GameObject* enemy = Box("enemy", Vector3(0, 0, 0), Vector3(2, 2, 2), /*trigger=*/true);
  // Placed at the box's centre, so the two overlap from the first step and neither has to move for
  // a contact.
  GameObject* other = Ball("other", Vector3(0, 0, 0), 0.5f, Vector3(0.0f));
  Body(other)->constraints = RigidbodyConstraints::FreezeAll;  // stays inside when the box turns solid
  Steps(3);
  ASSERT_EQ(Log(enemy)->triggers.size(), 1u);
  enemy->GetComponent<BoxCollider>()->isTrigger = false;
  Steps(3);
  EXPECT_EQ(Log(enemy)->collisions, std::vector<std::string>{"other"});
  enemy->GetComponent<BoxCollider>()->isTrigger = true;
  Steps(3);
  // One entry from the start and one from the switch back. The solid phase in between ended the
  // first trigger contact.
  EXPECT_EQ(Log(enemy)->triggers.size(), 2u);
}

// --- once per pair ----------------------------------------------------------------------------

TEST_F(PhysicsWorld, RestingContactIsReportedOnce) {
  // Half a unit below zero and 1 thick, so its top is at y = 0 and the ball should rest at its
  // radius, 0.25.
  GameObject* floor = Box("floor", Vector3(0, -0.5f, 0), Vector3(10, 1, 10));
  GameObject* ball = Ball("ball", Vector3(0, 1, 0), 0.25f, Vector3(0, 0, 0));
  Body(ball)->useGravity = true;
  // Four seconds, while the fall of 0.75 m takes about 0.4 s. For the rest of the time the ball
  // lies on the floor, and those steps must add no entries.
  Steps(200);
  EXPECT_NEAR(ball->transform()->position().y, 0.25f, 0.05f);
  EXPECT_EQ(Log(floor)->collisions, std::vector<std::string>{"ball"});
  EXPECT_EQ(Log(ball)->collisions, std::vector<std::string>{"floor"});
  // The pair is still held as touching. That record is what separates a continuing contact from a
  // new one.
  EXPECT_EQ(world.System<PhysicsSystem>().touchingPairCount(), 1);
}

TEST_F(PhysicsWorld, SeparationThenContactReportsAgain) {
  GameObject* volume = Box("volume", Vector3(0, 0, 0), Vector3(1, 1, 1), /*trigger=*/true);
  GameObject* mover = Box("mover", Vector3(0, 0, 0), Vector3(1, 1, 1));
  mover->AddComponent<Rigidbody>()->isKinematic = true;
  // Two unit cubes overlap while their centres are closer than 1 on z. The positions form three
  // groups in contact (0, 0.2, 0.4, then 0.3, 0, then 0.5), parted by 3 and 5, hence three entries
  // on each side.
  const float zs[] = {0.0f, 0.2f, 0.4f, 3.0f, 3.0f, 0.3f, 0.0f, 5.0f, 0.5f};
  for (float z : zs) {
    mover->transform()->SetPosition(Vector3(0, 0, z));
    Steps(2);
  }
  EXPECT_EQ(Log(volume)->triggers.size(), 3u);
  EXPECT_EQ(Log(mover)->triggers.size(), 3u);
}

// --- taking part only while active ------------------------------------------------------------

TEST_F(PhysicsWorld, DeactivationRemovesFromTheWorld) {
  GameObject* wall = Box("wall", Vector3(5, 0, 0), Vector3(1, 4, 4));
  PhysicsSystem& ps = world.System<PhysicsSystem>();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray(Vector3(0, 0, 0), Vector3(1, 0, 0)), hit));
  // The collider is counted and can be hit without a step having run.
  EXPECT_EQ(ps.colliderCount(), 1);

  wall->SetActive(false);
  // No step lies between the switch and these checks, so deactivation has to take the collider out
  // at once.
  EXPECT_EQ(ps.colliderCount(), 0);
  EXPECT_FALSE(Physics::Raycast(Ray(Vector3(0, 0, 0), Vector3(1, 0, 0)), hit));
  GameObject* ball = Ball("ball", Vector3(0, 0, 0), 0.25f, Vector3(20, 0, 0));
  Steps(25);
  // 0.5 s at 20 m/s is 10 m, past the wall's far face at 5.5.
  EXPECT_GT(ball->transform()->position().x, 6.0f);
  EXPECT_TRUE(Log(wall)->collisions.empty());

  ball->transform()->SetPosition(Vector3(0, 0, 0));
  // The ball still has its 20 m/s from the first flight; only its position was reset.
  wall->SetActive(true);
  Steps(25);
  EXPECT_LT(ball->transform()->position().x, 5.0f);
  EXPECT_EQ(Log(wall)->collisions.size(), 1u);

  // Disabling the collider component alone does the same.
  wall->GetComponent<BoxCollider>()->SetEnabled(false);
  // Disabling the component affects the next query straight away too, again without a step.
  EXPECT_FALSE(Physics::CheckBox(Vector3(5, 0, 0), Vector3(0.1f)));
  wall->GetComponent<BoxCollider>()->SetEnabled(true);
  EXPECT_TRUE(Physics::CheckBox(Vector3(5, 0, 0), Vector3(0.1f)));
}

// An object switched off inside a trigger and on again at the same place counts as a new arrival,
// because leaving the world ends its contacts. Pooled objects rely on this to be reported in each
// of their lives.
TEST_F(PhysicsWorld, ReactivatedPoolObjectTouchesAgain) {
  GameObject* volume = Box("volume", Vector3(0, 0, 0), Vector3(2, 2, 2), /*trigger=*/true);
  GameObject* drop = Box("drop", Vector3(0, 0, 0), Vector3(0.5f, 0.5f, 0.5f));
  drop->AddComponent<Rigidbody>()->isKinematic = true;
  Steps(2);
  drop->SetActive(false);
  Steps(2);
  drop->SetActive(true);
  Steps(2);
  EXPECT_EQ(Log(volume)->triggers.size(), 2u);
}

TEST_F(PhysicsWorld, DisablingTheBodyLeavesAStaticCollider) {
  GameObject* volume = Box("volume", Vector3(0, 0, 0), Vector3(2, 2, 2), /*trigger=*/true);
  GameObject* thing = Box("thing", Vector3(0, 0, 5), Vector3(1, 1, 1));
  auto* rb = thing->AddComponent<Rigidbody>();
  rb->isKinematic = true;
  // With the body off, the box is still a collider but has no body, like the volume, and the
  // transform write below has to move it without one.
  rb->SetEnabled(false);
  thing->transform()->SetPosition(Vector3(0, 0, 0));
  Steps(2);
  EXPECT_TRUE(Log(volume)->triggers.empty()) << "two body-less colliders do not meet";
  EXPECT_TRUE(Physics::CheckBox(Vector3(0, 0, 0), Vector3(0.1f)));
  // Nothing moves here: gaining a body is enough for an overlap that already exists to be
  // reported.
  rb->SetEnabled(true);
  Steps(2);
  EXPECT_EQ(Log(volume)->triggers, std::vector<std::string>{"thing"});
}

// Changes the world from inside contact callbacks while other contacts of the same step may still
// be waiting for delivery. Delivery has to skip sides that have since been switched off or
// destroyed.
TEST_F(PhysicsWorld, CallbacksMayDespawnOrDestroyEitherSide) {
  // 10 high, which covers the balls at y = -3, -1, 1 and 3. They fly side by side and arrive in
  // the same step.
  GameObject* wall = Box("wall", Vector3(5, 0, 0), Vector3(1, 10, 10));
  std::vector<GameObject*> balls;
  for (int i = 0; i < 4; ++i)
    balls.push_back(Ball("b" + std::to_string(i), Vector3(0, 2.0f * i - 3, 0), 0.25f, Vector3(10, 0, 0)));
  // The wall despawns the first ball it meets and destroys the second; the third despawns the wall.
  int seen = 0;
  Log(wall)->onCollision = [&](const Collision& c) {
    ++seen;
    if (seen == 1) c.gameObject->SetActive(false);
    // Destroys the object during its own notification. An entry of the ball list may dangle from
    // here on, so the list is not read after the steps.
    if (seen == 2) world.DestroyImmediate(c.gameObject);
  };
  Log(balls[2])->onCollision = [&](const Collision&) { wall->SetActive(false); };
  Steps(40);
  // A lower bound, because the order in which contacts are delivered decides how many balls the
  // wall meets before it is switched off.
  EXPECT_GE(seen, 1);
  // Holds only if the third ball received its callback, since nothing else deactivates the wall.
  EXPECT_FALSE(wall->activeSelf());
  // Nothing still in the world was told about something that no longer exists.
  EXPECT_EQ(world.System<PhysicsSystem>().touchingPairCount(), 0);
}

TEST_F(PhysicsWorld, DestroyedObjectsAndWorldTeardownAreSafe) {
  GameObject* a = Box("a", Vector3(0, 0, 0), Vector3(1, 1, 1), true);
  GameObject* b = Ball("b", Vector3(0, 0, 0), 0.3f, Vector3(0, 0, 0));
  // Gives the pair time to be recorded as touching, so the destruction below hits a live contact
  // and not merely two colliders.
  Steps(2);
  world.Destroy(a);
  Steps(2);
  // The ball alone is left. It stays in the world until the fixture is torn down, which covers
  // destroying a world that still has colliders.
  EXPECT_EQ(world.System<PhysicsSystem>().colliderCount(), 1);
  (void)b;
}

// Casting from the component base must recognise both concrete colliders as colliders and tell the
// body from them, without mistaking a plain script component for either.
TEST_F(PhysicsWorld, PhysicsComponentsAreToldApartFromEveryOtherComponent) {
  GameObject* g = world.CreateGameObject("parts");
  struct Case {
    const char* name;
    Component* component;
    bool collider, body;
  };
  // Brace initialisation runs from top to bottom, so the components are added to the one object in
  // this order, with both colliders present before the body.
  const Case cases[] = {
      {"box", g->AddComponent<BoxCollider>(), true, false},
      {"sphere", g->AddComponent<SphereCollider>(), true, false},
      {"body", g->AddComponent<Rigidbody>(), false, true},
      {"log", g->AddComponent<ContactLog>(), false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GameObject::As<Collider>(c.component) != nullptr, c.collider) << c.name;
    EXPECT_EQ(GameObject::As<Rigidbody>(c.component) != nullptr, c.body) << c.name;
  }
  // Destroying them one by one leaves the system without a record of any.
  Steps(1);
  // Two colliders on one object are counted separately: the box and the sphere.
  EXPECT_EQ(world.System<PhysicsSystem>().colliderCount(), 2);
  world.DestroyImmediate(g);
  Steps(1);
  EXPECT_EQ(world.System<PhysicsSystem>().colliderCount(), 0);
}

// --- layers and queries -----------------------------------------------------------------------

TEST(PhysicsLayers, NamesMasksAndRegistration) {
  EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
  EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
  EXPECT_EQ(LayerMask::LayerToName(5), "UI");
  EXPECT_EQ(LayerMask::NameToLayer("no such layer"), -1);
  EXPECT_EQ(LayerMask::LayerToName(40), "");
  const int ray = LayerMask::Register("Ray");
  // Indices below 8 are kept for built-in layers such as Default at 0 and UI at 5.
  ASSERT_GE(ray, 8);
  // Registering a name again is not an error when no index is asked for: it returns the index
  // already given.
  EXPECT_EQ(LayerMask::Register("Ray"), ray);
  EXPECT_EQ(LayerMask::NameToLayer("Ray"), ray);
  // A name that is not registered adds no bit to the mask, and the known ones still count.
  EXPECT_EQ(LayerMask::GetMask({"Ray", "UI", "unknown"}), (1 << ray) | (1 << 5));
  // Captures the log only around the two refused registrations, so the count below is one line for
  // each.
  testsupport::LogCapture log;
  EXPECT_EQ(LayerMask::Register("Other", 5), -1) << "layer 5 is taken";
  EXPECT_EQ(LayerMask::Register("Ray", 30), -1) << "the name is taken";
  log.Stop();
  EXPECT_EQ(log.lines.size(), 2u);
}

TEST_F(PhysicsWorld, RaycastHonoursLayerMaskAndTriggers) {
  const int rayLayer = LayerMask::Register("Ray");
  const int enemyLayer = LayerMask::Register("Enemy");
  // Each box is 1 deep, so the front faces lie 0.5 before the centres: 4.5 for this one, 7.5 for
  // the trigger and 11.5 for the last. These are the distances in the table.
  GameObject* near = Box("near", Vector3(0, 0, 5), Vector3(2, 2, 1));
  near->layer = rayLayer;
  GameObject* trig = Box("trig", Vector3(0, 0, 8), Vector3(2, 2, 1), /*trigger=*/true);
  trig->layer = enemyLayer;
  GameObject* far = Box("far", Vector3(0, 0, 12), Vector3(2, 2, 1));
  far->layer = enemyLayer;

  struct Case {
    int mask;
    QueryTriggerInteraction q;
    const char* expected;  // null: no hit
    float distance;
  };
  const Case cases[] = {
      {Physics::AllLayers, QueryTriggerInteraction::UseGlobal, "near", 4.5f},
      {1 << rayLayer, QueryTriggerInteraction::UseGlobal, "near", 4.5f},
      {LayerMask::GetMask({"Enemy"}), QueryTriggerInteraction::Collide, "trig", 7.5f},
      {LayerMask::GetMask({"Enemy"}), QueryTriggerInteraction::Ignore, "far", 11.5f},
      {LayerMask::GetMask({"UI"}), QueryTriggerInteraction::UseGlobal, nullptr, 0.0f},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    // The direction has length 2 on purpose. Distances must come out in world units, so the
    // nearest face is at 4.5 and not at 2.25.
    const bool got = Physics::Raycast(Ray(Vector3(0, 0, 0), Vector3(0, 0, 2)), hit, 200.0f, c.mask, c.q);
    if (!c.expected) {
      EXPECT_FALSE(got) << "mask " << c.mask;
      continue;
    }
    ASSERT_TRUE(got) << c.expected;
    EXPECT_EQ(hit.collider->gameObject->name, c.expected);
    EXPECT_EQ(hit.transform, hit.collider->transform);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    // The ray starts at the origin and runs along z, so the depth of the hit point equals the
    // distance.
    EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
  }
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast(Ray(Vector3(0, 0, 0), Vector3(0, 0, 1)), hit, 4.0f)) << "beyond max distance";
  EXPECT_FALSE(Physics::Raycast(Ray(Vector3(0, 0, 0), Vector3(0, 0, -1)), hit)) << "behind the origin";
  // Starts at z = 9, behind the trigger's far face at 8.5, and ends beyond the face at 11.5. The
  // next segment stops at 11, just before it.
  EXPECT_TRUE(Physics::Linecast(Vector3(0, 0, 9), Vector3(0, 0, 13), hit, 1 << enemyLayer));
  EXPECT_EQ(hit.collider->gameObject, far);
  EXPECT_FALSE(Physics::Linecast(Vector3(0, 0, 9), Vector3(0, 0, 11), hit, 1 << enemyLayer));
  // A ray that starts inside a collider does not report it.
  ASSERT_TRUE(Physics::Raycast(Ray(Vector3(0, 0, 5), Vector3(0, 0, 1)), hit, 200.0f, 1 << rayLayer | 1 << enemyLayer,
                               QueryTriggerInteraction::Ignore));
  // The nearer box's layer is in the mask, yet it is passed over because the ray begins at its
  // centre. The trigger at z = 8 is left out by the Ignore setting.
  EXPECT_EQ(hit.collider->gameObject, far);
}

TEST_F(PhysicsWorld, CheckBoxAndOverlapBoxHonourLayers) {
  const int big = LayerMask::Register("BigEnemy");
  const int grow = LayerMask::Register("GrowEnemy");
  GameObject* b = Box("big", Vector3(0, 0, 20), Vector3(2, 2, 2));
  b->layer = big;
  GameObject* g = Box("grow", Vector3(2.5f, 0, 20), Vector3(1, 1, 1));
  g->layer = grow;

  // The second argument is a half extent: from 21.2 the query reaches back to 20.7, inside the big
  // box that ends at z = 21. From 21.6 it reaches 21.1 and misses.
  EXPECT_TRUE(Physics::CheckBox(Vector3(0, 0, 21.2f), Vector3(0.5f), Quat::Identity(), 1 << big));
  EXPECT_FALSE(Physics::CheckBox(Vector3(0, 0, 21.6f), Vector3(0.5f), Quat::Identity(), 1 << big))
      << "0.1 short of the big box";
  EXPECT_FALSE(Physics::CheckBox(Vector3(0, 0, 20), Vector3(0.5f), Quat::Identity(), 1 << grow))
      << "the grow enemy is 2 away";
  // Reaches x = 3.2, while the grow box begins at x = 2.
  EXPECT_TRUE(Physics::CheckBox(Vector3(0, 0, 20), Vector3(3.2f), Quat::Identity(), 1 << grow));

  std::vector<Collider*> found;
  EXPECT_EQ(Physics::OverlapBox(Vector3(0, 0, 20), Vector3(3.2f), found), 2);
  EXPECT_EQ(found.size(), 2u);
  // Reuses the vector from the query before. Its earlier contents are replaced, not added to, so
  // one entry remains.
  EXPECT_EQ(Physics::OverlapBox(Vector3(0, 0, 20), Vector3(3.2f), found, Quat::Identity(), 1 << big), 1);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->gameObject, b);
  // A rotated box reaches further along its diagonal.
  EXPECT_FALSE(Physics::CheckBox(Vector3(2.2f, 0, 20), Vector3(0.1f, 0.5f, 1.5f), Quat::Identity(), 1 << big));
  // Turned 90 degrees about y, the half extent of 1.5 lies along x and reaches back from 2.2 to
  // 0.7, inside the box that ends at x = 1. Unturned, the reach is 0.1 and stops at 2.1.
  EXPECT_TRUE(Physics::CheckBox(Vector3(2.2f, 0, 20), Vector3(0.1f, 0.5f, 1.5f), Quat::Euler(0, 90, 0), 1 << big));
  // A layer changed at run time is honoured by the next query.
  b->layer = grow;
  // Passes the new layer to the engine without running a step.
  Physics::SyncTransforms();
  EXPECT_FALSE(Physics::CheckBox(Vector3(0, 0, 20), Vector3(0.5f), Quat::Identity(), 1 << big));
}

TEST_F(PhysicsWorld, IgnoredLayersNeitherTouchNorReport) {
  const int a = LayerMask::Register("Bullet");
  const int b = LayerMask::Register("Wall");
  Physics::IgnoreLayerCollision(a, b, true);
  // Asked with the layers swapped: the setting belongs to the pair, not to an order.
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(b, a));
  GameObject* wall = Box("wall", Vector3(5, 0, 0), Vector3(1, 4, 4));
  wall->layer = b;
  GameObject* ball = Ball("ball", Vector3(0, 0, 0), 0.25f, Vector3(20, 0, 0));
  ball->layer = a;
  Steps(25);
  EXPECT_GT(ball->transform()->position().x, 6.0f);
  EXPECT_TRUE(Log(wall)->collisions.empty());
  EXPECT_TRUE(Physics::CheckBox(Vector3(5, 0, 0), Vector3(0.1f), Quat::Identity(), 1 << b)) << "queries unaffected";
  // Allows the pair again. The ball still moves at 20 m/s, so the second flight differs from the
  // first in this setting alone, and now the wall stops it.
  Physics::IgnoreLayerCollision(a, b, false);
  ball->transform()->SetPosition(Vector3(0, 0, 0));
  Steps(25);
  EXPECT_LT(ball->transform()->position().x, 5.0f);
}

TEST_F(PhysicsWorld, CollidersFollowScaleCentreAndSizeChanges) {
  GameObject* g = Box("g", Vector3(0, 0, 0), Vector3(1, 1, 1));
  auto* c = g->GetComponent<BoxCollider>();
  EXPECT_FALSE(Physics::CheckBox(Vector3(0, 1.2f, 0), Vector3(0.1f)));
  // Three times as tall, the box reaches y = 1.5. The probe spans 1.1 to 1.3, above the old top at
  // 0.5.
  g->transform()->SetLocalScale(Vector3(1, 3, 1));
  Physics::SyncTransforms();
  EXPECT_TRUE(Physics::CheckBox(Vector3(0, 1.2f, 0), Vector3(0.1f)));
  // Centre and size are local values to which the transform's scale still applies. The z scale is
  // 1, so the box moves to z = 10.
  c->center = Vector3(0, 0, 10);
  c->size = Vector3(0.2f);
  Physics::SyncTransforms();
  // The old place has to be empty, which shows that the shape moved rather than being added a
  // second time.
  EXPECT_FALSE(Physics::CheckBox(Vector3(0, 0, 0), Vector3(0.2f)));
  EXPECT_TRUE(Physics::CheckBox(Vector3(0, 0, 10), Vector3(0.05f)));
}

// Every field a script writes between steps is applied at the next step, however the bookkeeping
// tells changed colliders from unchanged ones: a ball flies at a wall; one field is written before
// it gets there, and the outcome shows whether the write was seen.

struct Outcome {
  Vector3 position{0.0f}, velocity{0.0f};
  // Whether the ball's log has any collision; contacts with a trigger do not count.
  bool bounced = false;
};

struct FieldCase {
  const char* name;
  // Writes the field under test between two steps. The layer passed in is one the ball's layer
  // ignores.
  std::function<void(GameObject* ball, GameObject* wall, int freeLayer)> change;
  // True if the flight ended as it can only end when the write took effect. It has to be false for
  // a flight without the write.
  std::function<bool(const Outcome&)> seen;
};

// Takes parameters but not the world fixture, because one test needs two independent worlds.
class PhysicsFieldWrite : public ::testing::TestWithParam<FieldCase> {
 protected:
  // Runs one complete flight in its own world, with or without the case's write, and returns how
  // it ended. Both flights share this code, so a difference in outcome comes from the write.
  static Outcome Fly(bool change) {
    World world;
    const int ballLayer = LayerMask::Register("FieldBall");
    const int freeLayer = LayerMask::Register("FieldFree");
    Physics::IgnoreLayerCollision(ballLayer, freeLayer, true);
    // An otherwise empty parent at the origin, so that cases can move or scale the wall through
    // its parent without touching the wall's own transform.
    GameObject* holder = world.CreateGameObject("holder");
    GameObject* wall = world.CreateGameObject("wall", holder->transform());
    wall->transform()->SetLocalPosition(Vector3(3, 0, 0));
    auto* box = wall->AddComponent<BoxCollider>();
    // With its centre at x = 3, the wall's near face is at 2.7, and the ball of radius 0.25 turns
    // round at about x = 2.45.
    box->size = Vector3(0.6f, 2, 2);
    box->bounciness = 1.0f;
    GameObject* ball = world.CreateGameObject("ball");
    ball->layer = ballLayer;
    auto* sphere = ball->AddComponent<SphereCollider>();
    sphere->radius = 0.25f;
    sphere->bounciness = 1.0f;
    auto* rb = ball->AddComponent<Rigidbody>();
    rb->useGravity = false;
    rb->angularDrag = 0.0f;
    rb->SetVelocity(Vector3(6, 0, 0));
    auto* log = ball->AddComponent<ContactLog>();
    PhysicsSystem& physics = world.System<PhysicsSystem>();
    // Five steps of 0.12 m bring the ball to x = 0.6, well short of the wall. The colliders are in
    // the world by then, so the write has to update existing engine data.
    for (int i = 0; i < 5; ++i) physics.OnFixedStep(0.02f);
    if (change) GetParam().change(ball, wall, freeLayer);
    // Forty more steps make 5.4 m of travel in all. A ball that passes the wall ends near x = 5.4;
    // one that bounces at 2.45 ends near -0.5.
    for (int i = 0; i < 40; ++i) physics.OnFixedStep(0.02f);
    Outcome o;
    o.position = ball->transform()->position();
    o.velocity = rb->velocity();
    o.bounced = !log->collisions.empty();
    return o;
  }
};

TEST_P(PhysicsFieldWrite, IsAppliedAtTheNextStep) {
  const Outcome unchanged = Fly(false);
  ASSERT_TRUE(unchanged.bounced) << "the ball must bounce off the wall when nothing is written";
  ASSERT_LT(unchanged.velocity.x, -5.0f);
  // Guards the table itself: a predicate that also accepts the untouched flight would pass without
  // proving anything.
  ASSERT_FALSE(GetParam().seen(unchanged)) << "the case cannot tell a seen write from a missed one";
  EXPECT_TRUE(GetParam().seen(Fly(true)));
}

// The limits on x separate the outcomes: above 4 the ball went through, below 1 it stopped soon
// after the write near 0.6, and below -1.4 it turned back early. With a wall 2 thick the ball
// turns at 1.75 and ends near -1.9, against -0.5 for the usual wall.
const FieldCase kFieldCases[] = {
    {"WallTrigger", [](GameObject*, GameObject* w, int) { w->GetComponent<BoxCollider>()->isTrigger = true; },
     [](const Outcome& o) { return !o.bounced && o.position.x > 4.0f; }},
    {"WallLayer", [](GameObject*, GameObject* w, int free) { w->layer = free; },
     [](const Outcome& o) { return !o.bounced && o.position.x > 4.0f; }},
    {"WallCentre", [](GameObject*, GameObject* w, int) { w->GetComponent<BoxCollider>()->center = Vector3(0, 5, 0); },
     [](const Outcome& o) { return !o.bounced; }},
    // Thicker, the wall turns the ball back sooner.
    {"WallSize", [](GameObject*, GameObject* w, int) { w->GetComponent<BoxCollider>()->size = Vector3(2, 2, 2); },
     [](const Outcome& o) { return o.bounced && o.position.x < -1.4f; }},
    {"WallBounciness",
     [](GameObject* b, GameObject* w, int) {
       // Both sides are set to zero. With the ball left at 1, the average would return half the
       // speed, 3 m/s, well over the limit of 0.5.
       w->GetComponent<BoxCollider>()->bounciness = 0.0f;
       b->GetComponent<SphereCollider>()->bounciness = 0.0f;
     },
     [](const Outcome& o) { return o.bounced && std::fabs(o.velocity.x) < 0.5f; }},
    {"WallMoved", [](GameObject*, GameObject* w, int) { w->transform()->SetPosition(Vector3(3, 0, 9)); },
     [](const Outcome& o) { return !o.bounced; }},
    {"WallParentMoved",
     [](GameObject*, GameObject* w, int) { w->transform()->parent()->SetPosition(Vector3(0, 0, 9)); },
     [](const Outcome& o) { return !o.bounced; }},
    {"WallParentScaled",
     [](GameObject*, GameObject* w, int) { w->transform()->parent()->SetLocalScale(Vector3(10, 1, 1)); },
     [](const Outcome& o) { return !o.bounced && o.position.x > 4.0f; }},
    {"BallRadius", [](GameObject* b, GameObject*, int) { b->GetComponent<SphereCollider>()->radius = 1.0f; },
     [](const Outcome& o) { return o.bounced && o.position.x < -1.4f; }},
    {"BallDrag", [](GameObject* b, GameObject*, int) { b->GetComponent<Rigidbody>()->drag = 20.0f; },
     [](const Outcome& o) { return !o.bounced && o.velocity.x < 1.0f; }},
    {"BallGravity", [](GameObject* b, GameObject*, int) { b->GetComponent<Rigidbody>()->useGravity = true; },
     [](const Outcome& o) { return o.position.y < -1.0f; }},
    {"BallFrozenX",
     [](GameObject* b, GameObject*, int) {
       b->GetComponent<Rigidbody>()->constraints = RigidbodyConstraints::FreezePositionX;
     },
     [](const Outcome& o) { return !o.bounced && o.position.x < 1.0f; }},
    {"BallKinematic", [](GameObject* b, GameObject*, int) { b->GetComponent<Rigidbody>()->isKinematic = true; },
     [](const Outcome& o) { return !o.bounced && o.position.x < 1.0f; }},
    // A force of 0.3 N stops a ball of 1 g within the step; one of 1 kg keeps going.
    {"BallMass",
     [](GameObject* b, GameObject*, int) {
       auto* rb = b->GetComponent<Rigidbody>();
       // The force defaults to a continuous one, so it changes the speed by 0.3 * 0.02 / 0.001 = 6
       // m/s, exactly the launch speed. With a mass of 1 kg the change would be 0.006 m/s.
       rb->mass = 0.001f;
       rb->AddForce(Vector3(-0.3f, 0, 0));
     },
     [](const Outcome& o) { return !o.bounced && std::fabs(o.velocity.x) < 1.0f; }},
    // Written while the collider is out of the world, the field is applied when it comes back.
    {"WallTriggerWhileOff",
     [](GameObject*, GameObject* w, int) {
       auto* box = w->GetComponent<BoxCollider>();
       // The write happens between leaving the world and re-entering it, so no step sees the
       // collider disabled. Coming back must read the field afresh.
       box->SetEnabled(false);
       box->isTrigger = true;
       box->SetEnabled(true);
     },
     [](const Outcome& o) { return !o.bounced && o.position.x > 4.0f; }},
    // Compound writes count as writes.
    {"BallFrozenXByBits",
     [](GameObject* b, GameObject*, int) {
       b->GetComponent<Rigidbody>()->constraints |= RigidbodyConstraints::FreezePositionX;
     },
     [](const Outcome& o) { return !o.bounced && o.position.x < 1.0f; }},
    // Written and written back before the step: nothing to apply, and nothing goes wrong.
    {"WallTriggerAndBack",
     [](GameObject*, GameObject* w, int) {
       auto* box = w->GetComponent<BoxCollider>();
       box->isTrigger = true;
       box->isTrigger = false;
       // This write makes the case observable, as the trigger flag ends where it began. The ball
       // must still bounce, and earlier, off the thicker wall.
       box->size = Vector3(2, 2, 2);
     },
     [](const Outcome& o) { return o.bounced && o.position.x < -1.4f; }},
};

// The names go to the test framework unchanged, so the table may use only letters, digits and
// underscores, with no spaces.
INSTANTIATE_TEST_SUITE_P(Fields, PhysicsFieldWrite, ::testing::ValuesIn(kFieldCases),
                         [](const ::testing::TestParamInfo<FieldCase>& p) { return std::string(p.param.name); });

// A kinematic box pushed step after step follows its Transform's turns, moves and size changes
// exactly, however many pushes share a rotation; a probe beside one end of it tells.
TEST_F(PhysicsWorld, AKinematicBoxFollowsTurnsMovesAndResizes) {
  GameObject* bar = Box("bar", Vector3(0, 0, 0), Vector3(4, 1, 0.5f));
  auto* rb = bar->AddComponent<Rigidbody>();
  rb->isKinematic = true;
  auto* box = bar->GetComponent<BoxCollider>();
  struct Pose {
    Vector3 position;
    float yaw;     // degrees
    float length;  // of the box along its own x
    // Probe centres that must and must not meet the box. The outside probe sits where the box
    // would reach if it had kept a wrong turn, or beside it.
    Vector3 inside, outside;
  };
  // The steps change one thing at a time or several at once: turn only, move only with the same
  // turn, length only, then moves combined with turns. For length 8 at z = 5 and yaw 90 the end is
  // at z = 9, so the probe at 8.8 meets it; with the old length 4 the end would be at 7.
  const Pose poses[] = {
      {{0, 0, 0}, 0, 4, {1.8f, 0, 0}, {0, 0, 1.8f}},      {{0, 0, 0}, 90, 4, {0, 0, 1.8f}, {1.8f, 0, 0}},
      {{10, 0, 0}, 90, 4, {10, 0, -1.8f}, {11.8f, 0, 0}}, {{10, 0, 5}, 90, 4, {10, 0, 6.8f}, {11.8f, 0, 5}},
      {{10, 0, 5}, 90, 8, {10, 0, 8.8f}, {11.8f, 0, 5}},  {{20, 0, 0}, 90, 8, {20, 0, -3.8f}, {23.8f, 0, 0}},
      {{20, 0, 0}, 0, 8, {23.8f, 0, 0}, {20, 0, 3.8f}},   {{-5, 0, 0}, 0, 8, {-8.8f, 0, 0}, {-5, 0, 3.8f}},
  };
  // The same box goes through the poses in order, so each one starts from the state the previous
  // one left in the engine.
  for (const Pose& p : poses) {
    bar->transform()->SetPositionAndRotation(p.position, Quat::Euler(Vector3(0, p.yaw, 0)));
    box->size = Vector3(p.length, 1, 0.5f);
    Steps(1);
    EXPECT_TRUE(Physics::CheckBox(p.inside, Vector3(0.05f))) << p.position.x << " " << p.position.z << " yaw " << p.yaw;
    EXPECT_FALSE(Physics::CheckBox(p.outside, Vector3(0.05f)))
        << p.position.x << " " << p.position.z << " yaw " << p.yaw;
  }
}

// A write from a notification, after the step's sync, is applied at the next one: a wall that
// turns into a trigger when first hit lets the ball through on its way back.
TEST_F(PhysicsWorld, AFieldWrittenByANotificationIsAppliedAtTheNextStep) {
  GameObject* left = Box("left", Vector3(-3, 0, 0), Vector3(0.6f, 2, 2));
  GameObject* right = Box("right", Vector3(3, 0, 0), Vector3(0.6f, 2, 2));
  for (GameObject* w : {left, right}) w->GetComponent<BoxCollider>()->bounciness = 1.0f;
  GameObject* ball = Ball("ball", Vector3(0, 0, 0), 0.25f, Vector3(6, 0, 0));
  ball->GetComponent<SphereCollider>()->bounciness = 1.0f;
  // Runs while the contact is being reported, when the bounce of this step is already under way.
  // The ball therefore still turns back from this hit.
  Log(right)->onCollision = [right](const Collision&) { right->GetComponent<BoxCollider>()->isTrigger = true; };
  // 18 m of travel: 2.45 to the right wall, 4.9 to the left one, and the remaining 10.65 carry the
  // ball to about x = 8.
  Steps(150);  // right, left, then through where the right wall stood
  // The right wall appears once: on the second pass it is a trigger and no longer enters the
  // collision list. The extra parentheses keep the comma inside the braces from splitting the
  // macro's arguments.
  EXPECT_EQ(Log(ball)->collisions, (std::vector<std::string>{"right", "left"}));
  EXPECT_GT(ball->transform()->position().x, 4.0f);
}

// Settings of the whole world reach every body: the gravity, and the step length the drag is
// converted with.
TEST_F(PhysicsWorld, GravityWrittenMidFlightReachesEveryBody) {
  world.System<PhysicsSystem>().SetGravity(Vector3(0.0f));
  GameObject* a = Ball("a", Vector3(0, 0, 0), 0.1f, Vector3(0.0f));
  GameObject* b = Ball("b", Vector3(5, 0, 0), 0.1f, Vector3(0.0f));
  for (GameObject* g : {a, b}) Body(g)->useGravity = true;
  // The bodies use gravity while it is zero, so they are already simulated with the old value when
  // it changes.
  Steps(5);
  EXPECT_EQ(a->transform()->position().y, 0.0f);
  world.System<PhysicsSystem>().SetGravity(Vector3(0, -10, 0));
  Steps(1);
  // 10 m/s2 over one 0.02 s step gives 0.2 m/s. Both bodies are checked, since updating only one
  // of them would be easy to overlook.
  for (GameObject* g : {a, b}) EXPECT_NEAR(Body(g)->velocity().y, -0.2f, 1e-5f) << g->name;
}

TEST_F(PhysicsWorld, DragFollowsAChangeOfStepLength) {
  GameObject* a = Ball("a", Vector3(0, 0, 0), 0.1f, Vector3(10, 0, 0));
  Body(a)->drag = 5.0f;
  Steps(3);
  const float before = Body(a)->velocity().x;
  // Steps the system directly to choose a length twice the usual one. The factor becomes 1 / 1.2;
  // a factor kept from the earlier 0.02 s steps would be 1 / 1.1 and fail the check.
  world.System<PhysicsSystem>().OnFixedStep(0.04f);
  // 1 / (1 + drag * dt) of the speed is kept per step, whatever the step's length.
  EXPECT_NEAR(Body(a)->velocity().x, before / (1.0f + 5.0f * 0.04f), 1e-4f);
}

// A body's velocity reads and writes go to the engine's body only while its collider is in the
// world with it; outside, the last velocity is kept and given back on the way in.
TEST_F(PhysicsWorld, AVelocityIsKeptWhileTheBodyIsOutOfTheWorld) {
  GameObject* ball = Ball("ball", Vector3(0, 0, 0), 0.1f, Vector3(5, 0, 0));
  Rigidbody* rb = Body(ball);
  auto* sphere = ball->GetComponent<SphereCollider>();
  Steps(1);
  sphere->SetEnabled(false);
  // Compared exactly, since the stored value is handed back and not computed again.
  EXPECT_EQ(rb->velocity(), Vector3(5, 0, 0));
  // Written while there is no engine body to receive it, so the component has to keep it until the
  // collider returns.
  rb->SetVelocity(Vector3(1, 2, 3));
  const Vector3 parked = ball->transform()->position();
  Steps(2);
  EXPECT_EQ(rb->velocity(), Vector3(1, 2, 3));
  // The velocity is not zero, yet nothing moves: without a collider in the world the body is not
  // integrated.
  EXPECT_EQ(ball->transform()->position(), parked);
  sphere->SetEnabled(true);
  Steps(1);
  EXPECT_EQ(rb->velocity(), Vector3(1, 2, 3));
  // One step at the y speed of 2 m/s is 0.04 m, so the stored velocity was really given to the
  // engine and not just echoed by the getter.
  EXPECT_NEAR(ball->transform()->position().y, parked.y + 0.04f, 1e-5f);
  // Without its body the collider rests; the body keeps what it was given.
  rb->SetEnabled(false);
  // The other half of the pair is missing now, the body instead of the collider, and a write has
  // to survive in the same way.
  rb->SetVelocity(Vector3(4, 0, 0));
  const Vector3 resting = ball->transform()->position();
  Steps(2);
  EXPECT_EQ(ball->transform()->position(), resting);
  EXPECT_EQ(rb->velocity(), Vector3(4, 0, 0));
  rb->SetEnabled(true);
  Steps(1);
  // 4 m/s for one step of 0.02 s.
  EXPECT_NEAR(ball->transform()->position().x, resting.x + 0.08f, 1e-5f);
  // A whole object switched off and on again, as pools do.
  ball->SetActive(false);
  EXPECT_EQ(rb->velocity(), Vector3(4, 0, 0));
  // Replaces the velocity kept from before the deactivation. Activation must hand over this newer
  // one.
  rb->SetVelocity(Vector3(0, 0, 7));
  EXPECT_EQ(rb->velocity(), Vector3(0, 0, 7));
  ball->SetActive(true);
  const Vector3 back = ball->transform()->position();
  Steps(1);
  EXPECT_EQ(rb->velocity(), Vector3(0, 0, 7));
  EXPECT_NEAR(ball->transform()->position().z, back.z + 0.14f, 1e-5f);
}

struct RayBoxCase {
  const char* name;
  Vector3 turn;  // Euler degrees of the 2 x 2 x 2 box at the origin
  Vector3 origin, direction;
  bool hits;
  float distance;  // to the entry point
  // Outward normal of the face that is hit. It need not have unit length here, as the test
  // normalises it. Misses leave it zero.
  Vector3 normal;
};

class PhysicsRayBox : public PhysicsWorld, public ::testing::WithParamInterface<RayBoxCase> {};

TEST_P(PhysicsRayBox, EntersTheExactBox) {
  const RayBoxCase& k = GetParam();
  GameObject* box = Box("box", Vector3(0.0f), Vector3(2.0f));
  // Turned after the collider was made and with no step before the ray, so the query has to see
  // the new rotation by itself.
  box->transform()->SetEulerAngles(k.turn);
  RaycastHit hit;
  const bool got = Physics::Raycast(k.origin, k.direction, hit, 20.0f);
  ASSERT_EQ(got, k.hits);
  // A miss has no distance or normal to check, and normalising its zero normal would divide by
  // zero.
  if (!got) return;
  EXPECT_NEAR(hit.distance, k.distance, 1e-4f);
  EXPECT_NEAR(glm::length(hit.point - (k.origin + glm::normalize(k.direction) * k.distance)), 0.0f, 1e-4f);
  // A dot product above 0.9999 allows less than one degree between the two normals.
  EXPECT_GT(glm::dot(hit.normal, glm::normalize(k.normal)), 0.9999f);
  // The segment that ends just short of the face misses; one just past it hits.
  EXPECT_FALSE(Physics::Linecast(k.origin, k.origin + glm::normalize(k.direction) * (k.distance - 1e-3f), hit));
  // With the segment above, this brackets the entry point to a millimetre on either side, and
  // checks that segments and rays agree on the face.
  EXPECT_TRUE(Physics::Linecast(k.origin, k.origin + glm::normalize(k.direction) * (k.distance + 1e-3f), hit));
}

INSTANTIATE_TEST_SUITE_P(
    Rays, PhysicsRayBox,
    ::testing::Values(
        RayBoxCase{"face on", Vector3(0), Vector3(0, 0, -5), Vector3(0, 0, 1), true, 4.0f, Vector3(0, 0, -1)},
        RayBoxCase{"from the side", Vector3(0), Vector3(6, 0.5f, 0.3f), Vector3(-1, 0, 0), true, 5.0f,
                   Vector3(1, 0, 0)},
        // Just beside the face: a miss, however near.
        RayBoxCase{"beside", Vector3(0), Vector3(1.001f, 0, -5), Vector3(0, 0, 1), false, 0.0f, Vector3(0)},
        RayBoxCase{"oblique", Vector3(0), Vector3(-4, 0, -3), Vector3(4, 0, 3), true, 5.0f - 1.0f / 0.8f,
                   Vector3(-1, 0, 0)},
        // Turned 45 degrees about y: the corner at z = -sqrt(2) faces the ray.
        RayBoxCase{"turned corner", Vector3(0, 45, 0), Vector3(0.2f, 0, -5), Vector3(0, 0, 1), true,
                   5.0f - (1.41421356f - 0.2f), Vector3(1, 0, -1)},
        RayBoxCase{"from inside", Vector3(0), Vector3(0, 0, 0), Vector3(0, 0, 1), false, 0.0f, Vector3(0)}),
    testsupport::ByNameField());

// Two boxes with the same faces give the same distance. The tie goes to the one created earlier,
// which keeps results repeatable.
TEST_F(PhysicsWorld, RaysAtBoxesInTheSamePlaceHitTheFirstMade) {
  GameObject* first = Box("first", Vector3(0, 0, 5), Vector3(2.0f));
  GameObject* second = Box("second", Vector3(0, 0, 5), Vector3(2.0f));
  Box("behind", Vector3(0, 0, 9), Vector3(2.0f));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 1), hit, 20.0f));
  EXPECT_EQ(hit.collider->gameObject, first);
  // With the first box out of the world the other one must answer, not the box behind it, whose
  // face is 8 away.
  first->SetActive(false);
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 1), hit, 20.0f));
  EXPECT_EQ(hit.collider->gameObject, second);
  EXPECT_NEAR(hit.distance, 4.0f, 1e-5f);
}

TEST_F(PhysicsWorld, QueriesWorkWithoutAnyStep) {
  GameObject* g = world.CreateGameObject("button");
  auto* c = g->AddComponent<BoxCollider>();
  c->size = Vector3(2, 0.2f, 2);
  // Moved after the collider was added, with neither a step nor an explicit sync before the ray.
  // The query has to find the box at its new place.
  g->transform()->SetPosition(Vector3(3, 0, 3));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray(Vector3(3, 10, 3), Vector3(0, -1, 0)), hit, 200.0f));
  // The box is 0.2 high and centred at y = 0, so a ray from above meets its top at 0.1.
  EXPECT_NEAR(hit.point.y, 0.1f, 1e-3f);
}

}  // namespace
