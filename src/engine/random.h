#pragma once
// The engine's random numbers: seedable xoshiro128** streams, so that the same seed and the same
// touches replay the same game. No std:: distributions are used, because their output differs between
// standard libraries.
//
// Two streams. The static functions of Random draw from the game stream: everything that changes what
// happens in play (spawns, health, chances, money paths). Random::Cosmetic() is a stream of its own,
// seeded from the same seed, for choices nobody's play depends on (which clip sounds, which music
// piece follows): draws that happen only with sound on, or only with a window, must come from it, so
// that sound, shadows, window size and headless mode never change the game.

#include <cstdint>

class RandomStream {
 public:
  void Seed(uint64_t seed);
  /// Uniform integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive);
  /// Uniform float in [minInclusive, maxInclusive].
  float Range(float minInclusive, float maxInclusive);
  /// Uniform float in [0, 1].
  float value();
  uint32_t NextU32();

 private:
  uint32_t s_[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x85A308D3u};
};

struct Random {
  /// Seeds the game stream and, from the same seed, the cosmetic stream.
  static void InitState(uint64_t seed);
  static int Range(int minInclusive, int maxExclusive) { return Game().Range(minInclusive, maxExclusive); }
  static float Range(float minInclusive, float maxInclusive) { return Game().Range(minInclusive, maxInclusive); }
  static float value() { return Game().value(); }
  static uint32_t NextU32() { return Game().NextU32(); }

  static RandomStream& Game();
  /// The stream of purely cosmetic choices.
  static RandomStream& Cosmetic();
};
