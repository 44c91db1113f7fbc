/*
 * Composes the waves and keeps the base health of the enemy level. InitAll loads level and health
 * and starts the tower-box delay, GameStartCreateEnemy sends the first wave, and CreateEnemyCheck
 * asks for the later ones. Each enemy's health is a random draw on lEnemyHealt, times a multiplier
 * for the special kinds. Spawn passes it to Enemy::SetEnemy and enters the object in
 * PlayDatas::lstTranLine, the lists that DelEnemy clears.
 */
#include "combat/EnemyCreater.h"

#include "ads/ADSManager.h"
#include "core/CappedMath.h"
#include "combat/CombatStats.h"
#include "combat/Enemy.h"
#include "core/BalanceTables.h"
#include "core/PlayDatas.h"
#include "core/PoolNames.h"
#include "core/PoolsManager.h"
#include "engine/pool.h"
#include "engine/random.h"
#include "save/MyDataManager.h"

void EnemyCreater::Awake() {
  _instance = this;
  CombatStats::Reset();
  // Invoke goes by this name, so it must match the string in GameStartCreateEnemy.
  RegisterCall("CreateEnemy", [this] { CreateEnemy(); });
}

void EnemyCreater::OnDestroy() {
  // Cleared only if it still points here, so a spawner destroyed late does not wipe out its
  // successor.
  if (_instance == this) _instance = nullptr;
}

void EnemyCreater::Update() {
  if (PlayDatas::_instance) PlayDatas::_instance->GetFirstEnemyToEndPosResetMoveSpeed();
}

void EnemyCreater::InitAll() {
  if (MyDataManager* data = MyDataManager::_instance) {
    lLevelUp = data->GetEnemyLevel();
    lEnemyHealt = data->GetEnemyHealt();
  }
  fTowerBoxTime = Time::time();
  const BalanceTables& t = BalanceTables::Current();
  fTowerBoxCreateNeedTime = static_cast<float>(Random::Range(t.towerBoxSecondsMin, t.towerBoxSecondsMax));
  ResetCreateSPEnemyChance();
}

// Index 6 gives 7 percent for a big enemy and, by integer division, 3 for a growing one. The
// chances are stored, so this must run again after nUnlockMaxTowerIndex changes.
void EnemyCreater::ResetCreateSPEnemyChance() {
  nCreateBigEnemyChance = PlayDatas::nUnlockMaxTowerIndex + 1;
  nCreateGrowEnemyChance = (PlayDatas::nUnlockMaxTowerIndex + 1) / 2;
}

void EnemyCreater::GameStartCreateEnemy() { Invoke("CreateEnemy", 0.5f); }

void EnemyCreater::DrawHealth() {
  const BalanceTables& t = BalanceTables::Current();
  lEHTemp =
      capped::TruncToLong(Random::Range(t.enemyHealthDrawMin, t.enemyHealthDrawMax) * static_cast<float>(lEnemyHealt));
}

// The lane given to SetEnemy and the list used here must agree, because the enemy later asks to be
// removed from the lane it was told.
void EnemyCreater::Spawn(int lane, const std::string& poolName, int64_t health, const Vector3& at) {
  Pool* pool = PoolsManager::POOL_OBJS;
  if (!pool) return;
  GameObject* obj = pool->Spawn(poolName, at, Quat::Identity());
  if (!obj) return;
  tt = obj->transform();
  if (Enemy* e = obj->GetComponent<Enemy>()) e->SetEnemy(fEnemyMoveSpeed, health, lane);
  if (PlayDatas::_instance) PlayDatas::_instance->lstTranLine[static_cast<size_t>(lane)].push_back(obj);
  ++CombatStats::enemiesSpawned;
}

