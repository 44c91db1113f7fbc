// The fight's fields in script dumps and sim reports.

#include <cmath>

#include <nlohmann/json.hpp>

#include "app/Bot.h"
#include "app/GameSession.h"
#include "app/ScriptRunner.h"
#include "combat/CombatStats.h"
#include "combat/Enemy.h"
#include "core/PlayDatas.h"

namespace {

void AddDump(GameSession&, DumpJson& j) {
  j["enemyLevel"] = PlayDatas::lEnemyLevel;
  DumpJson lanes = DumpJson::array();
  // Without a PlayDatas instance each lane is written as 0, so the array keeps its full length.
  for (int i = 0; i < PlayDatas::kLaneCount; ++i)
    lanes.push_back(PlayDatas::_instance ? PlayDatas::_instance->lstTranLine[static_cast<size_t>(i)].size() : 0);
  // Moved, because copying a filled array would reach the heap even inside a DumpArena.
  j["lanes"] = std::move(lanes);
  j["fiveMoney"] = PlayDatas::bIsFiveMoney;
  j["kills"] = CombatStats::kills;
  j["waves"] = CombatStats::waves;
  // Rounded to thousandths after widening: 0.6f becomes 0.60000002 as a double, 600 after scaling
  // and rounding, and is written as 0.6.
  j["timeScale"] = std::round(static_cast<double>(PlayDatas::fEnemyMoveSpeedTime) * 1000.0) / 1000.0;
}

void AddReport(GameSession&, nlohmann::ordered_json& j) {
  j["kills"] = CombatStats::kills;
  nlohmann::ordered_json byKind = nlohmann::ordered_json::object();
  // Kinds without a kill are listed too, in enum order, since the object is ordered.
  for (int k = 0; k < Enemy::kKindCount; ++k)
    byKind[Enemy::KindName(static_cast<Enemy::EnemyType>(k))] = CombatStats::killsByKind[static_cast<size_t>(k)];
  j["kills_by_kind"] = byKind;
  j["waves"] = CombatStats::waves;
  j["money_earned"] = CombatStats::moneyEarned;
  j["coins_earned"] = CombatStats::coinsEarned;
  j["enemies_reached_end"] = CombatStats::enemiesReachedEnd;
  j["bullets_fired"] = CombatStats::bulletsFired;
  j["money_curve"] = CombatStats::moneyCurve;
}

// The constant exists for its initialiser, which registers both functions during static
// initialisation, with no call from elsewhere.
const bool kRegistered = [] {
  RegisterDumpContributor("combat", AddDump);
  RegisterReportContributor("combat", AddReport);
  return true;
}();

}  // namespace
