#pragma once
// Finds the one object pool at start of play and publishes it for every spawner.

#include "engine/engine.h"
#include "engine/pool.h"

class PoolsManager final : public Component {
 public:
  static inline PoolsManager* _instance = nullptr;
  static inline Pool* POOL_OBJS = nullptr;

  void Awake() override { _instance = this; }
  void OnDestroy() override {
    if (_instance == this) {
      _instance = nullptr;
      POOL_OBJS = nullptr;
    }
  }
  void InitPool();
};
