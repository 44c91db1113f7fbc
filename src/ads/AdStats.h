#pragma once
// Counts of this run's adverts, for the simulation report: adverts shown (rewarded and interstitial),
// rewarded outcomes, and rewards granted by reward type.

#include <array>
#include <cstdint>

struct AdStats {
  static inline int64_t shown = 0;
  static inline int64_t completed = 0;
  static inline int64_t skipped = 0;
  /// Completed rewarded videos by the reward at stake (index: ADSManager::rewardType).
  static inline std::array<int64_t, 8> rewards{};

  static void Reset() {
    shown = completed = skipped = 0;
    rewards.fill(0);
  }
};
