#pragma once
// Restores the saved towers of the firing bases at start of play.

#include <vector>

#include "engine/engine.h"

class LoadDizuoTower final : public Component {
 public:
  static inline LoadDizuoTower* _instance = nullptr;
  /// The five firing bases in index order.
  std::vector<GameObject*> tranDizuo;

  void Awake() override { _instance = this; }
  void OnDestroy() override {
    if (_instance == this) _instance = nullptr;
  }
  /// Each saved entry becomes a shooting tower on its base; -1 shows the base's empty look.
  void LoadSaveDizuoTower();
};
