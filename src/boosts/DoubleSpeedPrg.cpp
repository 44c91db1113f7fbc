/*
 * Runs a fill, tap and drain cycle for the double-speed bar. Filling redraws the bar from the kill
 * count until the target is met; a tap then hands the same bar to a linear drain tween, whose
 * completion starts the filling again. The phase is not stored: it follows from whether the
 * button's collider is enabled and from bStartDoubleSpeedPrg. The count, its freeze and the boost
 * flag are statics in PlayDatas, shared with other code.
 */
#include "boosts/DoubleSpeedPrg.h"

#include "ads/ADSManager.h"
#include "board/DizuoParent.h"
#include "boosts/BoostLooks.h"
#include "boosts/BoostStats.h"
#include "core/CappedMath.h"
#include "core/PlayDatas.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/tween.h"

using boostlooks::ApplyBoosts;
using boostlooks::Restart;
using boostlooks::StopAndClear;

void DoubleSpeedPrg::Awake() {
  _instance = this;
  if (colBox) colBox->SetEnabled(false);
  vecPrg = Vector3(1.0f, 1.0f, 0.0f);
  vecButtonScale = Vector3(0.7f, 0.1f, 0.7f);
  bStartDoubleSpeedPrg = true;
}

void DoubleSpeedPrg::OnDestroy() {
  if (_instance == this) _instance = nullptr;
}

void DoubleSpeedPrg::InitAll() { SetDoubleSpeedPrg(); }

void DoubleSpeedPrg::SetFill(float f) {
  vecPrg = Vector3(1.0f, 1.0f, f);
  if (tranPrg) tranPrg->SetLocalScale(vecPrg);
}

void DoubleSpeedPrg::SetDoubleSpeedPrg() {
  if (!bStartDoubleSpeedPrg) return;
  // A target of 0 or less counts as 1, which keeps the division below defined; 75 kills of 150
  // give 0.5.
  const int64_t max = lPrgMaxDestoryEnemy > 0 ? lPrgMaxDestoryEnemy : 1;
  if (PlayDatas::lDestoryEnemyNum < max) {
    SetFill(static_cast<float>(PlayDatas::lDestoryEnemyNum) / static_cast<float>(max));
    return;
  }
  // Cleared so that later calls return at the guard above and the button opens once per fill.
  bStartDoubleSpeedPrg = false;
  SetFill(1.0f);
  if (PlayDatas::_instance) PlayDatas::_instance->StopAddDestoryEnemyNum();
  else PlayDatas::bStopDestoryEnemyNumAdd = true;
  if (psEFX) psEFX->Play(true);
  if (rendererButtonMesh) rendererButtonMesh->material = matOpen;
  if (colBox) colBox->SetEnabled(true);
}

void DoubleSpeedPrg::PressButton() {
  if (!tranButton) return;
  tranButton->SetLocalScale(vecButtonScale);
  Tweens::Kill(tranButton);
  DOScaleY(tranButton, 1.0f, 0.5f);
}

void DoubleSpeedPrg::CloseDoubleSpeedPrg() {
  // The enabled collider doubles as the ready flag, so a second tap on the same fill does nothing.
  if (!colBox || !colBox->enabled()) return;
  PlayDatas::lDestoryEnemyNum = 0;
  ++BoostStats::speedStarts;
  StopAndClear(psEFX);
  PressButton();
  if (rendererButtonMesh) rendererButtonMesh->material = matClose;
  colBox->SetEnabled(false);
  if (renderDoubleSpeedPrgF) renderDoubleSpeedPrgF->material = matDoubleSpeedOn;
  StartDoubleDoubleSpeed();
  ApplyBoosts();
  if (ADSManager::_instance && ADSManager::_instance->GetVideoReady() && showOffer) showOffer();
}

void DoubleSpeedPrg::DrainOver(float seconds) {
  if (!tranPrg) return;
  // The old drain has to go first: its completion would otherwise end the boost early. If an offer
  // is accepted 6 s into a 15 s drain, the bar stands at 0.6 and takes a further 60 s to empty.
  Tweens::Kill(tranPrg);
  drainEndsAt_ = Time::time() + seconds;
  DOScaleZ(tranPrg, 0.0f, seconds).SetEase(Ease::Linear).OnComplete([this] { StartDoubleSpeedPrg(); });
}

void DoubleSpeedPrg::StartDoubleDoubleSpeed() { DrainOver(fDoubleSpeedTime); }

void DoubleSpeedPrg::ResetDoubleSpeedPrg() { DrainOver(fAdsDoubleSpeedTime); }

void DoubleSpeedPrg::StartDoubleSpeedPrg() {
  if (endOffer) endOffer();
  PlayDatas::lDestoryEnemyNum = 0;
  PlayDatas::bStopDestoryEnemyNumAdd = false;
  bStartDoubleSpeedPrg = true;
  PlayDatas::bIsDoubleSpeed = false;
  if (renderDoubleSpeedPrgF) renderDoubleSpeedPrgF->material = matDoubleSpeedOff;
  ApplyBoosts();
}

int64_t DoubleSpeedPrg::DiscardShare(int32_t nTowerLevel, int64_t lMax) {
  // Float rounding shows in the result: with a target of 150, level 1 gives 3, but level 10 comes
  // to just under 30 and gives 29.
  return capped::TruncToLong(static_cast<float>(nTowerLevel) * 0.02f * static_cast<float>(lMax));
}

void DoubleSpeedPrg::AddPrg(int32_t nTowerLevel) {
  if (PlayDatas::bIsDoubleSpeed) return;
  const int64_t share = DiscardShare(nTowerLevel, lPrgMaxDestoryEnemy);
  if (PlayDatas::_instance) PlayDatas::_instance->AddDestoryEnemyNumOfPrg(share);
  else if (!PlayDatas::bStopDestoryEnemyNumAdd) PlayDatas::lDestoryEnemyNum += share;
  SetDoubleSpeedPrg();
  if (psAddPrgValue) {
    psAddPrgValue->Clear(true);
    psAddPrgValue->Play(true);
  }
}

Vector3 DoubleSpeedPrg::GetSpeedPrgRandomDelPos() {
  PlayDatas::bIsDoubleSpeed = false;
  return tranDelRandomPos ? tranDelRandomPos->position() : transform->position();
}

void DoubleSpeedPrg::RndChooseDelSpeedPrg() {
  Restart(psRndChooseDel);
  RestartFromEmpty();
}

void DoubleSpeedPrg::RestartFromEmpty() {
  if (colBox && colBox->enabled()) {
    StopAndClear(psEFX);
    if (rendererButtonMesh) rendererButtonMesh->material = matClose;
    colBox->SetEnabled(false);
  }
  // A drain left running would complete later and wipe the kills counted since this restart.
  if (tranPrg) Tweens::Kill(tranPrg);
  SetFill(0.0f);
  StartDoubleSpeedPrg();
  SetDoubleSpeedPrg();
}

DoubleSpeedPrg::State DoubleSpeedPrg::state() const {
  // Tested first because bStartDoubleSpeedPrg is false in Ready as well as in Running.
  if (colBox && colBox->enabled()) return State::Ready;
  return bStartDoubleSpeedPrg ? State::Filling : State::Running;
}

float DoubleSpeedPrg::fill() const { return tranPrg ? tranPrg->localScale().z : 0.0f; }

float DoubleSpeedPrg::remaining() const {
  if (state() != State::Running) return 0.0f;
  const float left = drainEndsAt_ - Time::time();
  return left > 0.0f ? left : 0.0f;
}
