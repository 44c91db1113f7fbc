#pragma once
// The loading cover: fades with its alpha animation from the moment it is created.

#include "engine/engine.h"

class TweenAlpha;

class StartLoading final : public Component {
 public:
  /// The cover's alpha animation (set in the scene before the cover becomes active).
  TweenAlpha* twAlpha = nullptr;

  /// Plays twAlpha forward.
  void Awake() override;
  /// Deactivates the cover; the scene binds it to the end of twAlpha (also the named call
  /// "DisableThisObj").
  void DisableThisObj();
};
