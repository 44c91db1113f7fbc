/*
 * Brings up the menu through its singletons, and does nothing until the run has started and all of
 * them exist.
 */
#include "app/MenuScreenshot.h"

#include "app/GameSession.h"
#include "core/GameRunManager.h"
#include "core/UIManager.h"
#include "engine/ui.h"
#include "screens/MenuUI.h"

bool OpenMenuForScreenshot(GameSession& session, const std::string& tab) {
  GameRunManager* g = GameRunManager::_instance;
  MenuUI* menu = MenuUI::_instance;
  if (!session.inPlayScene() || !g || !g->started() || !menu || !UIManager::_instance) return false;
  menu->SetMenuUIAll();
  UIManager::_instance->ShowMenuUI();
  // Any other name, "tower" included, gives tab 0, which needs no handler call, only its toggle.
  const size_t i = tab == "user" ? 1 : tab == "settings" ? 2 : 0;
  if (i == 1) menu->OnUser(nullptr);
  if (i == 2) menu->OnSetting(nullptr);
  if (i < menu->togTab.size() && menu->togTab[i]) menu->togTab[i]->Set(true);
  return true;
}
