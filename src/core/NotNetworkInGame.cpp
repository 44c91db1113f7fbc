/*
 * Binds the close button to quitting the program, then hides the dialog.
 */
#include "core/NotNetworkInGame.h"

#include "engine/ui.h"

void NotNetworkInGame::Awake() {
  if (btnClose) UIButton::Get(btnClose)->AddOnClick([this](GameObject*) { OnClose(); });
  gameObject->SetActive(false);
}

void NotNetworkInGame::OnClose() { Application::Quit(); }
