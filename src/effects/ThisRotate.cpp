/*
 * Runs one endless rotation tween per activation, guarded by bStartRotate; OnDisable kills it and
 * resets the rotation, so the next activation starts from zero.
 */
#include "effects/ThisRotate.h"

#include "engine/tween.h"

void ThisRotate::OnEnable() {
  if (bStartRotate) return;
  // Overwrites whatever vecEnd held; a direction other than X or Y turns about Z.
  switch (rotateDirection) {
    case RotateDirction::X: vecEnd = Vector3(359.9f, 0.0f, 0.0f); break;
    case RotateDirction::Y: vecEnd = Vector3(0.0f, 359.9f, 0.0f); break;
    default: vecEnd = Vector3(0.0f, 0.0f, 359.9f); break;
  }
  bStartRotate = true;
  // Angles taken literally (not the shortest way), so 0 -> 359.9 is a whole turn.
  DOLocalRotate(transform, vecEnd, fRotateSpeedTime, RotateMode::FastBeyond360)
      .SetEase(Ease::Linear)
      .SetLoops(-1, LoopType::Restart)
      .SetDelay(fDelayTime);
}

void ThisRotate::OnDisable() {
  transform->SetLocalEulerAngles(Vector3(0.0f));
  bStartRotate = false;
  Tweens::Kill(transform);
}
