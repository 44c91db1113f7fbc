/*
 * Swaps the display tower for a pooled one of the chosen level, then places, scales and turns it;
 * a level out of range counts as 0.
 */
#include "board/BuyTowerPosTowerManager.h"

#include "combat/Tower.h"
#include "core/PlayDatas.h"
#include "core/PoolNames.h"
#include "core/PoolsManager.h"
#include "engine/pool.h"

namespace {
constexpr float kDisplayScale = 0.6f;
}

void BuyTowerPosTowerManager::CreateTowerInPos() {
  Pool* pool = PoolsManager::POOL_OBJS;
  if (!pool) return;
  // A tower that has already gone back to the pool must not be despawned a second time.
  if (tranT && pool->IsSpawned(tranT)) pool->Despawn(tranT);
  tranT = nullptr;
  int32_t level = PlayDatas::nChooseTowerIndex;
  if (level < 0 || level >= PlayDatas::kTowerLevels) level = 0;
  GameObject* g = pool->Spawn(PoolNames::Tower[static_cast<size_t>(level)]);
  if (!g) return;
  tranT = g;
  g->transform()->SetPosition(transform->position());
  if (Tower* t = g->GetComponent<Tower>()) t->SetHebingTower();
  g->transform()->SetLocalScale(Vector3(kDisplayScale));
  g->transform()->SetLocalEulerAngles(vecRotate);
}
