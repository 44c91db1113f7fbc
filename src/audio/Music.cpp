/*
 * Drives one AudioSource as a looping music player. PlayMusic picks a piece and starts it silent,
 * and a fade towards Volume makes it audible; fading out ends in StopMusic. Awake registers the
 * operations as named calls, so a scene can trigger them by name.
 */
#include "audio/Music.h"

#include <string>

#include "audio/MyAudioManager.h"
#include "engine/random.h"
#include "engine/tween.h"

void Music::Awake() {
  RegisterCall("PlayMusic", [this] { PlayMusic(); });
  RegisterCall("StopMusic", [this] { StopMusic(); });
  RegisterCall("ReplayMusic", [this] { ReplayMusic(); });
  RegisterCall("MinusVolume", [this] { MinusVolume(); });
  RegisterCall("AddVolume", [this] { AddVolume(); });
  RegisterCall("MainUISoundOff", [this] { MainUISoundOff(); });
  RegisterCall("MainUISoundOn", [this] { MainUISoundOn(); });
}

void Music::PlayMusic() {
  if (!MyAudioManager::IsVolumeOn() || !audioSource) return;
  AudioClip* clip = nullptr;
  if (bRandomPlay) {
    if (MUSIC.empty()) return;
    // The drawn number is used directly as an index, so it relies on Range leaving out its upper
    // bound.
    clip = MUSIC[static_cast<size_t>(Random::Cosmetic().Range(0, static_cast<int>(MUSIC.size())))];
  } else {
    if (nStartPlayIndex < 0 || nStartPlayIndex >= static_cast<int>(MUSIC.size())) {
      Debug::LogError("Music: nStartPlayIndex " + std::to_string(nStartPlayIndex) + " is outside the " +
                      std::to_string(MUSIC.size()) + " pieces; nothing played");
      return;
    }
    clip = MUSIC[static_cast<size_t>(nStartPlayIndex)];
  }
  audioSource->clip = clip;
  audioSource->volume = 0.0f;
  audioSource->pitch = Pitch;
  audioSource->loop = true;
  audioSource->Play();
}

void Music::StopMusic() {
  if (audioSource) audioSource->Stop();
}

void Music::ReplayMusic() {
  if (audioSource) audioSource->Play();
}

void Music::MinusVolume() {
  if (!audioSource) return;
  DOFade(audioSource, 0.0f, 1.0f).OnComplete([this] { StopMusic(); });
}

void Music::AddVolume() {
  if (!audioSource) return;
  DOFade(audioSource, Volume, 0.5f);
}

void Music::MainUISoundOff() {
  if (!audioSource) return;
  // Drops a fade still running on this source, so that it does not pull the volume against the
  // fade-out started next.
  Tweens::Kill(audioSource);
  MinusVolume();
}

void Music::MainUISoundOn() {
  if (!audioSource) return;
  Tweens::Kill(audioSource);
  // A source that already has a clip keeps it, so random play draws a new piece here only when
  // none was chosen before.
  if (audioSource->clip) audioSource->Play();
  else PlayMusic();
  DOFade(audioSource, Volume, 0.5f);
}
