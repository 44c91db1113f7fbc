#include "combat/Bullet.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "combat/CombatStats.h"
#include "combat/Enemy.h"
#include "core/PlayDatas.h"
#include "core/PoolsManager.h"
#include "engine/particles.h"
#include "engine/pool.h"
#include "engine/random.h"
#include "engine/render.h"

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

namespace {
/// Ground positions of the enemies the look-ahead cast can hit (those on the "Enemy" layer), taken
/// once per fixed step for every bullet of that step: nothing moves an enemy or changes the lanes
/// during the FixedUpdate phase (enemies walk in the tween phase and die in contact callbacks).
/// Kept in ascending z (the y of each entry), so that a bullet looks only at the band of the field
/// its look-ahead spans.
struct EnemySpots {
  uint64_t step = 0;  // World::fixedStepSerial the spots were taken at
  size_t listed = 0;  // enemies in the lanes then, a guard against a change all the same
  int layer = -1;
  std::vector<Vector2> xz;
};

const std::vector<Vector2>& SpotsNow(const PlayDatas& play, int layer) {
  static EnemySpots spots;
  const World* w = World::Current();
  const uint64_t step = w ? w->fixedStepSerial() : 0;
  size_t listed = 0;
  for (const auto& lane : play.lstTranLine) listed += lane.size();
  if (step != 0 && spots.step == step && spots.listed == listed && spots.layer == layer) return spots.xz;
  spots.step = step;
  spots.listed = listed;
  spots.layer = layer;
  // Room for far more enemies than a field holds, so that taking the spots never allocates mid-play.
  if (spots.xz.capacity() < 1024) spots.xz.reserve(1024);
  spots.xz.clear();
  for (const auto& lane : play.lstTranLine)
    for (const GameObject* e : lane) {
      if (e->layer != layer) continue;
      const Vector3 p = e->transform()->position();
      // A spot that is not a number is near nothing; leaving it out keeps the order strict.
      if (std::isnan(p.x) || std::isnan(p.z)) continue;
      spots.xz.emplace_back(p.x, p.z);
    }
  std::sort(spots.xz.begin(), spots.xz.end(), [](const Vector2& l, const Vector2& r) { return l.y < r.y; });
  return spots.xz;
}

/// Whether any living enemy that the look-ahead cast can report (one on `layer`) stands within
/// kEnemyReach of the segment in the ground plane. Cheaper than the line cast it guards: enemies of
/// other layers (big and growing ones) are never hit by it, and farther ones cannot be.
bool EnemyNear(const Vector3& a, const Vector3& b, int layer) {
  const PlayDatas* play = PlayDatas::_instance;
  if (!play) return true;  // no lane lists to go by: let the cast decide
  const Vector2 start(a.x, a.z);
  const Vector2 along(b.x - a.x, b.z - a.z);
  const float len2 = glm::dot(along, along);
  const float inv = len2 > 1e-12f ? 1.0f / len2 : 0.0f;
  // A bound around the whole segment first: most enemies are far from most bullets.
  constexpr float reach = Bullet::kEnemyReach;
  const Vector2 lo = glm::min(start, start + along) - reach;
  const Vector2 hi = glm::max(start, start + along) + reach;
  const std::vector<Vector2>& spots = SpotsNow(*play, layer);
  auto it = std::lower_bound(spots.begin(), spots.end(), lo.y, [](const Vector2& p, float z) { return p.y < z; });
  for (; it != spots.end() && !(it->y > hi.y); ++it) {
    const Vector2& p = *it;
    if (p.x < lo.x || p.x > hi.x) continue;
    const float t = std::clamp(glm::dot(p - start, along) * inv, 0.0f, 1.0f);
    const Vector2 d = p - (start + along * t);
    if (glm::dot(d, d) <= reach * reach) return true;
  }
  return false;
}
}  // namespace

void Bullet::FixedUpdate() {
  if (!bStartRay || !rig) return;
  vecStart = transform->position();
  vecEnd = vecStart + rig->velocity() * kLookAheadSeconds;
  if (lm < 0) return;
  if (!EnemyNear(vecStart, vecEnd, lm)) return;
  if (!Physics::Linecast(vecStart, vecEnd, rayHit, 1 << lm)) return;
  if (!rayHit.collider || !rayHit.collider->gameObject->CompareTag("Enemy")) return;
  if (Enemy* e = rayHit.collider->gameObject->GetComponent<Enemy>()) e->CheckBlood(lPower);
}

void Bullet::OnCollisionEnter(const Collision& collision) {
  if (collision.gameObject && collision.gameObject->CompareTag("ReboundWall")) nReboundCount += nReboundWallAddNum;
  else nReboundCount += 1;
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
