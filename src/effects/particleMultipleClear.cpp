/*
 * Gathers the object's particle effects once, then checks them after every update and despawns the
 * object, or the one set in its place, when none is alive.
 */
#include "effects/particleMultipleClear.h"

#include "core/PoolNames.h"
#include "core/PoolsManager.h"
#include "engine/particles.h"
#include "engine/pool.h"

void particleMultipleClear::BuildList() {
  if (lstPs) return;
  // Set before the search, so a list that stays empty still counts as built.
  lstPs.emplace();
  if (auto* own = gameObject->GetComponent<ParticleSystem>()) {
    lstPs->push_back(own);
    return;
  }
  for (Transform* ch : transform->children())
    if (auto* ps = ch->gameObject->GetComponent<ParticleSystem>()) lstPs->push_back(ps);
}

void particleMultipleClear::OnEnable() { BuildList(); }
void particleMultipleClear::Start() { BuildList(); }

void particleMultipleClear::LateUpdate() {
  if (!lstPs) return;
  for (const ParticleSystem* ps : *lstPs)
    if (ps && ps->IsAlive(true)) return;
  Pool* pool = PoolsManager::POOL_OBJS ? PoolsManager::POOL_OBJS : Pools::Find(PoolNames::POOL);
  if (!pool) return;
  GameObject* target = objDelObj ? objDelObj : gameObject;
  // Only an object the pool counts as spawned is handed back.
  if (pool->IsSpawned(target)) pool->Despawn(target);
}
