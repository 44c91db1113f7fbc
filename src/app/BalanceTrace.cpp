/*
 * Plays one bot session in fixed steps of a sixtieth of a second and writes two files: a curves
 * row per game minute and a milestone row when a tower or enemy level is first seen. One column
 * list, built once, yields both the header and the cells, so they cannot disagree. Each minute
 * collects boost frames and samples of what held the bot back, hands them over as a `Minute`, and
 * lets every column read its cell from it. Count columns rely on the totals kept from the minute
 * before, so every one must be read once per row.
 */
#include "app/BalanceTrace.h"

#include <array>
#include <cstdio>
#include <functional>
#include <ostream>
#include <vector>

#include "ads/AdStats.h"
#include "app/GameSession.h"
#include "app/ScriptRunner.h"
#include "boosts/BoostStats.h"
#include "boosts/RandomDel.h"
#include "combat/CombatStats.h"
#include "combat/Enemy.h"
#include "core/PlayDatas.h"
#include "engine/ads.h"
#include "save/MyDataManager.h"
#include "screens/MenuUI.h"
#include "screens/PopupRegistry.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFramesPerMinute = 3600;
/// What held the bot back is sampled every ten game seconds (the state dump is not free).
constexpr int kFramesPerSample = 600;
// 3600 / 600 = 6 samples; the `held_` columns divide by this, so the frame counts must divide
// evenly.
constexpr int kSamplesPerMinute = kFramesPerMinute / kFramesPerSample;

// A missing or non-numeric field reads as 0, so a column still gets a cell.
int64_t Field(const nlohmann::ordered_json& j, const char* key) {
  return j.contains(key) && j[key].is_number() ? j[key].get<int64_t>() : 0;
}

/// What kept the bot from its next step at a moment. A screen over the board holds everything; else
/// the next tower is held by a full board or by its price, and the next enemy level-up by the coins
/// (the waves are easy enough for one) or by waves that are not easy. `kHeldKinds` reasons in the
/// order of the columns; the first that holds a sample is its main reason.
enum Held { kMoney, kCoins, kBoard, kWaves, kScreen, kHeldKinds };
// Indexed by `Held`, so the order must match the enum; the names also become part of the column
// names.
const char* const kHeldNames[] = {"money", "coins", "board", "waves", "screen"};
/// The order in which a sample's reasons are ranked for its main reason.
constexpr Held kHeldRank[] = {kScreen, kBoard, kMoney, kCoins, kWaves};

// Several reasons can be true at once, for example money and coins, because buying a tower and
// raising the enemy level are separate goals. Ranking them is left to the caller.
std::array<bool, kHeldKinds> HeldNow(const nlohmann::ordered_json& dump, const Bot& bot) {
  std::array<bool, kHeldKinds> held{};
  held[kScreen] = PlayDatas::bIsOpenUI || PlayDatas::bIsOpenCantBuyTowerUI || PlayDatas::bIsShowRandomDel ||
                  Ads::Current().presentation() || (dump.contains("menuOpen") && dump["menuOpen"] == true) ||
                  (dump.contains("popup") && !dump["popup"].is_null());
  // With a screen open the other reasons are not looked at, so they stay false for this sample.
  if (held[kScreen]) return held;
  bool full = true;
  // 0 marks a free slot; a single one is enough to make the board not full.
  for (const auto& s : dump["slots"]) full = full && s.get<int>() != 0;
  held[kBoard] = full;
  // Price only counts when there is room: with 50 money, a price of 80 and a free slot the reason
  // is money, but on a full board it is the board.
  held[kMoney] = !full && Field(dump, "money") < Field(dump, "price");
  const MyDataManager* data = MyDataManager::_instance;
  // At the highest enemy level there is no further level-up to wait for, so neither coins nor
  // waves can hold the bot back.
  if (PlayDatas::lEnemyLevel < MenuUI::kMaxEnemyLevel && data) {
    const bool easy = bot.menu().WavesEasy();
    held[kWaves] = !easy;
    held[kCoins] = easy && Field(dump, "coins") < data->GetLevelUpNeedCoin();
  }
  return held;
}

