/*
 * Builds the play scene on an empty board and cancels the spawner's pending wave, so that a test
 * decides what is on the field. Enemies and bullets come from the game's own pool, and each enemy
 * is also entered in its lane's list in PlayDatas. The test then advances time with Steps or Run
 * and can count what is still out of the pool.
 */
#include "support/CombatWorld.h"

#include <gtest/gtest.h>

#include "combat/Bullet.h"
#include "combat/EnemyCreater.h"
#include "core/PlayDatas.h"
#include "core/PoolNames.h"
#include "core/PoolsManager.h"
#include "engine/pool.h"

namespace combattest {

float LaneX(int lane) { return testsupport::Assets()["combat"]["lanes"]["x"][static_cast<size_t>(lane)].Float(); }

CombatWorld::CombatWorld(uint64_t seed) {
  // The lists must be stored before PlayWorld is built, since it builds the scene on this store.
  store_.SaveIntList("HebingTowerIndex", std::vector<int32_t>(10, -1));
  store_.SaveIntList("DizuoTowerIndex", std::vector<int32_t>(5, -1));
  play_ = std::make_unique<testsupport::PlayWorld>(store_, seed);
  // The first wave is due 0.5 s after start; the tests send their own.
  if (EnemyCreater::_instance) EnemyCreater::_instance->CancelInvoke("CreateEnemy");
}

Pool& CombatWorld::pool() { return *PoolsManager::POOL_OBJS; }

Enemy* CombatWorld::SpawnEnemy(const std::string& name, int lane, int64_t health, float z) {
  GameObject* g = pool().Spawn(name, Vector3(LaneX(lane), 0.0f, z), Quat::Identity());
  EXPECT_NE(g, nullptr) << name;
  if (!g) return nullptr;
  Enemy* e = g->GetComponent<Enemy>();
  e->SetEnemy(4.0f, health, lane);
  // Stop follows SetEnemy, which has just been given a speed of 4.
  e->Stop();
  PlayDatas::_instance->lstTranLine[static_cast<size_t>(lane)].push_back(g);
  return e;
}

Bullet* CombatWorld::Fire(int level, const Vector3& pos, float yawDegrees, int64_t power) {
  // Levels count from 1 and the name table from 0, so level 1 takes entry 0; level 0 would index
  // out of range.
  GameObject* g = pool().Spawn(PoolNames::Bullet[static_cast<size_t>(level - 1)]);
  g->transform()->SetLocalEulerAngles(Vector3(0.0f, yawDegrees, 0.0f));
  g->transform()->SetPosition(pos);
  Bullet* b = g->GetComponent<Bullet>();
  b->SetBullet(power);
  return b;
}

void CombatWorld::Steps(int n) {
  for (int i = 0; i < n; ++i) world().Tick(0.02f);
}

int CombatWorld::Out(const std::string& name) { return pool().SpawnedCount(name); }

}  // namespace combattest
