#pragma once
// FNV-1a digests: quick, stable across builds and machines, and not meant to resist tampering (they tell
// one state or file from another, they do not sign anything).

#include <bit>
#include <cstdint>
#include <string_view>

struct Fnv64 {
  uint64_t h = 0xcbf29ce484222325ull;
  /// The eight bytes of `v`, lowest first.
  void Add(uint64_t v) {
    for (int i = 0; i < 8; ++i) AddByte(static_cast<uint8_t>(v >> (8 * i)));
  }
  void Add(float f) { Add(static_cast<uint64_t>(std::bit_cast<uint32_t>(f))); }
  void Add(std::string_view bytes) {
    for (char c : bytes) AddByte(static_cast<uint8_t>(c));
  }
  void AddByte(uint8_t b) {
    h ^= b;
    h *= 0x100000001b3ull;
  }
};

inline uint32_t Fnv32(std::string_view bytes) {
  uint32_t h = 0x811c9dc5u;
  for (char c : bytes) {
    h ^= static_cast<uint8_t>(c);
    h *= 0x01000193u;
  }
  return h;
}
