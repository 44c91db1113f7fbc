#pragma once
// The double-power bar and boost (minimal declaration; the boosts code extends it).

#include "platform/engine.h"

class DoublePowerPrg : public Component {
 public:
  static inline DoublePowerPrg* _instance = nullptr;
  void Awake() override { _instance = this; }
  void OnDestroy() override {
    if (_instance == this) _instance = nullptr;
  }
  /// Starts the boost when the full bar's button is tapped.
  void StartDoublePowerPrg() {}
};
