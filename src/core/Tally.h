#pragma once
// A report counter: a 64-bit count that stops at its largest value instead of wrapping. Hours of
// simulated play add up money and shots past any bound a plain signed counter can hold, and a
// report must never turn such a figure negative.

#include <cstdint>
#include <limits>

class Tally {
 public:
  static constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  static constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

  constexpr Tally(int64_t v = 0) : v_(v) {}  // NOLINT: a counter reads and assigns as a plain number
  constexpr operator int64_t() const { return v_; }
  constexpr int64_t value() const { return v_; }

  /// Adds n (either sign), stopping at the ends of the range.
  constexpr Tally& operator+=(int64_t n) {
    if (n > 0 && v_ > kMax - n) v_ = kMax;
    else if (n < 0 && v_ < kMin - n) v_ = kMin;
    else v_ += n;
    return *this;
  }
  constexpr Tally& operator++() { return *this += 1; }
  constexpr Tally operator++(int) {
    const Tally was = *this;
    *this += 1;
    return was;
  }

 private:
  int64_t v_;
};

/// Written to JSON reports as its number (found by argument lookup for any JSON type).
template <class Json>
void to_json(Json& j, const Tally& t) {
  j = t.value();
}
