/*
 * Launches a pooled money drop along its path and pays its amount at the collector. SetMoneyMove
 * restores what the last pick-up switched off, then starts the tween. OnTriggerEnter pays, hides
 * the box and plays the cues, but leaves the tween running; its end calls OrMoveCompleteDo, which
 * gives the object back to the pool.
 */
#include "combat/MoneyMove.h"

#include "audio/MyAudioManager.h"
#include "combat/CombatStats.h"
#include "combat/GetMoneyEFX.h"
#include "combat/MoneyPickupCue.h"
#include "core/PlayDatas.h"
#include "core/PoolNames.h"
#include "core/PoolsManager.h"
#include "engine/physics.h"
#include "engine/pool.h"
#include "engine/render.h"

void MoneyMove::Awake() { box_ = gameObject->GetComponent<BoxCollider>(); }

void MoneyMove::OnDisable() {
  if (trail) trail->SetEnabled(false);
}

void MoneyMove::SetMoneyMove(int64_t lInMoney, std::span<const Vector3> vecPath) {
  lMoney = lInMoney;
  // Cleared on every launch, so an enemy's drop must have it set after this call.
  bFromEnemy = false;
  if (trail) {
    // Emptied before it is shown, or a reused drop could draw a streak from its last flight.
    trail->Clear();
    trail->SetEnabled(true);
  }
  if (objBox) objBox->SetActive(true);
  if (box_) box_->SetEnabled(true);
  path_ = DOPath(transform, vecPath, kSpeed);
  path_.SetSpeedBased().SetEase(Ease::Linear).OnComplete([this] { OrMoveCompleteDo(); });
}

void MoneyMove::OrMoveCompleteDo() {
  Pool* pool = PoolsManager::POOL_OBJS;
  // The check keeps an object that is already back from being despawned twice.
  if (pool && pool->IsSpawned(gameObject)) pool->Despawn(gameObject);
}

void MoneyMove::OnTriggerEnter(Collider* other) {
  if (!other) return;
  const GameObject* o = other->gameObject;
  // The collector's tag picks the burst's yaw; a collider with another tag is ignored before
  // anything is paid.
  Vector3 angles;
  if (o->CompareTag("MoneyCheck")) angles = Vector3(0.0f, 0.0f, 0.0f);
  else if (o->CompareTag("MoneyCheckLeft")) angles = Vector3(0.0f, -90.0f, 0.0f);
  else if (o->CompareTag("MoneyCheckRight")) angles = Vector3(0.0f, 90.0f, 0.0f);
  else if (o->CompareTag("MoneyCheckDown")) angles = Vector3(0.0f, 180.0f, 0.0f);
  else return;
  // Two collector volumes can report in the same physics step; the switched-off collider says the
  // drop has already paid.
  if (box_ && !box_->enabled()) return;

  if (PlayDatas::_instance) PlayDatas::_instance->AddAllMoney(lMoney);
  if (bFromEnemy) CombatStats::moneyEarned += lMoney;
  // Switched off once paid, which makes the check above turn away a second volume.
  if (box_) box_->SetEnabled(false);

  const Vector3 boxPos = objBox ? objBox->transform()->position() : transform->position();
  if (Pool* pool = PoolsManager::POOL_OBJS) {
    if (GameObject* fx = pool->Spawn(PoolNames::GetMoneyEFX, boxPos, Quat::Identity())) {
      tranT = fx->transform();
      tranT->SetPosition(boxPos);
      tranT->SetLocalEulerAngles(angles);
      if (GetMoneyEFX* e = fx->GetComponent<GetMoneyEFX>()) e->PlayEFX();
    }
  }
  if (objBox) objBox->SetActive(false);
  if (MoneyPickupCue::_instance) MoneyPickupCue::_instance->Show(lMoney);
  if (MyAudioManager* audio = MyAudioManager::_instance)
    audio->Spawn2DAudioNoloopOfVolume(PoolNames::AudioNoLoop, audio->audioMoneyMoveEnd, 0.2f);
}
