#pragma once
// The game's sound manager: holds the clips, plays every one-shot sound through a pooled sound player
// and plays the background music. Nothing is played while the player has switched sound off
// (bVolume of MyDataManager).
//
// One-shot sounds: a player is taken from the pool at the origin, given the clip and played once; its
// return component puts it back clip length + 0.1 s later. Shots, enemy hits and destroyed enemies
// can come many times a second, so each has a cap on players out at once (10, 15 and 7); a sound over
// the cap is dropped, not queued. Their counters rise at the spawn and fall when the player is
// deactivated (its return to the pool).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/engine.h"

class Pool;

class MyAudioManager final : public Component {
 public:
  static inline MyAudioManager* _instance = nullptr;

  AudioClip* audioUIClick = nullptr;
  AudioClip* audioBullet = nullptr;
  AudioClip* audioEnemyBehit = nullptr;
  AudioClip* audioEnemyDestoy = nullptr;
  AudioClip* audioCoinDrop = nullptr;
  AudioClip* audioFiveMoney = nullptr;
  AudioClip* audioTowerCrash = nullptr;
  AudioClip* audioMoneyBuyTower = nullptr;
  AudioClip* audioTowerLevelUp = nullptr;
  AudioClip* audioPrgBtn = nullptr;
  AudioClip* audioCoinBuyTower = nullptr;
  AudioClip* audioDowngrade = nullptr;
  AudioClip* audioMoveTower = nullptr;
  AudioClip* audioMoneyMoveEnd = nullptr;
  AudioClip* audioTowerBox2 = nullptr;
  AudioClip* audioTowerBox4 = nullptr;
  AudioClip* audioBulletBiu = nullptr;
  AudioClip* audioWarning = nullptr;
  AudioClip* audioRandomDelStart = nullptr;
  AudioClip* audioRandomDelHit = nullptr;
  std::vector<AudioClip*> audioCarsStart;
  std::vector<AudioClip*> audioBGMClip;
  /// The music player.
  AudioSource* audioBGM = nullptr;
  /// Sound players of each counted kind currently out of the pool.
  int32_t nBulletAuidoNum = 0;
  int32_t nEnemyBehitNum = 0;
  int32_t nEnemyDestoryNum = 0;

  void Awake() override;
  void OnDestroy() override;

  // One-shot sounds; strPoolname is the pool item of the player (PoolNames::AudioNoLoop etc.).
  void Spawn2DAudioNoloop(const std::string& strPoolname, AudioClip* audioC);
  void Spawn2DAudioNoloopOfVolume(const std::string& strPoolname, AudioClip* audioC, float fVolume);
  /// Full volume, then a fade to silence over the clip's last fifth.
  void Spawn2DAudioNoloopAutoMute(const std::string& strPoolname, AudioClip* audioC);
  void SpawnBulletAudio(const std::string& strPoolname);
  /// audioEnemyBehit 75 times in 100, audioBulletBiu otherwise.
  void SpawnEnemyBehitAudio(const std::string& strPoolname);
  void SpawnEnemyDestoryAudio(const std::string& strPoolname);

  // Music (also registered as named calls of the same names, for the scene).
  void StartPlayMainBGM();
  /// A random piece, faded in over 1 s; the next random piece follows when it ends.
  void PlayMainBGM();
  void StopMainBGM();
  /// Fades the music out over 2 s, then StopMainBGM.
  void MuteMainBGM();

  /// Sound switched on in the save store (false when there is no store).
  static bool IsVolumeOn();
  /// The pool the sound players come from.
  static Pool* SoundPool();
  /// Takes a player out at the origin and plays `clip` once on it; the caller names the volume
  /// (negative: keep the template's). Null when nothing was played.
  static AudioSource* PlayOneShot(const std::string& strPoolname, AudioClip* clip, float volume);
};
