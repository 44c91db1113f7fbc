#pragma once
// The engine-wide random generator: one seedable stream (xoshiro128**) shared by all game code, so that
// the same seed and the same touches replay the same game. No std:: distributions are used, because
// their output differs between standard libraries.

#include <cstdint>

struct Random {
  static void InitState(uint64_t seed);
  /// Uniform integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  /// Uniform float in [minInclusive, maxInclusive].
  static float Range(float minInclusive, float maxInclusive);
  /// Uniform float in [0, 1].
  static float value();
  static uint32_t NextU32();
};
