#pragma once
// Sound: clips, audio sources (a component that plays one clip at a time), the global listener volume
// and the backend behind them. Two backends: the headless one keeps every timing (a one-shot source
// stops playing clip length / pitch real seconds after Play) without opening any device; the SDL_mixer
// one plays the same voices on the sound card. The app picks the backend once, at start-up.
//
// Clips are made in code (see ClipLibrary); a clip made for the headless backend may carry no samples
// at all, only its length, because nothing is ever heard.
//
//   src->clip = clip; src->loop = false; src->volume = 0.5f; src->Play();
//   AudioListener::volume = 0.0f;   // silences everything already playing
//
// Audio runs on real (unscaled) time, like a sound card: the game's time scale does not change pitch.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/engine.h"
#include "engine/tween.h"

/// Samples made while a clip plays, for pieces too long to keep whole in memory. Mono 16-bit PCM at
/// the clip's frequency. Read may be called from the sound device's thread.
class ClipSource {
 public:
  virtual ~ClipSource() = default;
  /// Starts any preparation the samples need (on a thread of its own); Read gives silence until
  /// ready() turns true.
  virtual void Prefetch() const {}
  virtual bool ready() const { return true; }
  /// Frames [first, first + count) into `out`; frames past the end are silence.
  virtual void Read(int64_t first, int count, int16_t* out) const = 0;
};

/// A sound: mono or stereo 16-bit PCM at `frequency` samples per second, or only a length, or a
/// mono source that makes its samples while it plays.
class AudioClip {
 public:
  AudioClip() = default;
  AudioClip(std::string name, int frequency, int channels, std::vector<int16_t> samples);
  /// A clip with a length and no samples (headless).
  static AudioClip LengthOnly(std::string name, float seconds, int frequency = 22050);
  /// A mono clip of `frames` frames whose samples come from `source` as it plays.
  static AudioClip Streamed(std::string name, int frequency, int frames, std::shared_ptr<const ClipSource> source);

  std::string name;
  int frequency = 22050;
  int channels = 1;
  std::vector<int16_t> samples;  // interleaved when stereo

  /// Seconds.
  float length() const { return length_; }
  int sampleFrames() const { return frames_; }
  bool hasSamples() const { return !samples.empty(); }
  /// Set on a streamed clip (which then holds no samples).
  std::shared_ptr<const ClipSource> source;

  /// Backend-owned decoded form (e.g. a mixer chunk); created on first play.
  mutable void* backendData = nullptr;

 private:
  float length_ = 0.0f;
  int frames_ = 0;
};

/// Where sound goes. Voice ids are backend-defined, never reused while a source could still hold one;
/// -1 is "no voice". Every call with a dead voice id is ignored.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual const char* name() const = 0;
  /// True when clips must carry samples (a device is open).
  virtual bool needsSamples() const = 0;
  virtual int Play(const AudioClip& clip, float volume, float pitch, bool loop) = 0;
  virtual void Stop(int voice) = 0;
  virtual void Pause(int voice) = 0;
  virtual void Resume(int voice) = 0;
  virtual void SetVolume(int voice, float volume) = 0;
  virtual bool IsPlaying(int voice) const = 0;
  /// Seconds into the clip.
  virtual float Time(int voice) const = 0;
  /// 0..1, applied on top of every voice.
  virtual void SetMasterVolume(float v) = 0;
  /// Advances the backend's clock by real seconds (once a frame).
  virtual void Update(float realDt) = 0;
  /// Voices currently sounding (for tests and reports).
  virtual int PlayingCount() const = 0;
  /// The clip is going away: drop any decoded form of it.
  virtual void ReleaseClip(const AudioClip&) {}
};

struct Audio {
  /// The backend in use; a headless one until the app installs another.
  static AudioBackend& backend();
  /// Installs a backend (null: a fresh headless one). Sources playing on the old one are stopped.
  static void SetBackend(std::unique_ptr<AudioBackend> b);
  /// A fresh headless backend: no device, voices timed by the clock. Defined beside that backend
  /// (platform/headless), which the engine library links, so the runtime names no backend.
  static std::unique_ptr<AudioBackend> MakeHeadlessBackend();
};

/// The global listener volume. `AudioListener::volume = 0.0f` mutes everything, now and later.
struct ListenerVolume {
  ListenerVolume& operator=(float v);
  operator float() const { return value_; }  // NOLINT: reads like a float field
 private:
  float value_ = 1.0f;
};
struct AudioListener {
  static inline ListenerVolume volume;
};

/// Plays one clip at a time. Fields may be written at any time; volume changes reach a playing voice
/// by the end of the frame. Deactivating or destroying the object stops it.
class AudioSource final : public Component {
 public:
  AudioSource();
  ~AudioSource() override;

  AudioClip* clip = nullptr;
  float volume = 1.0f;  // 0..1
  float pitch = 1.0f;   // playback rate; > 0
  bool loop = false;
  bool playOnAwake = false;
  bool mute = false;

  void Play();
  void Stop();
  void Pause();
  void UnPause();
  bool isPlaying() const;
  /// Seconds into the clip (0 when stopped).
  float time() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  /// Pushes a changed volume or mute to the playing voice (the audio system calls it every frame).
  void SyncVoice();
  int voice() const { return voice_; }

 private:
  friend class AudioSystem;
  int voice_ = -1;
  uint32_t epoch_ = 0;                   // the backend the voice belongs to (Audio::SetBackend bumps it)
  class AudioSystem* system_ = nullptr;  // the one it is registered with
  bool inVoiced_ = false;                // in that system's list of sources holding a voice
  bool paused_ = false;
  float sentVolume_ = -1.0f;
};

/// Volume fade of a source, as a tween whose target is the source: Tweens::Kill(source) stops it.
Tween DOFade(AudioSource* source, float endVolume, float duration);

/// Per-world audio service: advances the backend clock and keeps voices in step with their sources.
/// Only sources that hold a voice are visited each frame: the many idle ones of pooled sounds cost
/// nothing.
class AudioSystem : public WorldSystem {
 public:
  void OnPlatformEvents(float realDt) override;
  void OnEndOfFrame(float dt) override;
  void OnComponentDestroyed(Component* c) override;
  void Register(AudioSource* s);
  void Unregister(AudioSource* s);
  /// Sources visited this frame: those that were given a voice and have not been stopped since.
  size_t voicedCount() const { return voiced_.size(); }

 private:
  friend class AudioSource;
  void AddVoiced(AudioSource* s);
  std::vector<AudioSource*> sources_;
  std::vector<AudioSource*> voiced_;
};

/// Named clips of the process (they outlive worlds, so tests and restarts do not remake them).
class ClipLibrary {
 public:
  /// Adds or replaces the clip of that name; returns the stored clip (its address is stable).
  static AudioClip* Add(AudioClip clip);
  /// Null when absent.
  static AudioClip* Get(std::string_view name);
  static bool Has(std::string_view name) { return Get(name) != nullptr; }
  static std::vector<std::string> Names();
  static void Clear();
};

/// A clip as a RIFF WAVE file in memory (16-bit PCM), e.g. for a mixer that loads from memory.
std::vector<uint8_t> EncodeWav(const AudioClip& clip);
