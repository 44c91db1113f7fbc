#pragma once
// Switches the shadows of the scene light, as the player's shadow setting says.

#include "engine/engine.h"

class Light;

class BGLight final : public Component {
 public:
  static inline BGLight* _instance = nullptr;
  void Awake() override { _instance = this; }
  void OnDestroy() override {
    if (_instance == this) _instance = nullptr;
  }
  /// The scene light whose shadows are switched (set in the scene).
  Light* light = nullptr;
  void OpenShadow();
  void CloseShadow();
};
