/*
 * Turns touch input into board changes by carrying state from press to hold to release. The press
 * stores the kind of touch, the held tower and its starting place; the hold moves the tower and
 * remembers the last object hit beneath it; the release decides from that object what becomes of
 * the tower. A place keeps its tower and level while that tower is being carried, so sending it
 * back restores only position, looks and state. Levels on a place count from 1 with 0 for empty,
 * while saved values and tower indexes are one lower, with -1 for empty.
 */
#include "board/PickTower.h"

#include "audio/MyAudioManager.h"
#include "board/DelTower.h"
#include "board/DizuoParent.h"
#include "board/HebingParent.h"
#include "board/HebingRect.h"
#include "board/MergeBusyCue.h"
#include "combat/MoneyMove.h"
#include "combat/Tower.h"
#include "core/CheckNetwork.h"
#include "core/PlayDatas.h"
#include "core/PoolNames.h"
#include "core/PoolsManager.h"
#include "core/PublicObjsManager.h"
#include "core/UIManager.h"
#include "board/NewLevelCelebration.h"
#include "engine/input.h"
#include "engine/particles.h"
#include "engine/pool.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "save/MyDataManager.h"

namespace {
// Two towers merge only while both are below this level, which keeps the new level index in Merge
// at 49 or less; a pair of level 50 swaps instead.
constexpr int32_t kTopLevel = 50;
constexpr float kPathHeight = 0.1f;

// Takes a pointer to the member rather than the clip, so callers need not check that the audio
// manager exists; without one there is no sound.
void PlaySound(AudioClip* MyAudioManager::*clip) {
  if (MyAudioManager* a = MyAudioManager::_instance) a->Spawn2DAudioNoloop(PoolNames::AudioNoLoop, a->*clip);
}
HebingRect* PlaceOf(GameObject* g) { return g ? g->GetComponent<HebingRect>() : nullptr; }
bool IsPlace(const GameObject* g) { return g && (g->CompareTag("Hebing") || g->CompareTag("Dizuo")); }
bool IsBox(const GameObject* g) { return g && (g->CompareTag("TowerBox2") || g->CompareTag("TowerBox4")); }
Tower* TowerOf(GameObject* g) { return g ? g->GetComponent<Tower>() : nullptr; }
// Sets the world position but the local rotation, so the tower ends up aligned with its own
// parent.
void PutAt(GameObject* tower, const GameObject* place) {
  if (!tower || !place) return;
  tower->transform()->SetPosition(place->transform()->position());
  tower->transform()->SetLocalEulerAngles(Vector3(0.0f));
}
}  // namespace

void PickTower::Awake() {
  _instance = this;
  lm1 = LayerMask::NameToLayer("Ray");
  lm2 = LayerMask::NameToLayer("UI");
  vecPickTowerScale = Vector3(1.0f);
  bIsCreateHebingTower = false;
  // The path has no usable points until InitAll fills it, so that must run before the first refund
  // is sent.
  vecMoneyPath = {};
}

// Clears the pointer only if it is still this object, so a newer instance that has already taken
// over keeps its place.
void PickTower::OnDestroy() {
  if (_instance == this) _instance = nullptr;
}

// An index below zero means the layer was not found and is left out, since shifting by a negative
// count is undefined. Layers 5 and 8, for instance, give 32 + 256 = 288.
int PickTower::RayMask() const {
  int mask = 0;
  if (lm1 >= 0) mask |= 1 << lm1;
  if (lm2 >= 0) mask |= 1 << lm2;
  return mask;
}

