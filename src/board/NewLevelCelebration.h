#pragma once
// The celebration of a tower level reached for the first time: at the place of the merge, a burst
// of confetti and stars, a widening ring and a rising "NEW!" banner, with a fanfare of its own. The
// unlock notice of the popups comes on top of it.

#include <vector>

#include "engine/engine.h"

class AudioClip;
class ParticleSystem;
class TextMesh;

class NewLevelCelebration final : public Component {
 public:
  static inline NewLevelCelebration* _instance = nullptr;

  std::vector<ParticleSystem*> lstBursts;
  TextMesh* txtBanner = nullptr;
  AudioClip* audioFanfare = nullptr;
  float fBannerLife = 1.4f;
  float fBannerRise = 2.5f;
  /// Height of the banner above the place when it appears.
  float fBannerHeight = 2.6f;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  /// A merge made level index `nLevelIndex` (0..49) for the first time on `place`.
  void Celebrate(int nLevelIndex, Transform* place);

  bool running() const { return age_ < fBannerLife; }
  int celebrations() const { return count_; }
  int lastLevelIndex() const { return lastLevel_; }

 private:
  float age_ = 1e9f;
  int count_ = 0;
  int lastLevel_ = -1;
};
