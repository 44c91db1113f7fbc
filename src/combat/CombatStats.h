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
  /// Coins the player was given in play: by coin enemies and by the coin popup.
  static inline Tally coinsEarned = 0;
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