/// What a column reads at the end of a minute.
struct Minute {
  // The references point at the caller's locals, so a `Minute` is valid only while its row is
  // being written.
  const Bot& bot;
  const nlohmann::ordered_json& dump;
  /// Frames of the minute in which each boost ran.
  const std::array<int, 3>& boosted;
  /// Samples of the minute in which each reason held, and the most frequent main reason.
  const std::array<int, kHeldKinds>& held;
  const char* mainHeld;
  /// Money earned in the minute.
  int64_t earned;
};

/// A column of curves.csv. `Count` columns write what a cumulative count added in the minute; the
/// others write their value at the end of the minute.
struct Column {
  // The kind decides which function is set: `Count` and `Level` use `count`, the other two use the
  // one of their own name. The rest stay empty, and calling an empty `std::function` throws.
  enum Kind { Count, Level, Share, Text } kind;
  std::string name;
  std::function<int64_t(const Minute&)> count;
  std::function<double(const Minute&)> share;
  std::function<const char*(const Minute&)> text;
};

Column CountOf(std::string name, std::function<int64_t(const Minute&)> f) {
  return {Column::Count, std::move(name), std::move(f), {}, {}};
}
Column LevelOf(std::string name, std::function<int64_t(const Minute&)> f) {
  return {Column::Level, std::move(name), std::move(f), {}, {}};
}
Column ShareOf(std::string name, std::function<double(const Minute&)> f) {
  return {Column::Share, std::move(name), {}, std::move(f), {}};
}

// Reads entry `i` of the "upgrades" array, or 0 when the array is missing, too short or holds no
// number there. The columns take 0 as power, 1 as speed and 2 as offer.
int64_t Upgrade(const Minute& m, size_t i) {
  const auto& u = m.dump.contains("upgrades") ? m.dump["upgrades"] : nlohmann::ordered_json::array();
  return i < u.size() && u[i].is_number() ? u[i].get<int64_t>() : 0;
}

template <size_t N>
int64_t Total(const std::array<Tally, N>& tallies) {
  Tally t = 0;
  for (const Tally& v : tallies) t += v;
  return t;
}