// The path leaves the bin along z, crosses to x 1.26, runs up to z 3.06, turns to x 0 and ends at
// the collector. An end whose object is missing falls back to the origin.
void PickTower::InitAll() {
  Vector3 bin(0.0f);
  if (DelTower::_instance) bin = DelTower::_instance->transform->position();
  Vector3 collector(0.0f);
  if (PublicObjsManager::_instance && PublicObjsManager::_instance->tranMoneyCheck)
    collector = PublicObjsManager::_instance->tranMoneyCheck->position();
  vecMoneyPath[0] = Vector3(bin.x, kPathHeight, bin.z);
  vecMoneyPath[1] = Vector3(bin.x, kPathHeight, -2.69f);
  vecMoneyPath[2] = Vector3(1.26f, kPathHeight, -2.69f);
  vecMoneyPath[3] = Vector3(1.26f, kPathHeight, 3.06f);
  vecMoneyPath[4] = Vector3(0.0f, kPathHeight, 3.06f);
  vecMoneyPath[5] = Vector3(collector.x, kPathHeight, collector.z);
}

// Overwrites the shared ray and rayHit, so a caller must use a hit before the next cast. Trigger
// colliders count as hits, and a true result guarantees a collider that callers can dereference.
bool PickTower::CastRay(const Vector3& screenPos) {
  Camera* cam = Camera::main();
  if (!cam) return false;
  ray = cam->ScreenPointToRay(screenPos);
  return Physics::Raycast(ray, rayHit, kRayLength, RayMask(), QueryTriggerInteraction::Collide) && rayHit.collider;
}

void PickTower::Update() {
  // The back key closes the menu as its back button does; only from the play field does it ask
  // whether to quit.
  if (Input::GetKeyDown(KeyCode::Escape)) {
    // Handled ahead of the UI checks below, so the key still works while a dialog is open.
    if (!closeOpenMenu() && UIManager::_instance) UIManager::_instance->ShowExitGameUI();
  }
  // These flags hold back the release as well as the press, so a tower in hand stays in hand until
  // input is handled again or CancelHold runs.
  if (PlayDatas::bIsOpenUI || PlayDatas::bIsOpenCantBuyTowerUI || PlayDatas::bIsShowRandomDel) return;
  // A touch that began on a dialog or button belongs to the UI, not to the board behind it.
  if (UICamera::pressStartedOverUI()) return;
  if (Input::GetMouseButtonDown(0)) {
    // Only the press checks the connection; a drag already under way can still finish after it
    // drops.
    if (!CheckNetwork::IsNetworkReachability()) {
      if (UIManager::_instance) UIManager::_instance->ShowNoNetworkInGameUI();
      return;
    }
    HandlePress();
  }
  // Separate checks rather than a chain, so one frame can run press, hold and release in that
  // order.
  if (Input::GetMouseButton(0)) HandleHold();
  if (Input::GetMouseButtonUp(0)) HandleRelease();
}

