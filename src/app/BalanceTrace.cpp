#include "app/BalanceTrace.h"

#include <array>
#include <cstdio>
#include <map>
#include <ostream>

#include "app/GameSession.h"
#include "app/ScriptRunner.h"
#include "core/PlayDatas.h"
#include "engine/ads.h"
#include "save/MyDataManager.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFramesPerMinute = 3600;
/// What held the bot back is sampled every ten game seconds (the state dump is not free).
constexpr int kFramesPerSample = 600;

/// Saturating: the counters of a very long run never wrap.
int64_t Sat(int64_t a, int64_t b) {
  int64_t r;
  return __builtin_add_overflow(a, b, &r) ? INT64_MAX : r;
}

int64_t Sum(const nlohmann::ordered_json& j, const char* key) {
  int64_t s = 0;
  if (!j.contains(key)) return 0;
  if (j[key].is_number()) return j[key].get<int64_t>();
  for (const auto& [name, v] : j[key].items())
    if (v.is_number()) s = Sat(s, v.get<int64_t>());
  return s;
}

int64_t Field(const nlohmann::ordered_json& j, const char* key) {
  return j.contains(key) && j[key].is_number() ? j[key].get<int64_t>() : 0;
}

/// What kept the bot from its next purchase at a moment: a screen over the board, a full board, or
/// the price of the chosen tower.
enum Held { kScreen, kBoard, kMoney, kNothing, kHeldKinds };
const char* const kHeldNames[] = {"screen", "board", "money", "nothing"};

Held HeldNow(const nlohmann::ordered_json& dump) {
  const bool screen = PlayDatas::bIsOpenUI || PlayDatas::bIsOpenCantBuyTowerUI || PlayDatas::bIsShowRandomDel ||
                      Ads::Current().presentation() || (dump.contains("menuOpen") && dump["menuOpen"] == true) ||
                      (dump.contains("popup") && !dump["popup"].is_null());
  if (screen) return kScreen;
  bool full = true;
  for (const auto& s : dump["slots"]) full = full && s.get<int>() != 0;
  if (full) return kBoard;
  if (Field(dump, "money") < Field(dump, "price")) return kMoney;
  return kNothing;
}

const char* const kKinds[] = {"Enemy",     "CoinEnemy", "FiveMoneyEnemy", "TowerBox2",
                              "TowerBox4", "BigEnemy",  "GrowUpEnemy",    "GrowDownEnemy"};

}  // namespace

const char* BalanceCurveColumns() {
  return "player,seed,minute,money,money_earned,coins,coins_earned,coins_spent,unlocked_level,chosen_level,price,"
         "price_minutes,enemy_level,enemy_health,kills,kills_Enemy,kills_CoinEnemy,kills_FiveMoneyEnemy,"
         "kills_TowerBox2,kills_TowerBox4,kills_BigEnemy,kills_GrowUpEnemy,kills_GrowDownEnemy,power_level,"
         "speed_level,offer_level,highest_level,uptime_power,uptime_speed,uptime_five,popups,hazards,breakthroughs,"
         "adverts,held_back";
}

