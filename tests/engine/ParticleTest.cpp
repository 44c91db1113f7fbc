#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/particles.h"
#include "support/ScopedSwitch.h"

namespace {

constexpr float kDt = 1.0f / 64.0f;

void Seconds(World& w, float s) {
  int n = static_cast<int>(s / kDt + 0.5f);
  for (int i = 0; i < n; ++i) w.Tick(kDt);
}

/// A one-shot burst: `count` particles at the start, each living `life` seconds.
ParticleSystem* AddBurst(GameObject* go, int count, float life, bool playOnAwake = false) {
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->main.loop = false;
  ps->main.duration = 0.5f;
  ps->main.playOnAwake = playOnAwake;
  ps->main.startLifetime = life;
  ps->main.startSpeed = 0.0f;
  ps->emission.rateOverTime = 0.0f;
  ps->emission.bursts.push_back({0.0f, static_cast<float>(count), 1, 0.01f, 1.0f});
  return ps;
}

struct ParticleFixture : ::testing::Test {
  World w;
  GameObject* root = w.CreateGameObject("efx");
};

}  // namespace

TEST_F(ParticleFixture, OneShotBurstLivesItsLifetimeThenTheSystemStops) {
  ParticleSystem* ps = AddBurst(root, 12, 1.0f);
  EXPECT_FALSE(ps->IsAlive());
  ps->Play();
  Seconds(w, kDt);
  EXPECT_EQ(ps->particleCount(), 12);
  EXPECT_TRUE(ps->isPlaying());
  Seconds(w, 0.75f);
  EXPECT_TRUE(ps->IsAlive());
  Seconds(w, 0.5f);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->IsAlive());
  EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleFixture, StopEndsEmissionButParticlesLiveOutClearRemovesThem) {
  auto* ps = root->AddComponent<ParticleSystem>();
  ps->main.playOnAwake = false;
  ps->main.startLifetime = 1.0f;
  ps->emission.rateOverTime = 40.0f;
  ps->Play();
  Seconds(w, 0.5f);
  const int out = ps->particleCount();
  EXPECT_NEAR(out, 20, 1);
  ps->Stop();
  EXPECT_FALSE(ps->isPlaying());
  Seconds(w, 0.25f);
  EXPECT_LE(ps->particleCount(), out);  // no new ones
  EXPECT_GT(ps->particleCount(), 0);
  EXPECT_TRUE(ps->IsAlive());
  ps->Clear();
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticleFixture, ClearKeepsALoopingSystemPlaying) {
  auto* ps = root->AddComponent<ParticleSystem>();
  ps->main.playOnAwake = false;
  ps->emission.rateOverTime = 20.0f;
  ps->Play();
  Seconds(w, 0.5f);
  ps->Clear();
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isPlaying());
  Seconds(w, 0.5f);
  EXPECT_NEAR(ps->particleCount(), 10, 1);
}

TEST_F(ParticleFixture, ChildSystemsFollowTheWithChildrenForms) {
  ParticleSystem* parent = AddBurst(root, 2, 0.25f);
  GameObject* child = w.CreateGameObject("child", root->transform());
  ParticleSystem* kid = AddBurst(child, 3, 2.0f);
  // A grandchild under a plain object in between still counts as a child system.
  GameObject* plain = w.CreateGameObject("plain", root->transform());
  ParticleSystem* grandkid = AddBurst(w.CreateGameObject("grand", plain->transform()), 4, 2.0f);

  parent->Play(false);
  Seconds(w, kDt);
  EXPECT_EQ(kid->particleCount(), 0);

  parent->Stop(true);
  parent->Clear(true);
  parent->Play(true);
  Seconds(w, 0.5f);
  EXPECT_EQ(parent->particleCount(), 0);
  EXPECT_EQ(kid->particleCount(), 3);
  EXPECT_EQ(grandkid->particleCount(), 4);
  EXPECT_FALSE(parent->IsAlive(false));
  EXPECT_TRUE(parent->IsAlive(true));

  // An inactive child is never alive, whatever it held.
  child->SetActive(false);
  EXPECT_TRUE(parent->IsAlive(true));  // the grandchild still is
  parent->Clear(true);
  EXPECT_FALSE(parent->IsAlive(true));
}

