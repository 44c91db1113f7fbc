#pragma once
// The display tower beside the buy button: shows the level the button buys.

#include "engine/engine.h"

class BuyTowerPosTowerManager final : public Component {
 public:
  static inline BuyTowerPosTowerManager* _instance = nullptr;
  /// The display tower now shown, or null.
  GameObject* tranT = nullptr;
  /// Local rotation of the display tower, degrees.
  Vector3 vecRotate{0.0f, 50.0f, 0.0f};

  void Awake() override {
    _instance = this;
    vecRotate = Vector3(0.0f, 50.0f, 0.0f);
  }
  void OnDestroy() override {
    if (_instance == this) _instance = nullptr;
  }
  /// Replaces the display tower with one of the chosen level (nChooseTowerIndex).
  void CreateTowerInPos();
};
