// Heap allocations per steady-state frame of the play scene, counted by a global operator new hook,
// under the peak and mid-game combat loads of FrameBench (after 10 s of play to let the pools grow).
// With ML_ALLOC_TRACE=N set, the first N allocations of the counted frames print their call stacks.

#include <benchmark/benchmark.h>

#include <execinfo.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "CombatLoad.h"

namespace {
std::atomic<long> gAllocs{0};
bool gCounting = false;
int gTraceLeft = 0;

void Note() {
  gAllocs.fetch_add(1, std::memory_order_relaxed);
  if (gCounting && gTraceLeft > 0) {
    --gTraceLeft;
    gCounting = false;  // backtrace itself may allocate
    void* frames[24];
    const int n = backtrace(frames, 24);
    std::fprintf(stderr, "--- allocation\n");
    backtrace_symbols_fd(frames, n, 2);
    gCounting = true;
  }
}
}  // namespace

// The replacements hand out malloc memory and take it back with free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  Note();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  Note();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  Note();
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  Note();
  return std::malloc(n ? n : 1);
}
void* operator new(std::size_t n, std::align_val_t a) {
  Note();
  if (void* p = std::aligned_alloc(static_cast<size_t>(a), (n + static_cast<size_t>(a) - 1) & ~(static_cast<size_t>(a) - 1)))
    return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

void CountAllocs(benchmark::State& state, const benchload::Load& load) {
  benchload::CombatLoad game(load);
  // A minute of play first: during it the pools and the tween records are still growing to the
  // load's high-water mark, which is warm-up, not steady state. What is counted after it is only a
  // pool meeting a new record of objects out at once.
  for (int i = 0; i < 7200; ++i) game.Frame();
  const char* trace = std::getenv("ML_ALLOC_TRACE");
  gTraceLeft = trace ? std::atoi(trace) : 0;
  long frames = 0;
  const long before = gAllocs.load();
  gCounting = true;
  for (auto _ : state) {
    game.Frame();
    ++frames;
  }
  gCounting = false;
  state.counters["allocs_per_frame"] = static_cast<double>(gAllocs.load() - before) / static_cast<double>(frames);
  state.counters["enemies"] = game.Enemies();
  state.counters["bullets"] = game.Bullets();
}

void BM_AllocsPerFramePeak(benchmark::State& state) {
  benchload::Load load;
  load.bases = {49, 49, 49, 49, 49};
  load.doubleSpeed = true;
  load.perLane = 8;
  CountAllocs(state, load);
}
BENCHMARK(BM_AllocsPerFramePeak)->Iterations(1200);

void BM_AllocsPerFrameMid(benchmark::State& state) {
  benchload::Load load;
  load.bases = {44, -1, 44, -1, 44};
  load.doubleSpeed = true;
  load.perLane = 5;
  load.weakPercent = 10;
  CountAllocs(state, load);
}
BENCHMARK(BM_AllocsPerFrameMid)->Iterations(1200);

}  // namespace
