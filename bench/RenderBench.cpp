// Frame rate of play in a window, measured the way a player's machine runs it: the real executable in
// its `--frames N --load L --size WxH` mode (a visible window, vsync off, the load's steady state
// reached first, every frame simulated for the time the last one took and drawn), timed by its own
// "fps" line. Mid-game and peak loads at 540x960 and at the phone resolution 1080x2400. Each
// iteration is one process; the counters are the median, minimum and maximum frame rate. Needs a
// display: run it under xvfb-run with a screen large enough for the window (scripts/render-fps.sh).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CombatLoad.h"

namespace {

/// The frame rate one run of the executable prints, or -1.
double OneRun(int w, int h, const char* load, int frames) {
  const std::string cmd = "'" ML_MERGELANES_EXE "' --frames " + std::to_string(frames) + " --load " + load +
                          " --size " + std::to_string(w) + "x" + std::to_string(h) + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1.0;
  double fps = -1.0;
  char line[256];
  while (std::fgets(line, sizeof line, p)) std::sscanf(line, "fps %lf", &fps);
  return pclose(p) == 0 ? fps : -1.0;
}

void BM_PlayFrameRate(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("needs a display: run the benchmarks under xvfb-run");
    return;
  }
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const char* load = state.range(2) != 0 ? "peak" : "mid";
  std::vector<double> fps;
  for (auto _ : state) {
    const double f = OneRun(w, h, load, 600);
    if (f < 0.0) {
      state.SkipWithError("the executable reported no frame rate");
      break;
    }
    fps.push_back(f);
  }
  if (fps.empty()) return;
  state.counters["fps_min"] = *std::min_element(fps.begin(), fps.end());
  state.counters["fps_max"] = *std::max_element(fps.begin(), fps.end());
  state.counters["fps_median"] = benchload::Median(fps);
}

}  // namespace

BENCHMARK(BM_PlayFrameRate)
    ->ArgNames({"w", "h", "peak"})
    ->Args({540, 960, 0})
    ->Args({540, 960, 1})
    ->Args({1080, 2400, 0})
    ->Args({1080, 2400, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(3);
