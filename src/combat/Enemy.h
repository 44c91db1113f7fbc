#pragma once
// An enemy walking down its lane: it takes damage from bullets, shows its health above itself and,
// at zero health, pays out by its kind and goes back to the pool. The wave marker ("CheckEnemy")
// carries the same behaviour for its walk only.

#include <array>
#include <cstdint>
#include <vector>

#include "core/Hook.h"
#include "engine/engine.h"
#include "engine/tween.h"

class BoxCollider;
class ParticleSystem;
class Rigidbody;
class TextMesh;

class Enemy final : public Component {
 public:
  /// A kill counts towards the double-speed bar.
  static inline Hook<> countKillOnSpeedBar;
  /// A tower-box enemy's kill puts its box on the merge board.
  static inline Hook<> createTowerBox2;
  static inline Hook<> createTowerBox4;
  enum class EnemyType {
    Enemy = 0,
    CoinEnemy = 1,
    FiveMoneyEnemy = 2,
    TowerBox2 = 3,
    TowerBox4 = 4,
    BigEnemy = 5,
    GrowUpEnemy = 6,
    GrowDownEnemy = 7,
  };
  static constexpr int kKindCount = 8;
  /// The walk ends here (world z); the end-of-lane volume sits before it.
  static constexpr float kWalkEndZ = 10.0f;

  /// Lane 0..7: which list of PlayDatas::lstTranLine holds this enemy.
  int32_t nEnemyListRowIndex = 0;
  TextMesh* txtHealt = nullptr;
  /// Waypoints of the money drop, rebuilt at each death (kept to avoid an allocation per kill).
  std::array<Vector3, 6> vecMoneyPath{};
  /// Hit flashes; the first three are used.
  std::vector<ParticleSystem*> psBehitEFX;
  EnemyType enemyType = EnemyType::Enemy;
  /// Current health; 0 once destroyed.
  int64_t lHealt = 0;
  /// Money the enemy is worth: its health at spawn.
  int64_t lSaveMoney = 0;
  /// Health at spawn, the reference for growing and shrinking.
  int64_t lSaveHealt = 0;
  Tween tranMove;
  Tween tranCheckMove;

  void Awake() override;
  void OnCollisionEnter(const Collision& collision) override;
  void OnTriggerEnter(Collider* other) override;

  void SetEnemy(float fMoveSpeed, int64_t lInHealt, int32_t nListIndex);
  void SetCheckEnemy(float fMoveSpeed);
  void ResetSpeedMoveTime();
  /// Called by a bullet that is about to reach this enemy: a trigger when the bullet will kill it.
  void CheckBlood(int64_t lPower);
  void DelThisEnemy();
  void Stop();
  int64_t GetEnemyHealt() const { return lHealt; }
  void PlayBehitEFX();
  void PlayDestoryEFX();
  void CreateMoneyMoveObj();

  BoxCollider* box() const { return box_; }
  /// Set up by SetEnemy and not yet destroyed.
  bool alive() const { return alive_; }
  /// Stable name of a kind for reports ("Enemy", "CoinEnemy", ...).
  static const char* KindName(EnemyType type);

 private:
  void BeginWalk(Tween& handle, float fMoveSpeed);
  void KillBookkeeping();
  bool IsPooled() const;
  BoxCollider* box_ = nullptr;
  bool alive_ = false;
  /// The current walk is the wave marker's (tranCheckMove).
  bool isMarker_ = false;
  /// The speed factor last given to each walk, tranMove's and tranCheckMove's: only this class sets
  /// their time scales, so an unchanged factor needs no handle look-up.
  float walkScale_ = 0.0f;
  float checkWalkScale_ = 0.0f;
};
