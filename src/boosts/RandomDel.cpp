/*
 * Chooses a target by a weighted roll and destroys it at the end of a timed chain.
 * RandomChooseRandomDel gathers the candidates, rolls, stores the result in delType and the aim in
 * vecSetHitPos, and opens the gates; delayed calls by name then run ShowLine, DelChooseRandomDel
 * and DisableLine, which work from the stored fields. The boards, the map and the bars do the
 * actual removal through their own singletons. Two flags track the show:
 * PlayDatas::bIsShowRandomDel drops at the deletion, showing_ only once the gates are hidden.
 */
#include "boosts/RandomDel.h"

#include "audio/MyAudioManager.h"
#include "board/DizuoParent.h"
#include "board/HebingRect.h"
#include "boosts/BoostStats.h"
#include "board/HebingParent.h"
#include "board/PickTower.h"
#include "boosts/DoublePowerPrg.h"
#include "boosts/DoubleSpeedPrg.h"
#include "combat/Map.h"
#include "core/PlayDatas.h"
#include "core/PoolNames.h"
#include "engine/particles.h"
#include "engine/random.h"
#include "engine/render.h"
#include "engine/tween.h"

namespace {
// kLineDelay counts from the start of the show, while kDeleteDelay and kLineTime both count from
// ShowLine: the deletion falls at 0.7 + 0.3 = 1.0 s and the beams go out at 0.7 + 0.65 = 1.35 s.
constexpr float kGateSwing = 0.2f;
constexpr float kLineDelay = 0.7f;
constexpr float kDeleteDelay = 0.3f;
constexpr float kLineTime = 0.65f;
/// The impact flash stands this far in front of the target, towards the camera.
constexpr float kHitTowardsCamera = 3.0f;

enum class Branch { Dizuo, Hebing, Bar, Money };

// Thresholds are cumulative, so each share is the gap to the one before and the values of a case
// must not decrease. With the defaults and both candidates, rolls 0..24 take the base tower,
// 25..54 the board item, 55..79 a bar and 80..99 money.
Branch BranchOf(const RandomDel& d, bool haveDizuo, bool haveHebing, int32_t r) {
  if (haveDizuo && haveHebing) {
    if (r < d.nChanceDizuo) return Branch::Dizuo;
    if (r < d.nChanceHebing) return Branch::Hebing;
    if (r < d.nChancePrg) return Branch::Bar;
    return Branch::Money;
  }
  if (haveDizuo) {
    if (r < d.nChanceDizuo1) return Branch::Dizuo;
    if (r < d.nChancePrg1) return Branch::Bar;
    return Branch::Money;
  }
  if (haveHebing) {
    if (r < d.nChanceHebing1) return Branch::Hebing;
    if (r < d.nChancePrg1) return Branch::Bar;
    return Branch::Money;
  }
  return r < d.nChancePrg2 ? Branch::Bar : Branch::Money;
}

void PlayClip(AudioClip* MyAudioManager::*clip) {
  if (MyAudioManager* a = MyAudioManager::_instance) a->Spawn2DAudioNoloop(PoolNames::AudioNoLoop, a->*clip);
}
}  // namespace

void RandomDel::Awake() {
  _instance = this;
  BoostStats::Reset();
  vecGateStart1 = Vector3(0.0f, 0.0f, 45.0f);
  vecGateStart2 = Vector3(0.0f, 180.0f, 45.0f);
  vecGateEnd1 = Vector3(0.0f, 0.0f, -90.0f);
  vecGateEnd2 = Vector3(0.0f, 180.0f, -90.0f);
  // These names have to match the strings passed to Invoke and CancelInvoke.
  RegisterCall("ShowLine", [this] { ShowLine(); });
  RegisterCall("DelChooseRandomDel", [this] { DelChooseRandomDel(); });
  RegisterCall("DisableLine", [this] { DisableLine(); });
}

void RandomDel::Start() {
  if (line1) line1->gameObject->SetActive(false);
  if (line2) line2->gameObject->SetActive(false);
}

void RandomDel::OnDestroy() {
  if (_instance == this) _instance = nullptr;
}

