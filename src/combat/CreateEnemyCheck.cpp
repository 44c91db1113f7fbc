/*
 * Sends the next wave, which brings a marker of its own, while the marker that arrived is still
 * out of the pool, then stops that one's walk and returns it.
 */
#include "combat/CreateEnemyCheck.h"

#include "combat/Enemy.h"
#include "combat/EnemyCreater.h"
#include "core/PoolsManager.h"
#include "engine/physics.h"
#include "engine/pool.h"

void CreateEnemyCheck::OnTriggerEnter(Collider* other) {
  if (!other || !other->gameObject->CompareTag("CheckEnemy")) return;
  if (EnemyCreater::_instance) EnemyCreater::_instance->CreateEnemy();
  Pool* pool = PoolsManager::POOL_OBJS;
  GameObject* marker = other->gameObject;
  if (pool && pool->IsSpawned(marker)) {
    if (Enemy* e = marker->GetComponent<Enemy>()) e->Stop();
    pool->Despawn(marker);
  }
}
