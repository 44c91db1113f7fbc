#pragma once
// The bot's dealings with adverts, as a sensible player's: it watches every rewarded advert to the end
// (the popups' advert choices are taken by BotBoosts: the larger box, the chance level-up), goes to
// the menu for an enemy level-down when enemies keep breaking through, sits through interstitials
// until they may be closed, and answers the rating prompt with "later". It acts only through touches
// on `ui:` targets that are shown.

#include <cstdint>
#include <deque>
#include <string>

#include "engine/engine.h"

class GameSession;

class BotAds {
 public:
  explicit BotAds(GameSession& session) : session_(session) {}
  /// Call when the bot may act. True when it touched something or is waiting for an advert, so the
  /// board should wait too.
  bool Think();
  /// A level-down visit to the menu is under way (the menu is this part's until it ends).
  bool visiting() const { return visit_ != 0; }
  /// False: the enemy level-downs paid with an advert are never asked for (adverts the game shows by
  /// itself are still sat through and closed).
  void SetWatchesAdverts(bool watches) { watches_ = watches; }

  /// Seconds from one level-down to the next at the least, and the breakthroughs (enemies that
  /// reached the end) within the last kWindow seconds that call for one.
  static constexpr double kLevelDownCooldown = 90.0;
  static constexpr double kWindow = 120.0;
  static constexpr int kBreakthroughs = 2;
  /// Seconds a step of the menu visit may wait for its button before the visit is given up.
  static constexpr double kStepTimeout = 3.0;

 private:
  bool Tap(const std::string& uiName);
  static bool Shown(const std::string& uiName);
  bool AdvertReady() const;
  void NoteBreakthroughs();
  bool WantsLevelDown();
  bool LevelDownVisit();

  GameSession& session_;
  /// The visit of the menu for a level-down: 0 none, 1 menu asked, 2 user tab asked, 3 level-down
  /// asked, 4 closing the menu.
  int visit_ = 0;
  bool watches_ = true;
  double stepStarted_ = 0.0;
  double lastLevelDown_ = -1e9;
  /// Game times of the recent breakthroughs, oldest first.
  std::deque<double> breakthroughs_;
  int64_t breakthroughsSeen_ = 0;
};
