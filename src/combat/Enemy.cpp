/*
 * Takes an enemy from spawn to payout. SetEnemy gives it health and starts its walk; a bullet's
 * hit then arrives as a collision while the collider is solid, or as a trigger once CheckBlood has
 * judged the hit deadly. Both paths subtract the bullet's power and, at zero health, call
 * DelThisEnemy, which pays by kind, returns the object to the pool and has it taken out of its
 * lane list. Hits count only between SetEnemy and that call, a span held in alive_. The wave
 * marker shares just the walk, through SetCheckEnemy.
 */
#include "combat/Enemy.h"

#include "audio/MyAudioManager.h"
#include "combat/Bullet.h"
#include "core/CappedMath.h"
#include "combat/CombatStats.h"
#include "combat/GrowEnemy.h"
#include "combat/Map.h"
#include "combat/MoneyMove.h"
#include "core/PlayDatas.h"
#include "core/PoolNames.h"
#include "core/PoolsManager.h"
#include "core/PublicObjsManager.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/pool.h"
#include "engine/random.h"
#include "engine/text3d.h"
#include "save/MyDataManager.h"

namespace {
Pool* GamePool() { return PoolsManager::POOL_OBJS; }

void SpawnEffect(const std::string& name, const Vector3& pos) {
  if (Pool* pool = GamePool()) pool->Spawn(name, pos, Quat::Identity());
}
}  // namespace

const char* Enemy::KindName(EnemyType type) {
  switch (type) {
    case EnemyType::Enemy: return "Enemy";
    case EnemyType::CoinEnemy: return "CoinEnemy";
    case EnemyType::FiveMoneyEnemy: return "FiveMoneyEnemy";
    case EnemyType::TowerBox2: return "TowerBox2";
    case EnemyType::TowerBox4: return "TowerBox4";
    case EnemyType::BigEnemy: return "BigEnemy";
    case EnemyType::GrowUpEnemy: return "GrowUpEnemy";
    case EnemyType::GrowDownEnemy: return "GrowDownEnemy";
  }
  // Reached only by a value outside the enumerators, since each of them returns above.
  return "Enemy";
}

void Enemy::Awake() { box_ = gameObject->GetComponent<BoxCollider>(); }

// True while the pool counts this object as spawned, that is, out in play and not waiting inside
// the pool.
bool Enemy::IsPooled() const {
  Pool* pool = GamePool();
  return pool && pool->IsSpawned(gameObject);
}

// The tween is speed-based, so fMoveSpeed is units per second, not a duration: 4 with a factor of
// 2 covers 8 units each second. The factor given to the new tween is also stored for that walk,
// because a value left from an earlier walk could make ResetSpeedMoveTime skip a change that is
// needed.
void Enemy::BeginWalk(Tween& handle, float fMoveSpeed) {
  handle = DOMoveZ(transform, kWalkEndZ, fMoveSpeed);
  handle.SetSpeedBased().SetEase(Ease::Linear).OnUpdate([this] { ResetSpeedMoveTime(); });
  handle.SetTimeScale(PlayDatas::fEnemyMoveSpeedTime);
  (&handle == &tranCheckMove ? checkWalkScale_ : walkScale_) = PlayDatas::fEnemyMoveSpeedTime;
}

// Pooled objects are reused, so whatever the last life changed is set again here. The starting
// health is kept three times: as the health that falls, as the payout and as the reference for
// growing.
void Enemy::SetEnemy(float fMoveSpeed, int64_t lInHealt, int32_t nListIndex) {
  alive_ = true;
  lHealt = lInHealt;
  lSaveMoney = lInHealt;
  lSaveHealt = lInHealt;
  if (txtHealt) txtHealt->SetText(PlayDatas::MinifyLong(lInHealt));
  // The last life may have ended with the collider opened as a trigger for the killing bullet; the
  // new one starts solid.
  if (box_) box_->isTrigger = false;
  nEnemyListRowIndex = nListIndex;
  transform->SetLocalEulerAngles(Vector3(0.0f));
  isMarker_ = false;
  BeginWalk(tranMove, fMoveSpeed);
}

// Leaves alive_ alone: it stays false on an object that never went through SetEnemy, so the hit
// handlers ignore the marker.
void Enemy::SetCheckEnemy(float fMoveSpeed) {
  transform->SetLocalEulerAngles(Vector3(0.0f));
  isMarker_ = true;
  BeginWalk(tranCheckMove, fMoveSpeed);
}

void Enemy::ResetSpeedMoveTime() {
  // Runs for every walking enemy every frame: only the walk this object is on is touched (the other
  // handle is dead, and asking a dead handle costs a look-up all the same), and only when the factor
  // moved since it was last given (a NaN never compares equal, so it is always passed on).
  const float want = PlayDatas::fEnemyMoveSpeedTime;
  float& given = isMarker_ ? checkWalkScale_ : walkScale_;
  if (want == given) return;
  given = want;
  (isMarker_ ? tranCheckMove : tranMove).SetTimeScale(want);
}

