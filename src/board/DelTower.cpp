/*
 * Spins two parts in opposite directions without end, and answers a deletion with a particle burst
 * and a call that passes on the level.
 */
#include "board/DelTower.h"

#include "engine/particles.h"
#include "engine/tween.h"

void DelTower::Start() {
  const float t = fRotateSpeedTime > 0.0f ? fRotateSpeedTime : 1.0f;
  if (tranRLeft)
    DOLocalRotate(tranRLeft, Vector3(0.0f, 0.0f, 359.9f), t, RotateMode::FastBeyond360)
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Restart);
  if (tranRRight)
    DOLocalRotate(tranRRight, Vector3(0.0f, 0.0f, -359.9f), t, RotateMode::FastBeyond360)
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Restart);
}

void DelTower::PlayDelTowerEFXAndAddPrgValue(int32_t nLevel) {
  // Stopped and emptied first, so that a quick second deletion starts the burst afresh.
  if (psDelTowerEFX) {
    psDelTowerEFX->Stop(true);
    psDelTowerEFX->Clear(true);
    psDelTowerEFX->Play(true);
  }
  addSpeedPrg(nLevel);
}
