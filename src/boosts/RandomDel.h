#pragma once
// The random-deletion hazard (minimal declaration; the boosts code extends it).

#include "platform/engine.h"

class RandomDel : public Component {
 public:
  static inline RandomDel* _instance = nullptr;
  void Awake() override { _instance = this; }
  void OnDestroy() override {
    if (_instance == this) _instance = nullptr;
  }
  /// The enemies reached the end of the lane: pick what to delete and start the hazard.
  void RandomChooseRandomDel() {}
};
