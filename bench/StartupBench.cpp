// Start of play. BM_WindowStartToFirstPlayFrame is the start-up the player sees: the real executable
// started as a new process, timed by its own "first play frame after T ms" line (from the kernel's
// start time of the process to the first presented play frame), with a warm shader cache and with
// none. Its counters are the median, minimum and maximum beyond the loading scene's fixed delay,
// the figures the start-up targets name; the reported time is the whole start, delay included. It needs a display (xvfb-run). BM_PlaySceneToFirstFrame
// is only the in-process part: building the whole play scene from the scene data and running its
// first frame, which runs the start-up sequence (save store defaults, play state, saved layout,
// first wave scheduled).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CombatLoad.h"
#include "app/GameSession.h"
#include "core/LoadingScene.h"
#include "engine/savestore.h"

namespace {

/// Runs the executable for one play frame; the milliseconds it reports, or -1.
double OneStart(const std::string& env, const std::filesystem::path& saveDir) {
  const std::string cmd =
      env + " '" ML_MERGELANES_EXE "' --frames 1 --network online --save-dir '" + saveDir.string() + "' 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1.0;
  double ms = -1.0;
  char line[256];
  while (std::fgets(line, sizeof line, p)) std::sscanf(line, "first play frame after %lf ms", &ms);
  return pclose(p) == 0 ? ms : -1.0;
}

void BM_WindowStartToFirstPlayFrame(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("needs a display: run the benchmarks under xvfb-run");
    return;
  }
  const bool warm = state.range(0) == 1;
  const auto dir = std::filesystem::temp_directory_path() / ("ml-bench-start-" + std::to_string(state.range(0)));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "cache");
  const std::string env =
      warm ? "MESA_SHADER_CACHE_DIR='" + (dir / "cache").string() + "'" : "MESA_SHADER_CACHE_DISABLE=true";
  if (warm && OneStart(env, dir / "save") < 0.0) state.SkipWithError("the executable did not start");
  std::vector<double> beyondDelay;
  for (auto _ : state) {
    const double ms = OneStart(env, dir / "save");
    if (ms < 0.0) {
      state.SkipWithError("no first play frame reported");
      break;
    }
    state.SetIterationTime(ms / 1000.0);
    beyondDelay.push_back(ms - LoadingScene::kLoadDelay * 1000.0);
  }
  if (!beyondDelay.empty()) {
    state.counters["min_beyond_delay_ms"] = *std::min_element(beyondDelay.begin(), beyondDelay.end());
    state.counters["max_beyond_delay_ms"] = *std::max_element(beyondDelay.begin(), beyondDelay.end());
    state.counters["median_beyond_delay_ms"] = benchload::Median(beyondDelay);
  }
  std::filesystem::remove_all(dir);
}

void BM_PlaySceneToFirstFrame(benchmark::State& state) {
  const std::string assets = FindAssetsDir("/proc/self/exe");
  const auto dir = std::filesystem::temp_directory_path() / "ml-bench-startup";
  std::filesystem::remove_all(dir);
  Debug::SetEchoToStderr(false);
  for (auto _ : state) {
    GameSession::Options o;
    o.assetsDir = assets;
    o.saveDir = dir.string();
    o.network = "online";
    GameSession session(o);
    session.Start();
    session.Frame(1.0f / 60.0f);
    benchmark::DoNotOptimize(session.world().frameCount());
  }
  Debug::SetEchoToStderr(true);
  std::filesystem::remove_all(dir);
}

}  // namespace

// Argument 1: warm shader cache; 0: none (MESA_SHADER_CACHE_DISABLE).
BENCHMARK(BM_WindowStartToFirstPlayFrame)
    ->ArgName("warm")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(1);
BENCHMARK(BM_PlaySceneToFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