const char* RandomDel::DelTypeName(DelType t) {
  switch (t) {
    case DelType::DelDizuoTower: return "DelDizuoTower";
    case DelType::DelHebingTower: return "DelHebingTower";
    case DelType::DelMoney: return "DelMoney";
    case DelType::DelDoublePowerPrg: return "DelDoublePowerPrg";
    case DelType::DelDoubleSpeedPrg: return "DelDoubleSpeedPrg";
  }
  return "DelMoney";
}

RandomDel::DelType RandomDel::Choose(bool haveDizuo, bool haveHebing, int32_t r, int32_t barRoll) const {
  switch (BranchOf(*this, haveDizuo, haveHebing, r)) {
    case Branch::Dizuo: return DelType::DelDizuoTower;
    case Branch::Hebing: return DelType::DelHebingTower;
    case Branch::Bar: return barRoll < 50 ? DelType::DelDoublePowerPrg : DelType::DelDoubleSpeedPrg;
    case Branch::Money: break;
  }
  return DelType::DelMoney;
}

void RandomDel::RandomChooseRandomDel() {
  // A show still waiting for its deletion is settled first, so two quick penalties never share (or
  // lose) one choice.
  if (PlayDatas::bIsShowRandomDel) DelChooseRandomDel();
  // Steps left over from the previous show would act on the new one: a second hazard 0.5 s after
  // the first would get its beams after 0.2 s instead of 0.7 s.
  CancelInvoke("ShowLine");
  CancelInvoke("DelChooseRandomDel");
  CancelInvoke("DisableLine");

  // A tower held in a drag goes back to its place first: it may be the one chosen.
  if (PickTower::_instance) PickTower::_instance->CancelHold();
  PlayDatas::bIsShowRandomDel = true;
  showing_ = true;
  tHebing = HebingParent::_instance ? HebingParent::_instance->GetHebingRandomDelTower() : nullptr;
  tDizuo = DizuoParent::_instance ? DizuoParent::_instance->GetDizuoRandomDelTower() : nullptr;
  const int32_t r = Random::Range(0, 100);
  // Worked out here only to see whether a second roll is needed; Choose repeats it with the same r
  // and so lands on the same branch.
  const Branch b = BranchOf(*this, tDizuo != nullptr, tHebing != nullptr, r);
  const int32_t barRoll = b == Branch::Bar ? Random::Range(0, 100) : 0;
  delType = Choose(tDizuo != nullptr, tHebing != nullptr, r, barRoll);
  ++BoostStats::hazards[static_cast<size_t>(delType)];

  Vector3 aim = transform->position();
  switch (delType) {
    // No null check is needed here or in the next case: BranchOf yields a tower branch only when
    // that candidate exists.
    case DelType::DelDizuoTower: aim = tDizuo->transform()->position(); break;
    case DelType::DelHebingTower: aim = tHebing->transform()->position(); break;
    case DelType::DelMoney:
      if (Map::_instance) aim = Map::_instance->GetRandomDelMoneyPos();
      break;
    case DelType::DelDoublePowerPrg:
      if (DoublePowerPrg::_instance) aim = DoublePowerPrg::_instance->GetPowerPrgRandomDelPos();
      break;
    case DelType::DelDoubleSpeedPrg:
      // More than a lookup: this call also clears bIsDoubleSpeed, before the strike resets the
      // bar.
      if (DoubleSpeedPrg::_instance) aim = DoubleSpeedPrg::_instance->GetSpeedPrgRandomDelPos();
      break;
  }
  ShowRandomDelEFX(aim);
}

void RandomDel::ShowRandomDelEFX(const Vector3& vecHitPos) {
  GameObject* gates[2] = {objGate1, objGate2};
  const Vector3 start[2] = {vecGateStart1, vecGateStart2};
  const Vector3 end[2] = {vecGateEnd1, vecGateEnd2};
  for (int i = 0; i < 2; ++i) {
    if (!gates[i]) continue;
    Transform* t = gates[i]->transform();
    // A closing swing from the last show may still be running, and its completion would hide the
    // gates opened here.
    Tweens::Kill(t);
    t->SetLocalEulerAngles(start[i]);
    gates[i]->SetActive(true);
  }
  for (int i = 0; i < 2; ++i)
    if (gates[i]) DOLocalRotate(gates[i]->transform(), end[i], kGateSwing);
  if (objCore) objCore->SetActive(true);
  vecSetHitPos = vecHitPos;
  if (psStart) psStart->Play(true);
  if (psCore) psCore->Play(true);
  PlayClip(&MyAudioManager::audioRandomDelStart);
  Invoke("ShowLine", kLineDelay);
}