void PickTower::HandlePress() {
  // A place in its merge animation has no hit volume; a press on it is answered, not passed on.
  if (Camera* cam = Camera::main(); cam && MergeBusyCue::RefuseUnder(cam->ScreenPointToRay(Input::mousePosition())))
    return;
  if (!CastRay(Input::mousePosition())) return;
  GameObject* hit = rayHit.collider->gameObject;
  if (hit->CompareTag("ShootDirection")) {
    tapType = TapType::ShootDirection;
  } else if (hit->CompareTag("BtnBuyTower") && !bIsCreateHebingTower) {
    // The latch stays up until EndTouch, so one touch buys at most one tower.
    bIsCreateHebingTower = true;
    if (HebingParent::_instance) HebingParent::_instance->CreateHebingTower();
    PlaySound(&MyAudioManager::audioMoneyBuyTower);
  } else if (hit->CompareTag("ShowMenuUI")) {
    setMenuUIAll();
    if (UIManager::_instance) UIManager::_instance->ShowMenuUI();
    PlaySound(&MyAudioManager::audioUIClick);
  } else if (hit->CompareTag("DoublePower") && !PlayDatas::bIsDoublePower) {
    // The flag goes up before the hook, so whatever the hook runs already sees the boost as on.
    PlayDatas::bIsDoublePower = true;
    startDoublePowerPrg();
    PlaySound(&MyAudioManager::audioPrgBtn);
  } else if (hit->CompareTag("DoubleSpeedPrg") && !PlayDatas::bIsDoubleSpeed) {
    PlayDatas::bIsDoubleSpeed = true;
    closeDoubleSpeedPrg();
    PlaySound(&MyAudioManager::audioPrgBtn);
  } else if (hit->CompareTag("RandomBoxPrg")) {
    setRandomBox();
  } else if (IsPlace(hit)) {
    HebingRect* place = PlaceOf(hit);
    if (!place || !place->tranInTower) return;
    GameObject* on = place->tranInTower;
    Pool* pool = PoolsManager::POOL_OBJS;
    if (on->CompareTag("TowerBox2") || on->CompareTag("TowerBox4")) {
      // The tag is read before the despawn, because afterwards the object belongs to the pool
      // again.
      const bool small = on->CompareTag("TowerBox2");
      if (pool && pool->IsSpawned(on)) pool->Despawn(on);
      place->tranInTower = nullptr;
      if (small) create1RndTower();
      else setRandomBox();
      return;
    }
    // Both fields remember the starting place: ReleaseOverPlace and ReturnToOrigin read
    // tranMoveFormParent, while DiscardInBin and a release over neither a place nor the bin read
    // tranRebackPosParent. They must be set together.
    tranRebackPosParent = hit;
    tranMoveFormParent = hit;
    tranPickTower = on;
    on->transform()->SetLocalScale(vecPickTowerScale);
    if (hit->CompareTag("Dizuo")) {
      if (Tower* t = TowerOf(on)) t->PickUpTower();
      place->PlayDizuoNone();
    }
    tapType = TapType::PickUPChooseTower;
  }
}

void PickTower::HandleHold() {
  if (tapType == TapType::ShootDirection) {
    if (!CastRay(Input::mousePosition())) return;
    // A finger that slides off the aiming surface keeps the last aim point; aiming ends only with
    // the touch.
    if (!rayHit.collider->gameObject->CompareTag("ShootDirection")) return;
    PlayDatas::vecShootDirection = rayHit.point;
    if (objShowTarget) objShowTarget->transform()->LookAt(rayHit.point);
    if (!PlayDatas::bIsShootDirection) {
      PlayDatas::bIsShootDirection = true;
      if (objShowTarget) objShowTarget->SetActive(true);
    }
    return;
  }
  if (tapType == TapType::PickUPChooseTower && tranPickTower) {
    const Vector3 screen = Input::mousePosition();
    // On a miss the tower waits at its last position, and the remembered object and screen
    // position stay those of the last hit, which is what the release then uses.
    if (!CastRay(screen)) return;
    GameObject* hit = rayHit.collider->gameObject;
    tranMoveStopPosParent = hit;
    // Only x and z follow the hit, so a tower carried over a point at (1.2, 0.3, -0.5) sits at
    // (1.2, 0.7, -0.5).
    vecPickTowerMovePos = Vector3(rayHit.point.x, kCarryHeight, rayHit.point.z);
    tranPickTower->transform()->SetPosition(vecPickTowerMovePos);
    vecLastRayPos = screen;
    if (hit->CompareTag("Dizuo")) PlayAndMoveTowerShowPosEFX(hit->transform()->position(), false);
    else if (hit->CompareTag("Hebing")) PlayAndMoveTowerShowPosEFX(hit->transform()->position(), true);
    else StopMoveTowerShowPosEFX();
  }
}

// Chooses the outcome from the last object the hold hit, not from a ray at the point of release.
void PickTower::HandleRelease() {
  if (tapType == TapType::PickUPChooseTower && tranPickTower) {
    if (IsPlace(tranMoveStopPosParent)) {
      ReleaseOverPlace();
    } else if (tranMoveStopPosParent && tranMoveStopPosParent->CompareTag("DelTower")) {
      DiscardInBin();
    } else {
      HebingRect* o = PlaceOf(tranRebackPosParent);
      if (o) {
        o->PlayDizuoOpen();
        PutAt(tranPickTower, tranRebackPosParent);
        GiveStateFor(tranPickTower, tranRebackPosParent);
      }
      SetAllDizuoTowerEFX();
      tranRebackPosParent = nullptr;
      tranDrop = nullptr;
      tranPickTower = nullptr;
    }
  }
  // Runs for every release, since aiming and the buy latch need resetting even when no tower was
  // held.
  EndTouch();
}

