#pragma once
// Trigger volume at an edge of the play field: bullets that fly into it go back to the pool at once,
// whatever their counts.

#include "engine/engine.h"

class DelBullet final : public Component {
 public:
  void OnTriggerEnter(Collider* other) override;
};
