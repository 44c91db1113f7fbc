#include "audio/DelBulletAudio.h"

#include "audio/MyAudioManager.h"

void DelBulletAudio::OnDisable() {
  // Floored at 0: the pool also deactivates players that were never counted (preloaded ones).
  if (MyAudioManager* m = MyAudioManager::_instance)
    if (m->nBulletAuidoNum > 0) --m->nBulletAuidoNum;
}
