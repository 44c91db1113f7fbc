/*
 * Opens and closes the menu together with the banner and the board's block, and raises the two
 * dialogs on request.
 */
#include "core/UIManager.h"

#include "core/CheckNetwork.h"
#include "core/ModalScreen.h"

void UIManager::Awake() {
  _instance = this;
  RegisterCall("StartGameCheckNetwork", [this] { StartGameCheckNetwork(); });
}

void UIManager::OnDestroy() {
  // Only the published instance clears the pointer, so destroying an older manager after a new one
  // has awoken leaves the new one in place.
  if (_instance == this) _instance = nullptr;
}

void UIManager::ShowMenuUI() {
  hideBanner();
  ModalScreen::BlockBoard();
  if (uiMenu) uiMenu->SetActive(true);
}

void UIManager::CloseAllUI() {
  showBanner();
  if (uiMenu) uiMenu->SetActive(false);
  ModalScreen::ReleaseBoard(uiMenu);
}

void UIManager::ShowExitGameUI() {
  if (uiExitGameUI && !uiExitGameUI->activeSelf()) uiExitGameUI->SetActive(true);
}

void UIManager::ShowNoNetworkInGameUI() {
  if (uiNoNetworkInGame && !uiNoNetworkInGame->activeSelf()) uiNoNetworkInGame->SetActive(true);
}

void UIManager::StartGameCheckNetwork() {
  if (!CheckNetwork::IsNetworkReachability()) ShowNoNetworkInGameUI();
}
