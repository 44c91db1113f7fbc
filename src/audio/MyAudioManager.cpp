/*
 * Plays one-shot sounds on pooled players and chains random background pieces. The public spawn
 * calls check the sound setting and any cap, then PlayOneShot takes a player out, starts it and
 * books its return through DelKeepClip. The capped kinds count up here and down in the OnDisable
 * of their own return component, so the two sides must stay paired. PlayMainBGM keeps the music
 * going by invoking itself again after each clip's length.
 */
#include "audio/MyAudioManager.h"

#include "audio/DelBulletAudio.h"
#include "audio/DelEnemyBehitAuido.h"
#include "audio/DelEnemyDestoryAudio.h"
#include "audio/DelKeepClip.h"
#include "core/PoolNames.h"
#include "core/PoolsManager.h"
#include "engine/pool.h"
#include "engine/random.h"
#include "engine/tween.h"
#include "save/MyDataManager.h"

namespace {
// Players go back this long after their clip ends.
constexpr float kReturnMargin = 0.1f;
}  // namespace

void MyAudioManager::Awake() {
  _instance = this;
  nBulletAuidoNum = 0;
  nEnemyBehitNum = 0;
  nEnemyDestoryNum = 0;
  RegisterCall("StartPlayMainBGM", [this] { StartPlayMainBGM(); });
  RegisterCall("PlayMainBGM", [this] { PlayMainBGM(); });
  RegisterCall("StopMainBGM", [this] { StopMainBGM(); });
  RegisterCall("MuteMainBGM", [this] { MuteMainBGM(); });
}

void MyAudioManager::OnDestroy() {
  if (_instance == this) _instance = nullptr;
}

bool MyAudioManager::IsVolumeOn() { return MyDataManager::_instance && MyDataManager::_instance->bVolume; }

Pool* MyAudioManager::SoundPool() {
  // The pool published by PoolsManager comes first; the lookup by name serves while that pointer
  // is null.
  if (PoolsManager::POOL_OBJS) return PoolsManager::POOL_OBJS;
  return Pools::Find(PoolNames::POOL);
}

AudioSource* MyAudioManager::PlayOneShot(const std::string& strPoolname, AudioClip* clip, float volume) {
  if (!clip) return nullptr;  // a clip missing from the scene plays nothing
  Pool* pool = SoundPool();
  if (!pool) return nullptr;
  GameObject* obj = pool->Spawn(strPoolname, Vector3(0.0f), Quat::Identity());
  if (!obj) return nullptr;
  auto* src = obj->GetComponent<AudioSource>();
  auto* del = obj->GetComponent<DelKeepClip>();
  if (!src || !del) {
    Debug::LogError("sound player \"" + strPoolname + "\" lacks an AudioSource or a return component");
    // No delayed return has been booked yet at this point, so the player has to go back at once or
    // it would stay out.
    pool->Despawn(obj);
    return nullptr;
  }
  // Zero counts as a volume to apply; only a negative value leaves the source as it was spawned.
  if (volume >= 0.0f) src->volume = volume;
  src->clip = clip;
  src->loop = false;
  src->Play();
  // A clip of 0.4 s sends its player back after 0.5 s.
  del->SetDelTime(clip->length() + kReturnMargin);
  return src;
}

void MyAudioManager::Spawn2DAudioNoloop(const std::string& strPoolname, AudioClip* audioC) {
  if (!IsVolumeOn()) return;
  PlayOneShot(strPoolname, audioC, 1.0f);
}

void MyAudioManager::Spawn2DAudioNoloopOfVolume(const std::string& strPoolname, AudioClip* audioC, float fVolume) {
  if (!IsVolumeOn()) return;
  PlayOneShot(strPoolname, audioC, fVolume);
}

void MyAudioManager::Spawn2DAudioNoloopAutoMute(const std::string& strPoolname, AudioClip* audioC) {
  if (!IsVolumeOn()) return;
  if (AudioSource* src = PlayOneShot(strPoolname, audioC, 1.0f)) {
    const float len = audioC->length();
    // Players are reused, so a fade left from an earlier use must not act on this sound. For a 2 s
    // clip the new fade waits 1.6 s and then runs 0.4 s.
    Tweens::Kill(src);
    DOFade(src, 0.0f, len * 0.2f).SetDelay(len * 0.8f);
  }
}

void MyAudioManager::SpawnBulletAudio(const std::string& strPoolname) {
  // With nine players out the tenth still passes; at ten the shot is dropped. The pool item named
  // here needs DelBulletAudio as its return component, since that is what lowers this count again.
  if (!IsVolumeOn() || nBulletAuidoNum > 9) return;
  // Counts only a sound that really started, because a failed spawn has no matching place to give
  // back.
  if (PlayOneShot(strPoolname, audioBullet, -1.0f)) ++nBulletAuidoNum;
}

void MyAudioManager::SpawnEnemyBehitAudio(const std::string& strPoolname) {
  if (!IsVolumeOn() || nEnemyBehitNum > 14) return;
  // Drawn only with sound on: from the cosmetic stream, so that the sound setting never changes the game.
  AudioClip* clip = Random::Cosmetic().Range(0, 100) < 75 ? audioEnemyBehit : audioBulletBiu;
  if (PlayOneShot(strPoolname, clip, -1.0f)) ++nEnemyBehitNum;
}

void MyAudioManager::SpawnEnemyDestoryAudio(const std::string& strPoolname) {
  if (!IsVolumeOn() || nEnemyDestoryNum > 6) return;
  if (PlayOneShot(strPoolname, audioEnemyDestoy, -1.0f)) ++nEnemyDestoryNum;
}

void MyAudioManager::StartPlayMainBGM() { Invoke("PlayMainBGM", 0.5f); }

void MyAudioManager::PlayMainBGM() {
  if (!IsVolumeOn() || !audioBGM || audioBGMClip.empty()) return;
  Tweens::Kill(audioBGM);
  audioBGM->volume = 0.0f;
  AudioClip* clip =
      audioBGMClip[static_cast<size_t>(Random::Cosmetic().Range(0, static_cast<int>(audioBGMClip.size())))];
  if (!clip) return;
  audioBGM->clip = clip;
  audioBGM->loop = false;
  audioBGM->Play();
  DOFade(audioBGM, 1.0f, 1.0f);
  // Books the next piece. The early returns above skip this line, so the chain ends there until
  // PlayMainBGM is called again.
  Invoke("PlayMainBGM", clip->length());
}

void MyAudioManager::StopMainBGM() {
  if (!IsVolumeOn()) return;
  if (audioBGM) audioBGM->Stop();
  // Without this the pending call would start another piece after the music was stopped.
  CancelInvoke("PlayMainBGM");
}

void MyAudioManager::MuteMainBGM() {
  if (!IsVolumeOn() || !audioBGM) return;
  Tweens::Kill(audioBGM);
  DOFade(audioBGM, 0.0f, 2.0f).SetEase(Ease::Linear).OnComplete([this] { StopMainBGM(); });
}
