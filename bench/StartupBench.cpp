// Start of play: building the whole play scene from the scene data and running its first frame, which
// runs the start-up sequence (save store defaults, play state, saved layout, first wave scheduled).

#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/GameSession.h"
#include "platform/savestore.h"

static void BM_PlaySceneToFirstFrame(benchmark::State& state) {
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
BENCHMARK(BM_PlaySceneToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)->ReportAggregatesOnly(true);
