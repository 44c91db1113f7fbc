#include "combat/FiveMoneyDestoryEFX.h"

#include "core/PoolsManager.h"
#include "engine/particles.h"
#include "engine/pool.h"
#include "engine/tween.h"

void FiveMoneyDestoryEFX::Awake() {
  if (tran3dText) textStart_ = tran3dText->localPosition();
}

void FiveMoneyDestoryEFX::ShowFiveMoneyText() {
  if (ParticleSystem* ps = gameObject->GetComponent<ParticleSystem>()) ps->Play();
  if (!tran3dText) return;
  // A reused effect starts its text from the template's place, or it would have nowhere to rise.
  tran3dText->SetLocalPosition(textStart_);
  tran3dText->gameObject->SetActive(true);
  DOLocalMoveZ(tran3dText, transform->position().y + 3.0f, fMoveTime).OnComplete([this] { DelThiObj(); });
}

void FiveMoneyDestoryEFX::DelThiObj() {
  if (tran3dText) tran3dText->gameObject->SetActive(false);
  Pool* pool = PoolsManager::POOL_OBJS;
  if (pool && pool->IsSpawned(gameObject)) pool->Despawn(gameObject);
}
