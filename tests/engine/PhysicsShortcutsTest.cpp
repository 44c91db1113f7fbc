// The physics bookkeeping's shortcuts report what the thorough reference reports: kinematic trigger
// boxes tested directly against the static boxes of the layers they meet (money drops and the
// collector's volumes), bodies paired by layer, and dynamic bodies flown outside the engine's step
// while nothing is near them (bullets between bounces), enter the same partners in the same steps
// and in the same order, move the same to the bit, and queries find them all the same.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics.h"

namespace {

/// Writes every notification as "step receiver<-other" into a shared log.
class EntryLog : public Component {
 public:
  std::vector<std::string>* log = nullptr;
  int* step = nullptr;
  void OnTriggerEnter(Collider* other) override { Write("T", other->gameObject->name); }
  void OnCollisionEnter(const Collision& c) override { Write("C", c.gameObject->name); }

 private:
  void Write(const char* kind, const std::string& other) {
    log->push_back(std::to_string(*step) + " " + kind + " " + gameObject->name + "<-" + other);
  }
};

struct Drop {
  const char* name;
  Vector3 from, velocity;  // units per step
  float yawDegrees;
  int disableOnEntryFor;  // steps it stays switched off after its first entry (0: stays on)
};

struct Scene {
  World world;
  std::vector<std::string> log;
  int step = 0;
  int money = -1, collector = -1;

  GameObject* Add(const std::string& name, const Vector3& pos, const Vector3& size, bool trigger, int layer) {
    GameObject* g = world.CreateGameObject(name);
    g->layer = layer;
    g->transform()->SetPosition(pos);
    auto* c = g->AddComponent<BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    auto* l = g->AddComponent<EntryLog>();
    l->log = &log;
    l->step = &step;
    return g;
  }

  explicit Scene(bool thorough) {
    PhysicsSystem::SetThoroughBookkeeping(thorough);
    money = LayerMask::Register("Money");
    collector = LayerMask::Register("Collector");
    for (int other = 0; other < LayerMask::kLayerCount; ++other) Physics::IgnoreLayerCollision(money, other, true);
    Physics::IgnoreLayerCollision(money, collector, false);
  }
  ~Scene() { PhysicsSystem::SetThoroughBookkeeping(false); }

