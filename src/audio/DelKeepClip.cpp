/*
 * Schedules a sound player's return to the pool, skipping players the pool no longer has out.
 */
#include "audio/DelKeepClip.h"

#include "audio/MyAudioManager.h"
#include "engine/pool.h"

void DelKeepClip::SetDelTime(float fTime) {
  Pool* pool = MyAudioManager::SoundPool();
  if (pool && pool->IsSpawned(gameObject)) pool->Despawn(gameObject, fTime);
}
