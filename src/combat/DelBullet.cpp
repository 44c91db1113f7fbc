/*
 * Takes a bullet out of flight, ending its look-ahead and resetting it before the despawn; one
 * already back in the pool is ignored, so repeated reports do nothing.
 */
#include "combat/DelBullet.h"

#include "combat/Bullet.h"
#include "core/PoolsManager.h"
#include "engine/physics.h"
#include "engine/pool.h"

void DelBullet::OnTriggerEnter(Collider* other) {
  if (!other || !other->gameObject->CompareTag("Bullet")) return;
  Pool* pool = PoolsManager::POOL_OBJS;
  if (!pool || !pool->IsSpawned(other->gameObject)) return;
  if (Bullet* b = other->gameObject->GetComponent<Bullet>()) {
    b->bStartRay = false;
    b->ReSetBullet();
  }
  pool->Despawn(other->gameObject);
}
