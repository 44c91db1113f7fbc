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
#include "platform/engine.h"
#include "platform/sqlite/SqliteSaveStore.h"
#include "save/MyDataManager.h"

namespace fs = std::filesystem;

static void BM_SaveAllOnPause(benchmark::State& state) {
  std::string tmpl = (fs::temp_directory_path() / "savebench-XXXXXX").string();
  const fs::path dir = mkdtemp(tmpl.data());
  {
    auto store = SqliteSaveStore::Open(dir.string());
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
    if (!ms.empty()) {
      std::sort(ms.begin(), ms.end());
      state.counters["median_ms"] = ms[ms.size() / 2];
      state.counters["p95_ms"] = ms[ms.size() * 95 / 100];
    }
    SaveStores::SetCurrent(nullptr);
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_SaveAllOnPause)->Unit(benchmark::kMillisecond);

static void BM_SaveOneKeyInPlay(benchmark::State& state) {
  std::string tmpl = (fs::temp_directory_path() / "savebench-XXXXXX").string();
  const fs::path dir = mkdtemp(tmpl.data());
  {
    auto store = SqliteSaveStore::Open(dir.string());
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
    if (!ms.empty()) {
      std::sort(ms.begin(), ms.end());
      state.counters["median_ms"] = ms[ms.size() / 2];
      state.counters["p95_ms"] = ms[ms.size() * 95 / 100];
    }
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_SaveOneKeyInPlay)->Unit(benchmark::kMillisecond);
