#pragma once
// Part of the money pick-up effect: a stand-in of the drop's coin, shown where the drop was picked
// up, that falls into the collector's bowl and vanishes there, so every drop is seen to end in the
// collector rather than beside it. Starts each time the effect is taken from the pool.

#include "engine/engine.h"

class CollectorSink final : public Component {
 public:
  /// The stand-in coin (a child of the effect).
  Transform* tranCoin = nullptr;
  /// Where it ends: the collector (the scene's collector point when null).
  Transform* tranTarget = nullptr;
  /// Flight into the bowl, seconds; the coin shrinks to `fEndScale` on the way.
  float fTime = 0.14f;
  float fEndScale = 0.35f;
  /// Height of the bowl's hollow above the collector point.
  float fBowlHeight = 0.15f;

  void OnEnable() override;
  void OnDisable() override;
  /// The point the coin ends at.
  Vector3 EndPoint() const;
};
