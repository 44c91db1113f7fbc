// Frame rate of the GL renderer drawing the real play scene (app/CombatLoad) in a hidden window under
// the design's mid-game and peak loads, shadows on (the default) and off, at 540x960 and 1080x1920.
// Each frame simulates 1/60 s of the game and draws it, as play does. Needs a display: run it under
// xvfb-run (scripts/render-fps.sh); without one the benchmarks report an error and skip.
#include <benchmark/benchmark.h>

#include <memory>

#include "CombatLoad.h"
#include "engine/display.h"
#include "engine/render.h"

namespace {

void BM_RenderFrame(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const bool shadows = state.range(2) != 0;
  const bool peak = state.range(3) != 0;
  auto display = OpenDisplay(w, h, "render bench", /*hidden=*/true);
  if (!display) {
    state.SkipWithError("no display (run under xvfb-run)");
    return;
  }
  display->SetVsync(false);
  Debug::SetEchoToStderr(false);
  {
    CombatLoad game(benchload::Assets(), peak ? CombatLoad::Peak() : CombatLoad::Mid(), /*visual=*/true,
                    display->screenWidth(), display->screenHeight());
    for (Light* l : Light::All())
      if (!shadows) l->shadows = LightShadows::None;
    for (int i = 0; i < 600; ++i) game.Frame();  // the load reaches its steady state
    for (int i = 0; i < 10; ++i) {               // shaders, buffers, mesh upload
      display->PumpEvents(game.world());
      game.Frame();
      display->Render(game.world());
    }
    for (auto _ : state) {
      display->PumpEvents(game.world());
      game.Frame();
      display->Render(game.world());
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bullets"] = game.Bullets();
    state.counters["money_drops"] = game.MoneyDrops();
  }
  Debug::SetEchoToStderr(true);
}

BENCHMARK(BM_RenderFrame)
    ->ArgNames({"w", "h", "shadows", "peak"})
    ->Args({540, 960, 1, 0})
    ->Args({540, 960, 1, 1})
    ->Args({540, 960, 0, 1})
    ->Args({1080, 1920, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace
