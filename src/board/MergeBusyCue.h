#pragma once
// Shows that a place cannot be picked up while its merge animation runs: a ring around the place
// fills clockwise over the length of the animation and vanishes when the tower can be taken again.
// A press on a busy place is answered: the ring thickens and flashes for `fRefuseTime` seconds.

#include <vector>

#include "engine/engine.h"

class HebingRect;
class LineRenderer;
struct Ray;

class MergeBusyCue final : public Component {
 public:
  static constexpr int kPoints = 33;

  HebingRect* rect = nullptr;
  /// The ring (its object starts inactive).
  LineRenderer* ring = nullptr;
  float fRadius = 1.15f;
  /// Length of the merge animation, seconds (the clash of the two copies, then the growth).
  float fExpected = 1.1f;
  /// The ring's look at rest and at the height of a refusal flash.
  float fWidth = 0.14f;
  Color colRing{1.0f, 1.0f, 1.0f, 0.85f};
  Color colRefused{1.0f, 0.23f, 0.2f, 1.0f};
  float fRefuseTime = 0.3f;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  /// A press on this place while it is busy.
  void Refuse();
  /// Flashes the busy place whose ring `ray` passes through and returns true; false when the ray
  /// meets no busy place (the press is then the board's to handle).
  static bool RefuseUnder(const Ray& ray);
  /// How strong the refusal flash is now: 1 at the press, 0 when it is over or none ran.
  float refuseFlash() const;
  /// Part of the ring drawn now (0 .. 1); 0 while the place is free to pick.
  float progress() const { return shown_ ? progress_ : 0.0f; }
  bool shown() const { return shown_; }

 private:
  void Draw();
  /// Refusal age of a cue with no flash left to run.
  static constexpr float kRested = 1e9f;
  static inline std::vector<MergeBusyCue*> all_;
  bool shown_ = false;
  float refuseAge_ = kRested;
  float age_ = 0.0f;
  float progress_ = 0.0f;
};