// Power equal to the health already kills: 50 against 50 opens the collider and the bullet passes
// through, 49 leaves it solid and the bullet bounces. The second branch closes it again when a
// weaker bullet comes after a stronger one that had opened it.
void Enemy::CheckBlood(int64_t lPower) {
  if (!box_) return;
  if (lPower >= lHealt) box_->isTrigger = true;
  else if (box_->isTrigger) box_->isTrigger = false;
}

// Kills by target, so it ends whichever walk moves this transform without asking which handle is
// in use. Callers run it before the despawn.
void Enemy::Stop() { Tweens::Kill(transform); }

// A hit on the solid collider can still kill, because health may drop after the look-ahead judged
// it. With 100 health, two bullets of 60 are both judged too weak; the first leaves 40 and the
// second brings it to -20, which is set to 0 and paid out.
void Enemy::OnCollisionEnter(const Collision& collision) {
  if (!collision.gameObject || !collision.gameObject->CompareTag("Bullet")) return;
  // Two bullets can reach the same enemy in one physics step: the second report finds it already
  // destroyed and must not pay it out again.
  if (!alive_ || !gameObject->activeInHierarchy()) return;
  const Bullet* bullet = collision.gameObject->GetComponent<Bullet>();
  SpawnEffect(PoolNames::EfxHitBox, collision.contact.point);
  lHealt -= bullet ? bullet->lPower : 0;
  if (lHealt <= 0) {
    lHealt = 0;
    DelThisEnemy();
    return;
  }
  if (txtHealt) txtHealt->SetText(PlayDatas::MinifyLong(lHealt));
  PlayBehitEFX();
  if (MyAudioManager::_instance) MyAudioManager::_instance->SpawnEnemyBehitAudio(PoolNames::AudioEnemyBehit);
  if (enemyType == EnemyType::GrowUpEnemy || enemyType == EnemyType::GrowDownEnemy) {
    // Fraction of 70 % of the spawn health that has been lost.
    const float saved = static_cast<float>(lSaveHealt);
    // A spawn health of 1000 with 650 left gives 350 / 700 = 0.5. Below 300 left the result passes
    // 1, for example about 1.29 at 100, and it is handed on unclamped.
    const float f = static_cast<float>(lSaveHealt - lHealt) / (saved + saved * -0.3f);
    if (GrowEnemy* grow = gameObject->GetComponent<GrowEnemy>()) {
      if (enemyType == EnemyType::GrowUpEnemy) grow->GrowUp(f);
      else grow->GrowDown(f);
    }
  }
}

void Enemy::OnTriggerEnter(Collider* other) {
  if (!other || !other->gameObject->CompareTag("Bullet")) return;
  if (!alive_ || !gameObject->activeInHierarchy()) return;
  Bullet* bullet = other->gameObject->GetComponent<Bullet>();
  // A trigger report carries no contact point, so the effect is placed at the bullet.
  SpawnEffect(PoolNames::EfxHitBox, other->transform->position());
  if (!bullet) return;
  bullet->SetBulletReboundNumAdd();
  bullet->SetBulletCrossEnemy();
  lHealt -= bullet->lPower;
  // The kill is decided from the health, not from the trigger state, since a weaker bullet may
  // enter while the collider is open for a stronger one.
  if (lHealt <= 0) {
    lHealt = 0;
    DelThisEnemy();
  }
}

// The destruction effect takes its position from this transform, so it is spawned before the
// object goes back to the pool.
void Enemy::KillBookkeeping() {
  if (PlayDatas::_instance) PlayDatas::_instance->AddDestoryEnemyNum();
  countKillOnSpeedBar();
  PlayDestoryEFX();
  if (Pool* pool = GamePool()) pool->Despawn(gameObject);
}

void Enemy::DelThisEnemy() {
  // Cleared before the payout, so a further hit report during or after it is turned away.
  alive_ = false;
  MyAudioManager* audio = MyAudioManager::_instance;
  switch (enemyType) {
    case EnemyType::Enemy:
    case EnemyType::BigEnemy:
    case EnemyType::GrowUpEnemy:
    case EnemyType::GrowDownEnemy:
      // Made before the despawn because the drop starts at this enemy's position.
      CreateMoneyMoveObj();
      if (IsPooled()) {
        Stop();
        KillBookkeeping();
      }
      break;
    case EnemyType::CoinEnemy:
      if (IsPooled()) {
        Stop();
        const int coins = Random::Range(1, 4);
        if (MyDataManager::_instance) MyDataManager::_instance->AddCoin(coins);
        CombatStats::EarnCoins(CombatStats::CoinSource::Enemy, coins);
        KillBookkeeping();
        if (audio) audio->Spawn2DAudioNoloop(PoolNames::AudioNoLoop, audio->audioCoinDrop);
      }
      break;
    case EnemyType::FiveMoneyEnemy:
      if (IsPooled()) {
        Stop();
        if (Map::_instance) Map::_instance->PlayFiveMoneyEFX();
        KillBookkeeping();
        if (audio) audio->Spawn2DAudioNoloop(PoolNames::AudioNoLoop, audio->audioFiveMoney);
      }
      break;
    case EnemyType::TowerBox2:
      if (IsPooled()) {
        Stop();
        KillBookkeeping();
        createTowerBox2();
      }
      break;
    case EnemyType::TowerBox4:
      if (IsPooled()) {
        Stop();
        KillBookkeeping();
        createTowerBox4();
      }
      break;
  }
  if (PlayDatas::_instance) PlayDatas::_instance->DelForListEnemy(nEnemyListRowIndex, gameObject);
  // Kills of every kind raise both counters. EnemyCreater compares them with their thresholds to
  // send a coin or a five-fold money enemy, and sets each back to zero when it does.
  PlayDatas::lCoinKillEnemyCount += 1;
  PlayDatas::lMoneyX5KillEnemyCount += 1;
  if (audio) audio->SpawnEnemyDestoryAudio(PoolNames::AudioEnemyDestory);
  ++CombatStats::kills;
  ++CombatStats::killsByKind[static_cast<size_t>(enemyType)];
}