bool BotProfileOf(const std::string& player, Bot::Profile& out) {
  if (player == "steady") out = Bot::Profile::Steady;
  else if (player == "noads") out = Bot::Profile::NoAds;
  else if (player == "idle") out = Bot::Profile::Idle;
  else return false;
  return true;
}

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
    if (curves) std::fclose(curves);
    if (milestones) std::fclose(milestones);
    return 1;
  }
  std::fprintf(curves, "%s\n", BalanceCurveColumns());
  std::fprintf(milestones, "player,seed,kind,level,seconds\n");
  Bot bot(session, profile);
  World& world = session.world();
  const int64_t minutes = static_cast<int64_t>(run.hours * 60.0 + 0.5);
  // Cumulative figures at the end of the last minute, to write what each minute added.
  nlohmann::ordered_json last = bot.Report(0.0f);
  int towerReached = 0;
  int64_t enemyReached = -1;
  for (int64_t minute = 1; minute <= minutes && !session.quitRequested(); ++minute) {
    std::array<int, 3> boosted{};
    std::array<int, kHeldKinds> held{};
    for (int f = 0; f < kFramesPerMinute && !session.quitRequested(); ++f) {
      bot.Think();
      session.Frame(kFrame);
      boosted[0] += PlayDatas::bIsDoublePower;
      boosted[1] += PlayDatas::bIsDoubleSpeed;
      boosted[2] += PlayDatas::bIsFiveMoney;
      while (towerReached < bot.counts().highest_level)
        std::fprintf(milestones, "%s,%llu,tower,%d,%.3f\n", run.player.c_str(),
                     static_cast<unsigned long long>(run.seed), ++towerReached, world.time());
      while (enemyReached < PlayDatas::lEnemyLevel)
        std::fprintf(milestones, "%s,%llu,enemy,%lld,%.3f\n", run.player.c_str(),
                     static_cast<unsigned long long>(run.seed), static_cast<long long>(++enemyReached), world.time());
      if ((f + 1) % kFramesPerSample == 0) ++held[HeldNow(DumpState(session))];
    }
    const nlohmann::ordered_json now = bot.Report(static_cast<float>(world.time()));
    const nlohmann::ordered_json dump = DumpState(session);
    const auto delta = [&](const char* key) { return Sum(now, key) - Sum(last, key); };
    const int64_t earned = delta("money_earned");
    const int64_t price = Field(dump, "price");
    int most = kNothing;
    for (int k = 0; k < kHeldKinds; ++k)
      if (held[static_cast<size_t>(k)] > held[static_cast<size_t>(most)]) most = k;
    const MyDataManager* data = MyDataManager::_instance;
    const auto& upgrades = dump.contains("upgrades") ? dump["upgrades"] : nlohmann::ordered_json::array();
    const auto upgrade = [&](size_t i) { return i < upgrades.size() ? upgrades[i].get<int64_t>() : 0; };
    std::fprintf(curves, "%s,%llu,%lld,%lld,%lld,%lld,%lld,%lld,%lld,%lld,%lld,%.3f,%lld,%lld,%lld", run.player.c_str(),
                 static_cast<unsigned long long>(run.seed), static_cast<long long>(minute),
                 static_cast<long long>(PlayDatas::lAllMoney), static_cast<long long>(earned),
                 static_cast<long long>(Field(dump, "coins")), static_cast<long long>(delta("coins_earned")),
                 static_cast<long long>(delta("coins_spent")),
                 static_cast<long long>(PlayDatas::nUnlockMaxTowerIndex + 1),
                 static_cast<long long>(PlayDatas::nChooseTowerIndex + 1), static_cast<long long>(price),
                 earned > 0 ? static_cast<double>(price) / static_cast<double>(earned) : -1.0,
                 static_cast<long long>(PlayDatas::lEnemyLevel),
                 static_cast<long long>(data ? data->GetEnemyHealt() : 0), static_cast<long long>(delta("kills")));
    for (const char* kind : kKinds) {
      const auto at = [&](const nlohmann::ordered_json& j) {
        return j.contains("kills_by_kind") && j["kills_by_kind"].contains(kind)
                   ? j["kills_by_kind"][kind].get<int64_t>()
                   : 0;
      };
      std::fprintf(curves, ",%lld", static_cast<long long>(at(now) - at(last)));
    }
    std::fprintf(curves, ",%lld,%lld,%lld,%d,%.4f,%.4f,%.4f,%lld,%lld,%lld,%lld,%s\n",
                 static_cast<long long>(upgrade(0)), static_cast<long long>(upgrade(1)),
                 static_cast<long long>(upgrade(2)), bot.counts().highest_level, boosted[0] / double(kFramesPerMinute),
                 boosted[1] / double(kFramesPerMinute), boosted[2] / double(kFramesPerMinute),
                 static_cast<long long>(delta("popups")), static_cast<long long>(delta("hazards")),
                 static_cast<long long>(delta("enemies_reached_end")), static_cast<long long>(delta("ads_completed")),
                 kHeldNames[most]);
    last = now;
  }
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
