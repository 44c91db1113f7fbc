/*
 * Runs the effects of one place and the merge animation on it. A merge passes through three steps
 * chained by tween callbacks: BeginMerge closes the place to hits and lets two copies clash,
 * SecondStage removes the copies and grows the real tower, and Finish opens the place again. Slots
 * and bases share these steps and differ in the final scale and in onBase, which makes the tower
 * shoot at the end. The merging flag and the static count of merging places change together in
 * SetMerging.
 */
#include "board/HebingRect.h"

#include <charconv>

#include "audio/MyAudioManager.h"
#include "board/DizuoParent.h"
#include "combat/Tower.h"
#include "core/PoolNames.h"
#include "core/PoolsManager.h"
#include "engine/physics.h"
#include "engine/pool.h"
#include "engine/tween.h"

namespace {
constexpr float kHebingScale = 0.8f;
constexpr float kDizuoScale = 1.2f;
constexpr float kCopyRise = 0.3f;
constexpr float kClashOffset = 0.5f;
constexpr float kClashSeconds = 0.3f;
constexpr float kGrowSeconds = 0.5f;
}  // namespace

// Expects k in range and listed[k] set, as At has checked. A change of length drops the whole
// cache; otherwise just entry k is refreshed. A null result is cached as well, so an object
// without the component is not searched again.
HebingRect* HebingRect::Lookup::LookUp(const std::vector<GameObject*>& listed, size_t k) {
  if (seen_.size() != listed.size()) {
    seen_.assign(listed.size(), nullptr);
    places_.assign(listed.size(), nullptr);
  }
  if (seen_[k] != listed[k]) {
    seen_[k] = listed[k];
    places_[k] = listed[k]->GetComponent<HebingRect>();
  }
  return places_[k];
}

void HebingRect::Awake() {
  if (psDizuoOpen) psMain = &psDizuoOpen->main;
}

Collider* HebingRect::hitVolume() const { return gameObject->GetComponent<Collider>(); }

int HebingRect::SaveIndex() const {
  int v = -1;
  const std::string& n = gameObject->name;
  auto r = std::from_chars(n.data(), n.data() + n.size(), v);
  // The whole name must be the number: "7" gives 7, while "7a" or an empty name gives -1.
  if (r.ec != std::errc() || r.ptr != n.data() + n.size()) return -1;
  return v;
}

void HebingRect::PlayDizuoNone() {
  // Both glows must exist, otherwise neither is touched; they are switched as a pair so that one
  // replaces the other.
  if (!psDizuoNone || !psDizuoOpen) return;
  psDizuoOpen->Stop(true);
  psDizuoNone->Play(true);
}

void HebingRect::PlayDizuoOpen() {
  if (!psDizuoNone || !psDizuoOpen) return;
  psDizuoNone->Stop(true);
  psDizuoOpen->Play(true);
}

void HebingRect::PlayDoubleSpeedEfx() {
  if (psDoubleSpeed) psDoubleSpeed->Play(true);
}

void HebingRect::StopDoubleSpeedEfx() {
  if (psDoubleSpeed) psDoubleSpeed->Stop(true);
}

void HebingRect::PlayDoubleEfx() {
  if (!psDizuoOpen) return;
  // Fetched here too, in case psDizuoOpen was not yet set when Awake ran.
  if (!psMain) psMain = &psDizuoOpen->main;
  psMain->startColor = kDoublePowerColor;
}

void HebingRect::StopDoubleEfx() {
  if (!psDizuoOpen) return;
  if (!psMain) psMain = &psDizuoOpen->main;
  psMain->startColor = kNormalColor;
}

void HebingRect::PlayBuyTowerEFX() {
  if (psBuyTower) psBuyTower->Play(true);
}

void HebingRect::PlayLevelUpHebingTowerEFX(int32_t level) { BeginMerge(level, kHebingScale, false); }
void HebingRect::PlayLevelUpDizuoTowerEFX(int32_t level) { BeginMerge(level, kDizuoScale, true); }
void HebingRect::LevelUpHebingEFX() { SecondStage(kHebingScale, false); }
void HebingRect::LevelUpDizuoEFX() { SecondStage(kDizuoScale, true); }
void HebingRect::LeveupHebingFinished() { Finish(false); }
void HebingRect::LeveupDizuoFinished() { Finish(true); }

