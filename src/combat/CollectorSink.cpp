#include "combat/CollectorSink.h"

#include "core/PublicObjsManager.h"
#include "engine/tween.h"

Vector3 CollectorSink::EndPoint() const {
  Transform* t = tranTarget;
  if (!t && PublicObjsManager::_instance) t = PublicObjsManager::_instance->tranMoneyCheck;
  return (t ? t->position() : transform->position()) + Vector3(0.0f, fBowlHeight, 0.0f);
}

void CollectorSink::OnEnable() {
  if (!tranCoin) return;
  tranCoin->gameObject->SetActive(true);
  tranCoin->SetLocalScale(Vector3(1.0f));
  Transform* coin = tranCoin;
  // The effect is placed just after it is taken from the pool: the flight starts at its first tick.
  DOMove(coin, EndPoint(), fTime).SetEase(Ease::InQuad).OnComplete([coin] { coin->gameObject->SetActive(false); });
  DOScale(coin, fEndScale, fTime).SetEase(Ease::InQuad);
}

void CollectorSink::OnDisable() {
  if (!tranCoin) return;
  Tweens::Kill(tranCoin);
  tranCoin->SetLocalPosition(Vector3(0.0f, 0.45f, 0.0f));
}
