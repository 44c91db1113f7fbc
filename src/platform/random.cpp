/*
 * Turns one global 128-bit state into integers and floats. Every draw goes through NextU32, so
 * each one moves the sequence on for all callers, and changing how many draws a function makes
 * shifts all later results of a given seed.
 */
#include "platform/random.h"

namespace {
// xoshiro128** state, seeded through splitmix64 so that nearby seeds give unrelated streams.
uint32_t g_s[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x85A308D3u};

uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

void Random::InitState(uint64_t seed) {
  uint64_t x = seed;
  const uint64_t a = SplitMix(x), b = SplitMix(x);
  g_s[0] = static_cast<uint32_t>(a);
  g_s[1] = static_cast<uint32_t>(a >> 32);
  g_s[2] = static_cast<uint32_t>(b);
  g_s[3] = static_cast<uint32_t>(b >> 32);
  // An all-zero state would stay zero for ever, since the update only xors, shifts and rotates.
  if ((g_s[0] | g_s[1] | g_s[2] | g_s[3]) == 0) g_s[0] = 1;
}

uint32_t Random::NextU32() {
  const uint32_t result = Rotl(g_s[1] * 5, 7) * 9;
  const uint32_t t = g_s[1] << 9;
  g_s[2] ^= g_s[0];
  g_s[3] ^= g_s[1];
  g_s[1] ^= g_s[2];
  g_s[0] ^= g_s[3];
  g_s[2] ^= t;
  g_s[3] = Rotl(g_s[3], 11);
  return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
  // An empty range returns without a draw, so the sequence does not advance.
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widening before the subtraction keeps a range such as INT_MIN to INT_MAX from overflowing.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  // Lemire's multiply-shift with rejection: exactly uniform over the span.
  uint64_t m = static_cast<uint64_t>(NextU32()) * span;
  uint32_t low = static_cast<uint32_t>(m);
  if (low < span) {
    // This is 2^32 mod span: 4 for a span of 6, and 0 for a span of 8, which never redraws. It is
    // always below span, so the outer test skips the division for most draws when the span is
    // small.
    const uint32_t threshold = static_cast<uint32_t>((0x100000000ull - span) % span);
    while (low < threshold) {
      m = static_cast<uint64_t>(NextU32()) * span;
      low = static_cast<uint32_t>(m);
    }
  }
  return static_cast<int>(minInclusive + static_cast<int64_t>(m >> 32));
}

float Random::value() {
  // 24 random bits over [0, 2^24 - 1] mapped onto [0, 1] with both ends reachable.
  return static_cast<float>(NextU32() >> 8) / 16777215.0f;
}

float Random::Range(float minInclusive, float maxInclusive) {
  return minInclusive + (maxInclusive - minInclusive) * value();
}
