// Simulation cost of one 60 Hz frame of the play scene under the design's loads (app/CombatLoad):
// mid-game, peak, and the one-shot extreme of the peak where every enemy dies to one shot. Each load
// runs twice: with the particle motion a window simulates (the figure the targets name), and as
// headless runs simulate it, particles only ageing. Reported per frame: the median and the 90th
// percentile of wall time, and the load that was actually carried.
// And the headless fast-forward of the bot's first hour, as `mergelanes sim --seconds 3600` runs it:
// from a fresh save, session start-up included.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "CombatLoad.h"
#include "app/Bot.h"
#include "app/GameSession.h"
#include "combat/CombatStats.h"
#include "engine/particles.h"
#include "engine/savestore.h"

namespace {

void RunLoad(benchmark::State& state, const CombatLoad::Shape& shape, bool visual) {
  benchload::HeadlessLoad game(shape, visual);
  for (int i = 0; i < 1200; ++i) game.Frame();  // pools grown, bullets and drops in flight
  std::vector<double> samples;
  samples.reserve(static_cast<size_t>(state.max_iterations));
  double enemies = 0.0, bullets = 0.0, drops = 0.0;
  for (auto _ : state) {
    const auto t0 = benchload::Clock::now();
    game.Frame();
    const auto t1 = benchload::Clock::now();
    samples.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    enemies += game.Enemies();
    bullets += game.Bullets();
    drops += game.MoneyDrops();
  }
  const double n = static_cast<double>(samples.size());
  std::sort(samples.begin(), samples.end());
  state.counters["median_ms"] = samples[samples.size() / 2];
  state.counters["p90_ms"] = samples[samples.size() * 9 / 10];
  state.counters["enemies"] = enemies / n;
  state.counters["bullets"] = bullets / n;
  state.counters["money_drops"] = drops / n;
}

void BM_FramePeak(benchmark::State& state) { RunLoad(state, CombatLoad::Peak(), true); }
BENCHMARK(BM_FramePeak)->Unit(benchmark::kMillisecond)->Iterations(1800);

void BM_FrameMid(benchmark::State& state) { RunLoad(state, CombatLoad::Mid(), true); }
BENCHMARK(BM_FrameMid)->Unit(benchmark::kMillisecond)->Iterations(1800);

void BM_FrameOneShot(benchmark::State& state) { RunLoad(state, CombatLoad::OneShot(), true); }
BENCHMARK(BM_FrameOneShot)->Unit(benchmark::kMillisecond)->Iterations(1800);

void BM_FramePeakHeadless(benchmark::State& state) { RunLoad(state, CombatLoad::Peak(), false); }
BENCHMARK(BM_FramePeakHeadless)->Unit(benchmark::kMillisecond)->Iterations(1800);

void BM_FrameMidHeadless(benchmark::State& state) { RunLoad(state, CombatLoad::Mid(), false); }
BENCHMARK(BM_FrameMidHeadless)->Unit(benchmark::kMillisecond)->Iterations(1800);

void BM_FrameOneShotHeadless(benchmark::State& state) { RunLoad(state, CombatLoad::OneShot(), false); }
BENCHMARK(BM_FrameOneShotHeadless)->Unit(benchmark::kMillisecond)->Iterations(1800);

void BM_HeadlessFastForward(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "ml-bench-fastforward";
  Debug::SetEchoToStderr(false);
  ParticleSimulator::SetVisualSimulation(false);
  const float seconds = static_cast<float>(state.range(0));
  for (auto _ : state) {
    std::filesystem::remove_all(dir);
    const double cpu0 = benchload::ProcessCpuSeconds();
    const auto t0 = benchload::Clock::now();
    GameSession::Options o;
    o.assetsDir = FindAssetsDir("/proc/self/exe");
    o.saveDir = dir.string();
    o.network = "online";  // offline opens the no-network dialog, which holds the board
    o.seed = 1;
    GameSession session(o);
    SaveStores::Current().SaveBool("Guide", true);
    session.Start();
    Bot bot(session);
    while (session.world().time() + 1e-6 < seconds && !session.quitRequested()) {
      bot.Think();
      session.Frame(1.0f / 60.0f);
    }
    const double wall = std::chrono::duration<double>(benchload::Clock::now() - t0).count();
    const double cpu = benchload::ProcessCpuSeconds() - cpu0;
    state.counters["wall_s"] = wall;
    state.counters["x_real_time"] = session.world().time() / wall;
    state.counters["x_real_time_cpu"] = session.world().time() / cpu;
    state.counters["kills"] = static_cast<double>(CombatStats::kills);
    state.counters["highest_level"] = bot.counts().highest_level;
  }
  ParticleSimulator::SetVisualSimulation(true);
  Debug::SetEchoToStderr(true);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_HeadlessFastForward)->Arg(3600)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
