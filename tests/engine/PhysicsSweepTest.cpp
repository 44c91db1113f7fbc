// Fast bodies: what a step without a sweep may miss, and the exact sweep of fast spheres.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics.h"
#include "support/ParamNames.h"
#include "support/PhysicsTestWorld.h"

namespace {

using physicstest::PhysicsWorld;

// --- fast bodies ------------------------------------------------------------------------------

// Positions are tested once per step, with no sweep: the limits that scene data must respect.

struct WallCase {
  float speed;      // m/s of a 0.1 m sphere
  float thickness;  // of the wall, m
  bool passes;
};

class PhysicsWall : public PhysicsWorld, public ::testing::WithParamInterface<WallCase> {};

TEST_P(PhysicsWall, ASphereCrossesAWallOnlyWhenAStepIsLongerThanHalfItsThickness) {
  const WallCase c = GetParam();
  GameObject* wall = Box("wall", Vector3(0, 0, 10), Vector3(4, 4, c.thickness));
  wall->GetComponent<BoxCollider>()->bounciness = 1.0f;
  GameObject* ball = Ball("ball", Vector3(0, 0, 0), 0.1f, Vector3(0, 0, c.speed));
  ball->GetComponent<SphereCollider>()->bounciness = 1.0f;
  Steps(25);
  const float z = ball->transform()->position().z;
  if (c.passes) {
    EXPECT_GT(z, 10.0f + 0.5f * c.thickness);
  } else {
    EXPECT_LT(z, 10.0f - 0.5f * c.thickness);
    EXPECT_NEAR(Body(ball)->velocity().z, -c.speed, 0.05f * c.speed) << "and it bounces at full speed";
    EXPECT_EQ(Log(wall)->collisions.size(), 1u);
  }
}

// 150 m/s is 3 m a step, three thicknesses of a 1 m wall; 40 m/s, the bullets' speed, is 0.8 m a step
// against the game's 2 m walls.
INSTANTIATE_TEST_SUITE_P(Speeds, PhysicsWall,
                         ::testing::Values(WallCase{150.0f, 1.0f, true}, WallCase{40.0f, 2.0f, false},
                                           WallCase{40.0f, 1.0f, false}),
                         testsupport::NamedBy([](const WallCase& c) {
                           return testsupport::Num(c.speed) + " through " + testsupport::Num(c.thickness);
                         }));

TEST_F(PhysicsWorld, ATriggerThinnerThanAStepCanBeMissed) {
  // 40 m/s is 0.8 m per step: the 0.05 m volume lies between two positions of the ball.
  GameObject* volume = Box("volume", Vector3(0, 0, 1.1f), Vector3(4, 4, 0.05f), /*trigger=*/true);
  GameObject* ball = Ball("ball", Vector3(0, 0, 0), 0.1f, Vector3(0, 0, 40));
  Steps(5);
  EXPECT_GT(ball->transform()->position().z, 3.0f) << "a trigger never stops the ball";
  EXPECT_NEAR(Body(ball)->velocity().z, 40.0f, 1e-3f);
  EXPECT_TRUE(Log(volume)->triggers.empty());
}

// --- swept spheres ----------------------------------------------------------------------------
//
// Spheres that neither turn, fall nor slow down, against frictionless boxes (bullets against walls
// and enemies) are swept along their motion: nothing is crossed at any speed, and the bounce is
// exact.

struct ShotCase {
  const char* name;
  Vector3 boxSize;
  bool kinematic;
  float speed;
  float yawDegrees;   // of the shot; 0 is straight at the box along +z
  float offsetX;      // of the shot's line from the box's centre
  Vector3 boxTurn;    // Euler degrees of the box
  Vector3 expectDir;  // of the ball after the bounce (normalised in the check)
};

class SweepWorld : public PhysicsWorld {
 protected:
  GameObject* Bullet(const std::string& name, const Vector3& pos, float radius, const Vector3& velocity) {
    GameObject* g = Ball(name, pos, radius, Vector3(0.0f));
    auto* rb = Body(g);
    rb->mass = 1.5f;
    rb->constraints = RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionY;
    rb->SetVelocity(velocity);
    auto* c = g->GetComponent<SphereCollider>();
    c->bounciness = 1.0f;
    c->friction = 0.0f;
    c->bounceCombine = PhysicMaterialCombine::Maximum;
    c->frictionCombine = PhysicMaterialCombine::Minimum;
    return g;
  }
  GameObject* Target(const std::string& name, const Vector3& pos, const Vector3& size, bool kinematic,
                     const Vector3& turn = Vector3(0.0f)) {
    GameObject* g = Box(name, pos, size);
    g->transform()->SetEulerAngles(turn);
    if (kinematic) g->AddComponent<Rigidbody>()->isKinematic = true;
    return g;
  }
  /// Steps until `done` or `limit` steps; true when done.
  bool StepUntil(int limit, const std::function<bool()>& done) {
    for (int i = 0; i < limit; ++i) {
      Steps(1);
      if (done()) return true;
    }
    return false;
  }
  int SweptCount() { return world.System<PhysicsSystem>().sweptBodyCount(); }
};

class PhysicsSweep : public SweepWorld, public ::testing::WithParamInterface<ShotCase> {};

TEST_P(PhysicsSweep, ShotsBounceOffTheSurfaceAtTheirSpeed) {
  const ShotCase& k = GetParam();
  const Vector3 boxAt(0, 0, 10);
  GameObject* box = Target("box", boxAt, k.boxSize, k.kinematic, k.boxTurn);
  const float yaw = glm::radians(k.yawDegrees);
  const Vector3 dir(std::sin(yaw), 0.0f, std::cos(yaw));
  const Vector3 start = boxAt + Vector3(k.offsetX, 0, 0) - dir * 8.0f;
  GameObject* ball = Bullet("ball", start, 0.3f, dir * k.speed);
  Vector3 minDistance(1e9f);
  const bool bounced = StepUntil(200, [&] {
    // The ball's centre never comes nearer to the box's middle than the box's surface allows.
    const Vector3 local = glm::inverse(box->transform()->rotation()) * (ball->transform()->position() - boxAt);
    minDistance = glm::min(minDistance, glm::abs(local));
    return !Log(ball)->collisions.empty() && glm::length(ball->transform()->position() - start) > 9.0f;
  });
  ASSERT_TRUE(bounced) << "no bounce";
  EXPECT_EQ(SweptCount(), 1);
  const Vector3 half = k.boxSize * 0.5f;
  EXPECT_TRUE(minDistance.x >= half.x || minDistance.z >= half.z) << "the ball went inside the box";
  const Vector3 v = Body(ball)->velocity();
  EXPECT_NEAR(glm::length(v), k.speed, 1e-3f * k.speed) << "speed kept at bounciness 1";
  EXPECT_EQ(v.y, 0.0f);
  const Vector3 want = glm::normalize(k.expectDir);
  EXPECT_GT(glm::dot(glm::normalize(v), want), 0.999f) << v.x << " " << v.z;
  EXPECT_EQ(Log(ball)->collisions, std::vector<std::string>{"box"}) << "one enter per touch";
  EXPECT_EQ(Log(box)->collisions, std::vector<std::string>{"ball"});
  // The reported point lies on the box's surface, the normal points out of it towards the ball.
  const Collision& c = Log(ball)->last;
  const Vector3 local = glm::inverse(box->transform()->rotation()) * (c.contact.point - boxAt);
  const Vector3 over = glm::abs(local) - half;
  EXPECT_LT(std::max(over.x, std::max(over.y, over.z)), 1e-3f);
  EXPECT_GT(std::max(over.x, std::max(over.y, over.z)), -1e-3f);
  EXPECT_LT(glm::dot(Log(box)->last.contact.normal, c.contact.normal), -0.999f);
  // The box's side sees the ball coming at it: the box's velocity less the ball's.
  EXPECT_NEAR(glm::dot(Log(box)->last.relativeVelocity, dir), -k.speed, 1e-3f * k.speed);
}

// A 2-thick wall and a 1.5-wide enemy box, at the bullets' 40 units/s and at four times that.
INSTANTIATE_TEST_SUITE_P(
    Shots, PhysicsSweep,
    ::testing::Values(
        ShotCase{"wall head on", Vector3(12, 3, 2), false, 40.0f, 0.0f, 0.0f, Vector3(0), Vector3(0, 0, -1)},
        ShotCase{"wall head on fast", Vector3(12, 3, 2), false, 160.0f, 0.0f, 0.0f, Vector3(0), Vector3(0, 0, -1)},
        ShotCase{"wall at 30 degrees", Vector3(12, 3, 2), false, 40.0f, 30.0f, 0.0f, Vector3(0),
                 Vector3(0.5f, 0, -0.8660254f)},
        ShotCase{"wall at 60 degrees fast", Vector3(12, 3, 2), false, 160.0f, -60.0f, 0.0f, Vector3(0),
                 Vector3(-0.8660254f, 0, -0.5f)},
        ShotCase{"enemy head on", Vector3(1.5f, 3, 1.5f), true, 40.0f, 0.0f, 0.0f, Vector3(0), Vector3(0, 0, -1)},
        ShotCase{"enemy head on fast", Vector3(1.5f, 3, 1.5f), true, 160.0f, 0.0f, 0.0f, Vector3(0), Vector3(0, 0, -1)},
        // Along the diagonal onto the corner: straight back.
        ShotCase{"enemy corner", Vector3(1.5f, 3, 1.5f), true, 40.0f, 45.0f, 0.0f, Vector3(0), Vector3(-1, 0, -1)},
        // Past the edge by less than the radius: the rounded edge turns it aside, not back.
        ShotCase{"enemy grazed", Vector3(1.5f, 3, 1.5f), true, 40.0f, 0.0f, 0.75f + 0.3f * 0.7071068f, Vector3(0),
                 Vector3(1, 0, 0)},
        // A box turned by 45 degrees presents a corner; a shot along z off centre meets its side.
        ShotCase{"turned enemy side", Vector3(1.5f, 3, 1.5f), true, 40.0f, 0.0f, 0.4f, Vector3(0, 45, 0),
                 Vector3(1, 0, 0)}),
    testsupport::ByNameField());

TEST_F(PhysicsSweep, ABoxWalkingIntoTheBallIsNeverCrossed) {
  // An enemy walks by teleports, as tweens move it: the ball meets it at its pose of each step and
  // bounces at its own speed (a teleported body carries no velocity into the bounce).
  GameObject* box = Target("box", Vector3(0, 0, 10), Vector3(1.5f, 3, 1.5f), true);
  GameObject* ball = Bullet("ball", Vector3(0, 0, 0), 0.3f, Vector3(0, 0, 160));
  bool crossed = false;
  for (int i = 0; i < 30; ++i) {
    box->transform()->Translate(Vector3(0, 0, -0.5f), Space::World);
    Steps(1);
    crossed |= ball->transform()->position().z > box->transform()->position().z;
  }
  EXPECT_FALSE(crossed);
  EXPECT_NEAR(Body(ball)->velocity().z, -160.0f, 0.05f);
  EXPECT_EQ(Log(box)->collisions, std::vector<std::string>{"ball"});
}

struct TogetherCase {
  const char* name;
  float secondX;  // centre of the second 1.5-wide box; the first stands at x 0
  bool touched;   // whether the ball, shot along z at x `shotX`, meets the second box too
  float shotX;
};

class PhysicsSweepTogether : public SweepWorld, public ::testing::WithParamInterface<TogetherCase> {};

TEST_P(PhysicsSweepTogether, BoxesMetAtTheSameMomentAreEachTouched) {
  // Enemies spawned onto the same spot, or standing flush: a discrete step finds the ball against
  // all of them, and each takes its hit.
  const TogetherCase& k = GetParam();
  GameObject* a = Target("a", Vector3(0, 0, 10), Vector3(1.5f, 3, 1.5f), true);
  GameObject* b = Target("b", Vector3(k.secondX, 0, 10), Vector3(1.5f, 3, 1.5f), true);
  GameObject* ball = Bullet("ball", Vector3(k.shotX, 0, 0), 0.3f, Vector3(0, 0, 40));
  ASSERT_TRUE(StepUntil(60, [&] { return Body(ball)->velocity().z < 0.0f; })) << "no bounce";
  Steps(5);
  EXPECT_EQ(Log(a)->collisions, std::vector<std::string>{"ball"});
  EXPECT_EQ(Log(b)->collisions, k.touched ? std::vector<std::string>{"ball"} : std::vector<std::string>{});
  EXPECT_EQ(Log(ball)->collisions.size(), k.touched ? 2u : 1u);
  EXPECT_NEAR(Body(ball)->velocity().z, -40.0f, 0.04f) << "one bounce, at its speed";
  EXPECT_NEAR(Body(ball)->velocity().x, 0.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Boxes, PhysicsSweepTogether,
                         ::testing::Values(TogetherCase{"on the same spot", 0.0f, true, 0.2f},
                                           TogetherCase{"flush side by side", 1.5f, true, 0.75f},
                                           TogetherCase{"half a unit apart", 2.0f, false, 0.2f}),
                         testsupport::ByNameField());

TEST_F(PhysicsSweep, ABoxPlacedOverTheBallPushesItOutTheShortWay) {
  GameObject* ball = Bullet("ball", Vector3(0.5f, 0, 0), 0.3f, Vector3(-10, 0, 0));
  Steps(1);
  GameObject* box = Target("box", Vector3(0, 0, 0.2f), Vector3(1.5f, 3, 1.5f), true);
  Steps(1);
  const Vector3 p = ball->transform()->position();
  EXPECT_NEAR(p.x, 0.75f + 0.3f, 0.25f) << "out through the nearest face";
  EXPECT_GT(p.x, 0.75f + 0.3f - 1e-3f) << "and clear of it";
  EXPECT_NEAR(p.z, 0.0f, 1e-4f);
  EXPECT_NEAR(Body(ball)->velocity().x, 10.0f, 1e-3f) << "it was approaching: it bounces";
  EXPECT_EQ(Log(box)->collisions, std::vector<std::string>{"ball"});
  Steps(10);
  EXPECT_EQ(Log(box)->collisions.size(), 1u);
}

TEST_F(PhysicsSweep, ABoxTurnedTriggerMidFlightLetsTheBallThroughOnce) {
  GameObject* box = Target("box", Vector3(0, 0, 10), Vector3(1.5f, 3, 1.5f), true);
  GameObject* ball = Bullet("ball", Vector3(0, 0, 0), 0.3f, Vector3(0, 0, 40));
  Steps(5);
  box->GetComponent<BoxCollider>()->isTrigger = true;
  Steps(20);
  EXPECT_GT(ball->transform()->position().z, 12.0f);
  EXPECT_NEAR(Body(ball)->velocity().z, 40.0f, 1e-4f);
  EXPECT_EQ(Log(box)->triggers, std::vector<std::string>{"ball"});
  EXPECT_EQ(Log(ball)->triggers, std::vector<std::string>{"box"});
  EXPECT_TRUE(Log(ball)->collisions.empty());
}

TEST_F(PhysicsSweep, AThinTriggerIsEnteredAtAnySpeed) {
  // 160 units/s is 3.2 a step: the 0.05 volume lies between two positions of the ball.
  GameObject* volume = Box("volume", Vector3(0, 0, 5.1f), Vector3(4, 4, 0.05f), /*trigger=*/true);
  GameObject* ball = Bullet("ball", Vector3(0, 0, 0), 0.1f, Vector3(0, 0, 160));
  Steps(5);
  EXPECT_EQ(Log(volume)->triggers, std::vector<std::string>{"ball"});
  EXPECT_NEAR(Body(ball)->velocity().z, 160.0f, 1e-3f);
}

TEST_F(PhysicsSweep, BallsBetweenWallsKeepTheirSpeedOverManyBounces) {
  Target("left", Vector3(-6, 0, 0), Vector3(2, 3, 400), false);
  Target("right", Vector3(6, 0, 0), Vector3(2, 3, 400), false);
  GameObject* ball = Bullet("ball", Vector3(0, 0, -150), 0.3f, Vector3(30, 0, 5));
  Steps(500);
  const Vector3 v = Body(ball)->velocity();
  EXPECT_NEAR(std::fabs(v.x), 30.0f, 1e-3f);
  EXPECT_NEAR(v.z, 5.0f, 1e-4f);
  EXPECT_LT(std::fabs(ball->transform()->position().x), 5.0f - 0.3f + 1e-3f);
  // 9.4 across at 30 units/s over 10 s: a bounce every 0.313 s.
  EXPECT_EQ(Log(ball)->collisions.size(), 32u);
}

TEST_F(PhysicsSweep, ASphereOutsideTheProfileIsSteppedByTheEngine) {
  GameObject* wall = Target("wall", Vector3(0, 0, 10), Vector3(12, 3, 2), false);
  GameObject* ball = Bullet("ball", Vector3(0, 0, 0), 0.3f, Vector3(0, 0, 20));
  Body(ball)->drag = 0.5f;
  Steps(60);
  EXPECT_EQ(SweptCount(), 0);
  EXPECT_LT(Body(ball)->velocity().z, 0.0f) << "it bounced all the same";
  EXPECT_EQ(Log(wall)->collisions.size(), 1u);
}

}  // namespace