void PickTower::EndTouch() {
  if (PlayDatas::bIsShootDirection) {
    if (objShowTarget) objShowTarget->SetActive(false);
    PlayDatas::bIsShootDirection = false;
  }
  bIsCreateHebingTower = false;
  StopMoveTowerShowPosEFX();
  tapType = TapType::Null;
}

// Casts once more at the last position that hit something, because the object there may have
// changed since the hold. All outcomes but the merge share the tidying up at the end.
void PickTower::ReleaseOverPlace() {
  if (!CastRay(vecLastRayPos)) {
    ReturnToOrigin();
    tranDrop = nullptr;
    tranPickTower = nullptr;
    return;
  }
  tranDrop = rayHit.collider->gameObject;
  HebingRect* d = PlaceOf(tranDrop);
  HebingRect* o = PlaceOf(tranMoveFormParent);
  // A box can be neither merged nor swapped, so a tower dropped on one goes back, as it does when
  // either place cannot be resolved.
  if ((d && IsBox(d->tranInTower)) || !IsPlace(tranDrop) || !d || !o) {
    ReturnToOrigin();
    tranDrop = nullptr;
    tranPickTower = nullptr;
    return;
  }
  if (!d->tranInTower) {
    PutAt(tranPickTower, tranDrop);
    GiveStateFor(tranPickTower, tranDrop);
    // Levels 3 and 3 merge, 3 and 5 swap, 50 and 50 swap. A tower dropped on its own place also
    // reaches Swap, where exchanging the place with itself simply sets the tower down again.
    Move(d, o);
  } else if (d->nTowerLevel < kTopLevel && o->nTowerLevel < kTopLevel && d != o) {
    if (d->nTowerLevel == o->nTowerLevel) {
      Merge(d, o);
      // Merge refreshes the bases and clears the held tower itself, and the move sound is not
      // played for it.
      return;
    }
    Swap(d, o);
  } else {
    Swap(d, o);
  }
  SetAllDizuoTowerEFX();
  PlaySound(&MyAudioManager::audioMoveTower);
  tranDrop = nullptr;
  tranPickTower = nullptr;
}

void PickTower::CancelHold() {
  if (tapType == TapType::PickUPChooseTower && tranPickTower) {
    tranRebackPosParent = tranMoveFormParent;
    ReturnToOrigin();
  }
  tranRebackPosParent = nullptr;
  tranDrop = nullptr;
  tranPickTower = nullptr;
  EndTouch();
}

// Records nothing, because the drag never changed the saved level. The held pointers are left for
// the caller to clear.
void PickTower::ReturnToOrigin() {
  HebingRect* o = PlaceOf(tranMoveFormParent);
  if (o) {
    o->PlayDizuoOpen();
    PutAt(tranPickTower, tranMoveFormParent);
    GiveStateFor(tranPickTower, tranMoveFormParent);
  }
  SetAllDizuoTowerEFX();
}

// Expects d to be empty and o to hold the carried tower, so they are different places. The level
// must be copied before o is zeroed; a level 7 tower is saved as 6 on d and -1 on o.
void PickTower::Move(HebingRect* d, HebingRect* o) {
  d->tranInTower = tranPickTower;
  d->nTowerLevel = o->nTowerLevel;
  d->PlayDizuoOpen();
  o->tranInTower = nullptr;
  o->nTowerLevel = 0;
  o->PlayDizuoNone();
  Record(o, -1);
  Record(d, d->nTowerLevel - 1);
}

