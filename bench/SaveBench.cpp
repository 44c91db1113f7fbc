// The save-all of a pause on a real SQLite file: nine keys (three 50-long price and lock lists, the
// layout lists, money, bar fill, settings) in one durable transaction. Target: median <= 1 ms.
// BM_SaveOneKeyInPlay: one save during play (a coin won), committed but not synced on its own.
// The file lives under $TMPDIR (default /tmp); point TMPDIR at the disk you want to measure.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>
#include <memory>

#include "core/PlayDatas.h"
#include "engine/engine.h"
#include "platform/sqlite/SqliteSaveStore.h"
#include "save/MyDataManager.h"

namespace fs = std::filesystem;

namespace {

/// A fresh folder under $TMPDIR for one benchmark's store, removed with everything in it at the end.
struct BenchDir {
  fs::path path;
  BenchDir() {
    std::string tmpl = (fs::temp_directory_path() / "savebench-XXXXXX").string();
    if (mkdtemp(tmpl.data())) path = tmpl;
  }
  ~BenchDir() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

/// Median and 95th percentile of the timed calls, milliseconds.
void ReportMedianAndP95(benchmark::State& state, std::vector<double>& ms) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p95_ms"] = ms[ms.size() * 95 / 100];
}

}  // namespace

static void BM_SaveAllOnPause(benchmark::State& state) {
  const BenchDir dir;
  {
    auto store = dir.path.empty() ? nullptr : SqliteSaveStore::Open(dir.path.string());
    if (!store) {
      state.SkipWithError("cannot open a save store in the temp dir");
      return;
    }
    SaveStores::SetCurrent(store.get());
    World world;
    MyDataManager* dm = world.CreateGameObject("data")->AddComponent<MyDataManager>();
    dm->InitAll();
    std::vector<double> ms;
    ms.reserve(4096);
    int64_t i = 0;
    for (auto _ : state) {
      // Change what a minute of play changes, so every save writes new values.
      ++i;
      PlayDatas::lAllMoney = 5000 + i;
      PlayDatas::lDestoryEnemyNum = i % 150;
      dm->SetHebingTowerData(static_cast<int32_t>(i % 10), static_cast<int32_t>(i % 50));
      dm->UpgradeBuyTowerMoney(static_cast<int32_t>(i % 50));
      const auto t0 = std::chrono::steady_clock::now();
      world.SendPause(true);
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    ReportMedianAndP95(state, ms);
    SaveStores::SetCurrent(nullptr);
  }
}
BENCHMARK(BM_SaveAllOnPause)->Unit(benchmark::kMillisecond);

static void BM_SaveOneKeyInPlay(benchmark::State& state) {
  const BenchDir dir;
  {
    auto store = dir.path.empty() ? nullptr : SqliteSaveStore::Open(dir.path.string());
    if (!store) {
      state.SkipWithError("cannot open a save store in the temp dir");
      return;
    }
    std::vector<double> ms;
    ms.reserve(1 << 16);
    int64_t coins = 0;
    for (auto _ : state) {
      const auto t0 = std::chrono::steady_clock::now();
      store->SaveLong("Coin", ++coins);
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    ReportMedianAndP95(state, ms);
  }
}
BENCHMARK(BM_SaveOneKeyInPlay)->Unit(benchmark::kMillisecond);
