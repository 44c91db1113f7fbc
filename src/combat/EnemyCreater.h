#pragma once
// Sends the enemies in waves down eight lanes. Each wave gives every lane a 60 % chance of an enemy
// whose kind follows a fixed priority (coin, five-fold money, tower box, growing, ordinary), may add
// one big enemy, and ends with the wave marker, whose arrival at the wave trigger sends the next
// wave. Also owns the enemy level and the base health it gives.

#include <cstdint>
#include <string>
#include <vector>

#include "core/Hook.h"
#include "engine/engine.h"

class EnemyCreater final : public Component {
 public:
  static constexpr int kLaneChancePercent = 60;

  static inline EnemyCreater* _instance = nullptr;
  /// Whether the merge board has a free slot for a tower box.
  static inline Query<bool> boardHasFreePlace{false};

  /// Spawn positions, index = lane 0..7.
  std::vector<Transform*> tranCreatePos;
  /// Walking speed of every enemy and of the wave marker, distance units per second.
  float fEnemyMoveSpeed = 4.0f;
  /// Where the wave marker starts.
  Transform* tranCheckEnemyPos = nullptr;
  /// The object spawned last.
  Transform* tt = nullptr;
  /// Base health of the current enemy level.
  int64_t lEnemyHealt = 1;
  /// The enemy level as last read from the save store.
  int64_t lLevelUp = 0;
  /// Lowest nUnlockMaxTowerIndex at which big enemies appear.
  int32_t nCreateBigEnemyLevel = 4;
  /// Percent chance per wave of a big enemy.
  int32_t nCreateBigEnemyChance = 0;
  /// Lowest nUnlockMaxTowerIndex at which growing enemies appear.
  int32_t nCreateGrowEnemyLevel = 6;
  /// Percent chance per spawn slot of a growing enemy.
  int32_t nCreateGrowEnemyChance = 0;
  /// Health unit drawn for the enemy being spawned.
  int64_t lEHTemp = 0;
  int32_t nChance = 0;
  /// Lane of this wave's big enemy.
  int32_t nBigTempPosIndex = 0;
  /// Waves counted since the last big enemy while big enemies are blocked.
  int32_t nBigEnemyCreateCount = 0;
  bool bCanCreateBigEnemy = true;
  /// Play time of the last tower-box enemy (or of InitAll), seconds.
  float fTowerBoxTime = 0.0f;
  /// Delay before the next tower-box enemy may come, seconds.
  float fTowerBoxCreateNeedTime = 0.0f;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  void InitAll();
  void ResetCreateSPEnemyChance();
  void GameStartCreateEnemy();
  void CreateEnemy();
  void LevelUpEnemy();
  void LevelDownEnemy();

 private:
  void DrawHealth();
  void Spawn(int lane, const std::string& poolName, int64_t health, const Vector3& at);
};
