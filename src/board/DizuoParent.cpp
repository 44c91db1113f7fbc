/*
 * Carries upgrades and boosts to the towers on the firing bases, and picks and removes a tower for
 * the deletion hazard. The passes walk tranDizuo through Base(i) and skip unset or empty places.
 * SetAllDizuoTowerEFX reads both boost flags afresh from PlayDatas, so it can be repeated after a
 * flag or a tower has changed. Deletion takes two calls: GetDizuoRandomDelTower names a base
 * without touching it, then DelRandomChooseDizuoTower empties that base and its save entry.
 */
#include "board/DizuoParent.h"

#include "board/HebingRect.h"
#include "combat/Tower.h"
#include "core/PlayDatas.h"
#include "core/PoolsManager.h"
#include "engine/pool.h"
#include "save/MyDataManager.h"

namespace {
Tower* TowerOn(HebingRect* base) {
  return base && base->tranInTower ? base->tranInTower->GetComponent<Tower>() : nullptr;
}
}  // namespace

void DizuoParent::Awake() { _instance = this; }

void DizuoParent::OnDestroy() {
  if (_instance == this) _instance = nullptr;
}

void DizuoParent::ResetPower() {
  for (int i = 0; i < static_cast<int>(tranDizuo.size()); ++i)
    if (Tower* t = TowerOn(Base(i))) t->ResetPower();
}

void DizuoParent::ResetSpeed() {
  for (int i = 0; i < static_cast<int>(tranDizuo.size()); ++i)
    if (Tower* t = TowerOn(Base(i))) t->ResetSpeed();
}

void DizuoParent::SetAllDizuoTowerEFX() {
  for (int i = 0; i < static_cast<int>(tranDizuo.size()); ++i) {
    HebingRect* base = Base(i);
    if (!base) continue;
    if (base->tranInTower) {
      // May be null although the base is occupied, so the glow is switched apart from the tower's
      // own boost.
      Tower* t = TowerOn(base);
      if (PlayDatas::bIsDoublePower) {
        base->PlayDoubleEfx();
        if (t) t->SetTowerDoublePower();
      } else {
        base->StopDoubleEfx();
        if (t) t->ResetBackTowerDoublePower();
      }
      if (PlayDatas::bIsDoubleSpeed) {
        base->PlayDoubleSpeedEfx();
        if (t) t->SetTowerDoubleSpeed();
      } else {
        base->StopDoubleSpeedEfx();
        if (t) t->ResetBackTowerDoubleSpeed();
      }
    } else {
      base->StopDoubleSpeedEfx();
      base->StopDoubleEfx();
      base->PlayDizuoNone();
    }
  }
}

GameObject* DizuoParent::GetDizuoRandomDelTower() const {
  int occupied = 0;
  HebingRect* best = nullptr;
  for (int i = 0; i < static_cast<int>(tranDizuo.size()); ++i) {
    HebingRect* b = Base(i);
    if (!b || !b->tranInTower) continue;
    ++occupied;
    // The strict comparison keeps the lower index on a tie: levels 3, 1, 1 give the second base.
    if (!best || b->nTowerLevel < best->nTowerLevel) best = b;
  }
  if (occupied < 2 || !best) return nullptr;
  return best->gameObject;
}

void DizuoParent::DelRandomChooseDizuoTower(GameObject* tIn) {
  HebingRect* b = tIn ? tIn->GetComponent<HebingRect>() : nullptr;
  if (!b) return;
  Pool* pool = PoolsManager::POOL_OBJS;
  // An object already back in the pool must not be despawned again.
  if (pool && b->tranInTower && pool->IsSpawned(b->tranInTower)) pool->Despawn(b->tranInTower);
  b->tranInTower = nullptr;
  b->nTowerLevel = 0;
  b->PlayDizuoNone();
  const int idx = b->SaveIndex();
  // LoadSaveDizuoTower reads -1 as an empty base, so the tower stays gone after a reload.
  if (MyDataManager::_instance && idx >= 0) MyDataManager::_instance->SetDizuoTowerData(idx, -1);
}
