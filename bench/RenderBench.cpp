// Frame rate of the GL renderer in a hidden window: 200 lit cubes over a ground, the play camera, the
// sun with hard shadows (and without), at 540x960 and 1080x1920. Needs a display: run it under
// xvfb-run (scripts/render-fps.sh); without one the benchmarks report an error and skip.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "platform/display.h"
#include "platform/mesh.h"
#include "platform/render.h"

namespace {

MeshPtr Cube() {
  auto m = std::make_shared<Mesh>();
  const Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i)
    for (int s = -1; s <= 1; s += 2) {
      const Vector3 n = axes[i] * static_cast<float>(s);
      const Vector3 u = s > 0 ? axes[(i + 1) % 3] : axes[(i + 2) % 3];
      const Vector3 v = s > 0 ? axes[(i + 2) % 3] : axes[(i + 1) % 3];
      const uint32_t base = static_cast<uint32_t>(m->vertices.size());
      const Vector3 c = n * 0.5f;
      for (const Vector3& p : {c - (u + v) * 0.5f, c + (u - v) * 0.5f, c + (u + v) * 0.5f, c + (v - u) * 0.5f})
        m->vertices.push_back({p, n, Color(1.0f)});
      for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) m->indices.push_back(base + k);
    }
  m->RecalculateBounds();
  return m;
}

void BuildScene(World& w, int cubes, bool shadows) {
  const MeshPtr cube = Cube();
  GameObject* cam = w.CreateGameObject("Main Camera");
  cam->tag = "MainCamera";
  cam->transform()->SetPosition(Vector3(0, 42.2f, -21.5f));
  cam->transform()->SetEulerAngles(Vector3(50, 0, 0));
  cam->AddComponent<Camera>()->fieldOfView = 50.0f;
  GameObject* sun = w.CreateGameObject("Sun");
  sun->transform()->SetEulerAngles(Vector3(55, -30, 0));
  sun->AddComponent<Light>()->shadows = shadows ? LightShadows::Hard : LightShadows::None;
  GameObject* ground = w.CreateGameObject("Ground");
  ground->transform()->SetPosition(Vector3(0, -0.1f, 28));
  ground->transform()->SetLocalScale(Vector3(60, 0.2f, 90));
  auto* gr = ground->AddComponent<MeshRenderer>();
  gr->mesh = cube;
  gr->SetColor(Color(0.45f, 0.7f, 0.4f, 1));
  for (int i = 0; i < cubes; ++i) {
    GameObject* go = w.CreateGameObject("cube");
    const float x = -8.0f + static_cast<float>(i % 10) * (16.0f / 9.0f);
    const float z = -8.0f + static_cast<float>(i / 10) * 3.5f;
    go->transform()->SetPosition(Vector3(x, 0.6f, z));
    go->transform()->SetEulerAngles(Vector3(0, static_cast<float>(i * 17 % 360), 0));
    go->transform()->SetLocalScale(Vector3(1.2f));
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = cube;
    r->SetColor(Color(0.5f + 0.5f * std::sin(i * 0.7f), 0.5f + 0.5f * std::sin(i * 1.3f), 0.6f, 1));
  }
}

void BM_RenderFrame(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const bool shadows = state.range(2) != 0;
  auto display = OpenDisplay(w, h, "render bench", /*hidden=*/true);
  if (!display) {
    state.SkipWithError("no display (run under xvfb-run)");
    return;
  }
  display->SetVsync(false);
  World world;
  BuildScene(world, 200, shadows);
  for (int i = 0; i < 10; ++i) {  // warm up: shaders, buffers, mesh upload
    display->PumpEvents(world);
    display->Render(world);
  }
  for (auto _ : state) {
    display->PumpEvents(world);
    world.Tick(1.0f / 60.0f);
    display->Render(world);
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_RenderFrame)
    ->ArgNames({"w", "h", "shadows"})
    ->Args({540, 960, 1})
    ->Args({540, 960, 0})
    ->Args({1080, 1920, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace
