#pragma once
// The balance tables of play: what towers cost and do, how enemies grow, and how often the special
// enemies come. The defaults are the game's own numbers; the scene loader may replace them from
// assets/balance.json (or a designer's copy) before play starts. Game code reads Current().

#include <array>
#include <cstdint>

struct BalanceTables {
  static constexpr int kLevels = 50;

  // By tower level index (level shown = index + 1); the tables of 51 hold one entry past the top level.
  /// Money price of the first tower of each level (the price grows with each one bought).
  std::array<int64_t, kLevels + 1> towerPrice;
  /// Damage of one shot.
  std::array<int64_t, kLevels + 1> towerPower;
  /// Seconds between two shots.
  std::array<float, kLevels> towerSpeed;
  /// Coin price of a tower bought in the menu, before the price rises with each purchase.
  std::array<int32_t, kLevels> towerCoinPrice;
  /// The menu's power bar of each level, out of 86.
  std::array<float, kLevels + 1> towerPowerBar;

  // Enemies. An enemy's health is drawn from the level's base health; the money it drops is its health.
  /// Base health at enemy level 0 and 1; each level above multiplies it by healthGrowth (truncated).
  int64_t enemyHealthLevel0 = 2;
  int64_t enemyHealthLevel1 = 20;
  float enemyHealthGrowth = 2.55f;
  /// Base health after stepping down to level 1.
  int64_t enemyHealthDownToLevel1 = 8;
  /// A common enemy has base x [min, max] health; a big enemy base x [bigMin, bigMax] x bigMultiplier.
  float enemyHealthDrawMin = 1.0f, enemyHealthDrawMax = 3.0f;
  float bigEnemyHealthDrawMin = 3.0f, bigEnemyHealthDrawMax = 5.0f;
  int64_t coinEnemyMultiplier = 6;
  int64_t fiveMoneyEnemyMultiplier = 5;
  int64_t growEnemyMultiplier = 4;
  int64_t bigEnemyMultiplier = 5;
  /// A tower box carried by an enemy: with an advert ready (four towers) and without (two).
  int64_t towerBox4Multiplier = 6;
  int64_t towerBox2Multiplier = 3;

  // Intervals of the special enemies: kills in [min, max) before the next one comes.
  int coinEnemyKillsMin = 300, coinEnemyKillsMax = 700;
  int fiveMoneyEnemyKillsMin = 1500, fiveMoneyEnemyKillsMax = 2300;
  /// Seconds in [min, max) between two tower boxes.
  int towerBoxSecondsMin = 35, towerBoxSecondsMax = 120;

  /// The game's own numbers.
  static const BalanceTables& Defaults();
  /// The tables play reads (the defaults until replaced).
  static const BalanceTables& Current() { return CurrentMutable(); }
  static void SetCurrent(const BalanceTables& tables) { CurrentMutable() = tables; }

  bool operator==(const BalanceTables&) const = default;

 private:
  static BalanceTables& CurrentMutable();
};
