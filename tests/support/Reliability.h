#pragma once
// The reliability suite's plans: each part runs a seeded number of cases, small by default (CI) and
// large on request.
//
//   ML_RELIABILITY=large        every part at its large count
//   ML_<PART>=N                 one part at N cases (ML_KILLS, ML_DAMAGED_SAVES, ML_SCENE_MUTATIONS,
//                               ML_SCENE_BYTES, ML_MONKEY_EVENTS)
//   ML_RELIABILITY_SEED=S       the seed of every part (default 1); a failure names the seed and case
//
// The sanitizer build runs each part at a fifth of its small count. A failure message always carries
// "seed S case C" so that a large run's failure replays alone.

#include <cstdint>
#include <string>

namespace reliability {

struct Plan {
  uint64_t seed = 1;
  int64_t count = 0;
  std::string Describe(int64_t c) const { return "seed " + std::to_string(seed) + " case " + std::to_string(c); }
};

/// The plan of the part whose count variable is `var`: `small` cases in CI, `large` on request.
Plan PlanFor(const char* var, int64_t small, int64_t large);

/// A unique empty temporary folder for one test (removed by the caller).
std::string TempFolder(const std::string& tag);

}  // namespace reliability
