// Earnings while away in script dumps: the switch and what this start paid.

#include <nlohmann/json.hpp>

#include "app/GameSession.h"
#include "app/ScriptRunner.h"
#include "save/MyDataManager.h"
#include "screens/AwayEarnings.h"

namespace {

void AddDump(GameSession&, DumpJson& j) {
  const MyDataManager* data = MyDataManager::_instance;
  j["away"] = data && data->GetAway();
  const AwayEarnings* away = AwayEarnings::_instance;
  const std::optional<int64_t> paid = away ? away->lastReward() : std::nullopt;
  j["awayReward"] = paid ? DumpJson(*paid) : DumpJson();
}

const bool kRegistered = [] {
  RegisterDumpContributor("away", AddDump);
  return true;
}();

}  // namespace
