#pragma once
// The behaviour of every tower. A tower stands idle on a merge slot, aims and shoots from a firing
// base, or is held by the player's finger; the board and the input move it between these states.

#include <cstdint>

#include "core/Hook.h"
#include "engine/engine.h"
#include "engine/tween.h"

class MeshRenderer;
class Enemy;

class Tower final : public Component {
 public:
  /// The tower standing on firing base 0..4, or null.
  static inline Query<GameObject*, int> towerOnBase{nullptr};
  /// Bullets one shooting tower of the fastest level can have in flight at once at double speed (the
  /// scene data sets it): a tower taking a base makes sure its level's bullet pool holds its share of
  /// that for every base of its level, so that firing never builds a bullet.
  static inline int nBulletsInFlightPerTower = 0;
  /// Level as the player sees it, 1..50; set on each template, never changed at run time.
  int32_t nTowerLevel = 1;
  /// Damage per bullet, boosts included.
  int64_t lBulletPower = -1;
  /// Seconds between two shots now.
  float fShootSpeed = -1.0f;
  /// Muzzle: bullets appear at its world position.
  Transform* tranShootPos = nullptr;
  Transform* tranTarget = nullptr;
  /// The bullet fired last.
  Transform* tt = nullptr;
  MeshRenderer* meshRenderer = nullptr;
  /// Table power with the power upgrade, without double power.
  int64_t lBaseBulletPower = -1;
  /// Raw table interval of this level.
  float fBaseShootSpeed = -1.0f;
  /// Upgraded interval halved: used while double speed runs.
  float fDoubleShootSpeed = -1.0f;
  /// Point the tower faces: the target's x and z at the tower's own height.
  Vector3 vecTargetPos{0.0f};
  /// Finished turning to the target; may shoot at it.
  bool bLookTarget = false;
  /// On a firing base and active.
  bool bStartScanTarget = false;
  /// Seconds since the last shot (or since locking on).
  float fTime = 0.0f;

  void OnDisable() override;
  void FixedUpdate() override;

  void SetHebingTower();
  void SetCreateHebingTower();
  void SetCanShootTower();
  /// Tops this level's bullet pool up, for each base of this level, to nBulletsInFlightPerTower (the
  /// need of a tower of the fastest level) scaled by how often this level fires.
  void ReserveBullets();
  void StartScanTarget();
  void PickUpTower();
  void Stop(void* data);
  void DetachEventThisTower();
  void ResetPower();
  void ResetSpeed();
  void SetTowerDoublePower();
  void ResetBackTowerDoublePower();
  void SetTowerDoubleSpeed();
  void ResetBackTowerDoubleSpeed();
  void GetTarget();
  void StartLookTargetAndShoot();
  void Shoot();

  /// Upgraded power of a level index at a power-upgrade level (single-precision bonus, truncated).
  static int64_t UpgradedPower(int levelIndex, int32_t powerUpLevel);
  /// Upgraded interval of a level index at a speed-upgrade level, in seconds.
  static float UpgradedInterval(int levelIndex, int32_t speedUpLevel);

 private:
  int LevelIndex() const;
  void StopAnimations();
  void SetShadows(bool on);
  Enemy* targetEnemy_ = nullptr;
  Tween look_;
};