// Builds the columns in file order, which is also the order of the cells. The lambdas outlive this
// function, so they capture the local helpers and loop indices by value; a reference would dangle.
std::vector<Column> MakeColumns() {
  using C = CombatStats::CoinSource;
  using S = BotMenu::Sink;
  const auto source = [](C c) { return CombatStats::coinsBySource[static_cast<size_t>(c)]; };
  const auto sink = [](const Minute& m, S s) { return m.bot.menu().spentBySink()[static_cast<size_t>(s)]; };
  // `money_earned` is a `Level` although it is an amount per minute: `earned` is already a
  // difference, and a `Count` would subtract the previous minute from it again. The tower indices
  // start at 0, hence the + 1 for the level columns.
  std::vector<Column> cols = {
      LevelOf("money", [](const Minute&) { return PlayDatas::lAllMoney; }),
      LevelOf("money_earned", [](const Minute& m) { return m.earned; }),
      LevelOf("coins", [](const Minute& m) { return Field(m.dump, "coins"); }),
      CountOf("coins_earned", [](const Minute&) { return CombatStats::coinsEarned; }),
      CountOf("coins_from_enemies", [=](const Minute&) { return source(C::Enemy); }),
      CountOf("coins_from_popups", [=](const Minute&) { return source(C::Popup); }),
      CountOf("coins_from_adverts", [=](const Minute&) { return source(C::Advert); }),
      CountOf("coins_spent", [](const Minute& m) { return Total(m.bot.menu().spentBySink()); }),
      CountOf("coins_to_enemy_level", [=](const Minute& m) { return sink(m, S::EnemyLevel); }),
      CountOf("coins_to_power", [=](const Minute& m) { return sink(m, S::Power); }),
      CountOf("coins_to_speed", [=](const Minute& m) { return sink(m, S::Speed); }),
      CountOf("coins_to_offer", [=](const Minute& m) { return sink(m, S::Offer); }),
      CountOf("coins_to_towers", [=](const Minute& m) { return sink(m, S::Towers); }),
      LevelOf("unlocked_level", [](const Minute&) { return PlayDatas::nUnlockMaxTowerIndex + 1; }),
      LevelOf("chosen_level", [](const Minute&) { return PlayDatas::nChooseTowerIndex + 1; }),
      LevelOf("price", [](const Minute& m) { return Field(m.dump, "price"); }),
      ShareOf("price_minutes",
              [](const Minute& m) {
                // Minutes of income that the next tower costs: price 1200 at 400 earned gives 3.0.
                // With nothing earned there is no ratio, and -1 marks that.
                return m.earned > 0 ? static_cast<double>(Field(m.dump, "price")) / static_cast<double>(m.earned)
                                    : -1.0;
              }),
      LevelOf("enemy_level", [](const Minute&) { return PlayDatas::lEnemyLevel; }),
      LevelOf("enemy_health",
              [](const Minute&) { return MyDataManager::_instance ? MyDataManager::_instance->GetEnemyHealt() : 0; }),
      CountOf("kills", [](const Minute&) { return CombatStats::kills; }),
  };
  // One column per enemy kind, so a new kind widens the file without a change here.
  for (int k = 0; k < Enemy::kKindCount; ++k)
    cols.push_back(CountOf(std::string("kills_") + Enemy::KindName(static_cast<Enemy::EnemyType>(k)),
                           [k](const Minute&) { return CombatStats::killsByKind[static_cast<size_t>(k)]; }));
  cols.push_back(LevelOf("power_level", [](const Minute& m) { return Upgrade(m, 0); }));
  cols.push_back(LevelOf("speed_level", [](const Minute& m) { return Upgrade(m, 1); }));
  cols.push_back(LevelOf("offer_level", [](const Minute& m) { return Upgrade(m, 2); }));
  cols.push_back(LevelOf("highest_level", [](const Minute& m) { return m.bot.counts().highest_level; }));
  const char* const boosts[] = {"uptime_power", "uptime_speed", "uptime_five"};
  // Share of the minute's frames in which the boost ran: 1800 of 3600 gives 0.5. The names follow
  // the order in which `RunBalanceTrace` fills `boosted`.
  for (size_t b = 0; b < 3; ++b)
    cols.push_back(ShareOf(boosts[b], [b](const Minute& m) { return m.boosted[b] / double(kFramesPerMinute); }));
  cols.push_back(CountOf("popups", [](const Minute&) { return Total(BoostStats::popups); }));
  // The registry's position is also the index into `BoostStats::popups`, so both must keep the
  // same order.
  for (size_t k = 0; k < PopupRegistry::kCount; ++k)
    cols.push_back(CountOf(std::string("popups_") + PopupRegistry::All()[k].kind,
                           [k](const Minute&) { return BoostStats::popups[k]; }));
  cols.push_back(CountOf("hazards", [](const Minute&) { return Total(BoostStats::hazards); }));
  for (size_t k = 0; k < BoostStats::hazards.size(); ++k)
    cols.push_back(CountOf(std::string("hazards_") + RandomDel::DelTypeName(static_cast<RandomDel::DelType>(k)),
                           [k](const Minute&) { return BoostStats::hazards[k]; }));
  cols.push_back(CountOf("breakthroughs", [](const Minute&) { return CombatStats::enemiesReachedEnd; }));
  cols.push_back(CountOf("adverts", [](const Minute&) { return AdStats::completed; }));
  for (int h = 0; h < kHeldKinds; ++h)
    cols.push_back(ShareOf(std::string("held_") + kHeldNames[h], [h](const Minute& m) {
      return m.held[static_cast<size_t>(h)] / double(kSamplesPerMinute);
    }));
  cols.push_back({Column::Text, "held_back", {}, {}, [](const Minute& m) { return m.mainHeld; }});
  return cols;
}

