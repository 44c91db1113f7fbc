#pragma once
// The double-power bar and boost: fills with time; a tap on the full bar doubles tower power for a while.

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