  /// Drops fly across four collector volumes (one turned, one solid); a kinematic box joins the
  /// collector's layer halfway, after which nothing may be tested on the side any more.
  void Play(int* directMidway) {
    Add("front", Vector3(0, 0, 4), Vector3(3, 1, 0.6f), true, collector);
    Add("left", Vector3(-2, 0, 2), Vector3(0.6f, 1, 3), true, collector);
    GameObject* turned = Add("turned", Vector3(2, 0, 2), Vector3(0.6f, 1, 3), true, collector);
    turned->transform()->SetEulerAngles(Vector3(0, 30, 0));
    Add("solid", Vector3(0, 0, -1), Vector3(2, 1, 1), false, collector);
    const Drop drops[] = {
        {"straight", Vector3(0, 0, 9), Vector3(0, 0, -0.13f), 0.0f, 0},
        {"paysOnce", Vector3(0.5f, 0, 9), Vector3(0, 0, -0.11f), 0.0f, 1000},
        {"cycled", Vector3(-0.5f, 0, 9), Vector3(0, 0, -0.17f), 0.0f, 12},
        {"across", Vector3(-6, 0, 2.2f), Vector3(0.09f, 0, 0), 0.0f, 0},
        {"spun", Vector3(6, 0, 1.7f), Vector3(-0.1f, 0, 0.01f), 45.0f, 0},
        {"grazing", Vector3(-6, 0, 4.62f), Vector3(0.1f, 0, 0), 0.0f, 0},
    };
    struct Live {
      GameObject* g;
      Drop d;
      int offUntil;
      bool paid;
    };
    std::vector<Live> live;
    for (const Drop& d : drops) {
      GameObject* g = Add(d.name, d.from, Vector3(0.5f, 0.5f, 0.5f), true, money);
      g->transform()->SetEulerAngles(Vector3(0, d.yawDegrees, 0));
      g->AddComponent<Rigidbody>()->isKinematic = true;
      live.push_back({g, d, -1, false});
    }
    PhysicsSystem& physics = world.System<PhysicsSystem>();
    for (step = 0; step < 200; ++step) {
      if (step == 100) {
        *directMidway = physics.directColliderCount();
        GameObject* mover = Add("mover", Vector3(0, 0, -6), Vector3(1, 1, 1), false, collector);
        mover->AddComponent<Rigidbody>()->isKinematic = true;
      }
      for (Live& l : live) {
        l.g->transform()->Translate(l.d.velocity, Space::World);
        if (l.d.yawDegrees != 0.0f) l.g->transform()->Rotate(Vector3(0, 3, 0));
        if (l.offUntil == step) l.g->SetActive(true);
      }
      const size_t before = log.size();
      physics.OnFixedStep(0.02f);
      // A drop that entered is switched off for a while, as a paid money drop is.
      for (size_t i = before; i < log.size(); ++i)
        for (Live& l : live)
          if (l.d.disableOnEntryFor > 0 && !l.paid && log[i].find(" " + l.g->name + "<-") != std::string::npos) {
            l.paid = true;
            l.offUntil = step + l.d.disableOnEntryFor;
            l.g->SetActive(false);
          }
    }
  }
};

TEST(PhysicsShortcuts, DirectlyTestedTriggersReportAsTheEngineWorldDoes) {
  int directQuick = -1, directThorough = -1;
  std::vector<std::string> quick, thorough;
  {
    Scene s(false);
    s.Play(&directQuick);
    quick = s.log;
  }
  {
    Scene s(true);
    s.Play(&directThorough);
    thorough = s.log;
  }
  EXPECT_GT(directQuick, 0) << "no drop was tested on the side: the comparison compares nothing";
  EXPECT_EQ(directThorough, 0);
  ASSERT_GE(thorough.size(), 12u) << "the drops must enter volumes, both sides reporting";
  EXPECT_EQ(quick, thorough);
}

TEST(PhysicsShortcuts, QueriesFindDirectlyTestedTriggers) {
  for (const bool thorough : {false, true}) {
    SCOPED_TRACE(thorough ? "thorough" : "quick");
    Scene s(thorough);
    s.Add("volume", Vector3(0, 0, 4), Vector3(3, 1, 0.6f), true, s.collector);
    GameObject* drop = s.Add("drop", Vector3(0, 0, 10), Vector3(1, 1, 1), true, s.money);
    drop->AddComponent<Rigidbody>()->isKinematic = true;
    s.world.System<PhysicsSystem>().OnFixedStep(0.02f);
    EXPECT_EQ(s.world.System<PhysicsSystem>().directColliderCount(), thorough ? 0 : 1);

    RaycastHit hit;
    const int moneyMask = 1 << s.money;
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, 20), Vector3(0, 0, -1), hit, 100.0f, moneyMask,
                                 QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.collider->gameObject, drop);
    EXPECT_NEAR(hit.distance, 9.5f, 0.02f);
    EXPECT_FALSE(Physics::Raycast(Vector3(0, 0, 20), Vector3(0, 0, -1), hit, 100.0f, moneyMask,
                                  QueryTriggerInteraction::Ignore));
    // The nearer of the drop and the volume, whichever way they are kept.
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, -5), Vector3(0, 0, 1), hit, 100.0f, Physics::AllLayers,
                                 QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.collider->gameObject->name, "volume");
    EXPECT_TRUE(Physics::CheckBox(Vector3(0, 0, 10.9f), Vector3(0.5f), Quat::Identity(), moneyMask));
    EXPECT_FALSE(Physics::CheckBox(Vector3(0, 0, 11.6f), Vector3(0.5f), Quat::Identity(), moneyMask));
    EXPECT_FALSE(Physics::CheckBox(Vector3(0, 0, 10), Vector3(0.5f), Quat::Identity(), moneyMask,
                                   QueryTriggerInteraction::Ignore));
    std::vector<Collider*> found;
    EXPECT_EQ(Physics::OverlapBox(Vector3(0, 0, 7), Vector3(1, 1, 3.5f), found, Quat::Identity(), Physics::AllLayers,
                                  QueryTriggerInteraction::Collide),
              2);
    // Moved, the drop is found where it went.
    drop->transform()->SetPosition(Vector3(5, 0, 10));
    Physics::SyncTransforms();
    EXPECT_FALSE(Physics::CheckBox(Vector3(0, 0, 10), Vector3(0.5f), Quat::Identity(), moneyMask));
    EXPECT_TRUE(Physics::CheckBox(Vector3(5, 0, 10), Vector3(0.5f), Quat::Identity(), moneyMask));
  }
}

