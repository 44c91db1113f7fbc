#pragma once
// Running tallies of the boosts, the hazard and the popups for reports and script dumps. Game rules
// never read them. Reset when the hazard of a new play scene wakes up.

#include <array>
#include <cstdint>

struct BoostStats {
  static inline int64_t powerStarts = 0;
  static inline int64_t speedStarts = 0;
  /// Hazard shows by what they deleted, indexed by RandomDel::DelType.
  static inline std::array<int64_t, 5> hazards{};
  /// Towers (not boxes) the hazard deleted from the board or the bases.
  static inline int64_t towersLostToHazard = 0;
  /// Popups opened, in the order of kPopupNames.
  static constexpr std::array<const char*, 6> kPopupNames{"box", "chance", "power", "speed", "five", "coin"};
  static inline std::array<int64_t, 6> popups{};

  static void Reset() {
    powerStarts = speedStarts = towersLostToHazard = 0;
    hazards.fill(0);
    popups.fill(0);
  }
};
