#pragma once
// Trigger volume across the lanes: when a wave marker walks into it, the next wave is sent and the
// marker goes back to the pool. Its distance from the marker's start sets the time between waves.

#include "engine/engine.h"

class CreateEnemyCheck final : public Component {
 public:
  void OnTriggerEnter(Collider* other) override;
};
