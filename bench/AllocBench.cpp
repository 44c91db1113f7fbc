// Heap allocations of steady play under the design's peak and mid-game loads, counted at malloc level
// (bench/MallocCount.cpp): a minute of play first (the scene's warm-up), then 12,000 frames counted one
// by one. Reported: allocations per frame, frames that allocated at all, and the worst single frame.
// With ML_ALLOC_TRACE=N set, the first N allocations of the counted frames print their call stacks.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

#include "CombatLoad.h"
#include "MallocCount.h"

namespace {

void CountAllocs(benchmark::State& state, const CombatLoad::Shape& shape) {
  benchload::HeadlessLoad game(shape);
  for (int i = 0; i < 3600; ++i) game.Frame();
  const char* trace = std::getenv("ML_ALLOC_TRACE");
  uint64_t total = 0, worst = 0, frames = 0, allocating = 0;
  for (auto _ : state) {
    if (trace && frames == 0) malloccount::TraceNext(std::atoi(trace));
    const uint64_t before = malloccount::Allocations();
    game.Frame();
    const uint64_t n = malloccount::Allocations() - before;
    total += n;
    worst = std::max(worst, n);
    allocating += n > 0 ? 1 : 0;
    ++frames;
  }
  malloccount::TraceNext(0);
  state.counters["allocs"] = static_cast<double>(total);
  state.counters["allocs_per_frame"] = static_cast<double>(total) / static_cast<double>(frames);
  state.counters["frames_allocating"] = static_cast<double>(allocating);
  state.counters["worst_frame"] = static_cast<double>(worst);
  state.counters["enemies"] = game.Enemies();
  state.counters["bullets"] = game.Bullets();
  state.counters["money_drops"] = game.MoneyDrops();
}

void BM_AllocsPerFramePeak(benchmark::State& state) { CountAllocs(state, CombatLoad::Peak()); }
BENCHMARK(BM_AllocsPerFramePeak)->Iterations(12000);

void BM_AllocsPerFrameMid(benchmark::State& state) { CountAllocs(state, CombatLoad::Mid()); }
BENCHMARK(BM_AllocsPerFrameMid)->Iterations(12000);

}  // namespace
