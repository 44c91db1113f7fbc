#pragma once
// Return component of the pooled destroyed-enemy sound player ("AudioEnemyDestory"): returns it like DelKeepClip and,
// whenever the player is deactivated, gives its place back under the destroyed-enemy cap of MyAudioManager.

#include "audio/DelKeepClip.h"

class DelEnemyDestoryAudio : public DelKeepClip {
 public:
  void OnDisable() override;
};