// A place destroyed in mid-merge gives back its share of the count, which would otherwise never
// return to 0.
void HebingRect::OnDestroy() { SetMerging(false); }

void HebingRect::SetMerging(bool on) {
  // Repeated calls with the same value must not count twice: each place adds at most 1 to
  // mergingPlaces_.
  if (on == merging_) return;
  merging_ = on;
  mergingPlaces_ += on ? 1 : -1;
}

void HebingRect::BeginMerge(int32_t level, float scale, bool onBase) {
  SetMerging(true);
  // With the hit volume off the place cannot be hit until Finish turns it on again.
  if (Collider* c = hitVolume()) c->SetEnabled(false);
  vecCCCPos = transform->position() + Vector3(0.0f, kCopyRise, 0.0f);

  Pool* pool = PoolsManager::POOL_OBJS;
  // The two copies show the level that went into the merge; level index 0 has none below it.
  const int copyLevel = level - 1 < 0 ? 0 : level - 1;
  auto makeCopy = [&]() -> GameObject* {
    if (!pool) return nullptr;
    GameObject* g = pool->Spawn(PoolNames::Tower[static_cast<size_t>(copyLevel)]);
    if (!g) return nullptr;
    g->transform()->SetPosition(vecCCCPos);
    if (Tower* t = g->GetComponent<Tower>()) t->SetHebingTower();
    g->transform()->SetLocalScale(Vector3(scale));
    return g;
  };
  tran1 = makeCopy();
  tran2 = makeCopy();

  // Read once before the tweens start, so both copies swing about the same x. From x = 2 they go
  // to 2.5 and 1.5 and back, 0.3 seconds each way; with the growth of 0.5 seconds the merge lasts
  // 1.1.
  const float x = tran1 ? tran1->transform()->position().x : vecCCCPos.x;
  if (tran1) DOLocalMoveX(tran1->transform(), x + kClashOffset, kClashSeconds).SetLoops(2, LoopType::Yoyo);
  if (tran2) {
    // The callback hangs on the second copy alone, so the next stage starts once and not twice.
    DOLocalMoveX(tran2->transform(), x - kClashOffset, kClashSeconds)
        .SetLoops(2, LoopType::Yoyo)
        .OnComplete(onBase ? TweenCallback([this] { LevelUpDizuoEFX(); })
                           : TweenCallback([this] { LevelUpHebingEFX(); }));
  } else {
    // Without copies (no pool) the clash is skipped, the growth still runs.
    SecondStage(scale, onBase);
  }
}

void HebingRect::SecondStage(float scale, bool onBase) {
  if (psLevelUpTower) {
    psLevelUpTower->Play(true);
    if (MyAudioManager* a = MyAudioManager::_instance)
      a->Spawn2DAudioNoloop(PoolNames::AudioNoLoop, a->audioTowerLevelUp);
  }
  Pool* pool = PoolsManager::POOL_OBJS;
  if (pool) {
    // The copies are borrowed from the pool for the clash and go back before the growth begins.
    if (tran1 && pool->IsSpawned(tran1)) pool->Despawn(tran1);
    if (tran2 && pool->IsSpawned(tran2)) pool->Despawn(tran2);
  }
  // The tower may have been removed during the clash. Finish must still run, or the hit volume
  // would stay off and the place would count as merging.
  if (!tranInTower) {
    Finish(onBase);
    return;
  }
  DOScale(tranInTower->transform(), scale, kGrowSeconds)
      .SetEase(Ease::OutBack)
      .OnComplete(onBase ? TweenCallback([this] { LeveupDizuoFinished(); })
                         : TweenCallback([this] { LeveupHebingFinished(); }));
}

void HebingRect::Finish(bool onBase) {
  // Towers on merge slots stay idle; those on a base begin to shoot here.
  if (onBase && tranInTower) {
    if (Tower* t = tranInTower->GetComponent<Tower>()) t->SetCanShootTower();
    // SetCanShootTower computes the unboosted values; a merge finishing during a boost would
    // otherwise shoot at normal power and speed until the next drop.
    if (DizuoParent::_instance) DizuoParent::_instance->SetAllDizuoTowerEFX();
  }
  if (Collider* c = hitVolume()) c->SetEnabled(true);
  SetMerging(false);
}
