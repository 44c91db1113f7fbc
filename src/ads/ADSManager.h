#pragma once
// The advert manager (minimal declaration; the adverts code extends it).

#include "platform/engine.h"

class ADSManager : public Component {
 public:
  static inline ADSManager* _instance = nullptr;
  void Awake() override { _instance = this; }
  void OnDestroy() override {
    if (_instance == this) _instance = nullptr;
  }
  /// True when a rewarded advert can be shown now.
  bool GetVideoReady() const { return false; }
};
