/*
 * Registers the popup as the shared instance, hides it on Awake, hooks its back button to OnBack
 * and sets its text.
 */
#include "screens/CanBuyTowerUI.h"

#include "engine/ui.h"

void CanBuyTowerUI::Awake() {
  _instance = this;
  gameObject->SetActive(false);
  if (btnBack) UIButton::Get(btnBack)->AddOnClick([this](GameObject*) { OnBack(); });
}

void CanBuyTowerUI::OnDestroy() {
  if (_instance == this) _instance = nullptr;
}

void CanBuyTowerUI::ShowTowerLevels(const std::string& strMatter) {
  if (lblShowTowerLevels) lblShowTowerLevels->SetText(strMatter);
}
