#pragma once
// A pooled bullet: launched once by a force along its forward direction, then flown by the physics
// engine. It bounces off walls and off enemies it cannot kill and passes through those it will kill;
// it goes back to the pool when its bounce or pass-through count reaches its limit.

#include <cstdint>
#include <vector>

#include "engine/engine.h"
#include "engine/physics.h"

class ParticleSystem;
class TrailRenderer;

class Bullet final : public Component {
 public:
  /// Force of the launch, applied for one physics step: launch speed = force x step / mass.
  static constexpr float kLaunchForce = 3000.0f;
  /// The look-ahead covers the distance flown in this many seconds.
  static constexpr float kLookAheadSeconds = 0.05f;
  /// Farther than this (in the ground plane) from an enemy's position, a point is outside the collider
  /// of every enemy the look-ahead can hit: those of the "Enemy" layer, upright, unscaled boxes whose
  /// ground footprint (1.5 x 1.5 in the scene data) must fit in this radius, with room to spare.
  static constexpr float kEnemyReach = 1.5f;
  static constexpr int32_t kMaxRebound = 15;
  static constexpr int32_t kMaxCrossEnemy = 5;

  /// Damage per hit: the firing tower's power.
  int64_t lPower = 0;
  std::vector<TrailRenderer*> trail;
  std::vector<ParticleSystem*> ps;
  int32_t nReboundCount = 0;
  int32_t nCrossEnemyCount = 0;
  RaycastHit rayHit;
  /// Layer index of "Enemy"; the look-ahead casts against 1 << lm.
  int lm = 0;
  Vector3 vecStart{0.0f};
  Vector3 vecEnd{0.0f};
  bool bStartRay = false;
  /// Bounce points per hit on a rebound wall; drawn at each launch (2..8).
  int32_t nReboundWallAddNum = 2;
  Rigidbody* rig = nullptr;

  void Awake() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const Collision& collision) override;

  void SetBullet(int64_t lBulletPower);
  void ReSetBullet();
  void PlayPs();
  void SetBulletReboundNumAdd();
  void SetBulletCrossEnemy();
  void StopRay() { bStartRay = false; }

 private:
  void ReturnIfOut();
};
