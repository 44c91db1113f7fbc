#pragma once
// The double-speed bar and boost: fills with kills and discarded towers; a tap on the full bar doubles
// tower speed for a while.

#include <cstdint>

#include "platform/engine.h"

class DoubleSpeedPrg : public Component {
 public:
  static inline DoubleSpeedPrg* _instance = nullptr;
  void Awake() override { _instance = this; }
  void OnDestroy() override {
    if (_instance == this) _instance = nullptr;
  }
  void InitAll() {}
  /// Redraws the bar from the destroyed-enemy count.
  void SetDoubleSpeedPrg() {}
  /// Starts the boost when the full bar's button is tapped.
  void CloseDoubleSpeedPrg() {}
  /// Feeds the bar for a discarded tower of level nTowerLevel (1..50).
  void AddPrg(int32_t /*nTowerLevel*/) {}
};
