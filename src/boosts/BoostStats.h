#pragma once
// Running tallies of the boosts, the hazard and the popups for reports and script dumps. Game rules
// never read them. Reset when the hazard of a new play scene wakes up.

#include <array>
#include <cstdint>

#include "core/Tally.h"

struct BoostStats {
  static inline Tally powerStarts = 0;
  static inline Tally speedStarts = 0;
  /// Hazard shows by what they deleted, indexed by RandomDel::DelType.
  static inline std::array<Tally, 5> hazards{};
  /// Towers (not boxes) the hazard deleted from the board or the bases.
  static inline Tally towersLostToHazard = 0;
  /// Popups opened, in the order of the popup table (screens/PopupRegistry); room for more popups
  /// than the table lists, so that a new one needs no change here.
  static inline std::array<Tally, 16> popups{};

  static void Reset() {
    powerStarts = speedStarts = towersLostToHazard = 0;
    hazards.fill(Tally{});
    popups.fill(Tally{});
  }
};
