#pragma once
// The disposal bin on the play field (tag "DelTower" on its hit volume): a tower dropped on it leaves
// the board for a refund of a twentieth of its level's current price, and feeds the double-speed bar.
// Its two rotors turn in opposite directions without pause.

#include <cstdint>

#include "core/Hook.h"
#include "engine/engine.h"

class ParticleSystem;

class DelTower final : public Component {
 public:
  static inline DelTower* _instance = nullptr;
  /// A discarded tower of the given level adds to the double-speed bar.
  static inline Hook<int32_t> addSpeedPrg;
  Transform* tranRLeft = nullptr;
  Transform* tranRRight = nullptr;
  /// Seconds for one full turn of each rotor.
  float fRotateSpeedTime = 2.0f;
  ParticleSystem* psDelTowerEFX = nullptr;

  void Awake() override { _instance = this; }
  void OnDestroy() override {
    if (_instance == this) _instance = nullptr;
  }
  void Start() override;

  /// Restarts the burst and feeds the double-speed bar with the discarded tower's level (1..50).
  void PlayDelTowerEFXAndAddPrgValue(int32_t nLevel);
};
