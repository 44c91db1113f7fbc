// The save store's state in script dumps and sim reports: "saveProblem" is "readonly" (a store that
// cannot be written), "failing" (saves that failed on a writable store wait for the next save-all) or
// null; the report's "save_failures" counts the saves and save-alls that did not reach the device.

#include <nlohmann/json.hpp>

#include "app/Bot.h"
#include "app/GameSession.h"
#include "app/ScriptRunner.h"
#include "core/SaveNotice.h"
#include "engine/savestore.h"

namespace {

void AddDump(GameSession&, DumpJson& j) {
  const char* problem = SaveNotice::Problem();
  j["saveProblem"] = problem ? DumpJson(problem) : DumpJson(nullptr);
}

void AddReport(GameSession&, nlohmann::ordered_json& j) { j["save_failures"] = SaveStores::Current().failures(); }

const bool kRegistered = [] {
  RegisterDumpContributor("save", AddDump);
  RegisterReportContributor("save", AddReport);
  return true;
}();

}  // namespace