TEST_F(ParticleFixture, ActivationRestartsAPlayOnAwakeEffectAndDeactivationClearsIt) {
  root->SetActive(false);
  ParticleSystem* ps = AddBurst(root, 5, 1.0f, /*playOnAwake=*/true);
  root->SetActive(true);
  Seconds(w, kDt);
  EXPECT_EQ(ps->particleCount(), 5);
  root->SetActive(false);
  EXPECT_FALSE(ps->IsAlive());
  EXPECT_EQ(ps->particleCount(), 0);
  root->SetActive(true);  // as a pool does on reuse
  Seconds(w, kDt);
  EXPECT_EQ(ps->particleCount(), 5);
}

TEST_F(ParticleFixture, LoopingBurstsRepeatEveryCycleAndTheCapHolds) {
  ParticleSystem* ps = AddBurst(root, 30, 10.0f);
  ps->main.loop = true;
  ps->main.duration = 0.25f;
  ps->main.maxParticles = 100;
  ps->Play();
  Seconds(w, 0.5f);  // cycles starting at 0, 0.25 and 0.5
  EXPECT_EQ(ps->particleCount(), 90);
  Seconds(w, 0.5f);
  EXPECT_EQ(ps->particleCount(), 100);
}

TEST_F(ParticleFixture, StartValuesAndOverLifetimeModulesShapeEachParticle) {
  ParticleSystem* ps = AddBurst(root, 1, 1.0f);
  ps->main.startColor = Color(1, 0, 0, 1);
  ps->main.startSize3D = true;
  ps->main.startSizeX = 2.0f;
  ps->main.startSizeY = 3.0f;
  ps->sizeOverLifetime.enabled = true;
  ps->sizeOverLifetime.size.keys = {{0.0f, 1.0f}, {1.0f, 0.0f}};
  ps->colorOverLifetime.enabled = true;
  ps->colorOverLifetime.color.keys = {{0.0f, Color(1.0f)}, {1.0f, Color(1, 1, 1, 0)}};
  ps->Play();
  Seconds(w, 0.5f + kDt);  // born in the first frame, then half its life
  ASSERT_EQ(ps->particleCount(), 1);
  const Particle& p = ps->particles()[0];
  EXPECT_NEAR(p.size.x, 1.0f, 1e-3f);
  EXPECT_NEAR(p.size.y, 1.5f, 1e-3f);
  EXPECT_NEAR(p.color.x, 1.0f, 1e-5f);
  EXPECT_NEAR(p.color.y, 0.0f, 1e-5f);
  EXPECT_NEAR(p.color.w, 0.5f, 1e-3f);
}

TEST_F(ParticleFixture, GravityPullsAndWorldSpaceParticlesStayBehind) {
  ParticleSystem* ps = AddBurst(root, 1, 5.0f);
  ps->shape.enabled = false;
  ps->main.gravityModifier = 1.0f;
  ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
  root->transform()->SetPosition(Vector3(3, 0, 0));
  ps->Play();
  Seconds(w, kDt);
  root->transform()->SetPosition(Vector3(100, 0, 0));
  Seconds(w, 1.0f);
  const Particle& p = ps->particles()[0];
  EXPECT_NEAR(p.position.x, 3.0f, 1e-4f);
  EXPECT_NEAR(p.position.y, -0.5f * 9.81f, 0.2f);  // semi-implicit steps land close to g t^2 / 2
  EXPECT_EQ(ps->simulationToWorld(), Matrix4x4(1.0f));
}

TEST_F(ParticleFixture, LocalSpaceParticlesRideWithTheObject) {
  ParticleSystem* ps = AddBurst(root, 1, 5.0f);
  ps->shape.enabled = false;
  ps->Play();
  Seconds(w, kDt);
  root->transform()->SetPosition(Vector3(0, 0, 7));
  Vector4 world = ps->simulationToWorld() * Vector4(ps->particles()[0].position, 1.0f);
  EXPECT_NEAR(world.z, 7.0f, 1e-4f);
}

