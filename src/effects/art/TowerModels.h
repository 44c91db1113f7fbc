#pragma once
// The 50 tower models and their bullets. Levels are grouped in five shape tiers; inside a tier the
// hue runs round the colour wheel and every level adds one detail to the one before it, so that
// any two levels differ and a higher level always looks richer than a lower one of its tier.

#include "engine/mesh.h"

class TowerModels {
 public:
  struct Result {
    Mesh mesh;
    Vector3 muzzle{0.0f};
  };
  /// `level` must be 1..50.
  static Result BuildTower(int level);
  static Mesh BuildBullet(int level);
  static float BulletRadius(int level);
  static Color BaseColor(int level);
  static int Tier(int level);
  /// Position of the level inside its tier: 1..9 for the first tier, 0..9 (0..10 in the last) after.
  static int Detail(int level);
};
