#pragma once
// The main menu. Only the refresh hooks the play state calls are here so far; the menu screens
// (tower choice, upgrades, settings) extend this class.

#include "platform/engine.h"

class MenuUI : public Component {
 public:
  static inline MenuUI* _instance = nullptr;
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
};
