#pragma once
// Fits the main camera to the screen's shape: tall screens (height at least 1.9 times the width)
// get a camera placed higher and further back, so that the whole field stays in view.

#include "engine/engine.h"

class CheckScreen final : public Component {
 public:
  static constexpr float kTallRatio = 1.9f;
  static inline const Vector3 kTallPosition{0.0f, 47.0f, -24.0f};
  static inline const Vector3 kNormalPosition{0.0f, 42.2f, -21.5f};

  /// Places the main camera (its rotation is kept).
  void Start() override;
  /// The camera position for a screen of w x h pixels.
  static Vector3 CameraPositionFor(int w, int h);
};
