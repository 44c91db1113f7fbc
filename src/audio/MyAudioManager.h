#pragma once
// The game's sound manager: its clips and the one-shot operations the rest of the game calls
// (minimal declaration; the audio code extends it and gives the operations their sound).

#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"

class MyAudioManager : public Component {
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

  void Awake() override { _instance = this; }
  void OnDestroy() override {
    if (_instance == this) _instance = nullptr;
  }

  void Spawn2DAudioNoloop(const std::string& /*strPoolname*/, AudioClip* /*audioC*/) {}
  void Spawn2DAudioNoloopOfVolume(const std::string& /*strPoolname*/, AudioClip* /*audioC*/, float /*fVolume*/) {}
  void Spawn2DAudioNoloopAutoMute(const std::string& /*strPoolname*/, AudioClip* /*audioC*/) {}
  void SpawnBulletAudio(const std::string& /*strPoolname*/) {}
  void SpawnEnemyBehitAudio(const std::string& /*strPoolname*/) {}
  void SpawnEnemyDestoryAudio(const std::string& /*strPoolname*/) {}
};