TEST(PhysicsShortcuts, QueriesFollowADirectlyTestedTriggerAcrossLayersAndBackIntoTheWorld) {
  for (const bool thorough : {false, true}) {
    SCOPED_TRACE(thorough ? "thorough" : "quick");
    Scene s(thorough);
    // A second layer that also meets only the collector, so that a drop moved onto it stays tested
    // on the side.
    const int spare = LayerMask::Register("SpareMoney");
    for (int other = 0; other < LayerMask::kLayerCount; ++other) Physics::IgnoreLayerCollision(spare, other, true);
    Physics::IgnoreLayerCollision(spare, s.collector, false);
    s.Add("volume", Vector3(0, 0, 4), Vector3(3, 1, 0.6f), true, s.collector);
    GameObject* drop = s.Add("drop", Vector3(0, 0, 10), Vector3(1, 1, 1), true, s.money);
    drop->AddComponent<Rigidbody>()->isKinematic = true;
    PhysicsSystem& physics = s.world.System<PhysicsSystem>();
    physics.OnFixedStep(0.02f);
    const int moneyMask = 1 << s.money, spareMask = 1 << spare;
    auto found = [](int mask) {
      RaycastHit hit;
      const bool ray =
          Physics::Raycast(Vector3(0, 0, 20), Vector3(0, 0, -1), hit, 100.0f, mask, QueryTriggerInteraction::Collide) &&
          hit.collider->gameObject->name == "drop";
      const bool box = Physics::CheckBox(Vector3(0, 0, 10), Vector3(0.5f), Quat::Identity(), mask);
      EXPECT_EQ(ray, box);
      return ray && box;
    };
    struct Stage {
      const char* what;
      int layer;     // the drop's layer from this stage on
      bool enabled;  // whether its collider is on
      bool byMoney;  // found by a query on the money layer
      bool bySpare;  // found by a query on the spare layer
    };
    const Stage stages[] = {
        {"on the money layer", s.money, true, true, false},
        {"moved to the spare layer", spare, true, false, true},
        {"switched off", spare, false, false, false},
        {"back on", spare, true, false, true},
        {"back on the money layer", s.money, true, true, false},
    };
    for (const Stage& st : stages) {
      SCOPED_TRACE(st.what);
      drop->layer = st.layer;
      drop->GetComponent<BoxCollider>()->SetEnabled(st.enabled);
      physics.OnFixedStep(0.02f);
      EXPECT_EQ(physics.directColliderCount(), thorough || !st.enabled ? 0 : 1);
      EXPECT_EQ(found(moneyMask), st.byMoney);
      EXPECT_EQ(found(spareMask), st.bySpare);
    }
  }
}

/// Balls bouncing between two walls and off boxes walking across their way, as bullets do: some
/// launched by a force, one woken from sleep, one let through by a box that turned trigger, one
/// taken by a trigger volume, one teleported next to a wall. Logs every contact and every ball's
/// position, to the bit, each step. Swept balls are those of the system's own contacts; the others
/// have gravity on (the frozen height takes it), which leaves them to the engine's step and to
/// free flight.
struct Bounces {
  World world;
  std::vector<std::string> log;
  int step = 0;
  int maxFreeFlights = 0;
  int maxSwept = 0;
  bool sweptBalls = false;

  int ball = -1, wall = -1, box = -1;

  GameObject* Box(const std::string& name, const Vector3& pos, const Vector3& size, int layer, bool kinematic,
                  bool trigger) {
    GameObject* g = world.CreateGameObject(name);
    g->layer = layer;
    g->transform()->SetPosition(pos);
    if (kinematic) g->AddComponent<Rigidbody>()->isKinematic = true;
    auto* c = g->AddComponent<BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    c->bounciness = 1.0f;
    c->friction = 0.0f;
    Log(g);
    return g;
  }

  Rigidbody* Ball(const std::string& name, const Vector3& pos, float yawDegrees) {
    GameObject* g = world.CreateGameObject(name);
    g->layer = ball;
    g->transform()->SetPosition(pos);
    g->transform()->SetEulerAngles(Vector3(0, yawDegrees, 0));
    auto* rb = g->AddComponent<Rigidbody>();
    rb->mass = 1.5f;
    rb->useGravity = !sweptBalls;
    rb->angularDrag = 0.0f;
    rb->constraints = RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionY;
    auto* c = g->AddComponent<SphereCollider>();
    c->radius = 0.2f;
    c->bounciness = 1.0f;
    c->friction = 0.0f;
    c->bounceCombine = PhysicMaterialCombine::Maximum;
    c->frictionCombine = PhysicMaterialCombine::Minimum;
    Log(g);
    return rb;
  }

  void Log(GameObject* g) {
    auto* l = g->AddComponent<EntryLog>();
    l->log = &log;
    l->step = &step;
  }

  Bounces(bool thorough, bool swept) : sweptBalls(swept) {
    PhysicsSystem::SetThoroughBookkeeping(thorough);
    ball = LayerMask::Register("FreeBall");
    wall = LayerMask::Register("FreeWall");
    box = LayerMask::Register("FreeBox");
    for (int l : {ball, wall, box})
      for (int other = 0; other < LayerMask::kLayerCount; ++other) Physics::IgnoreLayerCollision(l, other, true);
    Physics::IgnoreLayerCollision(ball, wall, false);
    Physics::IgnoreLayerCollision(ball, box, false);
  }
  ~Bounces() { PhysicsSystem::SetThoroughBookkeeping(false); }

