#pragma once
// The random-deletion hazard: when enemies reach the end of the lane it deletes the weakest tower, part
// of the money or a boost bar's progress.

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
