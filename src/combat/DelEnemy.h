#pragma once
// Trigger volume near the player's end of the lanes. The first enemy to reach it clears every lane
// without reward, stops the towers, sets off the random-deletion hazard and resets the enemies' time
// scale.

#include "core/Hook.h"
#include "engine/engine.h"

class DelEnemy final : public Component {
 public:
  /// An enemy that reached the end of its lane starts the hazard.
  static inline Hook<> startHazard;
  void OnTriggerEnter(Collider* other) override;
};
