/*
 * Refills the merge slots from the save list, matching entries to slots by position and spawning a
 * pooled tower for each valid level index.
 */
#include "board/LoadHebingTower.h"

#include <algorithm>

#include "board/HebingRect.h"
#include "combat/Tower.h"
#include "core/PlayDatas.h"
#include "core/PoolNames.h"
#include "core/PoolsManager.h"
#include "engine/pool.h"
#include "save/MyDataManager.h"

void LoadHebingTower::LoadSaveHebingTower() {
  MyDataManager* data = MyDataManager::_instance;
  Pool* pool = PoolsManager::POOL_OBJS;
  if (!data || !pool) return;
  const auto& saved = data->lstNHebingTowerIndex;
  // The shorter list sets the limit, so neither is read past its end.
  const size_t n = std::min(saved.size(), tranHebing.size());
  for (size_t i = 0; i < n; ++i) {
    const int32_t level = saved[i];
    // An empty or invalid entry leaves its slot untouched; no empty look is started here as it is
    // for a base.
    if (level < 0 || level >= PlayDatas::kTowerLevels) continue;
    HebingRect* slot = tranHebing[i] ? tranHebing[i]->GetComponent<HebingRect>() : nullptr;
    if (!slot) continue;
    GameObject* g = pool->Spawn(PoolNames::Tower[static_cast<size_t>(level)]);
    if (!g) continue;
    g->transform()->SetLocalEulerAngles(Vector3(0.0f));
    g->transform()->SetPosition(slot->transform->position());
    if (Tower* t = g->GetComponent<Tower>()) t->SetHebingTower();
    slot->tranInTower = g;
    // One above the saved index, as PlaceTower does it.
    slot->nTowerLevel = level + 1;
  }
}
