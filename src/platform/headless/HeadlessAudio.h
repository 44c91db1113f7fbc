#pragma once
// The sound backend of headless runs and tests: no device, no samples needed, the same timing as the
// sound card would give. A one-shot voice sounds for clip length / pitch seconds of the clock that
// Update advances (the frames' real time); a looping voice sounds until stopped.

#include <cstdint>
#include <vector>

#include "engine/audio.h"

class HeadlessAudio : public AudioBackend {
 public:
  HeadlessAudio();
  const char* name() const override { return "headless"; }
  bool needsSamples() const override { return false; }
  int Play(const AudioClip& clip, float volume, float pitch, bool loop) override;
  void Stop(int voice) override;
  void Pause(int voice) override;
  void Resume(int voice) override;
  void SetVolume(int voice, float volume) override;
  bool IsPlaying(int voice) const override;
  float Time(int voice) const override;
  void SetMasterVolume(float v) override { master_ = v; }
  void Update(float realDt) override;
  int PlayingCount() const override;

  float masterVolume() const { return master_; }
  /// Volume of a sounding voice (0 for a dead one); for tests.
  float VoiceVolume(int voice) const;
  /// Seconds the clock has advanced since creation.
  double clock() const { return clock_; }

 private:
  struct Voice {
    uint32_t generation = 0;
    bool used = false;
    bool paused = false;
    bool loop = false;
    float t = 0.0f;       // seconds into the clip
    float length = 0.0f;  // seconds of clip
    float pitch = 1.0f;
    float volume = 1.0f;
  };
  const Voice* Find(int voice) const;
  Voice* Find(int voice) { return const_cast<Voice*>(static_cast<const HeadlessAudio*>(this)->Find(voice)); }

  std::vector<Voice> voices_;
  std::vector<int> free_;
  float master_ = 1.0f;
  double clock_ = 0.0;
};