  void Play() {
    Box("left", Vector3(-6, 0.5f, 20), Vector3(2, 2, 60), wall, false, false);
    Box("right", Vector3(6, 0.5f, 20), Vector3(2, 2, 60), wall, false, false);
    Box("far", Vector3(0, 0.5f, 48), Vector3(14, 2, 2), wall, false, true);
    GameObject* walker = Box("walker", Vector3(-3, 0.5f, 30), Vector3(1.5f, 1, 1.5f), box, true, false);
    GameObject* passer = Box("passer", Vector3(3, 0.5f, 14), Vector3(1.5f, 1, 1.5f), box, true, false);
    Rigidbody* fired = Ball("fired", Vector3(-1, 0.5f, 2), 20.0f);
    Rigidbody* steep = Ball("steep", Vector3(1, 0.5f, 2), -70.0f);
    Rigidbody* sleeper = Ball("sleeper", Vector3(0, 0.5f, 6), 0.0f);
    Rigidbody* straight = Ball("straight", Vector3(3, 0.5f, 2), 0.0f);
    Rigidbody* late = Ball("late", Vector3(-2, 0.5f, 4), 35.0f);
    late->gameObject->SetActive(false);
    PhysicsSystem& physics = world.System<PhysicsSystem>();
    for (step = 0; step < 400; ++step) {
      if (step == 0) {
        fired->AddForce(fired->transform->forward() * 3000.0f, ForceMode::Force);
        steep->AddForce(steep->transform->forward() * 2500.0f, ForceMode::Force);
        straight->SetVelocity(Vector3(0, 0, 30));
        sleeper->SetVelocity(Vector3(0.5f, 0, 10));
      }
      if (step == 40) sleeper->Sleep();
      if (step == 90) sleeper->AddForce(Vector3(-900, 0, 2000), ForceMode::Force);
      if (step == 60) {
        late->gameObject->SetActive(true);
        late->AddForce(late->transform->forward() * 2800.0f, ForceMode::Force);
      }
      if (step == 150) fired->MovePosition(Vector3(-4.6f, 0.5f, fired->transform->position().z));
      // The passer lets balls through, as an enemy does a bullet that will kill it.
      passer->GetComponent<BoxCollider>()->isTrigger = step >= 20;
      walker->transform()->Translate(Vector3(0.04f, 0, -0.05f), Space::World);
      passer->transform()->Translate(Vector3(-0.03f, 0, 0.02f), Space::World);
      physics.OnFixedStep(0.02f);
      maxFreeFlights = std::max(maxFreeFlights, physics.freeFlightCount());
      maxSwept = std::max(maxSwept, physics.sweptBodyCount());
      for (Rigidbody* rb : {fired, steep, sleeper, straight, late}) {
        if (!rb->gameObject->activeInHierarchy()) continue;
        const Vector3 p = rb->transform->position();
        const Vector3 v = rb->velocity();
        char line[160];
        std::snprintf(line, sizeof line, "%d %s %a %a %a %a %a", step, rb->gameObject->name.c_str(), p.x, p.y, p.z, v.x,
                      v.z);
        log.emplace_back(line);
      }
    }
  }
};

class PhysicsBounces : public ::testing::TestWithParam<bool> {};

TEST_P(PhysicsBounces, MoveAndMeetTheSameWithEitherBookkeeping) {
  const bool swept = GetParam();
  std::vector<std::string> quick, thorough;
  int freeQuick = 0, freeThorough = 0, sweptQuick = 0, sweptThorough = 0;
  {
    Bounces b(false, swept);
    b.Play();
    quick = b.log;
    freeQuick = b.maxFreeFlights;
    sweptQuick = b.maxSwept;
  }
  {
    Bounces b(true, swept);
    b.Play();
    thorough = b.log;
    freeThorough = b.maxFreeFlights;
    sweptThorough = b.maxSwept;
  }
  if (swept) {
    EXPECT_GE(sweptQuick, 4) << "the balls were not moved by their own contacts";
    EXPECT_EQ(sweptThorough, sweptQuick);
    EXPECT_EQ(freeQuick, 0);
  } else {
    EXPECT_GE(freeQuick, 3) << "the balls were never flown outside the step: the comparison compares nothing";
    EXPECT_EQ(sweptQuick, 0);
    EXPECT_EQ(sweptThorough, 0);
  }
  EXPECT_EQ(freeThorough, 0);
  int contacts = 0;
  for (const std::string& line : thorough) contacts += line.find(" C ") != std::string::npos;
  ASSERT_GE(contacts, 20) << "the balls must bounce off walls and boxes";
  ASSERT_EQ(quick.size(), thorough.size());
  for (size_t i = 0; i < quick.size(); ++i) ASSERT_EQ(quick[i], thorough[i]) << "first difference at line " << i;
}

INSTANTIATE_TEST_SUITE_P(Balls, PhysicsBounces, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Swept" : "FreeFlight"; });

}  // namespace