void RandomDel::ShowLine() {
  const Vector3 local = vecSetHitPos - transform->position();
  for (LineRenderer* l : {line1, line2}) {
    if (!l) continue;
    if (l->positionCount() < 2) l->SetPositionCount(2);
    l->SetPosition(1, local);
    l->gameObject->SetActive(true);
  }
  if (tranHitEFXParent) tranHitEFXParent->SetLocalPosition(local);
  if (psHit) {
    Transform* h = psHit->transform;
    // Back to the parent's origin first, since the shift towards the camera below would otherwise
    // add up from show to show.
    h->SetLocalPosition(Vector3(0.0f));
    if (Camera* cam = Camera::main()) h->LookAt(cam->transform->position());
    h->SetPosition(h->position() + h->forward() * kHitTowardsCamera);
    psHit->Play(true);
  }
  PlayClip(&MyAudioManager::audioRandomDelHit);
  Invoke("DisableLine", kLineTime);
  Invoke("DelChooseRandomDel", kDeleteDelay);
}

// Runs from the timer, or directly from RandomChooseRandomDel when a new hazard cuts a show short;
// in that case the beams may not have appeared yet.
void RandomDel::DelChooseRandomDel() {
  GameObject* place = delType == DelType::DelDizuoTower    ? tDizuo
                      : delType == DelType::DelHebingTower ? tHebing
                                                           : nullptr;
  bool box = false;
  // The item is inspected and reported before the switch removes it. An occupied place at level 0
  // means a box, which is reported but not counted as a lost tower.
  if (HebingRect* r = place ? place->GetComponent<HebingRect>() : nullptr) {
    if (r->tranInTower && r->nTowerLevel > 0) ++BoostStats::towersLostToHazard;
    box = r->tranInTower && r->nTowerLevel == 0;
  }
  if (onDeleted) onDeleted(delType, box, vecSetHitPos);
  switch (delType) {
    case DelType::DelDizuoTower:
      if (DizuoParent::_instance) DizuoParent::_instance->DelRandomChooseDizuoTower(tDizuo);
      break;
    case DelType::DelHebingTower:
      if (HebingParent::_instance) HebingParent::_instance->DelRandomChooseHebingTower(tHebing);
      break;
    case DelType::DelMoney:
      if (Map::_instance) Map::_instance->RndChooseDelMoney();
      break;
    case DelType::DelDoublePowerPrg:
      if (DoublePowerPrg::_instance) DoublePowerPrg::_instance->RndChooseDelPowerPrg();
      break;
    case DelType::DelDoubleSpeedPrg:
      if (DoubleSpeedPrg::_instance) DoubleSpeedPrg::_instance->RndChooseDelSpeedPrg();
      break;
  }
  tHebing = nullptr;
  tDizuo = nullptr;
  // Lowered last: a new hazard tests it to see whether a deletion is still owed.
  PlayDatas::bIsShowRandomDel = false;
}

void RandomDel::DisableLine() {
  if (line1) line1->gameObject->SetActive(false);
  if (line2) line2->gameObject->SetActive(false);
  if (psEnd) psEnd->Play(true);
  if (objGate1) objGate1->SetActive(true);
  if (objGate2) objGate2->SetActive(true);
  // The first gate's swing carries the cleanup for both, as the two take the same time; without
  // that gate the cleanup runs at once.
  if (objGate1) DOLocalRotate(objGate1->transform(), vecGateStart1, kGateSwing).OnComplete([this] { DisableGate(); });
  else DisableGate();
  if (objGate2) DOLocalRotate(objGate2->transform(), vecGateStart2, kGateSwing);
}

void RandomDel::DisableGate() {
  if (objGate1) objGate1->SetActive(false);
  if (objGate2) objGate2->SetActive(false);
  if (objCore) objCore->SetActive(false);
  if (psCore) psCore->Stop(true);
  showing_ = false;
}
