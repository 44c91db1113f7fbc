#pragma once
// Every model of the play field, generated in code and cached: one shared, immutable mesh per model
// for the whole process (tests build many worlds; the meshes outlive them all).
//
// Conventions of all models: y up, left-handed; the pivot sits on the floor (y = 0) at the middle of
// the footprint unless said otherwise. Towers and bullets face +z (the direction they shoot).
// Enemies face -z, the way they walk with zero rotation, so their faces look at the camera.
//
// Sizes follow the play-field layout: slot step 2.4, base spacing 3, lane step 2. A tower fits in a
// 1.6 x 1.6 footprint and stands 1.5 to 2.5 high at scale 1; an enemy is about 1.4 wide.

#include "engine/mesh.h"

class Material;

/// The enemy kinds with the numbering of the enemy's own kind enumeration, plus the wave marker.
enum class EnemyKind {
  Enemy = 0,
  CoinEnemy = 1,
  FiveMoneyEnemy = 2,
  TowerBox2 = 3,
  TowerBox4 = 4,
  BigEnemy = 5,
  GrowUpEnemy = 6,
  GrowDownEnemy = 7,
  CheckEnemy = 8,
};

class ModelFactory {
 public:
  static constexpr int kMaxTowerLevel = 50;
  static constexpr float kTowerHalfFootprint = 0.8f;
  static constexpr float kTowerMinHeight = 1.5f;
  static constexpr float kTowerMaxHeight = 2.5f;
  /// Length of a boost bar along +z: its fill scales z from 0 (empty) to 1 (full).
  static constexpr float kBarLength = 4.0f;
  /// Length of one lane strip and of one side wall along +z, from their pivot at z = 0.
  static constexpr float kLaneLength = 58.0f;

  // --- towers (level 1..50; values outside are clamped) -----------------------------------------
  /// Shape tiers: 1-9 turret, 10-19 twin barrels, 20-29 crystal spire, 30-39 heavy cannon,
  /// 40-50 ornate gold; the hue runs through each tier and details grow with the level.
  static MeshPtr TowerMesh(int level);
  /// The tower's main body colour (for icons, bursts, bullets and labels).
  static Color TowerBaseColor(int level);
  /// 0..4, the shape tier of a level.
  static int TowerTier(int level);
  /// Muzzle point in the tower's local space (where its bullets appear).
  static Vector3 TowerMuzzle(int level);
  /// Height above the tower's pivot at which its level number reads clearly (above the model).
  static float TowerLabelHeight(int level);

  // --- bullets: a small glowing shape per tier, coloured after its tower, facing +z ----------------
  static MeshPtr BulletMesh(int level);
  /// Visual radius of the bullet, a good size for its sphere collider.
  static float BulletRadius(int level);

  // --- enemies ---------------------------------------------------------------------------------
  /// For GrowUpEnemy and GrowDownEnemy this is the body that is scaled in y (1 to 10): 0.5 high at
  /// scale 1 with its pivot at its bottom, so its top is at 0.5 x scale.
  static MeshPtr EnemyMesh(EnemyKind kind);
  /// Height above the pivot for the health label (for growing bodies: at scale 1).
  static float EnemyLabelHeight(EnemyKind kind);
  /// Overall colour of a kind (for hit and death bursts).
  static Color EnemyColor(EnemyKind kind);

  // --- pick-ups and board items ------------------------------------------------------------------
  /// Gold coin standing upright, its face towards -z (the camera), centred on its pivot.
  static MeshPtr MoneyDropMesh();
  /// Tower box on a merge slot: 2 = smaller box, 4 = larger box (anything else gives the smaller).
  static MeshPtr TowerBoxMesh(int kind);
  /// Merge slot tile, about 2.1 square, top at y = 0.12.
  static MeshPtr SlotMesh();
  /// Firing base pad, about 2.3 across, top at y = 0.3.
  static MeshPtr BaseMesh();
  /// Height of the top of the slot tile and of the base pad, where a standing tower's pivot goes.
  static float SlotTopHeight();
  static float BaseTopHeight();

  /// Disposal bin body; its two rotors turn about their local z axis at BinRotorPosition.
  static MeshPtr BinMesh();
  static MeshPtr BinRotorMesh();
  static Vector3 BinRotorPosition(bool left);

  static MeshPtr BuyButtonMesh();
  /// Where the display tower stands on the buy button.
  static Vector3 BuyButtonTowerPosition();
  static MeshPtr CollectorMesh();

  // --- the field --------------------------------------------------------------------------------
  /// Grass from x -30..30 and z -16..76 (the whole camera view), top at y = 0.
  static MeshPtr GroundMesh();
  /// One lane strip, 2 wide, from z = 0 to kLaneLength, slightly above the ground; its markings
  /// are painted by the material that PaintLaneMarkings sets up.
  static MeshPtr LaneMesh();
  /// The lane's markings on its renderer's material: a band along each edge (two strips side by side
  /// make one even divider 0.16 wide) and dashes down the middle every 4 units, which show the
  /// walkers' speed. Painted per pixel, the long thin lines stay smooth far up the lane.
  static void PaintLaneMarkings(Material& material);
  /// One side wall, 0.6 thick and 1.2 high, from z = 0 to kLaneLength.
  static MeshPtr WallMesh();
  /// Boost bar frame (open trough) from z = 0 to kBarLength, and its fill that scales in z.
  static MeshPtr BarFrameMesh();
  static MeshPtr BarFillMesh();
  /// Round push button beside a bar; pressed it is scaled to (0.7, 0.1, 0.7).
  static MeshPtr BarButtonMesh();
  static MeshPtr MenuButtonMesh();
  static MeshPtr BoxButtonMesh();

  // --- hazard and markers -------------------------------------------------------------------------
  /// One gate leaf, hinged at its pivot and reaching along +x (the second leaf is the same mesh
  /// turned 180 degrees about y).
  static MeshPtr GateMesh();
  /// The glowing source between the two leaves.
  static MeshPtr GateCoreMesh();
  /// Ground marker for drop targets and the aim point: a ring with four arrows pointing in.
  static MeshPtr ArrowMarkerMesh();

  // --- simple effect shapes (white or lightly tinted: the renderer's colour gives the hue) --------
  /// Flat ring, radius 1, for bursts and glows.
  static MeshPtr RingMesh();
  /// Small octahedral spark, radius 0.15.
  static MeshPtr SparkMesh();
  /// Beam of length 1 along +z, radius 0.08: scale z to stretch it.
  static MeshPtr BeamMesh();
  /// Five-pointed star, radius 0.5, facing -z.
  static MeshPtr StarMesh();
  /// Unit cube and unit-diameter sphere, centred.
  static MeshPtr CubeMesh();
  static MeshPtr SphereMesh();

  /// Number of distinct cached meshes (tests).
  static int CachedCount();
  /// Drops every cached mesh; meshes still held elsewhere stay valid.
  static void ClearCache();
};
