#pragma once
// Helpers of the benchmarks that run the play scene under the fixed combat loads of app/CombatLoad.

#include <time.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "app/CombatLoad.h"
#include "scene/SceneData.h"

namespace benchload {

inline const SceneData& Assets() {
  static const SceneData data = SceneData::Load(FindAssetsDir("/proc/self/exe"));
  return data;
}

/// The play scene under `shape`, with no window, with the log kept off the terminal. `visual` keeps
/// the particle motion a window simulates; without it, particles only age, as in headless runs.
class HeadlessLoad : public CombatLoad {
 public:
  explicit HeadlessLoad(const Shape& shape, bool visual = false) : CombatLoad(Quiet(), shape, visual) {}
  ~HeadlessLoad() { Debug::SetEchoToStderr(true); }

 private:
  static const SceneData& Quiet() {
    Debug::SetEchoToStderr(false);
    return Assets();
  }
};

/// Median of samples (reorders them).
inline double Median(std::vector<double>& samples) {
  if (samples.empty()) return 0.0;
  std::nth_element(samples.begin(), samples.begin() + static_cast<long>(samples.size() / 2), samples.end());
  return samples[samples.size() / 2];
}

using Clock = std::chrono::steady_clock;

/// CPU seconds this process has used.
inline double ProcessCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace benchload
