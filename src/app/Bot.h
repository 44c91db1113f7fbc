#pragma once
// The simulation bot: plays headless through touches only. On a fresh save it first takes the
// tutorial's two free towers. It buys when it can afford the chosen
// level, merges equal towers, keeps the highest towers on the firing bases, opens boxes, and discards
// the weakest tower when the board is full of towers that cannot merge, and spends its coins in the
// main menu (BotMenu); adverts and their offers it meets as BotAds says. Each action is counted once
// the board shows that it took effect.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/BotAds.h"
#include "app/BotMenu.h"
#include "core/Tally.h"
#include "engine/engine.h"

class GameSession;
class HebingRect;

/// Adds fields to the sim report (e.g. from a static registrar in an src/app file).
using ReportContributor = std::function<void(GameSession&, nlohmann::ordered_json&)>;
void RegisterReportContributor(const std::string& name, ReportContributor fn);

class Bot {
 public:
  struct Counts {
    Tally towers_bought = 0;
    Tally merges = 0;
    Tally moves = 0;
    Tally swaps = 0;
    Tally discards = 0;
    int highest_level = 0;
  };

  /// How the bot plays: `Steady` as described above; `Ads` the same and also buys the menu's advert
  /// tower whenever the list offers it; `NoAds` the same as `Steady` but never chooses an advert (the
  /// popups' free choices, no level-down for an advert); `Idle` taps only what the tutorial asks, then
  /// leaves the game running untouched.
  enum class Profile { Steady, Ads, NoAds, Idle };

  explicit Bot(GameSession& session, Profile profile = Profile::Steady);
  /// Call once before every frame: checks the last action's outcome and starts the next one.
  void Think();
  /// The longest stretch of game seconds, up to `now`, in which the bot queued no touch or key.
  double IdleMax(double now) const;
  const Counts& counts() const { return counts_; }
  const BotMenu& menu() const { return menu_; }
  /// seconds, frames, money, the counts, slots, bases, then every registered contributor's fields.
  nlohmann::ordered_json Report(float seconds);

 private:
  enum class Action { None, Buy, Merge, Move, Swap, Discard, OpenBox, Guide };
  // Places 0..9 are the merge slots, 10..14 the firing bases.
  static constexpr int kPlaces = 15;
  using Board = std::array<int, kPlaces>;
  /// Slots 0-9, then bases 10-14.
  static const HebingRect* Place(int place);
  Board Snapshot() const;
  /// The board now, and which places run a merge animation (busy_), read in one pass: nothing a
  /// decision does changes either before its touches play.
  Board Look();
  bool Busy(int place) const { return busy_[static_cast<size_t>(place)]; }
  /// Whether the chosen level's price is within the money (what buying and discarding ask).
  static bool CanAfford();
  std::string Target(int place) const;
  bool Drag(int from, int to, Action a);
  bool Tap(const std::string& target, Action a);
  void Score(const Board& now);
  bool TryMerge(const Board& b);
  bool TryKeepBasesStrong(const Board& b);
  bool TryBuy(const Board& b);
  bool TryDiscard(const Board& b);
  bool TryOpenBox(const Board& b);
  void Decide();

  GameSession& session_;
  Profile profile_;
  BotAds ads_;
  Counts counts_;
  Action pending_ = Action::None;
  int from_ = -1, to_ = -1;
  Board before_{};
  std::array<bool, kPlaces> busy_{};
  /// What the last decision looked at, when it found nothing even to try: a decision is a function of
  /// these alone until one of them changes.
  struct Idle {
    bool valid = false;
    Board board{};
    std::array<bool, kPlaces> busy{};
    bool afford = false;
  } idle_;
  /// Set by every Drag and Tap, successful or not.
  bool tried_ = false;
  int settle_ = 0;
  double nextThink_ = 0.0;
  /// Game time of the last touch or key the bot queued, and the longest gap between two queued ones.
  double lastAction_ = 0.0;
  double idleMax_ = 0.0;
  BotMenu menu_;
};

/// Headless simulation of `seconds` of game time; writes the report JSON to reportPath (stdout when
/// empty). Returns the exit code.
int RunSim(GameSession& session, float seconds, const std::string& reportPath);