void PickTower::Swap(HebingRect* d, HebingRect* o) {
  // The contents of d are parked in these fields because the next lines overwrite them; this also
  // keeps the exchange correct when d and o are the same place.
  tranChangeT = d->tranInTower;
  nChangeLevelT = d->nTowerLevel;
  d->tranInTower = o->tranInTower;
  d->nTowerLevel = o->nTowerLevel;
  PutAt(d->tranInTower, d->gameObject);
  o->tranInTower = tranChangeT;
  o->nTowerLevel = nChangeLevelT;
  PutAt(o->tranInTower, o->gameObject);
  // Both towers first get the merge-slot state, then those now standing on a base get the shooting
  // state, so a tower that left a base does not go on firing from a slot.
  if (Tower* t = TowerOf(d->tranInTower)) t->SetHebingTower();
  if (Tower* t = TowerOf(o->tranInTower)) t->SetHebingTower();

  const bool oBase = o->gameObject->CompareTag("Dizuo");
  const bool dBase = d->gameObject->CompareTag("Dizuo");
  if (oBase)
    if (Tower* t = TowerOf(o->tranInTower)) t->SetCanShootTower();
  if (dBase)
    if (Tower* t = TowerOf(d->tranInTower)) t->SetCanShootTower();
  Record(o, o->nTowerLevel - 1);
  Record(d, d->nTowerLevel - 1);
  if (oBase) o->PlayDizuoOpen();
  if (dBase) d->PlayDizuoOpen();
}

// Both old towers go back to the pool and a new one is spawned on d. The level of d is
// deliberately not reset with its tower, since the new level is derived from it.
void PickTower::Merge(HebingRect* d, HebingRect* o) {
  Pool* pool = PoolsManager::POOL_OBJS;
  if (pool && o->tranInTower && pool->IsSpawned(o->tranInTower)) pool->Despawn(o->tranInTower);
  o->tranInTower = nullptr;
  o->nTowerLevel = 0;
  o->PlayDizuoNone();
  if (pool && d->tranInTower && pool->IsSpawned(d->tranInTower)) pool->Despawn(d->tranInTower);
  d->tranInTower = nullptr;

  // Two level 3 towers give n = 3, which is the index of the level 4 tower spawned below.
  const int32_t n = d->nTowerLevel;  // old level index + 1: the merged tower's level index
  // Must be read before SetTowerLockState marks the level as unlocked, or no merge would ever
  // count as the first.
  const bool firstOfLevel = MyDataManager::_instance && n >= 0 &&
                            static_cast<size_t>(n) < MyDataManager::_instance->lstBTowerLockState.size() &&
                            !MyDataManager::_instance->lstBTowerLockState[static_cast<size_t>(n)];
  checkAndShowUnlockTower(n + 1);
  if (MyDataManager::_instance) MyDataManager::_instance->SetTowerLockState(n, true);

  tranT = pool ? pool->Spawn(PoolNames::Tower[static_cast<size_t>(n)]) : nullptr;
  if (tranT) {
    PutAt(tranT, d->gameObject);
    if (Tower* t = TowerOf(tranT)) t->SetHebingTower();
    // The new tower starts at zero size and stays invisible until its scale is raised again.
    tranT->transform()->SetLocalScale(Vector3(0.0f));
  }
  d->tranInTower = tranT;
  d->nTowerLevel = n + 1;
  d->PlayDizuoOpen();
  if (d->gameObject->CompareTag("Dizuo")) d->PlayLevelUpDizuoTowerEFX(n);
  else d->PlayLevelUpHebingTowerEFX(n);
  Record(o, -1);
  Record(d, n);
  SetAllDizuoTowerEFX();
  if (firstOfLevel && NewLevelCelebration::_instance) NewLevelCelebration::_instance->Celebrate(n, d->transform);
  tranDrop = nullptr;
  // The carried tower is already back in the pool, so a pointer left here would let a later hold
  // move an object that may be in use elsewhere.
  tranPickTower = nullptr;
}

