#pragma once
// Restores the saved towers of the merge slots at start of play.

#include <vector>

#include "engine/engine.h"

class LoadHebingTower final : public Component {
 public:
  static inline LoadHebingTower* _instance = nullptr;
  /// The ten merge slots in index order.
  std::vector<GameObject*> tranHebing;

  void Awake() override { _instance = this; }
  void OnDestroy() override {
    if (_instance == this) _instance = nullptr;
  }
  /// Each saved entry becomes an idle tower on its slot, without effects or animation.
  void LoadSaveHebingTower();
};