// Starts the first idle flash of the first three; when all of them are playing, the hit adds none.
void Enemy::PlayBehitEFX() {
  for (size_t i = 0; i < 3 && i < psBehitEFX.size(); ++i) {
    ParticleSystem* p = psBehitEFX[i];
    if (p && !p->isPlaying()) {
      p->Play();
      return;
    }
  }
}

// DelEnemy also calls this for enemies cleared without reward, so nothing that pays the player
// belongs here.
void Enemy::PlayDestoryEFX() {
  const Vector3 pos = transform->position();
  MyAudioManager* audio = MyAudioManager::_instance;
  switch (enemyType) {
    case EnemyType::Enemy:
    case EnemyType::GrowDownEnemy: SpawnEffect(PoolNames::EnemyDestoryEFX, pos); break;
    case EnemyType::BigEnemy: SpawnEffect(PoolNames::BigEnemyDestoryEFX, pos); break;
    case EnemyType::CoinEnemy: SpawnEffect(PoolNames::CoinEnemyDestoryEFX, pos); break;
    case EnemyType::FiveMoneyEnemy: SpawnEffect(PoolNames::FiveMoneyEnemyDestoryEFX, pos); break;
    case EnemyType::TowerBox2:
      SpawnEffect(PoolNames::EFXTowerBox2, pos);
      if (audio) audio->Spawn2DAudioNoloop(PoolNames::AudioNoLoop, audio->audioTowerBox2);
      break;
    case EnemyType::TowerBox4:
      SpawnEffect(PoolNames::EFXTowerBox4, pos);
      if (audio) audio->Spawn2DAudioNoloop(PoolNames::AudioNoLoop, audio->audioTowerBox4);
      break;
    case EnemyType::GrowUpEnemy: SpawnEffect(PoolNames::EFXGrowUpEnemyDestory, pos); break;
  }
}

void Enemy::CreateMoneyMoveObj() {
  const Vector3 e = transform->position();
  Vector3 c(0.0f, 0.1f, 0.0f);
  if (PublicObjsManager::_instance && PublicObjsManager::_instance->tranMoneyCheck)
    c = PublicObjsManager::_instance->tranMoneyCheck->position();
  // The path zigzags to the collector, each leg between waypoints changing x or z but not both.
  // From z 40 to 10, a is 10 and h is 5: z0 falls between 35 and 25, and z2 between 5 and 15
  // further on. The furthest z2 is 25 - 15 = 10, the collector's own z, so the drop never
  // overshoots it.
  const float a = (e.z - c.z) / 3.0f;
  const float h = a * 0.5f;
  const float z0 = Random::Range(e.z - h, e.z - a - h);
  const float x1 = Random::Range(-7.0f, 7.0f);
  const float z2 = Random::Range(z0 - h, z0 - a - h);
  const float x3 = Random::Range(-7.0f, 7.0f);
  vecMoneyPath[0] = Vector3(e.x, 0.1f, z0);
  vecMoneyPath[1] = Vector3(x1, 0.1f, z0);
  vecMoneyPath[2] = Vector3(x1, 0.1f, z2);
  vecMoneyPath[3] = Vector3(x3, 0.1f, z2);
  vecMoneyPath[4] = Vector3(x3, 0.1f, c.z);
  vecMoneyPath[5] = Vector3(c.x, 0.1f, c.z);
  Pool* pool = GamePool();
  if (!pool) return;
  GameObject* drop = pool->Spawn(PoolNames::MoneyMove);
  if (!drop) return;
  drop->transform()->SetPosition(e);
  if (MoneyMove* mm = drop->GetComponent<MoneyMove>()) {
    // The flag is read at death, not at spawn: an enemy spawned with 200 health pays 1000 if it
    // dies while the flag is set.
    const int64_t amount = PlayDatas::bIsFiveMoney ? capped::MulCapped(lSaveMoney, 5) : lSaveMoney;
    mm->SetMoneyMove(amount, vecMoneyPath);
    mm->bFromEnemy = true;
  }
}
