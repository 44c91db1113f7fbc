#pragma once
// Shared scene references: the point where flying money ends its path at the collector.

#include "engine/engine.h"

class PublicObjsManager final : public Component {
 public:
  static inline PublicObjsManager* _instance = nullptr;
  Transform* tranMoneyCheck = nullptr;

  void Awake() override { _instance = this; }
  void OnDestroy() override {
    if (_instance == this) _instance = nullptr;
  }
};
