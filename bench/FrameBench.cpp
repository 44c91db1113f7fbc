// Simulation cost of one 60 Hz frame of the play scene, headless, under two combat loads:
//   peak: five level-50 towers under double speed, eight full lanes (64 enemies, half of them killed
//         by one shot, so money drops fly all the time), and the waves running;
//   mid:  three level-45 towers under double speed (about 60 bullets in flight), five enemies per lane
//         (40), the waves running.
// And the headless fast-forward ratio of a mid-game sim: the bot plays 10 minutes to reach mid-game,
// then 10 more minutes of game time are timed.
// The medians are per-frame wall times; the counters show the load that was actually carried. The
// fast-forward ratio is given against wall time and against the process's CPU time (steadier on a
// busy machine).

#include <benchmark/benchmark.h>

#include <filesystem>

#include "CombatLoad.h"
#include "app/Bot.h"
#include "app/GameSession.h"
#include "combat/CombatStats.h"
#include "core/PoolNames.h"

namespace {

void RunLoad(benchmark::State& state, const benchload::Load& load) {
  benchload::CombatLoad game(load);
  for (int i = 0; i < 600; ++i) game.Frame();  // pools grown, bullets in flight
  std::vector<double> samples;
  double enemies = 0.0, bullets = 0.0, drops = 0.0;
  for (auto _ : state) {
    const auto t0 = benchload::Clock::now();
    game.Frame();
    const auto t1 = benchload::Clock::now();
    samples.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    enemies += game.Enemies();
    bullets += game.Bullets();
    drops += game.Count(PoolNames::MoneyMove);
  }
  const double n = static_cast<double>(samples.size());
  state.counters["median_ms"] = benchload::MedianMs(samples);
  state.counters["enemies"] = enemies / n;
  state.counters["bullets"] = bullets / n;
  state.counters["money_drops"] = drops / n;
}

void BM_FramePeak(benchmark::State& state) {
  benchload::Load load;
  load.bases = {49, 49, 49, 49, 49};
  load.doubleSpeed = true;
  load.perLane = 8;
  RunLoad(state, load);
}
BENCHMARK(BM_FramePeak)->Unit(benchmark::kMillisecond)->Iterations(1800);

void BM_FrameMid(benchmark::State& state) {
  benchload::Load load;
  load.bases = {44, -1, 44, -1, 44};
  load.doubleSpeed = true;
  load.perLane = 5;
  load.weakPercent = 10;
  RunLoad(state, load);
}
BENCHMARK(BM_FrameMid)->Unit(benchmark::kMillisecond)->Iterations(1800);

void BM_HeadlessFastForward(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "ml-bench-fastforward";
  Debug::SetEchoToStderr(false);
  double ratio = 0.0;
  for (auto _ : state) {
    std::filesystem::remove_all(dir);
    GameSession::Options o;
    o.assetsDir = FindAssetsDir("/proc/self/exe");
    o.saveDir = dir.string();
    o.network = "online";  // offline opens the no-network dialog, which holds the board
    o.seed = 3;
    GameSession session(o);
    session.Start();
    Bot bot(session);
    ParticleSimulator::SetVisualSimulation(false);
    const float warm = 600.0f, timed = static_cast<float>(state.range(0));
    while (session.world().time < warm) {
      bot.Think();
      session.Frame(1.0f / 60.0f);
    }
    const double start = session.world().time;
    const double cpu0 = benchload::ProcessCpuSeconds();
    const auto t0 = benchload::Clock::now();
    while (session.world().time < start + timed) {
      bot.Think();
      session.Frame(1.0f / 60.0f);
    }
    const double wall = std::chrono::duration<double>(benchload::Clock::now() - t0).count();
    const double cpu = benchload::ProcessCpuSeconds() - cpu0;
    ratio = (session.world().time - start) / wall;
    state.counters["x_real_time_cpu"] = (session.world().time - start) / cpu;
    state.counters["kills"] = static_cast<double>(CombatStats::kills);
    state.counters["bullets_fired"] = static_cast<double>(CombatStats::bulletsFired);
    state.counters["highest_level"] = bot.counts().highest_level;
    ParticleSimulator::SetVisualSimulation(true);
  }
  state.counters["x_real_time"] = ratio;
  Debug::SetEchoToStderr(true);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_HeadlessFastForward)->Arg(600)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
