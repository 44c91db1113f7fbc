#pragma once
// Enemy models: each kind has its own colour and silhouette. They face -z, the way they walk.
// Ordinary kinds are about 1.2 to 1.4 wide; the big enemy about 1.8, still inside its lane of 2.

#include "effects/art/ModelFactory.h"

class EnemyModels {
 public:
  static Mesh Build(EnemyKind kind);
  static float LabelHeight(EnemyKind kind);
  static Color KindColor(EnemyKind kind);
  /// Height of a growing or shrinking body at scale 1.
  static constexpr float kGrowBodyHeight = 0.5f;
};
