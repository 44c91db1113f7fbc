#pragma once
// Spins its object about one local axis, one turn every fRotateSpeedTime seconds, for as long as the
// object is active. Each turn ends at 359.9 degrees and the next starts again from 0.

#include "engine/engine.h"

class ThisRotate final : public Component {
 public:
  enum class RotateDirction { X = 0, Y = 1, Z = 2 };

  RotateDirction rotateDirection = RotateDirction::Y;
  /// Seconds per turn.
  float fRotateSpeedTime = 1.0f;
  /// Seconds before the first turn.
  float fDelayTime = 0.03f;
  bool bStartRotate = false;
  /// Local rotation, degrees per axis, that one turn ends at.
  Vector3 vecEnd{0.0f};

  void OnEnable() override;
  void OnDisable() override;
};
