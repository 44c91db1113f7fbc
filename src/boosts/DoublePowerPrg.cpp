/*
 * Runs the bar as a loop of tweens: the end of the fill opens the button, a tap starts the drain,
 * and the end of the drain calls StartPrg again. The state is not stored but derived from the
 * collider and running_, so these two must change in step with the tweens.
 */
#include "boosts/DoublePowerPrg.h"

#include "ads/ADSManager.h"
#include "board/DizuoParent.h"
#include "boosts/BoostLooks.h"
#include "boosts/BoostStats.h"
#include "core/PlayDatas.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/tween.h"

using boostlooks::ApplyBoosts;
using boostlooks::Restart;
using boostlooks::StopAndClear;

void DoublePowerPrg::Awake() {
  _instance = this;
  if (colBox) colBox->SetEnabled(false);
  vecPrg = Vector3(1.0f, 1.0f, 0.0f);
  vecButtonScale = Vector3(0.7f, 0.1f, 0.7f);
}

void DoublePowerPrg::Start() { StartPrg(); }

void DoublePowerPrg::OnDestroy() {
  if (_instance == this) _instance = nullptr;
}

void DoublePowerPrg::StartPrg() {
  running_ = false;
  if (endOffer) endOffer();
  PlayDatas::bIsDoublePower = false;
  ApplyBoosts();
  if (renderDoublePrgF) renderDoublePrgF->material = matDoublePowerOff;
  if (!tranPrg) return;
  // Stops a drain that may still be running, which would otherwise fight the new fill over the
  // same scale.
  Tweens::Kill(tranPrg);
  vecPrg = Vector3(1.0f, 1.0f, 0.0f);
  tranPrg->SetLocalScale(vecPrg);
  DOScaleZ(tranPrg, 1.0f, fPrgTime).SetEase(Ease::Linear).OnComplete([this] { OpenButton(); });
}

void DoublePowerPrg::OpenButton() {
  if (rendererButtonMesh) rendererButtonMesh->material = matOpen;
  if (colBox) colBox->SetEnabled(true);
  if (psEFX) psEFX->Play(true);
}

// Squashes the button to a tenth of its height, then lets it grow back over half a second.
void DoublePowerPrg::PressButton() {
  if (!tranButton) return;
  tranButton->SetLocalScale(vecButtonScale);
  Tweens::Kill(tranButton);
  DOScaleY(tranButton, 1.0f, 0.5f);
}

void DoublePowerPrg::StartDoublePowerPrg() {
  // The enabled collider is the test for readiness, so a second call during the boost does
  // nothing.
  if (!colBox || !colBox->enabled()) return;
  StopAndClear(psEFX);
  PressButton();
  if (rendererButtonMesh) rendererButtonMesh->material = matClose;
  colBox->SetEnabled(false);
  if (renderDoublePrgF) renderDoublePrgF->material = matDoublePowerOn;
  running_ = true;
  ++BoostStats::powerStarts;
  StartDoublePower();
  ApplyBoosts();
  if (ADSManager::_instance && ADSManager::_instance->GetVideoReady() && showOffer) showOffer();
}

void DoublePowerPrg::DrainOver(float seconds) {
  if (!tranPrg) return;
  // Without this the first drain would still complete and end a lengthened boost through StartPrg.
  // An offer accepted 5 seconds into a 15 second drain continues from about 0.67 and takes the
  // full 60 seconds to empty.
  Tweens::Kill(tranPrg);
  drainEndsAt_ = Time::time() + seconds;
  DOScaleZ(tranPrg, 0.0f, seconds).SetEase(Ease::Linear).OnComplete([this] { StartPrg(); });
}

void DoublePowerPrg::StartDoublePower() { DrainOver(fDoublePowerTime); }

void DoublePowerPrg::ResetDoublePowerPrg() { DrainOver(fAdsDoublePowerTime); }

Vector3 DoublePowerPrg::GetPowerPrgRandomDelPos() {
  PlayDatas::bIsDoublePower = false;
  return tranDelRandomPos ? tranDelRandomPos->position() : transform->position();
}

void DoublePowerPrg::RndChooseDelPowerPrg() {
  Restart(psRndChooseDel);
  // StartPrg does not close the button, so a ready bar must be closed here or state() would keep
  // answering Ready during the refill.
  if (colBox && colBox->enabled()) {
    StopAndClear(psEFX);
    if (rendererButtonMesh) rendererButtonMesh->material = matClose;
    colBox->SetEnabled(false);
    if (renderDoublePrgF) renderDoublePrgF->material = matDoublePowerOff;
  }
  if (tranPrg) Tweens::Kill(tranPrg);
  StartPrg();
}

DoublePowerPrg::State DoublePowerPrg::state() const {
  if (colBox && colBox->enabled()) return State::Ready;
  return running_ ? State::Running : State::Filling;
}

float DoublePowerPrg::fill() const { return tranPrg ? tranPrg->localScale().z : 0.0f; }

float DoublePowerPrg::remaining() const {
  if (state() != State::Running) return 0.0f;
  const float left = drainEndsAt_ - Time::time();
  return left > 0.0f ? left : 0.0f;
}
