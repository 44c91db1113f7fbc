#pragma once
// Return component of the pooled shot sound player ("AudioBullet"): returns it like DelKeepClip and,
// whenever the player is deactivated, gives its place back under the shot cap of MyAudioManager.

#include "audio/DelKeepClip.h"

class DelBulletAudio : public DelKeepClip {
 public:
  void OnDisable() override;
};
