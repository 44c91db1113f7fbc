#pragma once
// The bot's visits to the main menu, through touches only: every so often it opens the menu, picks
// the highest level the buy button can be set to, raises the enemy level when its towers clear the
// waves without letting enemies through, spends the remaining coins on the power, speed and offer
// upgrades (the cheapest first), and closes the menu again.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Tally.h"

class GameSession;

class BotMenu {
 public:
  explicit BotMenu(GameSession& session) : session_(session) {}
  /// Call when the input is idle and no board action waits for its outcome. True while a visit is
  /// under way: the caller then makes no move of its own.
  bool Think();
  /// coins_spent, upgrades, enemy_level_max and the enemy_level curve.
  void Report(nlohmann::ordered_json& j) const;

 private:
  enum class Step { Idle, Opening, InMenu };
  /// Taps a ui: widget (scrolling its panel first when clipped); false when it cannot be reached.
  bool TapUI(const std::string& name);
  /// The next touch of the visit, or false when it is over.
  bool NextTouch();
  void Account();
  void Sample();

  GameSession& session_;
  Step step_ = Step::Idle;
  double nextVisit_ = 30.0;
  int touches_ = 0;
  int scrolls_ = 0;
  bool levelUpTried_ = false;
  bool userTab_ = false;
  int64_t reachedEndSeen_ = 0;
  int64_t coinsBefore_ = -1;
  bool upgradeTap_ = false;
  // Report.
  Tally coinsSpent_ = 0;
  Tally upgrades_ = 0;
  int64_t enemyLevelMax_ = 0;
  std::vector<int64_t> enemyLevelCurve_;
  double nextSample_ = 0.0;
};