void PickTower::DiscardInBin() {
  HebingRect* o = PlaceOf(tranRebackPosParent);
  if (!o) return;
  Pool* pool = PoolsManager::POOL_OBJS;
  if (pool && o->tranInTower && pool->IsSpawned(o->tranInTower)) pool->Despawn(o->tranInTower);
  // The refund takes the index and the bin takes the level, 3 and 4 for a level 4 tower, and both
  // must be read before the level is zeroed.
  CreateMoneyMoveObj(o->nTowerLevel - 1);
  if (DelTower::_instance) DelTower::_instance->PlayDelTowerEFXAndAddPrgValue(o->nTowerLevel);
  o->tranInTower = nullptr;
  o->nTowerLevel = 0;
  if (o->gameObject->CompareTag("Dizuo")) o->PlayDizuoNone();
  Record(o, -1);
  SetAllDizuoTowerEFX();
  PlaySound(&MyAudioManager::audioTowerCrash);
}

void PickTower::CreateMoneyMoveObj(int32_t nTowerIndex) {
  Pool* pool = PoolsManager::POOL_OBJS;
  if (!pool || nTowerIndex < 0 || nTowerIndex >= PlayDatas::kTowerLevels) return;
  GameObject* g = pool->Spawn(PoolNames::MoneyMove);
  if (!g) return;
  if (DelTower::_instance) g->transform()->SetPosition(DelTower::_instance->transform->position());
  const int64_t price = MyDataManager::_instance ? MyDataManager::_instance->GetLstBuyTowerMoney(nTowerIndex) : 0;
  // The refund is a twentieth of the price in whole units: 150 gives 7, and a price below 20 gives
  // 0.
  if (MoneyMove* m = g->GetComponent<MoneyMove>()) m->SetMoneyMove(price / 20, vecMoneyPath);
}

// Called on each hold frame that hits a place, so the wanted marker is started only when it is not
// already playing; the other one is cleared first so that just one kind shows.
void PickTower::PlayAndMoveTowerShowPosEFX(const Vector3& vecPos, bool isHebingRect) {
  ParticleSystem* want = isHebingRect ? psShowMoveTowerPosHebing : psShowMoveTowerPosDizuo;
  ParticleSystem* other = isHebingRect ? psShowMoveTowerPosDizuo : psShowMoveTowerPosHebing;
  if (other && other->isPlaying()) {
    other->Clear(true);
    other->Stop(true);
  }
  if (want && !want->isPlaying()) want->Play(true);
  if (tranMoveTowerPos) tranMoveTowerPos->SetPosition(vecPos);
}

void PickTower::StopMoveTowerShowPosEFX() {
  for (ParticleSystem* ps : {psShowMoveTowerPosHebing, psShowMoveTowerPosDizuo}) {
    if (ps && ps->isPlaying()) {
      ps->Clear(true);
      ps->Stop(true);
    }
  }
}

// Expects the level index, or -1 for an empty place. The tag picks which of the two saved lists is
// written, and a place with a negative save index is skipped.
void PickTower::Record(HebingRect* place, int32_t levelIndex) {
  if (!place || !MyDataManager::_instance) return;
  const int idx = place->SaveIndex();
  if (idx < 0) return;
  if (place->gameObject->CompareTag("Hebing")) MyDataManager::_instance->SetHebingTowerData(idx, levelIndex);
  else if (place->gameObject->CompareTag("Dizuo")) MyDataManager::_instance->SetDizuoTowerData(idx, levelIndex);
}

// Any tag other than the two place tags leaves the tower's state as it was.
void PickTower::GiveStateFor(GameObject* tower, const GameObject* place) {
  Tower* t = TowerOf(tower);
  if (!t || !place) return;
  if (place->CompareTag("Dizuo")) t->SetCanShootTower();
  else if (place->CompareTag("Hebing")) t->SetHebingTower();
}

void PickTower::SetAllDizuoTowerEFX() {
  if (DizuoParent::_instance) DizuoParent::_instance->SetAllDizuoTowerEFX();
}
