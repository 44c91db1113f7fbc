#include "audio/DelEnemyDestoryAudio.h"

#include "audio/MyAudioManager.h"

void DelEnemyDestoryAudio::OnDisable() {
  // Floored at 0: the pool also deactivates players that were never counted (preloaded ones).
  if (MyAudioManager* m = MyAudioManager::_instance)
    if (m->nEnemyDestoryNum > 0) --m->nEnemyDestoryNum;
}
