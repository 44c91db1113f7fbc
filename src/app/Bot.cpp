/*
 * Plays the game by queueing scripted taps and drags, and tallies what they achieved. Each Think
 * runs Decide, which waits for the touch queue to drain, reads the board, scores the pending
 * action against the board saved before it, and then picks at most one new action. Adverts, the
 * menu and boosts get their turn ahead of the board moves, which are tried in a fixed order until
 * one queues a touch. RunSim alternates Think with one frame of the session, so a decision is
 * always made between frames, and finally writes the report.
 */
#include "app/Bot.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>

#include "app/BotBoosts.h"
#include "app/GameSession.h"
#include "board/BoardTargets.h"
#include "board/HebingRect.h"
#include "core/GameRunManager.h"
#include "core/PlayDatas.h"
#include "save/MyDataManager.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
/// Game seconds between two decisions: about a player's pace.
constexpr double kThinkInterval = 0.15;
constexpr int kDragSteps = 8;
constexpr int kTopLevel = 50;

struct Contributor {
  std::string name;
  ReportContributor fn;
};
// A function-local static, so registrars in other source files can add to the list during static
// initialisation, whatever order those files are initialised in.
std::vector<Contributor>& Contributors() {
  static std::vector<Contributor> list;
  return list;
}

}  // namespace

// Registering a name again replaces its callback in place, so the contributor keeps its position
// in the report and its fields are not written twice.
void RegisterReportContributor(const std::string& name, ReportContributor fn) {
  for (Contributor& c : Contributors())
    if (c.name == name) {
      c.fn = std::move(fn);
      return;
    }
  Contributors().push_back({name, std::move(fn)});
}

Bot::Bot(GameSession& session, Profile profile) : session_(session), profile_(profile), ads_(session), menu_(session) {
  ads_.SetWatchesAdverts(profile != Profile::NoAds);
  menu_.SetBuysWithAdverts(profile == Profile::Ads);
}

// Maps the bot's single numbering to the board's two: place 3 is slot 3, place 12 is base 2. The
// range is not checked here.
const HebingRect* Bot::Place(int place) {
  return place < 10 ? BoardTargets::Slot(place) : BoardTargets::Base(place - 10);
}

Bot::Board Bot::Snapshot() const {
  Board b{};
  for (int place = 0; place < kPlaces; ++place) b[static_cast<size_t>(place)] = BoardTargets::Content(Place(place));
  return b;
}

Bot::Board Bot::Look() {
  Board b{};
  for (int place = 0; place < kPlaces; ++place) {
    const HebingRect* r = Place(place);
    b[static_cast<size_t>(place)] = BoardTargets::Content(r);
    busy_[static_cast<size_t>(place)] = !r || r->merging();
  }
  return b;
}

bool Bot::CanAfford() {
  const MyDataManager* data = MyDataManager::_instance;
  return data && PlayDatas::lAllMoney >= data->GetLstBuyTowerMoney(PlayDatas::nChooseTowerIndex);
}

std::string Bot::Target(int place) const {
  return place < 10 ? "slot:" + std::to_string(place) : "base:" + std::to_string(place - 10);
}

// A negative `to` means the bin. Action and places are remembered only once both screen points are
// found and the drag is queued, so Score never judges a drag that was not made.
bool Bot::Drag(int from, int to, Action a) {
  tried_ = true;
  Vector2 p, q;
  World& w = session_.world();
  if (!BoardTargets::ScreenPoint(w, session_.camera(), Target(from), p) ||
      !BoardTargets::ScreenPoint(w, session_.camera(), to < 0 ? "bin" : Target(to), q))
    return false;
  session_.scripted().Drag(p, q, kDragSteps);
  pending_ = a;
  from_ = from;
  to_ = to;
  return true;
}

bool Bot::Tap(const std::string& target, Action a) {
  tried_ = true;
  Vector2 p;
  if (!BoardTargets::ScreenPoint(session_.world(), session_.camera(), target, p)) return false;
  session_.scripted().Tap(p);
  pending_ = a;
  return true;
}

// Judges the pending action by comparing before_ with the board now, then clears it, so an action
// is counted at most once and one the game refused is not counted at all.
void Bot::Score(const Board& now) {
  const auto at = [](const Board& b, int i) { return b[static_cast<size_t>(i)]; };
  switch (pending_) {
    case Action::Buy: {
      int before = 0, after = 0;
      for (int i = 0; i < 10; ++i) {
        // Counts only slots holding a tower; empty ones (0) and boxes (-1) add nothing, so the sum
        // rises when a tower appears.
        before += at(before_, i) > 0;
        after += at(now, i) > 0;
      }
      if (after > before) ++counts_.towers_bought;
      break;
    }
    case Action::Merge:
      // Merging two towers of level 3 must leave the source at 0 and the target at 4.
      if (at(now, from_) == 0 && at(now, to_) == at(before_, to_) + 1) ++counts_.merges;
      break;
    case Action::Move:
      if (at(now, from_) == 0 && at(now, to_) == at(before_, from_)) ++counts_.moves;
      break;
    case Action::Swap:
      if (at(now, from_) == at(before_, to_) && at(now, to_) == at(before_, from_)) ++counts_.swaps;
      break;
    case Action::Discard:
      if (at(now, from_) == 0) ++counts_.discards;
      break;
    case Action::OpenBox:
    case Action::Guide:
    case Action::None: break;
  }
  pending_ = Action::None;
  for (int v : now) counts_.highest_level = std::max(counts_.highest_level, v);
}

