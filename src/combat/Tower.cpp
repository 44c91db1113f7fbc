/*
 * Aims a tower at enemies and fires pooled bullets at a steady interval. SetCanShootTower readies
 * the tower and starts the scan; FixedUpdate then has GetTarget choose an enemy, waits for the
 * turning tween to set bLookTarget, and from there follows the enemy and calls Shoot.
 * SetHebingTower, SetCreateHebingTower and PickUpTower end the scan. Power and interval are worked
 * out afresh from the PlayDatas tables and upgrade levels, with the double boosts laid on top. A
 * StopTower event reaches Stop, which drops the target.
 */
#include "combat/Tower.h"

#include <cmath>

#include "audio/MyAudioManager.h"
#include "combat/Bullet.h"
#include "combat/Enemy.h"
#include "core/EventsMgr.h"
#include "core/PlayDatas.h"
#include "core/PoolNames.h"
#include "core/PoolsManager.h"
#include "engine/pool.h"
#include "engine/random.h"
#include "engine/render.h"

namespace {
constexpr float kHebingScale = 0.8f;
constexpr float kDizuoScale = 1.2f;
constexpr float kTurnSeconds = 0.2f;

// Builds the handler from the same tower and method each time, so the one passed to DetachEvent
// matches the one attached earlier.
EventsMgr::CommonEvent StopHandler(Tower* t) { return EventsMgr::CommonEvent::Bind(t, &Tower::Stop); }
}  // namespace

// Each upgrade level adds a fifth of the table value: 100 at level 3 gives 160. The index is
// zero-based and not checked here; callers in this class pass LevelIndex().
int64_t Tower::UpgradedPower(int levelIndex, int32_t powerUpLevel) {
  const int64_t p = PlayDatas::lTowerPower[levelIndex];
  // The bonus is computed in single precision on purpose: large table values lose their low digits
  // exactly as the balance was tuned.
  const float bonus = static_cast<float>(p) * static_cast<float>(powerUpLevel) * 0.2f;
  return p + static_cast<int64_t>(bonus);
}

float Tower::UpgradedInterval(int levelIndex, int32_t speedUpLevel) {
  const float s = PlayDatas::fTowerSpeed[levelIndex];
  // Each level takes off one hundredth of the table value: 2 seconds at level 10 becomes 1.8. At
  // level 100 the interval would reach zero.
  return s + s * static_cast<float>(speedUpLevel) * -0.01f;
}

int Tower::LevelIndex() const {
  // Templates carry 1..50; clamp so that a broken template cannot index past the tables.
  int k = nTowerLevel - 1;
  if (k < 0) k = 0;
  if (k > PlayDatas::kTowerLevels - 1) k = PlayDatas::kTowerLevels - 1;
  return k;
}

void Tower::StopAnimations() {
  // This also ends a turn begun by GetTarget, whose completion would otherwise set bLookTarget for
  // a target already dropped.
  Tweens::Kill(transform, false);
  look_ = Tween();
}

void Tower::SetShadows(bool on) {
  if (!meshRenderer) return;
  meshRenderer->castShadows = on;
  meshRenderer->receiveShadows = on;
}

// Detaching here keeps the bus from calling Stop on a tower that is disabled or back in the pool.
void Tower::OnDisable() { DetachEventThisTower(); }

void Tower::SetHebingTower() {
  SetCreateHebingTower();
  transform->SetLocalScale(Vector3(kHebingScale));
}

// Puts the tower into its idle state without touching its scale; SetHebingTower adds the smaller
// scale.
void Tower::SetCreateHebingTower() {
  transform->SetLocalEulerAngles(Vector3(0.0f));
  DetachEventThisTower();
  bStartScanTarget = false;
  StopAnimations();
  bLookTarget = false;
  tranTarget = nullptr;
  targetEnemy_ = nullptr;
  fTime = 0.0f;
  SetShadows(false);
}

