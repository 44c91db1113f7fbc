#pragma once
// The bot's visits to the main menu, through touches only: every so often it opens the menu, picks
// the highest level the buy button can be set to (the highest the money covers when it has covered
// none for a long time), raises the enemy level when its towers clear the
// waves without letting enemies through, spends the remaining coins on the power, speed and offer
// upgrades (the cheapest first), and closes the menu again. A player who buys with adverts also takes
// the tower the list offers for an advert, once a visit, when the board has room for it.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Tally.h"

class GameSession;

class BotMenu {
 public:
  /// Where the visits' coins went.
  enum class Sink : uint8_t { EnemyLevel, Power, Speed, Offer, Towers, Count };
  using SinkTallies = std::array<Tally, static_cast<size_t>(Sink::Count)>;

  explicit BotMenu(GameSession& session) : session_(session) {}
  void SetBuysWithAdverts(bool buys) { buysWithAdverts_ = buys; }
  /// Call when the input is idle and no board action waits for its outcome; `menuInUse` when another
  /// part of the bot has the menu open for its own errand. True while a visit is under way: the caller
  /// then makes no move of its own.
  bool Think(bool menuInUse);
  /// coins_spent, upgrades, enemy_level_max and the enemy_level curve.
  void Report(nlohmann::ordered_json& j) const;
  /// Coins spent by sink since the bot started; a purchase counts at its whole price, also when coins
  /// were earned between its tap and the check that it went through.
  const SinkTallies& spentBySink() const { return spentBySink_; }
  /// Whether the waves count as easy, so that a visit would raise the enemy level: no enemy through
  /// since the last visit ended and the front enemy far from the end.
  bool WavesEasy() const;

 private:
  enum class Step { Idle, Opening, InMenu, Closing };
  /// Taps a ui: widget (scrolling its panel first when clipped); false when it cannot be reached.
  bool TapUI(const std::string& name);
  /// The list's advert tower, when a player who buys with adverts can have it now.
  bool TryAdvertTower();
  /// The next touch of the visit, or false when it is over.
  bool NextTouch();
  /// Ends a visit, or retries until the menu is closed: its back button, then the back key. A popup
  /// that opens over the menu (five-fold money can) is left to the caller to answer first; false then.
  bool Close();
  void Account();
  void Sample();

  GameSession& session_;
  Step step_ = Step::Idle;
  double nextVisit_ = 30.0;
  int touches_ = 0;
  int scrolls_ = 0;
  bool levelUpTried_ = false;
  bool userTab_ = false;
  bool towerTab_ = false;
  /// Back-button taps since the visit began to end.
  int closeTaps_ = 0;
  int64_t reachedEndSeen_ = 0;
  int64_t coinsBefore_ = -1;
  bool upgradeTap_ = false;
  /// The sink of the last tap that may spend coins (Count: none), and the coins earned in play when it
  /// was queued.
  Sink sink_ = Sink::Count;
  int64_t earnedBefore_ = 0;
  bool buysWithAdverts_ = false;
  bool advertTowerTried_ = false;
  // Report.
  Tally coinsSpent_ = 0;
  Tally upgrades_ = 0;
  SinkTallies spentBySink_{};
  int64_t enemyLevelMax_ = 0;
  std::vector<int64_t> enemyLevelCurve_;
  double nextSample_ = 0.0;
  /// Last visit at which the money covered the price of the highest level the list lets it choose.
  double highestCoveredAt_ = 0.0;
};
