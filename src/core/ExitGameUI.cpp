/*
 * Binds the two buttons to their handlers on awake, skipping a null one, and then hides the
 * dialog.
 */
#include "core/ExitGameUI.h"

#include "engine/ui.h"

void ExitGameUI::Awake() {
  if (btnYes) UIButton::Get(btnYes)->AddOnClick([this](GameObject*) { OnYes(); });
  if (btnNo) UIButton::Get(btnNo)->AddOnClick([this](GameObject*) { OnNo(); });
  gameObject->SetActive(false);
}

void ExitGameUI::OnYes() { Application::Quit(); }

void ExitGameUI::OnNo() { gameObject->SetActive(false); }
