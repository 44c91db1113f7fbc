#pragma once
// The switch between the board, the menu and the dialogs (minimal declaration; the scene shell
// extends it with its screens).

#include "platform/engine.h"

class UIManager : public Component {
 public:
  static inline UIManager* _instance = nullptr;
  void Awake() override { _instance = this; }
  void OnDestroy() override {
    if (_instance == this) _instance = nullptr;
  }
  void ShowMenuUI() {}
  void ShowExitGameUI() {}
  void ShowNoNetworkInGameUI() {}
};