TEST_F(ParticleFixture, EffectsRunOnScaledTime) {
  ParticleSystem* ps = AddBurst(root, 4, 0.5f);
  ps->Play();
  Seconds(w, kDt);
  w.SetTimeScale(0.0f);
  Seconds(w, 2.0f);
  EXPECT_EQ(ps->particleCount(), 4);
  w.SetTimeScale(1.0f);
  Seconds(w, 0.5f);
  EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticleFixture, TimingIsTheSameWithoutVisualSimulation) {
  const testsupport::ScopedSwitch headless(&ParticleSimulator::SetVisualSimulation, false, true);
  ParticleSystem* ps = AddBurst(root, 6, 0.75f);
  ps->main.startSpeed = 5.0f;
  ps->Play();
  Seconds(w, 0.5f);
  EXPECT_EQ(ps->particleCount(), 6);
  Seconds(w, 0.3125f);
  EXPECT_FALSE(ps->IsAlive());
}

namespace {

struct EffectCase {
  const char* name;
  ParticleSystemShapeType shape;
  bool shell;
  float randomDirection;
  bool size3D;
  bool spin;
};

/// Per frame: particles out and alive, over a looping effect with random lifetimes, a rate and a
/// burst that fires by chance, stopped halfway so that the last particles live out.
std::vector<std::pair<int, bool>> Trace(const EffectCase& c, bool visual) {
  const testsupport::ScopedSwitch simulation(&ParticleSimulator::SetVisualSimulation, visual, true);
  World w;
  GameObject* go = w.CreateGameObject("efx");
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->main.playOnAwake = false;
  ps->main.duration = 0.7f;
  ps->main.maxParticles = 40;
  ps->main.startLifetime = MinMaxCurve(0.2f, 0.9f);
  ps->main.startSpeed = MinMaxCurve(1.0f, 3.0f);
  ps->main.startSize3D = c.size3D;
  ps->shape.shapeType = c.shape;
  ps->shape.emitFromShell = c.shell;
  ps->shape.randomDirection = c.randomDirection;
  ps->rotationOverLifetime.enabled = c.spin;
  ps->emission.rateOverTime = MinMaxCurve(20.0f, 60.0f);
  ps->emission.bursts.push_back({0.1f, MinMaxCurve(3.0f, 12.0f), 2, 0.2f, 0.6f});
  ps->Play();
  std::vector<std::pair<int, bool>> out;
  for (int f = 0; f < 240; ++f) {
    if (f == 150) ps->Stop();
    w.Tick(kDt);
    out.emplace_back(ps->particleCount(), ps->IsAlive());
  }
  return out;
}

}  // namespace

TEST(ParticleHeadless, EveryShapeAndModuleGivesTheSameCountsAndLifeWithoutVisualSimulation) {
  // Headless runs skip the particles' shape, motion and colour but must keep their number and
  // lifetimes, which decide when pooled effects go back to their pool.
  const EffectCase cases[] = {
      {"point", ParticleSystemShapeType::Point, false, 0.0f, false, false},
      {"sphere", ParticleSystemShapeType::Sphere, false, 0.0f, true, false},
      {"sphere shell", ParticleSystemShapeType::Sphere, true, 0.5f, false, true},
      {"hemisphere", ParticleSystemShapeType::Hemisphere, false, 0.0f, false, true},
      {"cone", ParticleSystemShapeType::Cone, false, 0.3f, true, true},
      {"box", ParticleSystemShapeType::Box, false, 0.0f, false, false},
      {"circle", ParticleSystemShapeType::Circle, false, 0.0f, true, false},
      {"circle edge", ParticleSystemShapeType::Circle, true, 1.0f, false, true},
  };
  for (const EffectCase& c : cases) {
    const auto drawn = Trace(c, true);
    const auto headless = Trace(c, false);
    EXPECT_EQ(drawn, headless) << c.name;
    // The effect did something: the cap was reached at some point and it ended.
    int most = 0;
    for (const auto& [n, alive] : drawn) most = std::max(most, n);
    EXPECT_GT(most, 10) << c.name;
    EXPECT_FALSE(drawn.back().second) << c.name;
  }
}

