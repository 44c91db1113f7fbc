#pragma once
// Start-up work that splits into independent pieces (painting atlas pictures, glyphs) runs them on a
// few threads. Game code never runs here: the frame loop stays on the main thread.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

/// Runs fn(i) for i in [0, n) on up to eight threads and returns when all are done. The pieces must
/// be independent and write disjoint memory.
inline void ParallelFor(size_t n, const std::function<void(size_t)>& fn) {
  const unsigned hw = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
  const size_t workers = std::min<size_t>(hw, n);
  if (workers <= 1) {
    for (size_t i = 0; i < n; ++i) fn(i);
    return;
  }
  std::atomic<size_t> next{0};
  auto run = [&] {
    for (size_t i = next++; i < n; i = next++) fn(i);
  };
  std::vector<std::thread> pool;
  for (size_t k = 1; k < workers; ++k) pool.emplace_back(run);
  run();
  for (std::thread& t : pool) t.join();
}
