#pragma once
// Counts of this run's adverts, for the simulation report: adverts shown (rewarded and interstitial),
// rewarded outcomes, and rewards granted by reward type.

#include <array>
#include <cstdint>

#include "core/Tally.h"

struct AdStats {
  static inline Tally shown = 0;
  static inline Tally completed = 0;
  static inline Tally skipped = 0;
  /// Completed rewarded videos by the reward at stake (index: ADSManager::rewardType).
  static inline std::array<Tally, 8> rewards{};

  static void Reset() {
    shown = completed = skipped = 0;
    rewards.fill(Tally{});
  }
};
