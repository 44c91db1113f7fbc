// The tutorial's field in script dumps: "guide" is the step shown (1 to 4), null once it is done.

#include <nlohmann/json.hpp>

#include "app/GameSession.h"
#include "app/ScriptRunner.h"
#include "screens/GameGuide.h"

namespace {

void AddDump(GameSession&, DumpJson& j) {
  const GameGuide* g = GameGuide::_instance;
  if (g && g->step() > 0) j["guide"] = g->step();
  else j["guide"] = nullptr;
}

const bool kRegistered = [] {
  RegisterDumpContributor("guide", AddDump);
  return true;
}();

}  // namespace
