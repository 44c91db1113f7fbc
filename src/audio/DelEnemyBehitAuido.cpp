#include "audio/DelEnemyBehitAuido.h"

#include "audio/MyAudioManager.h"

void DelEnemyBehitAuido::OnDisable() {
  // Floored at 0: the pool also deactivates players that were never counted (preloaded ones).
  if (MyAudioManager* m = MyAudioManager::_instance)
    if (m->nEnemyBehitNum > 0) --m->nEnemyBehitNum;
}
