#pragma once
// Enemy models: each kind has its own colour and silhouette. They face -z, the way they walk.

#include "effects/art/ModelFactory.h"

class EnemyModels {
 public:
  static Mesh Build(EnemyKind kind);
  static float LabelHeight(EnemyKind kind);
  static Color KindColor(EnemyKind kind);
  /// Height of a growing or shrinking body at scale 1.
  static constexpr float kGrowBodyHeight = 0.5f;
};