bool Bot::TryOpenBox(const Board& b) {
  for (int i = 0; i < 10; ++i)
    if (b[static_cast<size_t>(i)] == -1 && !Busy(i)) return Tap(Target(i), Action::OpenBox);
  return false;
}

bool Bot::TryMerge(const Board& b) {
  // Prefer pairs whose result lands on a base (so it shoots at once), then the highest level.
  int bestFrom = -1, bestTo = -1, bestScore = -1;
  for (int i = 0; i < kPlaces; ++i) {
    const int li = b[static_cast<size_t>(i)];
    // Skips empty places and boxes, and towers at the top level, which have nothing to merge into.
    if (li <= 0 || li >= kTopLevel || Busy(i)) continue;
    for (int j = 0; j < kPlaces; ++j) {
      if (j == i || b[static_cast<size_t>(j)] != li || Busy(j)) continue;
      // Never pull a tower off a base onto a slot: the result would stop shooting.
      if (i >= 10 && j < 10) continue;
      // The bonuses add up to at most 3, less than the 4 a level is worth, so level decides first
      // and place breaks ties. A level 3 pair from slot to base scores 12 + 2 + 1 = 15, while a
      // level 4 pair between slots scores 16 + 0 + 1 = 17 and wins.
      const int score = li * 4 + (j >= 10 ? 2 : 0) + (i < 10 ? 1 : 0);
      if (score > bestScore) {
        bestScore = score;
        bestFrom = i;
        bestTo = j;
      }
    }
  }
  return bestFrom >= 0 && Drag(bestFrom, bestTo, Action::Merge);
}

// Brings the strongest slot tower to the first empty base, or failing that exchanges it with the
// weakest base tower. Places in a merge animation are left out on both sides.
bool Bot::TryKeepBasesStrong(const Board& b) {
  int strongest = -1;
  for (int i = 0; i < 10; ++i)
    if (b[static_cast<size_t>(i)] > 0 && !Busy(i) &&
        (strongest < 0 || b[static_cast<size_t>(i)] > b[static_cast<size_t>(strongest)]))
      strongest = i;
  if (strongest < 0) return false;
  int weakestBase = -1;
  for (int i = 10; i < kPlaces; ++i) {
    if (Busy(i)) continue;
    if (b[static_cast<size_t>(i)] == 0) return Drag(strongest, i, Action::Move);
    if (weakestBase < 0 || b[static_cast<size_t>(i)] < b[static_cast<size_t>(weakestBase)]) weakestBase = i;
  }
  // Strictly greater, since swapping equals would gain nothing, repeat forever, and look like a
  // success to Score even if the drag had failed.
  if (weakestBase >= 0 && b[static_cast<size_t>(strongest)] > b[static_cast<size_t>(weakestBase)])
    return Drag(strongest, weakestBase, Action::Swap);
  return false;
}

// Needs a slot that is both empty and not animating; an empty base does not count as room.
bool Bot::TryBuy(const Board& b) {
  bool room = false;
  for (int i = 0; i < 10; ++i) room = room || (b[static_cast<size_t>(i)] == 0 && !Busy(i));
  if (!room || !CanAfford()) return false;
  return Tap("buy", Action::Buy);
}

// Runs last, once no box, merge, move, swap or purchase was possible. It also asks for the price
// of a new tower, so that a tower is given up only when the freed slot can be refilled.
bool Bot::TryDiscard(const Board& b) {
  for (int i = 0; i < 10; ++i)
    if (b[static_cast<size_t>(i)] == 0) return false;  // not full
  if (!CanAfford()) return false;
  int weakest = -1;
  for (int i = 0; i < 10; ++i)
    if (b[static_cast<size_t>(i)] > 0 && !Busy(i) &&
        (weakest < 0 || b[static_cast<size_t>(i)] < b[static_cast<size_t>(weakest)]))
      weakest = i;
  return weakest >= 0 && Drag(weakest, -1, Action::Discard);
}

void Bot::Think() {
  // The queue going from empty to filled across Decide marks a new input, whichever helper queued
  // it, so advert and menu touches end an idle stretch too.
  const bool wasIdle = session_.scripted().idle();
  Decide();
  if (wasIdle && !session_.scripted().idle()) {
    const double now = session_.world().time();
    idleMax_ = std::max(idleMax_, now - lastAction_);
    lastAction_ = now;
  }
}

