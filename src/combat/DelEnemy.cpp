#include "combat/DelEnemy.h"

#include "audio/MyAudioManager.h"
#include "combat/CombatStats.h"
#include "combat/Enemy.h"
#include "core/EventsMgr.h"
#include "core/PlayDatas.h"
#include "core/PoolNames.h"
#include "core/PoolsManager.h"
#include "engine/physics.h"
#include "engine/pool.h"

void DelEnemy::OnTriggerEnter(Collider* other) {
  if (!other || !other->gameObject->CompareTag("Enemy")) return;
  Pool* pool = PoolsManager::POOL_OBJS;
  // Enemies of one wave walk abreast and reach the volume in the same physics step. The first one
  // clears them all; the reports of the others then name enemies already back in the pool, and must
  // not run the hazard and the tower stop again.
  if (!other->gameObject->activeInHierarchy() || (pool && !pool->IsSpawned(other->gameObject))) return;

  PlayDatas* play = PlayDatas::_instance;
  if (play) {
    MyAudioManager* audio = MyAudioManager::_instance;
    for (auto& lane : play->lstTranLine) {
      if (lane.empty()) continue;
      for (GameObject* obj : lane) {
        if (Enemy* e = obj->GetComponent<Enemy>()) {
          e->Stop();
          e->PlayDestoryEFX();
        }
        if (audio) audio->SpawnEnemyDestoryAudio(PoolNames::AudioEnemyDestory);
        if (pool && pool->IsSpawned(obj)) pool->Despawn(obj);
        ++CombatStats::enemiesCleared;
      }
      lane.clear();
    }
  }
  ++CombatStats::enemiesReachedEnd;
  startHazard();
  EventsMgr::GetInstance()->TriigerEvent(eEventsKey::StopTower, nullptr);
  if (play) play->ResetEnemyMoveSpeedTime();
}
