#pragma once
// Click sound of a UI button: put it on the button's object with the clip; each click plays the clip
// once through a pooled "AudioNoLoop" player while sound is on.

#include "engine/audio.h"
#include "engine/engine.h"

class UISound final : public Component {
 public:
  AudioClip* audioC = nullptr;

  /// Attaches OnClick to the UIButton on this object, if there is one.
  void Start() override;
  void OnDestroy() override;
  void OnClick();

 private:
  int clickHandle_ = -1;
};
