#pragma once
// A stand-alone looping music player for scenes that want one piece (or a random one of several)
// with fades in and out. Its operations are also named calls of the same names, for scene binding.

#include <cstdint>
#include <vector>

#include "engine/audio.h"
#include "engine/engine.h"

class Music final : public Component {
 public:
  AudioSource* audioSource = nullptr;
  std::vector<AudioClip*> MUSIC;
  bool bRandomPlay = false;
  bool bPlayAwake = false;  // not read: what starts the music is up to the scene
  int32_t nStartPlayIndex = 0;
  float fDelayTime = 0.0f;  // not read
  float Volume = 1.0f;
  float Pitch = 1.0f;

  void Awake() override;

  /// Starts the chosen piece looping at volume 0 (AddVolume or MainUISoundOn brings it up).
  void PlayMusic();
  void StopMusic();
  void ReplayMusic();
  /// Fades out over 1 s, then stops.
  void MinusVolume();
  /// Fades to Volume over 0.5 s.
  void AddVolume();
  void MainUISoundOff();
  void MainUISoundOn();
};
