// Every counter the reports read holds at its largest value instead of wrapping negative: long
// simulated runs add money and shots past what a signed 64-bit count holds.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "ads/AdStats.h"
#include "boosts/BoostStats.h"
#include "combat/CombatStats.h"
#include "core/Tally.h"

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// Works on any counter that takes an int64_t, += and ++ and casts back to int64_t. The three
// additions build on one another: each starts from the value the last one left.
template <class Counter>
void ExpectSaturates(Counter& c, const std::string& name) {
  // Starting 3 below the limit and adding 10 passes it by 7, so the sum must be cut to kMax.
  c = kMax - 3;
  c += 10;
  EXPECT_EQ(static_cast<int64_t>(c), kMax) << name << " after an addition past the end";
  ++c;
  EXPECT_EQ(static_cast<int64_t>(c), kMax) << name << " after an increment at the end";
  c += kMax;
  EXPECT_EQ(static_cast<int64_t>(c), kMax) << name << " after the largest addition";
  // The counters are static and outlive the test. This leaves zero behind, not the value held
  // before the call.
  c = 0;
}

}  // namespace

TEST(ReportCounters, EveryFightBoostAndAdvertCounterSaturates) {
  ExpectSaturates(CombatStats::kills, "kills");
  // Taken by reference: a copy would leave the real counter untested.
  for (auto& k : CombatStats::killsByKind) ExpectSaturates(k, "killsByKind");
  ExpectSaturates(CombatStats::waves, "waves");
  ExpectSaturates(CombatStats::enemiesSpawned, "enemiesSpawned");
  ExpectSaturates(CombatStats::moneyEarned, "moneyEarned");
  ExpectSaturates(CombatStats::coinsEarned, "coinsEarned");
  for (auto& c : CombatStats::coinsBySource) ExpectSaturates(c, "coinsBySource");
  ExpectSaturates(CombatStats::enemiesReachedEnd, "enemiesReachedEnd");
  ExpectSaturates(CombatStats::enemiesCleared, "enemiesCleared");
  ExpectSaturates(CombatStats::bulletsFired, "bulletsFired");
  ExpectSaturates(CombatStats::fiveMoneyStarts, "fiveMoneyStarts");
  ExpectSaturates(BoostStats::powerStarts, "powerStarts");
  ExpectSaturates(BoostStats::speedStarts, "speedStarts");
  for (auto& h : BoostStats::hazards) ExpectSaturates(h, "hazards");
  ExpectSaturates(BoostStats::towersLostToHazard, "towersLostToHazard");
  for (auto& p : BoostStats::popups) ExpectSaturates(p, "popups");
  ExpectSaturates(AdStats::shown, "shown");
  ExpectSaturates(AdStats::completed, "completed");
  ExpectSaturates(AdStats::skipped, "skipped");
  for (auto& r : AdStats::rewards) ExpectSaturates(r, "rewards");
}

TEST(ReportCounters, ATallyAddsExactlyInsideItsRangeAndStopsAtBothEnds) {
  struct Case {
    int64_t start, add, want;
  };
  // kMax - 1 plus 1 lands exactly on the limit, while plus 2 is the first sum to be cut. At the
  // other end min + 1 plus -5 would fall 4 below the range and stops at min.
  const Case cases[] = {
      {0, 5, 5},           {-7, 3, -4},
      {kMax - 1, 1, kMax}, {kMax - 1, 2, kMax},
      {kMax, kMax, kMax},  {std::numeric_limits<int64_t>::min() + 1, -5, std::numeric_limits<int64_t>::min()},
      {100, -100, 0},
  };
  for (const Case& c : cases) {
    Tally t = c.start;
    t += c.add;
    EXPECT_EQ(t.value(), c.want) << c.start << " + " << c.add;
  }
  Tally t = kMax;
  // At the limit the postfix form must hand back kMax and also leave kMax in t.
  EXPECT_EQ((t++).value(), kMax);
  EXPECT_EQ(t.value(), kMax);
}