// A lane gets at most one enemy from the loop: the kinds are tested in order of priority and each
// spawn ends the lane's turn.
void EnemyCreater::CreateEnemy() {
  PlayDatas* play = PlayDatas::_instance;
  const BalanceTables& t = BalanceTables::Current();
  const int lanes = static_cast<int>(tranCreatePos.size());
  for (int i = 0; i < lanes; ++i) {
    // Rolls of 0 to 59 fill the lane; 60 to 99 leave it empty.
    if (Random::Range(0, 100) >= kLaneChancePercent) continue;
    const Vector3 at = tranCreatePos[static_cast<size_t>(i)]->position();

    if (PlayDatas::lCoinKillEnemyCount >= PlayDatas::lCoinNeedKillEnemy) {
      DrawHealth();
      PlayDatas::lCoinKillEnemyCount = 0;
      if (play) play->ResetCoinNeedKillEnemy();
      Spawn(i, PoolNames::CoinEnemy, capped::MulCapped(lEHTemp, t.coinEnemyMultiplier), at);
      continue;
    }
    if (PlayDatas::lMoneyX5KillEnemyCount >= PlayDatas::lMoneyX5NeedKillEnemy) {
      DrawHealth();
      PlayDatas::lMoneyX5KillEnemyCount = 0;
      if (play) play->ResetMoneyX5NeedKillEnemy();
      Spawn(i, PoolNames::FiveMoneyEnemy, capped::MulCapped(lEHTemp, t.fiveMoneyEnemyMultiplier), at);
      continue;
    }
    const float now = Time::time();
    // While the board is full the timer is left alone, so an overdue box can come as soon as a
    // place is free.
    if (now - fTowerBoxTime > fTowerBoxCreateNeedTime && boardHasFreePlace()) {
      fTowerBoxCreateNeedTime = static_cast<float>(Random::Range(t.towerBoxSecondsMin, t.towerBoxSecondsMax));
      fTowerBoxTime = now;
      DrawHealth();
      if (ADSManager::_instance && ADSManager::_instance->GetVideoReady())
        Spawn(i, PoolNames::EnemyTowerBox4, capped::MulCapped(lEHTemp, t.towerBox4Multiplier), at);
      else Spawn(i, PoolNames::EnemyTowerBox2, capped::MulCapped(lEHTemp, t.towerBox2Multiplier), at);
      continue;
    }
    if (PlayDatas::nUnlockMaxTowerIndex >= nCreateGrowEnemyLevel && Random::Range(0, 100) < nCreateGrowEnemyChance &&
        play && !play->CheckGrowEnemyRoundHaveBigEnemy(at)) {
      const int r3 = Random::Range(0, 100);
      DrawHealth();
      Spawn(i, r3 >= 50 ? PoolNames::GrowUpEnemy : PoolNames::GrowDownEnemy,
            capped::MulCapped(lEHTemp, t.growEnemyMultiplier), at);
      continue;
    }
    DrawHealth();
    Spawn(i, PoolNames::Enemy, lEHTemp, at);
  }

  // The wave that sends a big enemy sets the count to 0 further down. The next two waves raise it
  // to 1 and 2 and stay blocked; the third reaches 3 and may roll again at once.
  if (!bCanCreateBigEnemy) {
    nBigEnemyCreateCount += 1;
    if (nBigEnemyCreateCount >= 3) bCanCreateBigEnemy = true;
  }

  if (PlayDatas::nUnlockMaxTowerIndex >= nCreateBigEnemyLevel && bCanCreateBigEnemy && lanes >= 7 &&
      Random::Range(0, 100) < nCreateBigEnemyChance) {
    // Draws lanes 1 to 6, leaving out the outer ones; the test for at least 7 lanes keeps index 6
    // valid.
    nBigTempPosIndex = Random::Range(1, 7);
    const Vector3 at = tranCreatePos[static_cast<size_t>(nBigTempPosIndex)]->position();
    // A refusal here leaves bCanCreateBigEnemy set, so the next wave may try again.
    if (!(play && play->CheckBigEnemyRoundHaveGrowEnemy(at))) {
      bCanCreateBigEnemy = false;
      nBigEnemyCreateCount = 0;
      lEHTemp = capped::TruncToLong(Random::Range(t.bigEnemyHealthDrawMin, t.bigEnemyHealthDrawMax) *
                                    static_cast<float>(lEnemyHealt));
      Spawn(nBigTempPosIndex, PoolNames::BigEnemy, capped::MulCapped(lEHTemp, t.bigEnemyMultiplier), at);
    }
  }

  // Sent even if every lane stayed empty, since its arrival is what brings the next wave. It is
  // not entered in a lane list, so DelEnemy's clearing leaves it walking.
  if (Pool* pool = PoolsManager::POOL_OBJS) {
    const Vector3 at = tranCheckEnemyPos ? tranCheckEnemyPos->position() : transform->position();
    if (GameObject* marker = pool->Spawn(PoolNames::CheckEnemy, at, Quat::Identity())) {
      tt = marker->transform();
      if (Enemy* e = marker->GetComponent<Enemy>()) e->SetCheckEnemy(fEnemyMoveSpeed);
    }
  }
  ++CombatStats::waves;
}

// Does not raise the level itself: the caller must have stored the new one first. From level 2 on,
// each call multiplies the current health again, so it must run once per level.
void EnemyCreater::LevelUpEnemy() {
  MyDataManager* data = MyDataManager::_instance;
  if (!data) return;
  lLevelUp = data->GetEnemyLevel();
  const BalanceTables& t = BalanceTables::Current();
  int64_t health;
  if (lLevelUp == 0) health = t.enemyHealthLevel0;
  else if (lLevelUp == 1) health = t.enemyHealthLevel1;
  else health = capped::TruncToLong(static_cast<float>(lEnemyHealt) * t.enemyHealthGrowth);
  lEnemyHealt = health;
  data->SetEnemyHeatl(lEnemyHealt);
  data->SetEnemyLevel(lLevelUp);
  PlayDatas::lEnemyLevel = data->GetEnemyLevel();
}

void EnemyCreater::LevelDownEnemy() {
  MyDataManager* data = MyDataManager::_instance;
  if (!data) return;
  const int64_t level = data->GetEnemyLevel();
  // A stored level below zero counts as 0.
  lLevelUp = level < 0 ? 0 : level;
  const BalanceTables& t = BalanceTables::Current();
  // The fraction is cut off, so with a growth of 2 a health of 9 becomes 4. Level 1 takes its
  // table value instead, and level 0 or a quotient of 0 gives 1.
  const int64_t quotient = capped::TruncToLong(static_cast<float>(lEnemyHealt) / t.enemyHealthGrowth);
  lEnemyHealt = quotient;
  if (lLevelUp == 1) lEnemyHealt = t.enemyHealthDownToLevel1;
  else if (lLevelUp == 0 || quotient <= 0) lEnemyHealt = 1;
  data->SetEnemyHeatl(lEnemyHealt);
  data->SetEnemyLevel(lLevelUp);
  PlayDatas::lEnemyLevel = data->GetEnemyLevel();
}
