/*
 * Runs one endless yoyo tween per activation; OnDisable kills it and clears the flag that blocks a
 * second start.
 */
#include "effects/ThisMove.h"

#include "engine/tween.h"

void ThisMove::OnEnable() {
  if (bStartMove) return;
  bStartMove = true;
  DOLocalMove(transform, vecEnd, fMoveSpeedTime).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
}

void ThisMove::OnDisable() {
  transform->SetLocalPosition(Vector3(0.0f));
  bStartMove = false;
  Tweens::Kill(transform);
}
