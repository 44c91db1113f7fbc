// The program-ending dialogs in script dumps: "dialog" is "exit" (the quit question), "nonet" (the
// no-network dialog) or null. Either lies over every other screen and takes every touch.

#include <nlohmann/json.hpp>

#include "app/GameSession.h"
#include "app/ScriptRunner.h"
#include "core/UIManager.h"

namespace {

bool Showing(const GameObject* dialog) { return dialog && dialog->activeInHierarchy(); }

void AddDump(GameSession&, DumpJson& j) {
  const UIManager* ui = UIManager::_instance;
  if (ui && Showing(ui->uiExitGameUI)) j["dialog"] = "exit";
  else if (ui && Showing(ui->uiNoNetworkInGame)) j["dialog"] = "nonet";
  else j["dialog"] = nullptr;
}

const bool kRegistered = [] {
  RegisterDumpContributor("dialog", AddDump);
  return true;
}();

}  // namespace
