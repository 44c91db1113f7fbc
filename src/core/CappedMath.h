#pragma once
// Saturating conversions for health and money figures. Enemy health grows by a factor 2.55 per
// enemy level and is multiplied again by kind and by the five-fold boost, so very high levels would
// leave the 64-bit range; figures stop at the money cap instead of wrapping or overflowing.

#include <cmath>
#include <cstdint>

#include "core/PlayDatas.h"

namespace capped {

/// A single-precision product truncated towards zero, held within 0 .. lMaxLongValue.
inline int64_t TruncToLong(float v) {
  if (!(v > 0.0f)) return 0;  // also NaN
  const float cap = static_cast<float>(PlayDatas::lMaxLongValue);
  if (v >= cap) return PlayDatas::lMaxLongValue;
  return static_cast<int64_t>(v);
}

/// a x k for a non-negative figure and a small factor, stopping at lMaxLongValue.
inline int64_t MulCapped(int64_t a, int64_t k) {
  if (a <= 0 || k <= 0) return a * k;
  if (a > PlayDatas::lMaxLongValue / k) return PlayDatas::lMaxLongValue;
  return a * k;
}

}  // namespace capped
