#pragma once
// Trigger volume near the player's end of the lanes. The first enemy to reach it clears every lane
// without reward, stops the towers, sets off the random-deletion hazard and resets the enemies' time
// scale.

#include "engine/engine.h"

class DelEnemy final : public Component {
 public:
  void OnTriggerEnter(Collider* other) override;
};
