/*
 * Rebuilds the firing bases from the save list by spawning a pooled tower for each valid entry,
 * setting it shooting and recording it on the base whose position in tranDizuo matches the entry.
 */
#include "board/LoadDizuoTower.h"

#include <algorithm>

#include "board/HebingRect.h"
#include "combat/Tower.h"
#include "core/PlayDatas.h"
#include "core/PoolNames.h"
#include "core/PoolsManager.h"
#include "engine/pool.h"
#include "save/MyDataManager.h"

void LoadDizuoTower::LoadSaveDizuoTower() {
  MyDataManager* data = MyDataManager::_instance;
  Pool* pool = PoolsManager::POOL_OBJS;
  // The save data and the pool must both exist before this call; otherwise nothing is restored.
  if (!data || !pool) return;
  const auto& saved = data->lstNDizuoTowerIndex;
  // The scene has exactly as many bases as the list should have entries; extra entries have no
  // place to go and are skipped.
  const size_t n = std::min(saved.size(), tranDizuo.size());
  for (size_t i = 0; i < n; ++i) {
    HebingRect* base = tranDizuo[i] ? tranDizuo[i]->GetComponent<HebingRect>() : nullptr;
    if (!base) continue;
    const int32_t level = saved[i];
    // Covers -1 for an empty base and also keeps a value outside the level range from indexing
    // PoolNames::Tower.
    if (level < 0 || level >= PlayDatas::kTowerLevels) {
      base->PlayDizuoNone();
      continue;
    }
    GameObject* g = pool->Spawn(PoolNames::Tower[static_cast<size_t>(level)]);
    if (!g) continue;
    g->transform()->SetLocalEulerAngles(Vector3(0.0f));
    g->transform()->SetPosition(base->transform->position());
    if (Tower* t = g->GetComponent<Tower>()) t->SetCanShootTower();
    base->tranInTower = g;
    // Saved entry 0 is a real tower and becomes level 1, since 0 on the base means no tower.
    base->nTowerLevel = level + 1;
    base->PlayDizuoOpen();
  }
}