void Tower::SetCanShootTower() {
  const int k = LevelIndex();
  lBaseBulletPower = UpgradedPower(k, PlayDatas::nPowerUpLevel);
  // Power and interval start without the double boosts; SetTowerDoublePower and
  // SetTowerDoubleSpeed apply them.
  lBulletPower = lBaseBulletPower;
  fBaseShootSpeed = PlayDatas::fTowerSpeed[k];
  fShootSpeed = UpgradedInterval(k, PlayDatas::nSpeedUpLevel);
  fDoubleShootSpeed = fShootSpeed * 0.5f;
  transform->SetLocalScale(Vector3(kDizuoScale));
  bStartScanTarget = false;
  StopAnimations();
  bLookTarget = false;
  tranTarget = nullptr;
  targetEnemy_ = nullptr;
  fTime = 0.0f;
  SetShadows(true);
  ReserveBullets();
  StartScanTarget();
}

void Tower::ReserveBullets() {
  Pool* pool = PoolsManager::POOL_OBJS;
  if (!pool || nBulletsInFlightPerTower <= 0) return;
  const int k = LevelIndex();
  int shooting = 1;  // this one, whether or not its base has taken it yet
  for (int i = 0; i < 5; ++i) {
    GameObject* other = towerOnBase(i);
    // This tower is already counted, so it is skipped if its base holds it.
    if (!other || other == gameObject) continue;
    if (const Tower* t = other->GetComponent<Tower>(); t && t->LevelIndex() == k) ++shooting;
  }
  // Bullets in flight go with the rate of fire: a slower level needs fewer than the fastest one.
  const float share = PlayDatas::fTowerSpeed[PlayDatas::kTowerLevels - 1] / PlayDatas::fTowerSpeed[k];
  // Rounded up so that a slow level still gets a bullet: a budget of 5 at a share of 0.5 gives 3
  // per tower, and two such towers reserve 6.
  const int perTower = static_cast<int>(std::ceil(static_cast<float>(nBulletsInFlightPerTower) * share));
  pool->Reserve(PoolNames::Bullet[static_cast<size_t>(k)], shooting * perTower);
}

void Tower::StartScanTarget() {
  bLookTarget = false;
  bStartScanTarget = true;
  // A tower picked off a base keeps its subscription, and a drop back onto a base subscribes again:
  // keep exactly one, so that a stale one cannot stop this tower's animations once it is back on the
  // merge board or reused from the pool.
  EventsMgr* bus = EventsMgr::GetInstance();
  if (bus->CheckIsEvent(eEventsKey::StopTower)) bus->DetachEvent(eEventsKey::StopTower, StopHandler(this));
  bus->AttachEvent(eEventsKey::StopTower, StopHandler(this));
}

void Tower::PickUpTower() {
  bStartScanTarget = false;
  StopAnimations();
  bLookTarget = false;
  tranTarget = nullptr;
  targetEnemy_ = nullptr;
  fTime = 0.0f;
}

// Leaves bStartScanTarget as it is, so a scanning tower looks for a new enemy on its next fixed
// step.
void Tower::Stop(void* /*data*/) {
  StopAnimations();
  bLookTarget = false;
  tranTarget = nullptr;
  targetEnemy_ = nullptr;
  fTime = 0.0f;
}

void Tower::DetachEventThisTower() {
  EventsMgr* bus = EventsMgr::GetInstance();
  if (bus->CheckIsEvent(eEventsKey::StopTower)) bus->DetachEvent(eEventsKey::StopTower, StopHandler(this));
}

void Tower::ResetPower() {
  const int64_t p = UpgradedPower(LevelIndex(), PlayDatas::nPowerUpLevel);
  lBaseBulletPower = p;
  lBulletPower = p;
  // Comes last, so a running boost is laid over the fresh value: 160 becomes 320.
  SetTowerDoublePower();
}

void Tower::ResetSpeed() {
  const int k = LevelIndex();
  fBaseShootSpeed = PlayDatas::fTowerSpeed[k];
  fShootSpeed = UpgradedInterval(k, PlayDatas::nSpeedUpLevel);
  fDoubleShootSpeed = fShootSpeed * 0.5f;
  SetTowerDoubleSpeed();
}

void Tower::SetTowerDoublePower() {
  if (!PlayDatas::bIsDoublePower) return;
  lBaseBulletPower = UpgradedPower(LevelIndex(), PlayDatas::nPowerUpLevel);
  // Doubles the recomputed base rather than the current power, so repeated calls do not stack.
  lBulletPower = lBaseBulletPower * 2;
}

