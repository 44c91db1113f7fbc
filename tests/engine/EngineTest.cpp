/*
 * Steps small worlds by hand and checks the order and timing the engine promises for component
 * hooks, fixed steps, named calls, transforms, pools, input and systems. Most tests attach a probe
 * component that logs or counts, advance with Tick or RunFor, and compare the record with a list
 * written out in the test. The longer ones apply seeded random changes and compare the engine with
 * a simple model, such as WalkedActive or ExpectedWalk. Logs handed to probes belong to the test
 * and must outlive its World, since hooks still run while the World is destroyed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/pool.h"
#include "engine/random.h"
#include "support/LogCapture.h"

namespace {

/// Records every hook it receives, with its object's name, into a shared log.
class Recorder : public Component {
 public:
  // The log is borrowed, not owned. OnDisable and OnDestroy write to it during the World's
  // destruction, so tests declare the log before the World.
  explicit Recorder(std::vector<std::string>* log) : log_(log) {}
  void Awake() override { Add("Awake"); }
  void OnEnable() override { Add("OnEnable"); }
  void Start() override { Add("Start"); }
  void Update() override {
    // Counted on every frame but logged only on request, so that tests of the lifetime hooks can
    // compare short lists.
    ++updates;
    if (logUpdates) Add("Update");
  }
  void FixedUpdate() override { ++fixedUpdates; }
  void LateUpdate() override {
    if (logUpdates) Add("LateUpdate");
  }
  void OnDisable() override { Add("OnDisable"); }
  void OnDestroy() override { Add("OnDestroy"); }
  void OnApplicationPause(bool p) override { Add(p ? "Pause(true)" : "Pause(false)"); }
  void OnApplicationQuit() override { Add("Quit"); }
  int updates = 0;
  int fixedUpdates = 0;
  bool logUpdates = false;

 private:
  void Add(const char* what) { log_->push_back(gameObject->name + "." + what); }
  std::vector<std::string>* log_;
};

class Counter : public Component {
 public:
  // Invoke finds calls by name, so they are registered in Awake, before a test can ask for one.
  void Awake() override {
    RegisterCall("Tick", [this] { ++ticks; });
    RegisterCall("Once", [this] { ++once; });
    RegisterCall("CancelTick", [this] { CancelInvoke("Tick"); });
    RegisterCall("Again", [this] {
      ++again;
      // Asks for itself again from inside its own run. Started with a 0.5 s delay it runs at 0.5,
      // 1.0 and 1.5 s and then stops.
      if (again < 3) Invoke("Again", 0.5f);
    });
  }
  int ticks = 0, once = 0, again = 0;
};

}  // namespace

struct Shape : Component {};
struct Square : Shape {};
// Final, unlike Shape and Square, so the lookup of a class that can have no subclasses is covered
// too.
struct Tag final : Component {
  int id = 0;
};
struct Marker final : Component {};

TEST(Engine, ComponentsAreFoundByTheirClassOrAnyBase) {
  World w;
  GameObject* g = w.CreateGameObject("g");
  g->AddComponent<Square>();
  Tag* first = g->AddComponent<Tag>();
  Tag* second = g->AddComponent<Tag>();
  second->id = 2;
  // With two components of one class the one added first is returned, and GetComponents lists them
  // in the order they were added.
  EXPECT_EQ(g->GetComponent<Tag>(), first);
  EXPECT_EQ(g->GetComponent<Marker>(), nullptr) << "a final class matches only itself";
  EXPECT_NE(g->GetComponent<Shape>(), nullptr) << "a base matches its subclasses";
  EXPECT_EQ(g->GetComponent<Square>(), g->GetComponent<Shape>());
  std::vector<Tag*> tags;
  g->GetComponents(tags);
  ASSERT_EQ(tags.size(), 2u);
  EXPECT_EQ(tags[1]->id, 2);
  const GameObject* cg = g;
  EXPECT_EQ(cg->GetComponent<const Tag>(), first);
  EXPECT_EQ(w.CreateGameObject("empty")->GetComponent<Tag>(), nullptr);
}

TEST(Engine, HookOrderOverALifetime) {
  std::vector<std::string> log;
  {
    World w;
    GameObject* a = w.CreateGameObject("a");
    auto* r = a->AddComponent<Recorder>(&log);
    // Awake and OnEnable run inside AddComponent on an active object; Start waits for the next
    // frame.
    EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    r->logUpdates = true;
    w.Tick(1.0f / 60.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
    log.clear();
    r->logUpdates = false;
    a->SetActive(false);
    w.Tick(1.0f / 60.0f);
    a->SetActive(true);
    // Switching off and on gives OnDisable and OnEnable only: Awake and Start are not repeated,
    // and the tick in between adds nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"a.OnDisable", "a.OnEnable"}));
    log.clear();
  }
  // The closing brace destroyed the World. A component that is still enabled gets OnDisable before
  // OnDestroy.
  EXPECT_EQ(log, (std::vector<std::string>{"a.OnDisable", "a.OnDestroy"}));
}

TEST(Engine, InactiveObjectWakesOnFirstActivationAndCascadesToChildren) {
  std::vector<std::string> log;
  World w;
  GameObject* parent = w.CreateGameObject("p");
  parent->SetActive(false);
  GameObject* child = w.CreateGameObject("c", parent->transform());
  auto* rc = child->AddComponent<Recorder>(&log);
  EXPECT_TRUE(log.empty());  // no Awake while the hierarchy is inactive
  // The child's own flag is set although its parent is off; only activeInHierarchy takes the
  // parent into account.
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  w.Tick(0.02f);
  EXPECT_EQ(rc->updates, 0);
  parent->SetActive(true);
  // The component was added under an inactive parent, so its Awake was held back until this
  // activation.
  EXPECT_EQ(log, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
  w.Tick(0.02f);
  EXPECT_EQ(rc->updates, 1);
  // A child switched off itself stays off when the parent cycles.
  child->SetActive(false);
  parent->SetActive(false);
  parent->SetActive(true);
  EXPECT_FALSE(child->activeInHierarchy());
}

TEST(Engine, ComponentAddedDuringUpdateStartsNextFrame) {
  std::vector<std::string> log;
  World w;
  struct Spawner : Component {
    std::vector<std::string>* log;
    Recorder* made = nullptr;
    void Update() override {
      if (!made) made = gameObject->world()->CreateGameObject("late")->AddComponent<Recorder>(log);
    }
  };
  auto* s = w.CreateGameObject("s")->AddComponent<Spawner>();
  s->log = &log;
  w.Tick(0.02f);
  ASSERT_NE(s->made, nullptr);
  // An object created in another's Update gets Awake and OnEnable at once, but its Start and first
  // Update come with the next frame.
  EXPECT_EQ(s->made->updates, 0);
  w.Tick(0.02f);
  EXPECT_EQ(s->made->updates, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"late.Awake", "late.OnEnable", "late.Start"}));
}

TEST(Engine, DeactivatedMidFrameGetsNoLaterHooks) {
  std::vector<std::string> log;
  World w;
  struct Killer : Component {
    GameObject* victim = nullptr;
    void Update() override { victim->SetActive(false); }
  };
  // Created before the victim, because updates run in creation order and the switch has to happen
  // before v's turn.
  auto* k = w.CreateGameObject("k")->AddComponent<Killer>();
  GameObject* v = w.CreateGameObject("v");
  auto* r = v->AddComponent<Recorder>(&log);
  k->victim = v;
  w.Tick(0.02f);  // Start of both, then Killer's Update turns v off before v's Update
  EXPECT_EQ(r->updates, 0);
}

TEST(Engine, FixedStepsFollowScaledTime) {
  std::vector<std::string> log;
  World w;
  auto* r = w.CreateGameObject("r")->AddComponent<Recorder>(&log);
  // A tick of zero length runs Start without moving game time, so the step counts below begin from
  // nothing.
  w.Tick(0.0f);  // Start
  w.Tick(0.1f);
  // The fixed step is 0.02 s, so 0.1 s holds five of them.
  EXPECT_EQ(r->fixedUpdates, 5);
  w.SetTimeScale(0.5f);
  w.Tick(0.1f);
  EXPECT_EQ(r->fixedUpdates, 7);  // 0.05 s of game time: two more steps and a half carried over
  EXPECT_NEAR(w.time(), 0.15, 1e-6);
  w.SetTimeScale(0.0f);
  w.Tick(0.1f);
  // At time scale 0 no game time passes and the half step carried over stays unused.
  EXPECT_EQ(r->fixedUpdates, 7);
}

TEST(Engine, NamedCallsRunOnScaledTimeAndCancelByName) {
  World w;
  auto* c = w.CreateGameObject("c")->AddComponent<Counter>();
  c->Invoke("Once", 1.0f);
  c->InvokeRepeating("Tick", 0.5f, 0.5f);
  EXPECT_TRUE(c->IsInvoking("Once"));
  w.RunFor(0.95f);
  EXPECT_EQ(c->once, 0);
  // Of the repeats due at 0.5 and 1.0 s only the first falls within 0.95 s; the next 0.05 s bring
  // the second one together with Once.
  EXPECT_EQ(c->ticks, 1);
  w.RunFor(0.05f);
  EXPECT_EQ(c->once, 1);
  EXPECT_EQ(c->ticks, 2);
  EXPECT_FALSE(c->IsInvoking("Once"));
  w.SetTimeScale(0.5f);
  w.RunFor(1.0f);  // RunFor counts game time: two more ticks
  // The repeats due at 1.5 and 2.0 s of game time.
  EXPECT_EQ(c->ticks, 4);
  c->CancelInvoke("Tick");
  EXPECT_FALSE(c->IsInvoking("Tick"));
  w.RunFor(2.0f);
  EXPECT_EQ(c->ticks, 4);
}

TEST(Engine, CallMayReinvokeItselfAndOneCallMayCancelAnother) {
  World w;
  auto* c = w.CreateGameObject("c")->AddComponent<Counter>();
  c->Invoke("Again", 0.5f);
  w.RunFor(3.0f);
  // Three runs and no fourth, although 3 s would have room for more.
  EXPECT_EQ(c->again, 3);
  c->InvokeRepeating("Tick", 1.0f, 1.0f);
  c->Invoke("CancelTick", 1.0f);  // due together; scheduled later, so it runs after the first tick
  w.RunFor(3.0f);
  EXPECT_EQ(c->ticks, 1);
}

TEST(Engine, CallsOutliveDeactivationButNotDestruction) {
  World w;
  GameObject* g = w.CreateGameObject("g");
  auto* c = g->AddComponent<Counter>();
  c->Invoke("Once", 0.1f);
  g->SetActive(false);
  w.RunFor(0.2f);
  // The call was asked for before the object was switched off and still runs while it is inactive.
  EXPECT_EQ(c->once, 1);
  c->Invoke("Once", 0.1f);
  w.Destroy(g);
  w.RunFor(0.2f);  // must not touch the freed component
  SUCCEED();
}

TEST(Engine, UnknownCallIsLoggedAndIgnored) {
  testsupport::LogCapture log;
  World w;
  auto* c = w.CreateGameObject("c")->AddComponent<Counter>();
  c->Invoke("NoSuchCall", 0.1f);
  log.Stop();
  // The failed request is reported at once, when Invoke is called and not when the call would be
  // due. IsInvoking without a name asks about any waiting call, so this also shows that nothing
  // was queued.
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("NoSuchCall"), std::string::npos);
  EXPECT_FALSE(c->IsInvoking());
}

TEST(Engine, ApplicationNotificationsReachActiveComponents) {
  std::vector<std::string> log;
  World w;
  w.CreateGameObject("on")->AddComponent<Recorder>(&log);
  GameObject* off = w.CreateGameObject("off");
  off->AddComponent<Recorder>(&log);
  off->SetActive(false);
  // Drops the Awake, OnEnable and OnDisable lines of the setup, leaving only the notifications to
  // compare.
  log.clear();
  w.SendPause(true);
  w.SendQuit();
  EXPECT_EQ(log, (std::vector<std::string>{"on.Pause(true)", "on.Quit"}));
}

TEST(Transform, EulerOrderAndForwardFollowTheWorldConvention) {
  World w;
  Transform* t = w.CreateGameObject("t")->transform();
  t->SetEulerAngles({0, 90, 0});  // yaw right: forward +z turns to +x
  EXPECT_NEAR(t->forward().x, 1.0f, 1e-5f);
  EXPECT_NEAR(t->forward().z, 0.0f, 1e-5f);
  t->SetEulerAngles({90, 0, 0});  // pitch down: forward turns to -y
  EXPECT_NEAR(t->forward().y, -1.0f, 1e-5f);
  // Z, then X, then Y: rolling first leaves the forward of a (30, 40) pitch/yaw unchanged.
  t->SetEulerAngles({30, 40, 0});
  const Vector3 f = t->forward();
  t->SetEulerAngles({30, 40, 70});
  EXPECT_NEAR(glm::length(t->forward() - f), 0.0f, 1e-5f);
  // Reading the angles back gives the same three values because a pitch of 30 is well away from
  // 90, where yaw and roll can no longer be told apart.
  const Vector3 e = t->eulerAngles();
  EXPECT_NEAR(e.x, 30.0f, 1e-3f);
  EXPECT_NEAR(e.y, 40.0f, 1e-3f);
  EXPECT_NEAR(e.z, 70.0f, 1e-3f);
}

TEST(Transform, ParentingKeepsWorldPoseAndLookAtAims) {
  World w;
  Transform* p = w.CreateGameObject("p")->transform();
  Transform* c = w.CreateGameObject("c")->transform();
  p->SetPosition({10, 0, 0});
  p->SetEulerAngles({0, 90, 0});
  p->SetLocalScale(Vector3(2.0f));
  c->SetPosition({10, 0, 4});
  c->SetParent(p);
  EXPECT_NEAR(glm::length(c->position() - Vector3(10, 0, 4)), 0.0f, 1e-4f);
  // The child keeps its world scale of 1 under a parent scaled by 2, so its local scale becomes
  // 0.5.
  EXPECT_NEAR(c->localScale().x, 0.5f, 1e-5f);
  p->SetPosition({0, 0, 0});
  // Moving the parent by -10 along x carries the child from (10, 0, 4) to (0, 0, 4).
  EXPECT_NEAR(glm::length(c->position() - Vector3(0, 0, 4)), 0.0f, 1e-4f);
  c->SetParent(nullptr, false);  // local values kept: now at its local position in world space
  EXPECT_NEAR(glm::length(c->position() - c->localPosition()), 0.0f, 1e-6f);
  c->SetPosition({0, 0, 0});
  c->LookAt({3, 0, 3});
  EXPECT_NEAR(glm::length(c->forward() - glm::normalize(Vector3(1, 0, 1))), 0.0f, 1e-5f);
  // Looking from the origin to (3, 0, 3) turns halfway between +z and +x.
  EXPECT_NEAR(c->eulerAngles().y, 45.0f, 1e-3f);
}

TEST(Pool, ReusesReturnedInstancesAndRunsDeactivationHooks) {
  std::vector<std::string> log;
  World w;
  Pool& pool = Pools::Create("objs");
  EXPECT_EQ(Pools::Find("objs"), &pool);
  int built = 0;
  // Counts how often the pool had to build an instance, which tells reuse apart from building
  // anew.
  pool.RegisterTemplate("thing", [&](World& world) {
    ++built;
    GameObject* g = world.CreateGameObject("thing");
    g->AddComponent<Recorder>(&log);
    return g;
  });
  GameObject* a = pool.Spawn("thing", {1, 2, 3}, Quat::Identity());
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->activeSelf());
  EXPECT_TRUE(pool.IsSpawned(a));
  EXPECT_EQ(a->transform()->position(), Vector3(1, 2, 3));
  log.clear();
  pool.Despawn(a);
  EXPECT_EQ(log, (std::vector<std::string>{"thing.OnDisable"}));
  EXPECT_FALSE(pool.IsSpawned(a));
  pool.Despawn(a);  // a second return of the same instance is ignored
  EXPECT_EQ(pool.Spawn("thing"), a);
  // The repeated Despawn above must not have put a into the free list twice, or this Spawn would
  // hand out an instance that is already in use. One reused and one new instance make built 2.
  EXPECT_NE(pool.Spawn("thing"), a);
  EXPECT_EQ(built, 2);
  EXPECT_EQ(pool.SpawnedCount("thing"), 2);
}

TEST(Pool, DelayedReturnRunsOnScaledTimeAndASpawnCancelsIt) {
  World w;
  Pool& pool = Pools::Create("objs");
  pool.RegisterTemplate(
      "fx", [](World& world) { return world.CreateGameObject("fx"); }, 1);
  // The last argument of RegisterTemplate asks for one instance up front, so the count is 1 before
  // the first Spawn.
  EXPECT_EQ(pool.TotalCount("fx"), 1);
  GameObject* a = pool.Spawn("fx");
  pool.Despawn(a, 1.0f);
  w.RunFor(0.9f);
  EXPECT_TRUE(pool.IsSpawned(a));
  w.RunFor(0.2f);
  EXPECT_FALSE(pool.IsSpawned(a));
  // Returned early by another path, then taken again: the stale delayed return must not fire.
  GameObject* b = pool.Spawn("fx");
  pool.Despawn(b, 0.5f);
  pool.Despawn(b);
  // The instance comes back with the 0.5 s return of its earlier use still on request; taking it
  // again has to cancel that return.
  GameObject* c = pool.Spawn("fx");
  EXPECT_EQ(c, b);
  w.RunFor(1.0f);
  EXPECT_TRUE(pool.IsSpawned(c));
}

TEST(Pool, UnknownNameIsAnErrorNotACrash) {
  testsupport::LogCapture log;
  World w;
  Pool& pool = Pools::Create("objs");
  EXPECT_EQ(pool.Spawn("nothing"), nullptr);
  log.Stop();
  EXPECT_EQ(log.lines.size(), 1u);
}

TEST(Random, RangesHonourTheirBoundsAndSeedsReplay) {
  Random::InitState(42);
  bool sawLow = false, sawHigh = false;
  // The integer range leaves out its upper bound, so 699 is the highest value; the float range may
  // reach both ends. With 400 possible values, 20000 draws give each about 50 hits, and the fixed
  // seed makes the outcome the same on each run.
  for (int i = 0; i < 20000; ++i) {
    const int v = Random::Range(300, 700);
    ASSERT_GE(v, 300);
    ASSERT_LT(v, 700);
    sawLow |= v == 300;
    sawHigh |= v == 699;
    const float f = Random::Range(-1.0f, 1.0f);
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 1.0f);
  }
  EXPECT_TRUE(sawLow && sawHigh);
  // An empty range gives its lower bound.
  EXPECT_EQ(Random::Range(5, 5), 5);
  Random::InitState(7);
  const int a = Random::Range(0, 1000000), b = Random::Range(0, 1000000);
  // The same seed has to give the same two numbers in the same order.
  Random::InitState(7);
  EXPECT_EQ(Random::Range(0, 1000000), a);
  EXPECT_EQ(Random::Range(0, 1000000), b);
}

TEST(Input, ScriptedTouchesArriveOneEventPerFrame) {
  World w;
  ScriptedInput touches;
  w.System<InputSystem>().SetBackend(&touches);
  struct Watch : Component {
    std::vector<std::string> seen;
    void Update() override {
      if (Input::GetMouseButtonDown(0)) seen.push_back("down");
      if (Input::GetMouseButtonUp(0)) seen.push_back("up");
      if (Input::GetKeyDown(KeyCode::Escape)) seen.push_back("back");
    }
  };
  auto* watch = w.CreateGameObject("w")->AddComponent<Watch>();
  touches.Tap({100, 200});
  touches.Back();
  // Down, up and back take one frame each. The fourth frame shows that none of them is reported
  // twice.
  for (int i = 0; i < 4; ++i) w.Tick(1.0f / 60.0f);
  EXPECT_EQ(watch->seen, (std::vector<std::string>{"down", "up", "back"}));
  // The pointer stays where the last touch was, with z at 0.
  EXPECT_EQ(Input::mousePosition(), Vector3(100, 200, 0));
}

TEST(Engine, EachHookReachesOnlyTheComponentsThatUseItAcrossReactivation) {
  World w;
  struct LateOnly : Component {
    int late = 0;
    void LateUpdate() override { ++late; }
  };
  struct FixedOnly : Component {
    int fixed = 0;
    void FixedUpdate() override { ++fixed; }
  };
  GameObject* g = w.CreateGameObject("g");
  auto* late = g->AddComponent<LateOnly>();
  auto* fixed = g->AddComponent<FixedOnly>();
  w.Tick(0.0f);  // Start
  w.Tick(0.04f);
  // LateUpdate also ran in the zero-length tick, which makes two; the fixed steps come only from
  // the 0.04 s, as two steps of 0.02 s.
  EXPECT_EQ(late->late, 2);
  EXPECT_EQ(fixed->fixed, 2);
  g->SetActive(false);
  w.Tick(0.04f);
  g->SetActive(true);
  w.Tick(0.04f);
  w.Tick(0.04f);
  EXPECT_EQ(late->late, 4);
  // Two ticks of 0.04 s after the reactivation add four steps. The time spent inactive is not made
  // up for.
  EXPECT_EQ(fixed->fixed, 6);
  late->SetEnabled(false);
  w.Tick(0.04f);
  late->SetEnabled(true);
  w.Tick(0.04f);
  // One more than before: the tick while disabled is missed and the tick after SetEnabled(true)
  // counts again.
  EXPECT_EQ(late->late, 5);
}

namespace {
/// Active in the hierarchy by definition: every flag from here to the root set, not destroyed.
bool WalkedActive(const GameObject* g) {
  // Walks up to the root each time instead of asking for activeInHierarchy, so it can serve as the
  // reference for that value.
  for (const Transform* t = g->transform(); t; t = t->parent())
    if (!t->gameObject->activeSelf()) return false;
  return true;
}

/// In Awake, counts the active children it can see.
class SeesChildren : public Component {
 public:
  void Awake() override {
    for (Transform* ch : transform->children()) seen += ch->gameObject->activeInHierarchy() ? 1 : 0;
  }
  int seen = 0;
};
}  // namespace

TEST(Engine, ActiveInHierarchyFollowsEveryFlagAndParentChange) {
  World w;
  std::vector<GameObject*> objs;
  // Builds a binary tree in which object i hangs under object (i - 1) / 2: 1 and 2 under 0, and 5
  // under 2.
  for (int i = 0; i < 12; ++i)
    objs.push_back(w.CreateGameObject("o" + std::to_string(i),
                                      i > 0 ? objs[static_cast<size_t>((i - 1) / 2)]->transform() : nullptr));
  RandomStream rng;
  // A fixed seed makes the 2000 random steps the same on each run, so a failing step number can be
  // reproduced.
  rng.Seed(7);
  for (int step = 0; step < 2000; ++step) {
    GameObject* g = objs[rng.NextU32() % objs.size()];
    const uint32_t op = rng.NextU32() % 3;
    if (op == 0) {
      g->SetActive(!g->activeSelf());
    } else if (op == 1) {
      GameObject* p = objs[rng.NextU32() % objs.size()];
      // Hanging an object under one of its own descendants would close a loop, so in that case it
      // moves to the root instead.
      g->transform()->SetParent(p->transform()->IsChildOf(g->transform()) ? nullptr : p->transform());
    } else {
      g->transform()->SetParent(nullptr);
    }
    // All objects are checked after each step, because one change can affect a whole subtree.
    for (GameObject* o : objs) ASSERT_EQ(o->activeInHierarchy(), WalkedActive(o)) << "step " << step << " " << o->name;
  }
}

TEST(Engine, AnAwakeningParentSeesItsChildrenActiveAndNewChildrenTakeTheParentsState) {
  World w;
  GameObject* parent = w.CreateGameObject("parent");
  parent->SetActive(false);
  GameObject* a = w.CreateGameObject("a", parent->transform());
  GameObject* b = w.CreateGameObject("b", parent->transform());
  EXPECT_FALSE(a->activeInHierarchy());
  b->SetActive(false);
  // Added while the parent is off, so Awake waits for the activation on the next line and can
  // count the children then.
  auto* eyes = parent->AddComponent<SeesChildren>();
  parent->SetActive(true);
  EXPECT_EQ(eyes->seen, 1);  // a, already active when the parent's Awake ran; b is off itself
  EXPECT_TRUE(a->activeInHierarchy());
  GameObject* c = w.CreateGameObject("c", a->transform());
  EXPECT_TRUE(c->activeInHierarchy());
  parent->SetActive(false);
  EXPECT_FALSE(c->activeInHierarchy());
}

TEST(Pool, DelayedReturnsRunInRequestOrderAndHooksMayAskForMore) {
  std::vector<std::string> log;
  World w;
  Pool& pool = Pools::Create("objs");
  int serial = 0;
  pool.RegisterTemplate(
      "fx",
      [&](World& world) {
        // The serial number gives each instance its own name, so the log shows which one was
        // returned.
        GameObject* g = world.CreateGameObject("fx" + std::to_string(serial++));
        g->AddComponent<Recorder>(&log);
        return g;
      },
      4);
  GameObject* a = pool.Spawn("fx");
  GameObject* b = pool.Spawn("fx");
  GameObject* c = pool.Spawn("fx");
  GameObject* d = pool.Spawn("fx");
  // c's return, when it runs, sends d back at once and moves a's return later.
  struct OnReturn : Component {
    std::function<void()> fn;
    void OnDisable() override {
      if (fn) fn();
    }
  };
  // Runs inside c's own return, so the pool gets an immediate return and a changed delayed one
  // while it is working through those that are due.
  c->AddComponent<OnReturn>()->fn = [&] {
    pool.Despawn(d);
    pool.Despawn(a, 1.0f);
  };
  pool.Despawn(b, 0.25f);
  pool.Despawn(c, 0.25f);
  // All three are due at the same moment. They were asked for in the order b, c, a, which differs
  // from the order they were spawned in, so the log shows which order counts.
  pool.Despawn(a, 0.25f);
  w.Tick(0.0f);  // Start of each
  log.clear();
  w.RunFor(0.3f);
  // c's line comes before d's because its Recorder was added before OnReturn, which sends d back.
  // a is missing: c's hook replaced its 0.25 s return with one a second later.
  EXPECT_EQ(log, (std::vector<std::string>{b->name + ".OnDisable", c->name + ".OnDisable", d->name + ".OnDisable"}));
  EXPECT_TRUE(pool.IsSpawned(a));
  // Brings game time to about 1.3 s, past a's new return at about 1.25 s.
  w.RunFor(1.0f);
  EXPECT_FALSE(pool.IsSpawned(a));
  EXPECT_EQ(pool.TotalCount("fx"), 4) << "every return went back to the instances built up front";
}

namespace {
/// Notes its index in the shared list on every Update; may switch another object on or off.
class Ticker : public Component {
 public:
  Ticker(int id, std::vector<int>* seen) : id_(id), seen_(seen) {}
  void Update() override {
    // Noted before the switch, so the record holds this component's turn whatever the toggle does.
    seen_->push_back(id_);
    if (toggle) toggle->SetActive(!toggle->activeSelf());
  }
  GameObject* toggle = nullptr;

 private:
  int id_;
  std::vector<int>* seen_;
};

/// Who must update in the coming frame: the live ones at its start, in creation order, less those a
/// toggler switches off before their turn (one switched on during the walk waits for the next frame).
/// `toggles` pairs a toggler's index with the index of the object it switches.
std::vector<int> ExpectedWalk(const std::vector<GameObject*>& objs,
                              const std::vector<std::pair<size_t, size_t>>& toggles) {
  // atStart stays fixed and now follows the toggles. If 3 switches 30 and 30 was on, now[30] turns
  // false and 30 is skipped; if it was off, atStart[30] keeps it out until the next frame. If 25
  // switches 7, then 7 has already had its turn.
  std::vector<bool> atStart(objs.size()), now(objs.size());
  for (size_t i = 0; i < objs.size(); ++i) atStart[i] = now[i] = objs[i]->activeInHierarchy();
  std::vector<int> expected;
  for (size_t i = 0; i < objs.size(); ++i) {
    if (!atStart[i] || !now[i]) continue;
    expected.push_back(static_cast<int>(i));
    for (const auto& [by, target] : toggles)
      if (by == i) now[target] = !now[target];
  }
  return expected;
}
}  // namespace

TEST(Engine, UpdatesReachExactlyTheLiveComponentsInCreationOrderAsObjectsComeAndGo) {
  World w;
  std::vector<int> seen;
  std::vector<GameObject*> objs;
  std::vector<Ticker*> tickers;
  for (int i = 0; i < 40; ++i) {
    objs.push_back(w.CreateGameObject("t" + std::to_string(i)));
    tickers.push_back(objs.back()->AddComponent<Ticker>(i, &seen));
  }
  // Some switch a later one, some an earlier one, while the frame walks them.
  tickers[3]->toggle = objs[30];
  tickers[25]->toggle = objs[7];
  // Runs every Start. The togglers already act in this tick, so objects 30 and 7 are switched once
  // before the loop begins.
  w.Tick(0.0f);
  RandomStream rng;
  rng.Seed(3);
  for (int frame = 0; frame < 300; ++frame) {
    // Up to six objects change state before each frame, and about one change in four is taken back
    // at once.
    for (int k = 0; k < 6; ++k) {
      GameObject* g = objs[rng.NextU32() % objs.size()];
      g->SetActive(!g->activeSelf());
      if (rng.NextU32() % 4 == 0) g->SetActive(!g->activeSelf());  // off and on again before the frame
    }
    // Worked out before the tick, because the tick itself changes the flags it reads. The pairs
    // must match the toggles set above.
    const std::vector<int> expected = ExpectedWalk(objs, {{3, 30}, {25, 7}});
    seen.clear();
    w.Tick(1.0f / 60.0f);
    ASSERT_EQ(seen, expected) << "frame " << frame;
  }
}

TEST(Engine, QuietFramesReachTheSameComponentsAsBusyOnes) {
  // Frames in which nobody comes or goes before the walk: the components switched off or on during a
  // walk, and one that went off and on again between frames, are treated as in any other frame.
  World w;
  std::vector<int> seen;
  std::vector<GameObject*> objs;
  std::vector<Ticker*> tickers;
  for (int i = 0; i < 10; ++i) {
    objs.push_back(w.CreateGameObject("q" + std::to_string(i)));
    tickers.push_back(objs.back()->AddComponent<Ticker>(i, &seen));
  }
  tickers[2]->toggle = objs[6];  // a later one, every frame
  tickers[8]->toggle = objs[4];  // an earlier one, every frame
  w.Tick(0.0f);
  for (int frame = 0; frame < 12; ++frame) {
    // Of every four frames the second cycles object 5, the fourth flips object 9, and the other
    // two change nothing beforehand.
    if (frame % 4 == 1) {
      objs[5]->SetActive(false);
      objs[5]->SetActive(true);
    } else if (frame % 4 == 3) {
      objs[9]->SetActive(!objs[9]->activeSelf());
    }
    const std::vector<int> expected = ExpectedWalk(objs, {{2, 6}, {8, 4}});
    seen.clear();
    w.Tick(1.0f / 60.0f);
    ASSERT_EQ(seen, expected) << "frame " << frame;
  }
}

namespace {
/// Named calls that log the frame they ran on; each knows the time it was due.
class DueLog : public Component {
 public:
  struct Run {
    std::string name;
    double due;
    uint64_t frame;
  };
  void Awake() override {
    // n is captured as a pointer to a string literal, which lives as long as the program, so the
    // calls may keep it.
    for (const char* n : {"a", "b", "c", "rep"}) RegisterCall(n, [this, n] { Ran(n); });
    // Runs, then asks for `b` sooner than anything still waiting.
    RegisterCall("chain", [this] {
      Ran("chain");
      Schedule("b", 0.05f);
    });
  }
  void Schedule(const char* name, float seconds) {
    // Notes the expected time from the same clock the engine uses. There is one entry for each
    // name, so scheduling a name again while it waits overwrites the earlier time.
    due[name] = gameObject->world()->time() + seconds;
    Invoke(name, seconds);
  }
  void Repeat(const char* name, float first, float every) {
    due[name] = gameObject->world()->time() + first;
    // One interval for the whole component, so it can follow only one repeating call at a time.
    interval = every;
    InvokeRepeating(name, first, every);
  }
  std::map<std::string, double> due;
  std::vector<Run> runs;
  float interval = 0.0f;

 private:
  void Ran(const std::string& n) {
    World* w = gameObject->world();
    // Recorded before the due time moves on, so each run keeps the time it was meant for.
    runs.push_back({n, due[n], w->frameCount()});
    // The next time counts from the last due time and not from the frame the call ran on, so
    // lateness doesn't add up: first at 0.1 with 0.25 between gives 0.1, 0.35, 0.6.
    if (n == "rep") due[n] += interval;
  }
};
}  // namespace

TEST(Engine, EveryNamedCallRunsOnTheFirstFrameItIsDue) {
  // Each case: what to schedule at which frame (a call asked for sooner than those waiting, the
  // earliest one cancelled, a repeating call, a call scheduled by a running one, a long quiet wait).
  struct Step {
    int frame;
    std::function<void(DueLog*)> act;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<std::string> order;
  };
  const std::vector<Case> cases = {
      {"a sooner call after a farther one",
       {{0, [](DueLog* d) { d->Schedule("a", 0.5f); }}, {3, [](DueLog* d) { d->Schedule("b", 0.1f); }}},
       {"b", "a"}},
      {"earliest cancelled",
       {{0,
         [](DueLog* d) {
           d->Schedule("a", 0.1f);
           d->Schedule("b", 0.3f);
         }},
        {2, [](DueLog* d) { d->CancelInvoke("a"); }}},
       {"b"}},
      {"repeating",
       {{1, [](DueLog* d) { d->Repeat("rep", 0.1f, 0.25f); }}, {40, [](DueLog* d) { d->CancelInvoke("rep"); }}},
       {"rep", "rep", "rep"}},
      {"scheduled by a call",
       {{0,
         [](DueLog* d) {
           // Chain runs at about 0.2 s and asks for b 0.05 s later, well before c at 1.0 s,
           // although c was waiting first.
           d->Schedule("chain", 0.2f);
           d->Schedule("c", 1.0f);
         }}},
       {"chain", "b", "c"}},
      {"long quiet wait",
       {{0, [](DueLog* d) { d->Schedule("a", 5.0f); }}, {120, [](DueLog* d) { d->Schedule("b", 0.3f); }}},
       {"b", "a"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    World w;
    auto* d = w.CreateGameObject("d")->AddComponent<DueLog>();
    // Entry 0 is the time before the first tick and entry n the time after tick n, so a run's
    // frame number indexes it directly.
    std::vector<double> timeAfter = {w.time()};  // by frame count
    // 420 frames are 7 s, enough for the 5 s wait in the last case.
    for (int f = 0; f < 420; ++f) {
      for (const Step& s : k.steps)
        if (s.frame == f) s.act(d);
      w.Tick(1.0f / 60.0f);
      timeAfter.push_back(w.time());
    }
    std::vector<std::string> order;
    for (const DueLog::Run& r : d->runs) {
      order.push_back(r.name);
      // Frames count from 1, and the lookup of r.frame - 1 below depends on that.
      ASSERT_GE(r.frame, 1u);
      EXPECT_GE(timeAfter[r.frame], r.due - 1e-9) << r.name << " ran early, frame " << r.frame;
      // The frame before must have ended short of the due time. A call due at 0.5 s runs on frame
      // 30, since 29 frames reach only 0.483 s. The 1e-9 leaves room for rounding in the added
      // times.
      EXPECT_LT(timeAfter[r.frame - 1], r.due - 1e-9) << r.name << " ran late, frame " << r.frame;
    }
    EXPECT_EQ(order, k.order);
  }
}

namespace {
/// A system that uses only some of the frame's hooks and counts them.
struct TweenPhaseCounter : WorldSystem {
  int tweens = 0, destroyed = 0;
  void OnTweens(float, float) override { ++tweens; }
  void OnObjectDestroyed(GameObject*) override { ++destroyed; }
};
// Uses two other hooks than TweenPhaseCounter, so between them the two systems show that hooks are
// tracked for each system separately.
struct EndOfFrameCounter : WorldSystem {
  int ends = 0, fixed = 0;
  void OnEndOfFrame(float) override { ++ends; }
  void OnFixedStep(float) override { ++fixed; }
};
}  // namespace

TEST(Engine, SystemsGetEveryHookTheyUseFromTheirFirstFrameOn) {
  World w;
  auto* a = w.AddSystem<TweenPhaseCounter>();
  for (int i = 0; i < 5; ++i) w.Tick(0.02f);
  auto* b = w.AddSystem<EndOfFrameCounter>();  // after the others have been through every hook
  for (int i = 0; i < 5; ++i) w.Tick(0.02f);
  // Ten ticks for the first system and five for the one added halfway. Each tick of 0.02 s holds
  // exactly one fixed step, so b's two counters agree.
  EXPECT_EQ(a->tweens, 10);
  EXPECT_EQ(b->ends, 5);
  EXPECT_EQ(b->fixed, 5);
  w.Destroy(w.CreateGameObject("gone"));
  // The destruction is reported without another tick.
  EXPECT_EQ(a->destroyed, 1);
  auto* a2 = w.AddSystem<TweenPhaseCounter>();  // a replacement starts with every hook in play
  w.Tick(0.02f);
  w.Destroy(w.CreateGameObject("gone too"));
  // The replacement counts from zero and gets both its hooks at once, one tick and one destroyed
  // object later.
  EXPECT_EQ(a2->tweens, 1);
  EXPECT_EQ(a2->destroyed, 1);
}
