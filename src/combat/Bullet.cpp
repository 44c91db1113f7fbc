#include "combat/Bullet.h"

#include "combat/CombatStats.h"
#include "combat/Enemy.h"
#include "core/PoolsManager.h"
#include "platform/particles.h"
#include "platform/pool.h"
#include "platform/random.h"
#include "platform/render.h"

void Bullet::Awake() {
  lm = LayerMask::NameToLayer("Enemy");
  rig = gameObject->GetComponent<Rigidbody>();
}

void Bullet::SetBullet(int64_t lBulletPower) {
  bStartRay = true;
  nReboundWallAddNum = Random::Range(2, 9);
  ReSetBullet();
  nReboundCount = 0;
  nCrossEnemyCount = 0;
  lPower = lBulletPower;
  // Force mode: acts for the one step it is applied in, so the speed is force x step / mass.
  if (rig) rig->AddForce(transform->forward() * kLaunchForce, ForceMode::Force);
  PlayPs();
  ++CombatStats::bulletsFired;
}

void Bullet::ReSetBullet() {
  for (TrailRenderer* t : trail)
    if (t) t->Clear();
  for (ParticleSystem* p : ps)
    if (p) p->Clear();
  if (rig) {
    rig->SetVelocity(Vector3(0.0f));
    rig->Sleep();
  }
}

void Bullet::PlayPs() {
  for (ParticleSystem* p : ps)
    if (p) p->Play();
}

void Bullet::FixedUpdate() {
  if (!bStartRay || !rig) return;
  vecStart = transform->position();
  vecEnd = vecStart + rig->velocity() * kLookAheadSeconds;
  if (lm < 0) return;
  if (!Physics::Linecast(vecStart, vecEnd, rayHit, 1 << lm)) return;
  if (!rayHit.collider || !rayHit.collider->gameObject->CompareTag("Enemy")) return;
  if (Enemy* e = rayHit.collider->gameObject->GetComponent<Enemy>()) e->CheckBlood(lPower);
}

void Bullet::OnCollisionEnter(const Collision& collision) {
  if (collision.gameObject && collision.gameObject->CompareTag("ReboundWall"))
    nReboundCount += nReboundWallAddNum;
  else
    nReboundCount += 1;
  if (nReboundCount >= kMaxRebound) ReturnIfOut();
}

void Bullet::SetBulletReboundNumAdd() {
  nReboundCount += 1;
  if (nReboundCount >= kMaxRebound) ReturnIfOut();
}

void Bullet::SetBulletCrossEnemy() {
  nCrossEnemyCount += 1;
  if (nCrossEnemyCount >= kMaxCrossEnemy) ReturnIfOut();
}

void Bullet::ReturnIfOut() {
  Pool* pool = PoolsManager::POOL_OBJS;
  if (!pool || !pool->IsSpawned(gameObject)) return;
  bStartRay = false;
  pool->Despawn(gameObject);
}
