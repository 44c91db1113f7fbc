#pragma once
// The main menu: tower choice and unlocks, upgrades, enemy level and settings. The play state calls
// its refresh hooks; the advert manager grants its rewards through nADSBuyTowerIndex and DowngradeLevel.

#include <cstdint>

#include "platform/engine.h"

class MenuUI : public Component {
 public:
  static inline MenuUI* _instance = nullptr;
  /// The level index of the tower bought by the last advert offer of the tower list.
  int32_t nADSBuyTowerIndex = 0;

  void Awake() override { _instance = this; }
  void OnDestroy() override {
    if (_instance == this) _instance = nullptr;
  }
  /// Shows the sound switch as PlayDatas::bIsVolume says.
  void ShowVolumeSetting() {}
  /// Shows the shadow switch as PlayDatas::bIsShadow says.
  void ShowShadowSetting() {}
  /// Refreshes the menu's money label.
  void ShowMoney() {}
  /// Brings every label, bar and button of the menu up to date before it is shown.
  void SetMenuUIAll() {}
  /// The reward of the level-down advert: lowers the enemy level by one.
  void DowngradeLevel() {}
};