// Includes the stretch still open at `now`; otherwise a bot that stopped acting for good would
// show only its earlier gaps.
double Bot::IdleMax(double now) const { return std::max(idleMax_, now - lastAction_); }

void Bot::Decide() {
  GameRunManager* g = GameRunManager::_instance;
  if (!g || !g->started() || session_.world().frameCount() < 2) return;
  if (!session_.scripted().idle()) return;
  // After an action's touches have played, one more call is let pass, giving the game a further
  // frame before the outcome is scored.
  if (settle_ > 0) {
    --settle_;
    return;
  }
  // A visit to the menu owns the touches while it runs.
  if (pending_ == Action::None && profile_ != Profile::Idle && menu_.Think(ads_.visiting())) return;
  // Between decisions with nothing to score there is nothing to look at: the board is read only when
  // an action's outcome is due or the next decision is.
  if (pending_ == Action::None && session_.world().time() < nextThink_) return;
  const Board now = Look();
  // Must come before before_ is overwritten further down, as the score needs the board from before
  // the action.
  if (pending_ != Action::None) Score(now);
  for (int v : now) counts_.highest_level = std::max(counts_.highest_level, v);
  if (session_.world().time() < nextThink_) return;
  if (PlayDatas::bIsOpenUI && Tap("guide", Action::Guide)) {
    // A fresh save opens on the tutorial, which holds the board until its buy button has been
    // pressed twice.
    settle_ = 1;
    nextThink_ = session_.world().time() + kThinkInterval;
    return;
  }
  if (profile_ == Profile::Idle) return;
  if (ads_.Think()) {
    settle_ = 1;
    nextThink_ = session_.world().time() + kThinkInterval;
    return;
  }
  if (botboosts::Act(session_, profile_ != Profile::NoAds)) {
    nextThink_ = session_.world().time() + kThinkInterval;
    return;
  }
  if (PlayDatas::bIsOpenUI || PlayDatas::bIsOpenCantBuyTowerUI || PlayDatas::bIsShowRandomDel) return;
  // Saved for Score, which compares the next look with it if one of the moves below is queued.
  before_ = now;
  const bool afford = CanAfford();
  // The same board, animations and affordability would lead to the same fruitless search, so it is
  // skipped until one of them changes.
  if (idle_.valid && idle_.board == now && idle_.busy == busy_ && idle_.afford == afford) return;
  tried_ = false;
  const bool acted = TryOpenBox(now) || TryMerge(now) || TryKeepBasesStrong(now) || TryBuy(now) || TryDiscard(now);
  // Remembered as idle only if no Drag or Tap was even attempted. A failed attempt depends on
  // finding a screen point, which can change while the board does not, so it is retried.
  idle_ = Idle{!tried_, now, busy_, afford};
  if (acted) {
    settle_ = 1;
    nextThink_ = session_.world().time() + kThinkInterval;
  }
}

nlohmann::ordered_json Bot::Report(float seconds) {
  nlohmann::ordered_json j;
  j["seconds"] = seconds;
  j["frames"] = session_.world().frameCount();
  j["money"] = PlayDatas::lAllMoney;
  j["towers_bought"] = counts_.towers_bought;
  j["merges"] = counts_.merges;
  j["moves"] = counts_.moves;
  j["swaps"] = counts_.swaps;
  j["discards"] = counts_.discards;
  j["highest_level"] = counts_.highest_level;
  j["bot_idle_max"] = std::round(IdleMax(session_.world().time()) * 100.0) / 100.0;
  const Board b = Snapshot();
  j["slots"] = std::vector<int>(b.begin(), b.begin() + 10);
  j["bases"] = std::vector<int>(b.begin() + 10, b.end());
  menu_.Report(j);
  for (const Contributor& c : Contributors())
    if (c.fn) c.fn(session_, j);
  return j;
}

int RunSim(GameSession& session, float seconds, const std::string& reportPath) {
  // Written as a negation so that NaN, as well as zero and negative lengths, falls back to 600
  // seconds.
  if (!(seconds > 0.0f)) seconds = 600.0f;
  Bot bot(session);
  World& world = session.world();
  // The small slack keeps summed frame times that end just below the target from costing an extra
  // frame.
  while (world.time() + 1e-6 < seconds && !session.quitRequested()) {
    bot.Think();
    session.Frame(kFrame);
  }
  // A last look so that the final action is counted.
  session.Frame(kFrame);
  bot.Think();
  // Built before Quit, because the report reads the live session and board.
  const std::string text = bot.Report(seconds).dump(2) + "\n";
  session.Quit();
  if (reportPath.empty()) {
    std::cout << text;
    return 0;
  }
  std::ofstream out(reportPath, std::ios::trunc);
  // Flushing here brings out write errors that buffering would otherwise hide until the stream is
  // destroyed, too late for the exit code.
  if (!out || !(out << text) || !out.flush()) {
    std::cerr << "mergelanes: cannot write the report " << reportPath << "\n";
    return 1;
  }
  return 0;
}
