#pragma once
// Return component of the pooled enemy-hit sound player ("AudioEnemyBehit"): returns it like DelKeepClip and,
// whenever the player is deactivated, gives its place back under the enemy-hit cap of MyAudioManager.

#include "audio/DelKeepClip.h"

class DelEnemyBehitAuido : public DelKeepClip {
 public:
  void OnDisable() override;
};