void Tower::ResetBackTowerDoublePower() {
  lBaseBulletPower = UpgradedPower(LevelIndex(), PlayDatas::nPowerUpLevel);
  lBulletPower = lBaseBulletPower;
}

void Tower::SetTowerDoubleSpeed() {
  if (!PlayDatas::bIsDoubleSpeed) return;
  fBaseShootSpeed = PlayDatas::fTowerSpeed[LevelIndex()];
  // Uses the halved interval stored by SetCanShootTower or ResetSpeed, so one of them must have
  // run since the last speed upgrade.
  fShootSpeed = fDoubleShootSpeed;
}

void Tower::ResetBackTowerDoubleSpeed() {
  const int k = LevelIndex();
  fBaseShootSpeed = PlayDatas::fTowerSpeed[k];
  fShootSpeed = UpgradedInterval(k, PlayDatas::nSpeedUpLevel);
}

void Tower::FixedUpdate() {
  if (!bStartScanTarget) return;
  const Vector3 own = transform->position();
  if (PlayDatas::bIsShootDirection) {
    // The shared direction is used as a point to look at, taken at the tower's own height so that
    // it turns without tilting. No enemy or finished turn is needed in this mode.
    vecTargetPos = Vector3(PlayDatas::vecShootDirection.x, own.y, PlayDatas::vecShootDirection.z);
  } else {
    if (!tranTarget) {
      if (bLookTarget) bLookTarget = false;
      // Runs on each step until a target is found; once tranTarget is set, the turn is not started
      // again.
      GetTarget();
      return;
    }
    // A target that has died, or that has no Enemy component, is dropped here and replaced on a
    // later step.
    if (!targetEnemy_ || targetEnemy_->lHealt <= 0) {
      bLookTarget = false;
      tranTarget = nullptr;
      targetEnemy_ = nullptr;
      return;
    }
    // Until the turn's tween completes, LookAt would fight with it and the firing clock must not
    // run.
    if (!bLookTarget) return;
    const Vector3 p = tranTarget->position();
    vecTargetPos = Vector3(p.x, own.y, p.z);
  }
  transform->LookAt(vecTargetPos, Vector3(0.0f, 1.0f, 0.0f));
  fTime += Time::fixedDeltaTime();
  if (fTime >= fShootSpeed) {
    // Time beyond the interval is dropped, so shots fall on whole steps: an interval of 0.05 with
    // steps of 0.02 fires every 0.06 seconds.
    fTime = 0.0f;
    Shoot();
  }
}

// Takes the first enemy in a randomly drawn lane. An empty lane leaves tranTarget null, and the
// next fixed step draws again.
void Tower::GetTarget() {
  PlayDatas* pd = PlayDatas::_instance;
  const int lane = Random::Range(0, PlayDatas::kLaneCount);
  if (!pd) return;
  const auto& line = pd->lstTranLine[static_cast<size_t>(lane)];
  if (line.empty() || !line.front()) return;
  tranTarget = line.front()->transform();
  targetEnemy_ = line.front()->GetComponent<Enemy>();
  const Vector3 own = transform->position();
  const Vector3 p = tranTarget->position();
  vecTargetPos = Vector3(p.x, own.y, p.z);
  look_ = DOLookAt(transform, vecTargetPos, kTurnSeconds).SetEase(Ease::Linear).OnComplete([this] {
    StartLookTargetAndShoot();
  });
}

void Tower::StartLookTargetAndShoot() {
  bLookTarget = true;
  fTime = 0.0f;
}

// Without a pool or a free bullet the shot is lost, not delayed, because FixedUpdate has already
// restarted the clock.
void Tower::Shoot() {
  Pool* pool = PoolsManager::POOL_OBJS;
  if (!pool) return;
  GameObject* b = pool->Spawn(PoolNames::Bullet[static_cast<size_t>(LevelIndex())]);
  if (!b) return;
  tt = b->transform();
  tt->SetLocalRotation(transform->localRotation());
  tt->SetPosition(tranShootPos ? tranShootPos->position() : transform->position());
  if (Bullet* bullet = b->GetComponent<Bullet>()) bullet->SetBullet(lBulletPower);
  if (MyAudioManager::_instance) MyAudioManager::_instance->SpawnBulletAudio(PoolNames::AudioBullet);
}
