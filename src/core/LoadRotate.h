#pragma once
// The loading spinner: turns its object in steps about its own forward axis while it is active.

#include "engine/engine.h"

class LoadRotate final : public Component {
 public:
  static inline LoadRotate* _instance = nullptr;

  /// Seconds between two steps.
  float fTime = 0.3f;
  /// Degrees per step, about the object's own forward (z) axis.
  float fAngle = -45.0f;

  void Awake() override;
  /// Starts the steps: the first at once, then every fTime seconds.
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

  /// Starts the steps again after the spinner was turned off (for binding in the scene).
  void ReRotateLoading();
  /// One step (the named call "RotateLoading").
  void RotateLoading();
};