TEST_F(ParticleFixture, OnlySystemsWithSomethingToDoAreStepped) {
  auto& sim = w.System<ParticleSimulator>();
  ParticleSystem* a = AddBurst(root, 4, 0.25f);
  GameObject* other = w.CreateGameObject("other");
  ParticleSystem* b = AddBurst(other, 4, 0.25f, /*playOnAwake=*/true);
  Seconds(w, kDt);
  EXPECT_EQ(sim.liveCount(), 1u);  // b started on its own; a waits for Play
  a->Play();
  Seconds(w, kDt);
  EXPECT_EQ(sim.liveCount(), 2u);
  Seconds(w, 0.5f);
  EXPECT_EQ(sim.liveCount(), 0u);
  EXPECT_FALSE(a->IsAlive());
  // A reactivated play-on-awake effect and an emit on an idle one wake again.
  other->SetActive(false);
  other->SetActive(true);
  a->Emit(2);
  EXPECT_TRUE(b->IsAlive());
  Seconds(w, kDt);
  EXPECT_EQ(sim.liveCount(), 2u);
  EXPECT_EQ(a->particleCount(), 2);
  EXPECT_EQ(b->particleCount(), 4);
  Seconds(w, 0.5f);
  EXPECT_EQ(sim.liveCount(), 0u);
}

namespace {

/// How a run's frames go: scaled-time changes and emits between frames, by frame number.
struct StepPlan {
  const char* name;
  std::vector<std::pair<int, float>> timeScales;  // from this frame on
  std::vector<int> emits;                         // Emit(5) before this frame
  int drawnFrom = -1;                             // headless run only: drawn from this frame on
  float speed = 1.0f;                             // the effect's simulation speed
};

/// Per frame: particles out and alive, over a looping effect with rate, bursts and lifetimes of up
/// to two seconds, run at 60 Hz of real time under the plan's time scales.
std::vector<std::pair<int, bool>> SteppedTrace(const StepPlan& plan, bool visual) {
  ParticleSimulator::SetVisualSimulation(visual);
  World w;
  auto* ps = w.CreateGameObject("efx")->AddComponent<ParticleSystem>();
  ps->main.playOnAwake = false;
  ps->main.duration = 1.3f;
  ps->main.maxParticles = 120;
  ps->main.simulationSpeed = plan.speed;
  ps->main.startLifetime = MinMaxCurve(0.3f, 2.0f);
  ps->emission.rateOverTime = MinMaxCurve(10.0f, 40.0f);
  ps->emission.bursts.push_back({0.2f, MinMaxCurve(4.0f, 15.0f), 3, 0.3f, 0.8f});
  ps->Play();
  std::vector<std::pair<int, bool>> out;
  for (int f = 0; f < 420; ++f) {
    for (const auto& [from, scale] : plan.timeScales)
      if (from == f) w.SetTimeScale(scale);
    if (std::find(plan.emits.begin(), plan.emits.end(), f) != plan.emits.end()) ps->Emit(5);
    if (f == plan.drawnFrom) ParticleSimulator::SetVisualSimulation(true);
    if (f == 300) ps->Stop();
    w.Tick(1.0f / 60.0f);
    out.emplace_back(ps->particleCount(), ps->IsAlive());
  }
  return out;
}

}  // namespace

TEST(ParticleHeadless, CountsStayExactWhenTheStepLengthChangesOrDrawingResumes) {
  // Where nothing is drawn particles are aged but not moved; steps of changing length, paused
  // frames, emits between frames and drawing switched back on must all give the counts and the
  // liveness a system stepped and drawn every frame gives.
  const StepPlan plans[] = {
      {"steady", {}, {}},
      {"double speed and back", {{40, 2.0f}, {130, 1.0f}, {200, 2.0f}}, {}},
      {"paused frames", {{50, 0.0f}, {70, 1.0f}, {71, 0.0f}, {72, 1.0f}}, {}},
      {"slow motion", {{20, 0.37f}, {260, 1.5f}}, {}},
      {"emits between frames", {{90, 2.0f}}, {0, 60, 90, 91, 320}},
      {"drawn again midway", {{30, 2.0f}}, {100}, 150},
      {"own simulation speed", {{120, 2.0f}}, {}, -1, 0.6f},
      {"frames longer than the cap", {{60, 40.0f}, {63, 1.0f}}, {}},
  };
  for (const StepPlan& plan : plans) {
    const auto drawn = SteppedTrace(plan, true);
    const auto headless = SteppedTrace(plan, false);
    ASSERT_EQ(drawn.size(), headless.size());
    for (size_t f = 0; f < drawn.size(); ++f) ASSERT_EQ(drawn[f], headless[f]) << plan.name << ", frame " << f;
    int most = 0;
    for (const auto& [n, alive] : drawn) most = std::max(most, n);
    EXPECT_GT(most, 20) << plan.name;
    EXPECT_FALSE(drawn.back().second) << plan.name << ": the effect ends";
  }
}
