#pragma once
// Running tallies of the fight for reports, script dumps and benchmarks. Game rules never read them.
// Reset when a spawner wakes up (each play scene starts from zero).

#include <array>
#include <cstdint>
#include <vector>

#include "core/Tally.h"
#include "engine/engine.h"

struct CombatStats {
  static inline Tally kills = 0;
  /// Kills per enemy kind, indexed by the kind's value.
  static inline std::array<Tally, 8> killsByKind{};
  /// Waves sent (each wave sends its marker, even when no lane passed the roll).
  static inline Tally waves = 0;
  static inline Tally enemiesSpawned = 0;
  /// Money that enemy drops delivered to the collector.
  static inline Tally moneyEarned = 0;
  /// Coins the player was given in play, in all and by where they came from.
  static inline Tally coinsEarned = 0;
  enum class CoinSource : uint8_t { Enemy, Popup, Advert, Count };
  /// Indexed by CoinSource: a coin enemy's drop, the coin popup's free choice, its doubling advert.
  static inline std::array<Tally, static_cast<size_t>(CoinSource::Count)> coinsBySource{};
  static void EarnCoins(CoinSource source, int64_t n) {
    coinsEarned += n;
    coinsBySource[static_cast<size_t>(source)] += n;
  }
  /// Times an enemy reached the end of the lane (each clears every lane).
  static inline Tally enemiesReachedEnd = 0;
  /// Enemies removed unpaid by those clears.
  static inline Tally enemiesCleared = 0;
  static inline Tally bulletsFired = 0;
  static inline Tally fiveMoneyStarts = 0;
  /// The player's money sampled every kMoneySampleSeconds of game time from the start of play.
  static inline std::vector<int64_t> moneyCurve;
  static constexpr float kMoneySampleSeconds = 10.0f;

  static void Reset() {
    kills = 0;
    killsByKind.fill(Tally{});
    waves = 0;
    enemiesSpawned = 0;
    moneyEarned = 0;
    coinsEarned = 0;
    coinsBySource.fill(Tally{});
    enemiesReachedEnd = 0;
    enemiesCleared = 0;
    bulletsFired = 0;
    fiveMoneyStarts = 0;
    moneyCurve.clear();
  }
};

/// Samples the money curve of CombatStats. Room for two hours of samples is kept from the start,
/// so sampling allocates nothing in a normal run.
class CombatStatsRecorder final : public Component {
 public:
  void Awake() override;
  void Start() override;
  void Sample();
};
