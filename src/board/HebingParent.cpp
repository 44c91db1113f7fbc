/*
 * Puts towers and boxes on the merge slots and takes them off again. Each way of creating one
 * first asks FirstFreeSlot for a place and then goes through PlaceTower or PlaceBox, which spawn
 * from the shared pool and record the object on its HebingRect; towers are also written to the
 * save. A money purchase may stop halfway as a chance level-up offer: its slot is then held in
 * nHeldSlot_ until ChanceLevelupTowerADSOK or ChanceLevelUpTowerADSFailed places the tower and
 * raises the price.
 */
#include "board/HebingParent.h"

#include "ads/ADSManager.h"
#include "audio/MyAudioManager.h"
#include "board/HebingRect.h"
#include "combat/Map.h"
#include "combat/Tower.h"
#include "core/ModalScreen.h"
#include "core/PlayDatas.h"
#include "core/PoolNames.h"
#include "core/PoolsManager.h"
#include "engine/pool.h"
#include "engine/random.h"
#include "engine/tween.h"
#include "save/MyDataManager.h"

namespace {
constexpr float kAppearScale = 0.8f;
constexpr float kAppearSeconds = 0.5f;
/// The chance level-up is offered up to this level index (so its tower is at most index 40).
constexpr int32_t kChanceMaxIndex = 39;

// Takes a pointer to the clip member rather than the clip, so the manager is dereferenced after
// its null check.
void PlaySound(AudioClip* MyAudioManager::*clip) {
  if (MyAudioManager* a = MyAudioManager::_instance) a->Spawn2DAudioNoloop(PoolNames::AudioNoLoop, a->*clip);
}
void RaisePrice(int32_t levelIndex) {
  if (MyDataManager::_instance) MyDataManager::_instance->UpgradeBuyTowerMoney(levelIndex);
}
}  // namespace

void HebingParent::Awake() { _instance = this; }

void HebingParent::OnDestroy() {
  if (_instance == this) _instance = nullptr;
}

// Returns the lowest free board position, or -1 when none is left. The held slot still looks
// empty, so it has to be skipped by index or a gift could take the place of a tower already paid
// for.
int HebingParent::FirstFreeSlot() const {
  for (int i = 0; i < static_cast<int>(tranHebingRect.size()); ++i) {
    HebingRect* s = Slot(i);
    if (s && !s->tranInTower && i != nHeldSlot_) return i;
  }
  return -1;
}

void HebingParent::PlaceTower(int32_t levelIndex, int slotIndex) {
  HebingRect* slot = Slot(slotIndex);
  Pool* pool = PoolsManager::POOL_OBJS;
  // The range check protects the index into PoolNames::Tower below.
  if (!slot || !pool || levelIndex < 0 || levelIndex >= PlayDatas::kTowerLevels) return;
  GameObject* g = pool->Spawn(PoolNames::Tower[static_cast<size_t>(levelIndex)]);
  if (!g) return;
  tranT = g;
  Transform* t = g->transform();
  t->SetLocalEulerAngles(Vector3(0.0f));
  t->SetPosition(slot->transform->position());
  // Starts at nothing and grows to 0.8 in half a second; a pooled object may still carry the scale
  // of its last use.
  t->SetLocalScale(Vector3(0.0f));
  if (Tower* tower = g->GetComponent<Tower>()) tower->SetCreateHebingTower();
  DOScale(t, kAppearScale, kAppearSeconds).SetEase(Ease::OutBack);
  slot->tranInTower = g;
  // The slot counts from 1 because 0 means free or a box, while the save keeps the bare index:
  // level index 4 is stored as 5 here and as 4 in the save.
  slot->nTowerLevel = levelIndex + 1;
  slot->PlayBuyTowerEFX();
  if (MyDataManager::_instance) MyDataManager::_instance->SetHebingTowerData(slotIndex, levelIndex);
}

void HebingParent::CreateHebingTower() {
  MyDataManager* data = MyDataManager::_instance;
  const int32_t level = PlayDatas::nChooseTowerIndex;
  // Without save data the price becomes the largest value, so that the purchase is turned down
  // instead of being free.
  const int64_t price = data ? data->GetLstBuyTowerMoney(level) : PlayDatas::lMaxLongValue;
  if (PlayDatas::lAllMoney < price) {
    if (Map::_instance) Map::_instance->PlayNoMoneyAudioEFX();
    return;
  }
  // Paying for a tower that cannot be placed would only lose the money: the purchase is refused
  // before anything is taken, as the menu's purchases are.
  const int slot = FirstFreeSlot();
  if (slot < 0) {
    if (onBoardFull) onBoardFull();
    return;
  }
  PlayDatas::lAllMoney -= price;
  if (Map::_instance) Map::_instance->ShowMoney();
  ADSManager* ads = ADSManager::_instance;
  if (ads && ads->GetVideoReady() && level <= kChanceMaxIndex) {
    if (Random::Range(0, 100) < nChanceLevelUpTower) {
      // The money is already taken at this point. Placing the tower and raising the price are left
      // to the two ChanceLevel handlers, which use this slot index.
      nChanceLevelHebingIndex = slot;
      nHeldSlot_ = slot;
      setChanceLevelUI(level);
      return;
    }
  }
  PlaceTower(level, slot);
  RaisePrice(level);
}

