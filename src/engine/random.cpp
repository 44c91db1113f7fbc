#include "engine/random.h"

namespace {

RandomStream g_game;
RandomStream g_cosmetic;
/// Mixed into the seed of the cosmetic stream, so that it never mirrors the game stream.
constexpr uint64_t kCosmeticSalt = 0xC0517E71C5EEDull;

uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

void RandomStream::Seed(uint64_t seed) {
  // Through splitmix64, so that nearby seeds give unrelated streams.
  uint64_t x = seed;
  const uint64_t a = SplitMix(x), b = SplitMix(x);
  s_[0] = static_cast<uint32_t>(a);
  s_[1] = static_cast<uint32_t>(a >> 32);
  s_[2] = static_cast<uint32_t>(b);
  s_[3] = static_cast<uint32_t>(b >> 32);
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint32_t RandomStream::NextU32() {
  const uint32_t result = Rotl(s_[1] * 5, 7) * 9;
  const uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 11);
  return result;
}

int RandomStream::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  // Lemire's multiply-shift with rejection: exactly uniform over the span.
  uint64_t m = static_cast<uint64_t>(NextU32()) * span;
  uint32_t low = static_cast<uint32_t>(m);
  if (low < span) {
    const uint32_t threshold = static_cast<uint32_t>((0x100000000ull - span) % span);
    while (low < threshold) {
      m = static_cast<uint64_t>(NextU32()) * span;
      low = static_cast<uint32_t>(m);
    }
  }
  return static_cast<int>(minInclusive + static_cast<int64_t>(m >> 32));
}

float RandomStream::value() {
  // 24 random bits over [0, 2^24 - 1] mapped onto [0, 1] with both ends reachable.
  return static_cast<float>(NextU32() >> 8) / 16777215.0f;
}

float RandomStream::Range(float minInclusive, float maxInclusive) {
  return minInclusive + (maxInclusive - minInclusive) * value();
}

void Random::InitState(uint64_t seed) {
  g_game.Seed(seed);
  g_cosmetic.Seed(seed ^ kCosmeticSalt);
}

RandomStream& Random::Game() { return g_game; }
RandomStream& Random::Cosmetic() { return g_cosmetic; }
