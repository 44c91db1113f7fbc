// Cost of one physics step at the game's peak load: 500 bullets bouncing in the lanes' arena and
// 64 kinematic enemy boxes walking towards the player, with the side walls and the trigger volumes
// of the play field. Arguments: bullets, enemies, bullets collide with each other (0/1). The walls
// are 2 units thick, which bullets at 40 units/s (0.8 a step) cannot pass.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/physics.h"

namespace {

struct Arena {
  std::unique_ptr<World> world = std::make_unique<World>();
  std::vector<GameObject*> enemies;
  std::vector<Rigidbody*> bullets;
  PhysicsSystem* physics = nullptr;
  int enemyLayer = 0;
  int hits = 0;

  struct HitCounter : Component {
    int* hits = nullptr;
    void OnCollisionEnter(const Collision&) override { ++*hits; }
    void OnTriggerEnter(Collider*) override { ++*hits; }
  };

  GameObject* StaticBox(const char* name, const Vector3& pos, const Vector3& size, bool trigger) {
    GameObject* g = world->CreateGameObject(name);
    g->transform()->SetPosition(pos);
    auto* c = g->AddComponent<BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    c->bounciness = 1.0f;
    c->friction = 0.0f;
    return g;
  }

  Arena(int bulletCount, int enemyCount, bool bulletsCollide) {
    physics = &world->System<PhysicsSystem>();
    enemyLayer = LayerMask::Register("Enemy");
    const int bulletLayer = LayerMask::Register("Bullet");
    physics->IgnoreLayerCollision(bulletLayer, bulletLayer, !bulletsCollide);
    // Side walls, back wall and the volumes that remove bullets and enemies.
    StaticBox("wallL", Vector3(-9.5f, 0.5f, 37.0f), Vector3(2.0f, 3.0f, 62.0f), false);
    StaticBox("wallR", Vector3(9.5f, 0.5f, 37.0f), Vector3(2.0f, 3.0f, 62.0f), false);
    StaticBox("wallFar", Vector3(0.0f, 0.5f, 68.0f), Vector3(21.0f, 3.0f, 2.0f), false);
    StaticBox("wallNear", Vector3(0.0f, 0.5f, 6.0f), Vector3(21.0f, 3.0f, 2.0f), false);
    StaticBox("delEnemy", Vector3(0.0f, 0.5f, 9.0f), Vector3(16.0f, 3.0f, 1.0f), true);
    StaticBox("check", Vector3(0.0f, 0.5f, 55.0f), Vector3(16.0f, 3.0f, 0.5f), true);

    for (int i = 0; i < enemyCount; ++i) {
      GameObject* g = world->CreateGameObject("enemy");
      g->layer = enemyLayer;
      g->transform()->SetPosition(Vector3(-7.0f + 2.0f * (i % 8), 0.5f, 14.0f + 6.0f * (i / 8)));
      auto* c = g->AddComponent<BoxCollider>();
      c->size = Vector3(1.2f, 1.0f, 1.2f);
      c->bounciness = 1.0f;
      c->friction = 0.0f;
      g->AddComponent<Rigidbody>()->isKinematic = true;
      g->AddComponent<HitCounter>()->hits = &hits;
      enemies.push_back(g);
    }
    for (int i = 0; i < bulletCount; ++i) {
      GameObject* g = world->CreateGameObject("bullet");
      g->layer = bulletLayer;
      // A grid of 20 columns, 0.75 apart, and rows 0.5 apart from z = 12: no two bullets overlap.
      const float x = -7.1f + 0.75f * static_cast<float>(i % 20);
      const float z = 12.0f + 0.5f * static_cast<float>(i / 20);
      g->transform()->SetPosition(Vector3(x, 0.5f, z));
      auto* c = g->AddComponent<SphereCollider>();
      c->radius = 0.15f;
      c->bounciness = 1.0f;
      c->friction = 0.0f;
      auto* rb = g->AddComponent<Rigidbody>();
      rb->mass = 1.5f;
      rb->useGravity = false;
      rb->drag = 0.0f;
      rb->constraints = RigidbodyConstraints::FreezePositionY;
      const float a = 0.7f * static_cast<float>(i);
      rb->SetVelocity(Vector3(std::sin(a), 0.0f, std::cos(a)) * 40.0f);
      bullets.push_back(rb);
    }
    // Warm up: pair caches, manifolds and event buffers reach their working size.
    for (int i = 0; i < 100; ++i) Step();
  }

  /// Bullets that left the walled arena (a benchmark of tunnelling bullets would measure nothing).
  int Escaped() const {
    int n = 0;
    for (const Rigidbody* rb : bullets) {
      const Vector3 p = rb->transform->position();
      if (std::fabs(p.x) > 10.5f || p.z < 5.0f || p.z > 69.0f) ++n;
    }
    return n;
  }

  void Step() {
    for (GameObject* e : enemies) {
      Transform* t = e->transform();
      Vector3 p = t->position();
      p.z -= 4.0f * 0.02f;
      if (p.z < 11.0f) p.z = 60.0f;
      t->SetPosition(p);
    }
    physics->OnFixedStep(0.02f);
  }
};

Arena MakeArena(const benchmark::State& state) {
  return Arena(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), state.range(2) != 0);
}

void BM_PhysicsStep(benchmark::State& state) {
  Arena arena = MakeArena(state);
  for (auto _ : state) arena.Step();
  state.counters["contacts/step"] =
      benchmark::Counter(static_cast<double>(arena.hits), benchmark::Counter::kAvgIterations);
  state.counters["escaped"] = arena.Escaped();
}
BENCHMARK(BM_PhysicsStep)
    ->ArgNames({"bullets", "enemies", "bb"})
    ->Args({500, 64, 0})
    ->Args({500, 64, 1})
    ->Args({60, 40, 0})
    ->Unit(benchmark::kMillisecond);

// The same with each bullet's look-ahead line cast against the enemy layer, as the game does.
void BM_PhysicsStepWithLookAhead(benchmark::State& state) {
  Arena arena = MakeArena(state);
  const int mask = 1 << arena.enemyLayer;
  RaycastHit hit;
  int seen = 0;
  for (auto _ : state) {
    for (Rigidbody* rb : arena.bullets) {
      const Vector3 start = rb->transform->position();
      if (Physics::Linecast(start, start + rb->velocity() * 0.05f, hit, mask)) ++seen;
    }
    arena.Step();
  }
  benchmark::DoNotOptimize(seen);
}
BENCHMARK(BM_PhysicsStepWithLookAhead)
    ->ArgNames({"bullets", "enemies", "bb"})
    ->Args({500, 64, 0})
    ->Unit(benchmark::kMillisecond);

void BM_PhysicsCheckBox(benchmark::State& state) {
  Arena arena(0, 64, false);
  const int mask = 1 << arena.enemyLayer;
  int seen = 0;
  for (auto _ : state) {
    if (Physics::CheckBox(Vector3(1.0f, 0.5f, 30.0f), Vector3(3.2f), Quat::Identity(), mask)) ++seen;
  }
  benchmark::DoNotOptimize(seen);
}
BENCHMARK(BM_PhysicsCheckBox);

}  // namespace