const std::vector<Column>& Columns() {
  // Built on first use and kept, so the indices into `last` mean the same column throughout a run.
  static const std::vector<Column> cols = MakeColumns();
  return cols;
}

}  // namespace

const char* BalanceCurveColumns() {
  // The string is static because the returned pointer refers to its characters; it stays valid for
  // the rest of the program.
  static const std::string header = [] {
    std::string h = "player,seed,minute";
    for (const Column& c : Columns()) h += "," + c.name;
    return h;
  }();
  return header.c_str();
}

// Leaves `out` untouched for an unknown name. `RunBalanceCommand` uses it too, to refuse a bad
// player before any process starts.
bool BotProfileOf(const std::string& player, Bot::Profile& out) {
  if (player == "steady") out = Bot::Profile::Steady;
  else if (player == "ads") out = Bot::Profile::Ads;
  else if (player == "noads") out = Bot::Profile::NoAds;
  else if (player == "idle") out = Bot::Profile::Idle;
  else return false;
  return true;
}

// Returns 2 for an unknown player, 1 when a file cannot be opened or flushed, and 0 otherwise. The
// player is checked first, so a bad name does not empty existing files.
int RunBalanceTrace(GameSession& session, const BalanceTraceRun& run, std::ostream& err) {
  Bot::Profile profile;
  if (!BotProfileOf(run.player, profile)) {
    err << "mergelanes: unknown player " << run.player << "\n";
    return 2;
  }
  std::FILE* curves = std::fopen(run.curvesPath.c_str(), "w");
  std::FILE* milestones = std::fopen(run.milestonesPath.c_str(), "w");
  if (!curves || !milestones) {
    err << "mergelanes: cannot write the balance trace files\n";
    // Either file may have opened without the other, so each is closed on its own.
    if (curves) std::fclose(curves);
    if (milestones) std::fclose(milestones);
    return 1;
  }
  std::fprintf(curves, "%s\n", BalanceCurveColumns());
  std::fprintf(milestones, "player,seed,kind,level,seconds\n");
  Bot bot(session, profile);
  World& world = session.world();
  const std::vector<Column>& columns = Columns();
  // Rounds to the nearest whole minute: 1.5 hours gives 90, and 0.01 hours (0.6 minutes) gives 1.
  const int64_t minutes = static_cast<int64_t>(run.hours * 60.0 + 0.5);
  // Cumulative counts at the end of the last minute, to write what each minute added.
  std::vector<int64_t> last(columns.size(), 0);
  {
    const nlohmann::ordered_json dump = DumpState(session);
    const std::array<int, 3> boosted{};
    const std::array<int, kHeldKinds> held{};
    // A stand-alone reading before the first frame, needed only for the counts. Whatever they
    // already hold is then not credited to minute 1.
    const Minute start{bot, dump, boosted, held, "nothing", 0};
    for (size_t i = 0; i < columns.size(); ++i)
      if (columns[i].kind == Column::Count) last[i] = columns[i].count(start);
  }
  int64_t lastMoneyEarned = CombatStats::moneyEarned;
  int towerReached = 0;
  // Starts below 0 so that enemy level 0 gets a milestone as well, while towers begin with level
  // 1.
  int64_t enemyReached = -1;
  std::string row;
  // The inner loop tests for a quit too; a minute cut short by one still gets its row, from the
  // frames played.
  for (int64_t minute = 1; minute <= minutes && !session.quitRequested(); ++minute) {
    std::array<int, 3> boosted{};
    std::array<int, kHeldKinds> held{};
    std::array<int, kHeldKinds + 1> mainHeld{};
    for (int f = 0; f < kFramesPerMinute && !session.quitRequested(); ++f) {
      // The bot acts on the state the last frame left, and the frame that follows carries its
      // actions forward.
      bot.Think();
      session.Frame(kFrame);
      boosted[0] += PlayDatas::bIsDoublePower;
      boosted[1] += PlayDatas::bIsDoubleSpeed;
      boosted[2] += PlayDatas::bIsFiveMoney;
      // A loop and not a single test, because a level can jump: going from 2 to 4 within a frame
      // writes rows for 3 and 4 with the same time.
      while (towerReached < bot.counts().highest_level)
        std::fprintf(milestones, "%s,%llu,tower,%d,%.3f\n", run.player.c_str(),
                     static_cast<unsigned long long>(run.seed), ++towerReached, world.time());
      while (enemyReached < PlayDatas::lEnemyLevel)
        std::fprintf(milestones, "%s,%llu,enemy,%lld,%.3f\n", run.player.c_str(),
                     static_cast<unsigned long long>(run.seed), static_cast<long long>(++enemyReached), world.time());
      // Frames count from 0, so the samples fall after frames 600, 1200 and so on, the last one at
      // the very end of the minute.
      if ((f + 1) % kFramesPerSample == 0) {
        const std::array<bool, kHeldKinds> now = HeldNow(DumpState(session), bot);
        int main = kHeldKinds;  // nothing held
        for (int h = 0; h < kHeldKinds; ++h) held[static_cast<size_t>(h)] += now[static_cast<size_t>(h)];
        // The first reason in rank order wins: when both money and coins hold, the sample counts
        // as money.
        for (Held h : kHeldRank)
          if (main == kHeldKinds && now[h]) main = h;
        ++mainHeld[static_cast<size_t>(main)];
      }
    }
    // Starts from the "nothing" slot and needs a strictly larger count to move. With 3 samples of
    // nothing and 3 of money the minute reads "nothing"; with 3 of money and 3 of coins it reads
    // "money", the earlier in rank.
    int most = kHeldKinds;
    for (Held h : kHeldRank)
      if (mainHeld[h] > mainHeld[static_cast<size_t>(most)]) most = h;
    const nlohmann::ordered_json dump = DumpState(session);
    // Taken as a difference here, once per minute, because two columns use it.
    const int64_t earned = CombatStats::moneyEarned - lastMoneyEarned;
    lastMoneyEarned = CombatStats::moneyEarned;
    const Minute m{bot, dump, boosted, held, most == kHeldKinds ? "nothing" : kHeldNames[most], earned};
    char cell[48];
    row = run.player + "," + std::to_string(run.seed) + "," + std::to_string(minute);
    for (size_t i = 0; i < columns.size(); ++i) {
      const Column& c = columns[i];
      switch (c.kind) {
        case Column::Count: {
          const int64_t now = c.count(m);
          // With a total of 40 at the last row and 55 now, the cell is 15. Saving the new total
          // right after makes it the base for the next row.
          std::snprintf(cell, sizeof cell, ",%lld", static_cast<long long>(now - last[i]));
          last[i] = now;
          break;
        }
        case Column::Level: std::snprintf(cell, sizeof cell, ",%lld", static_cast<long long>(c.count(m))); break;
        case Column::Share: std::snprintf(cell, sizeof cell, ",%.4f", c.share(m)); break;
        case Column::Text: std::snprintf(cell, sizeof cell, ",%s", c.text(m)); break;
      }
      row += cell;
    }
    row += "\n";
    std::fputs(row.c_str(), curves);
  }
  // Buffered output may fail only when it is flushed, so the result is taken before the files are
  // closed.
  const bool ok = std::fflush(curves) == 0 && std::fflush(milestones) == 0;
  std::fclose(curves);
  std::fclose(milestones);
  session.Quit();
  if (!ok) {
    err << "mergelanes: cannot write the balance trace files\n";
    return 1;
  }
  return 0;
}