// Takes no money, but the level's price still rises as after a purchase. A full board ends the
// call before the price or the sound.
void HebingParent::CreateHebingTower(int32_t nIndex) {
  const int slot = FirstFreeSlot();
  if (slot < 0) return;
  PlaceTower(nIndex, slot);
  RaisePrice(nIndex);
  PlaySound(&MyAudioManager::audioMoneyBuyTower);
}

void HebingParent::CoinBuyHebingTower(int32_t nBuyTowerIndex) {
  const int slot = FirstFreeSlot();
  if (slot < 0) return;
  PlaceTower(nBuyTowerIndex, slot);
}

void HebingParent::CreateRandomTower(int32_t nIndex) {
  const int slot = FirstFreeSlot();
  if (slot < 0) return;
  PlaceTower(nIndex, slot);
}

// The level is read again from nChooseTowerIndex, so that index must not change while the offer is
// open. With index 7 chosen, a tower of index 8 is placed, and the price of 8 rises, not that of
// 7.
void HebingParent::ChanceLevelupTowerADSOK() {
  const int32_t level = PlayDatas::nChooseTowerIndex + 1;
  nHeldSlot_ = -1;
  PlaceTower(level, nChanceLevelHebingIndex);
  RaisePrice(level);
  ModalScreen::ReleaseBoard();
  PlaySound(&MyAudioManager::audioTowerLevelUp);
}

// The offer brought nothing: the tower originally bought goes into the held slot, and its own
// price rises.
void HebingParent::ChanceLevelUpTowerADSFailed() {
  const int32_t level = PlayDatas::nChooseTowerIndex;
  nHeldSlot_ = -1;
  PlaceTower(level, nChanceLevelHebingIndex);
  RaisePrice(level);
  ModalScreen::ReleaseBoard();
}

bool HebingParent::HaveHebingPlace() const { return FirstFreeSlot() >= 0; }

void HebingParent::PlaceBox(const std::string& poolName) {
  const int slotIndex = FirstFreeSlot();
  HebingRect* slot = Slot(slotIndex);
  Pool* pool = PoolsManager::POOL_OBJS;
  // A full board arrives here as index -1, for which Slot returns null.
  if (!slot || !pool) return;
  GameObject* g = pool->Spawn(poolName);
  if (!g) return;
  tranT = g;
  Transform* t = g->transform();
  t->SetLocalEulerAngles(Vector3(0.0f));
  t->SetPosition(slot->transform->position());
  t->SetLocalScale(Vector3(0.0f));
  DOScale(t, kAppearScale, kAppearSeconds).SetEase(Ease::OutBack);
  slot->tranInTower = g;
  // Level 0 tells a box from a tower. Unlike PlaceTower, nothing is written to the save for it.
  slot->nTowerLevel = 0;
  slot->PlayBuyTowerEFX();
}

void HebingParent::CreateTowerBox2() { PlaceBox(PoolNames::TowerBox2); }
void HebingParent::CreateTowerBox4() { PlaceBox(PoolNames::TowerBox4); }

GameObject* HebingParent::GetHebingRandomDelTower() const {
  int occupied = 0;
  HebingRect* best = nullptr;
  for (int i = 0; i < static_cast<int>(tranHebingRect.size()); ++i) {
    HebingRect* s = Slot(i);
    if (!s || !s->tranInTower) continue;
    ++occupied;
    // A box has level 0 and so beats any tower; among equals the first slot in board order stays
    // chosen.
    if (!best || s->nTowerLevel < best->nTowerLevel) best = s;
  }
  // A board with a single occupied slot is spared, so the hazard cannot take the last piece.
  if (occupied < 2 || !best) return nullptr;
  return best->gameObject;
}

void HebingParent::DelRandomChooseHebingTower(GameObject* tIn) {
  HebingRect* s = tIn ? tIn->GetComponent<HebingRect>() : nullptr;
  if (!s) return;
  Pool* pool = PoolsManager::POOL_OBJS;
  if (pool && s->tranInTower && pool->IsSpawned(s->tranInTower)) pool->Despawn(s->tranInTower);
  s->tranInTower = nullptr;
  s->nTowerLevel = 0;
  const int idx = s->SaveIndex();
  // Clears the saved entry too, or LoadSaveHebingTower would bring the tower back. A slot whose
  // name is not a number has no entry to clear.
  if (MyDataManager::_instance && idx >= 0) MyDataManager::_instance->SetHebingTowerData(idx, -1);
}
