#pragma once
// Swings its object between its local origin and vecEnd, there and back, for as long as the object
// is active. A reused (pooled) object always starts again from the origin.

#include "engine/engine.h"

class ThisMove final : public Component {
 public:
  /// Seconds for one leg of the swing.
  float fMoveSpeedTime = 1.0f;
  /// The swing is running.
  bool bStartMove = false;
  /// Local position of the far end of the swing.
  Vector3 vecEnd{0.0f};

  void OnEnable() override;
  void OnDisable() override;
};
