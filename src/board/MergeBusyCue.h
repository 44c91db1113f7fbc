#pragma once
// Shows that a place cannot be picked up while its merge animation runs: a ring around the place
// fills clockwise over the length of the animation and vanishes when the tower can be taken again.

#include "platform/engine.h"

class HebingRect;
class LineRenderer;

class MergeBusyCue : public Component {
 public:
  static constexpr int kPoints = 33;

  HebingRect* rect = nullptr;
  /// The ring (its object starts inactive).
  LineRenderer* ring = nullptr;
  float fRadius = 1.15f;
  /// Length of the merge animation, seconds (the clash of the two copies, then the growth).
  float fExpected = 1.1f;

  void Update() override;
  /// Part of the ring drawn now (0 .. 1); 0 while the place is free to pick.
  float progress() const { return shown_ ? progress_ : 0.0f; }
  bool shown() const { return shown_; }

 private:
  void Draw();
  bool shown_ = false;
  float age_ = 0.0f;
  float progress_ = 0.0f;
};
