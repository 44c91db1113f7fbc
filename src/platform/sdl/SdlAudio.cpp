/*
 * Plays clips through SDL_mixer on a fixed set of channels and counts each voice's position
 * itself. Play sends a clip that has a source down the streaming path and any other through a
 * cached chunk, then gives the channel's slot a new generation; the returned id packs channel and
 * generation, so calls on a replaced voice do nothing. Positions come from the time passed to
 * Update, while the mixer decides whether a voice still plays. CreateSdlAudioBackend opens the
 * audio subsystem and then the device before building the object, and the destructor closes them
 * in reverse.
 */
#include "platform/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <cstdlib>
#include <filesystem>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace {

constexpr int kChannels = 64;
constexpr int kChannelBits = 8;  // voice id: channel in the low bits, the channel's play count above

class SdlAudio final : public AudioBackend {
 public:
  SdlAudio() : slots_(kChannels) {}
  ~SdlAudio() override {
    Mix_HaltChannel(-1);  // ends the streams too
    // Plain and pitched chunks are both listed in owned_, so pitched_ needs no pass of its own.
    for (Mix_Chunk* c : owned_) Mix_FreeChunk(c);
    if (carrierChunk_) Mix_FreeChunk(carrierChunk_);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  const char* name() const override { return "sdl_mixer"; }
  bool needsSamples() const override { return true; }

  int Play(const AudioClip& clip, float volume, float pitch, bool loop) override {
    if (clip.length() <= 0.0f || pitch <= 0.0f) return -1;
    const int ch = clip.source ? PlayStreamed(clip, pitch, loop) : PlayChunk(clip, pitch, loop);
    if (ch < 0 || ch >= kChannels) return -1;
    Slot& s = slots_[static_cast<size_t>(ch)];
    // Raised once the mixer has picked the channel, so ids of the voice that held it before stop
    // matching.
    ++s.generation;
    s.loop = loop;
    s.paused = false;
    s.t = 0.0f;
    s.length = clip.length();
    s.pitch = pitch;
    // A mixer channel keeps the volume of its last voice, so each play has to set it.
    Mix_Volume(ch, ToMix(volume));
    // 22 generation bits above 8 channel bits leave the sign bit clear. Channel 5 at generation 3
    // gives 3 * 256 + 5 = 773.
    return ch | static_cast<int>((s.generation & 0x3fffffu) << kChannelBits);
  }

  void Stop(int voice) override {
    if (int ch = Channel(voice); ch >= 0) Mix_HaltChannel(ch);
  }
  void Pause(int voice) override {
    if (int ch = Channel(voice); ch >= 0) {
      Mix_Pause(ch);
      slots_[static_cast<size_t>(ch)].paused = true;
    }
  }
  void Resume(int voice) override {
    if (int ch = Channel(voice); ch >= 0) {
      Mix_Resume(ch);
      slots_[static_cast<size_t>(ch)].paused = false;
    }
  }
  void SetVolume(int voice, float volume) override {
    if (int ch = Channel(voice); ch >= 0) Mix_Volume(ch, ToMix(volume));
  }
  bool IsPlaying(int voice) const override {
    int ch = Channel(voice);
    // A matching generation only shows that no later voice took the channel; the mixer knows
    // whether this one has ended.
    return ch >= 0 && Mix_Playing(ch) != 0;
  }
  float Time(int voice) const override {
    int ch = Channel(voice);
    if (ch < 0) return 0.0f;
    const Slot& s = slots_[static_cast<size_t>(ch)];
    // Update goes on adding time after a clip has ended, so a one-shot is held at its length. A
    // loop is folded instead: 2.5 s into a 1 s loop reads 0.5.
    return s.loop ? std::fmod(s.t, s.length) : std::min(s.t, s.length);
  }
  void SetMasterVolume(float v) override { Mix_MasterVolume(ToMix(v)); }
  void Update(float realDt) override {
    for (Slot& s : slots_)
      if (!s.paused) s.t += realDt * s.pitch;
  }
  // Paused channels are included, as the mixer counts them as playing.
  int PlayingCount() const override { return Mix_Playing(-1); }

  // Drops what is cached for the clip: the plain chunk in backendData and the resampled ones in
  // pitched_. The latter are keyed by the clip's address, so they must go before another clip can
  // reuse that address. A streamed voice plays on, since its channel holds the carrier chunk and
  // its Stream shares ownership of the source.
  void ReleaseClip(const AudioClip& clip) override {
    // A chunk may only be freed while no channel plays it.
    for (int ch = 0; ch < kChannels; ++ch) {
      Mix_Chunk* playing = Mix_GetChunk(ch);
      // Mix_GetChunk can still name the last chunk of a channel that has stopped, hence the second
      // test.
      if (!playing || !Mix_Playing(ch)) continue;
      if (playing == clip.backendData) Mix_HaltChannel(ch);
      for (auto& [key, c] : pitched_)
        if (key.first == &clip && c == playing) Mix_HaltChannel(ch);
    }
    if (clip.backendData) Free(static_cast<Mix_Chunk*>(clip.backendData));
    clip.backendData = nullptr;
    for (auto it = pitched_.begin(); it != pitched_.end();) {
      if (it->first.first == &clip) {
        Free(it->second);
        it = pitched_.erase(it);
      } else {
        ++it;
      }
    }
  }

 private:
  // Per-channel state for Time and the id check. The generation carries over from voice to voice,
  // while Play resets the rest.
  struct Slot {
    uint32_t generation = 0;
    bool loop = false;
    bool paused = false;
    float t = 0.0f;
    float length = 0.0f;
    float pitch = 1.0f;
  };

  int PlayChunk(const AudioClip& clip, float pitch, bool loop) {
    Mix_Chunk* chunk = ChunkFor(clip, pitch);
    if (!chunk) return -1;
    // Channel -1 asks for any free channel and a loop count of -1 repeats without end. With no
    // channel free the result is -1, which Play passes on.
    return Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  }

  // A streamed clip plays on an ordinary channel (so volume, pause, halt and the master volume work as
  // for any other), looping a short silent chunk whose every buffer an effect overwrites with the
  // clip's samples, converted to the device's format on the way.
  struct Stream {
    // Shared ownership keeps the samples available to the audio callback even if the clip goes
    // away first.
    std::shared_ptr<const ClipSource> source;
    SDL_AudioStream* convert = nullptr;
    int64_t frames = 0;
    int64_t next = 0;  // next frame of the clip to convert
    bool loop = false;
    std::array<int16_t, 1024> block{};
    ~Stream() {
      if (convert) SDL_FreeAudioStream(convert);
    }
  };

  // Runs as a channel effect inside the mixer's audio callback. It first takes bytes already
  // converted and feeds in another block only when those run short, so output left in the
  // converter carries over to the next call.
  static void FillStream(int /*chan*/, void* out, int len, void* udata) {
    auto* st = static_cast<Stream*>(udata);
    auto* bytes = static_cast<uint8_t*>(out);
    // Until the source is ready the channel sounds silent and the clip waits at its start.
    if (!st->source->ready()) {
      std::memset(bytes, 0, static_cast<size_t>(len));
      return;
    }
    int got = 0;
    while (got < len) {
      const int n = SDL_AudioStreamGet(st->convert, bytes + got, len - got);
      if (n < 0) break;
      got += n;
      if (got >= len) break;
      if (!st->loop && st->next >= st->frames) {
        // With no frames left to feed, the flush releases the last samples the converter was
        // holding back for resampling.
        SDL_AudioStreamFlush(st->convert);
        const int tail = SDL_AudioStreamGet(st->convert, bytes + got, len - got);
        if (tail > 0) got += tail;
        break;
      }
      // Rewinding without a flush lets the converter run straight across the loop's seam.
      if (st->loop && st->next >= st->frames) st->next = 0;
      // A 2500-frame clip is read in blocks of 1024, 1024 and 452 frames.
      const int count =
          static_cast<int>(std::min<int64_t>(static_cast<int64_t>(st->block.size()), st->frames - st->next));
      st->source->Read(st->next, count, st->block.data());
      st->next += count;
      if (SDL_AudioStreamPut(st->convert, st->block.data(), count * static_cast<int>(sizeof(int16_t))) != 0) break;
    }
    // The clip's end or a converter error can leave the buffer short; the remainder becomes
    // silence.
    if (got < len) std::memset(bytes + got, 0, static_cast<size_t>(len - got));
  }

  // The mixer calls this when the channel finishes or is halted, which makes it the one place a
  // registered Stream is freed.
  static void EndStream(int /*chan*/, void* udata) { delete static_cast<Stream*>(udata); }

  // Starts the carrier first and attaches the stream afterwards, because the channel number is
  // known only once playing has begun. Until registration succeeds the unique_ptr owns the Stream,
  // so every early return frees it.
  int PlayStreamed(const AudioClip& clip, float pitch, bool loop) {
    int freq = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&freq, &format, &channels)) return -1;
    // Built once and shared by all streams; for 16-bit stereo it takes 2048 * 2 * 2 = 8192 bytes.
    if (carrier_.empty()) {
      // 2048 frames of silence in the device's format.
      carrier_.assign(static_cast<size_t>(2048 * channels * (SDL_AUDIO_BITSIZE(format) / 8)), 0);
      // The chunk points into carrier_ without copying it, so the vector must not be resized or
      // freed while the chunk is in use.
      carrierChunk_ = Mix_QuickLoad_RAW(carrier_.data(), static_cast<Uint32>(carrier_.size()));
    }
    if (!carrierChunk_) return -1;
    auto st = std::make_unique<Stream>();
    st->source = clip.source;
    st->frames = clip.sampleFrames();
    st->loop = loop;
    // A pitch plays the samples as if made at a proportionally higher rate.
    const int inRate = std::max(1, static_cast<int>(std::lround(clip.frequency * static_cast<double>(pitch))));
    // For a 22050 Hz clip at pitch 1.5 the input rate is given as 33075 Hz, so samples are used up
    // 1.5 times as fast.
    st->convert = SDL_NewAudioStream(AUDIO_S16SYS, 1, inRate, format, static_cast<Uint8>(channels), freq);
    if (!st->convert) {
      Debug::LogError(std::string("sound: cannot stream \"") + clip.name + "\": " + SDL_GetError());
      return -1;
    }
    clip.source->Prefetch();
    // The carrier repeats without end, so a one-shot needs a time limit: a 3 s clip at pitch 2
    // gets 1500 ms.
    const int ms = static_cast<int>(std::ceil(1000.0 * clip.length() / pitch));
    const int ch = loop ? Mix_PlayChannel(-1, carrierChunk_, -1) : Mix_PlayChannelTimed(-1, carrierChunk_, -1, ms);
    if (ch < 0) return -1;
    if (!Mix_RegisterEffect(ch, FillStream, EndStream, st.get())) {
      Mix_HaltChannel(ch);
      return -1;
    }
    st.release();  // the channel's end (EndStream) frees it
    return ch;
  }

  // Maps 0..1 onto the mixer's 0..128, so 0.5 gives 64. The clamp matters below zero too, where
  // Mix_Volume would only report the volume instead of setting it.
  static int ToMix(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

  int Channel(int voice) const {
    if (voice < 0) return -1;
    int ch = voice & ((1 << kChannelBits) - 1);
    if (ch >= kChannels) return -1;
    uint32_t gen = static_cast<uint32_t>(voice) >> kChannelBits;
    // Id 773 splits into channel 5 and generation 3. A match does not mean the channel is still
    // sounding.
    return (slots_[static_cast<size_t>(ch)].generation & 0x3fffffu) == gen ? ch : -1;
  }

  Mix_Chunk* Load(const AudioClip& clip) {
    // Passing the clip through an in-memory WAV leaves the conversion to the device's rate and
    // format to SDL_mixer. The loaded chunk has its own memory, so the bytes may go when this
    // returns.
    std::vector<uint8_t> wav = EncodeWav(clip);
    SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
    Mix_Chunk* c = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!c) {
      Debug::LogError(std::string("sound: cannot load clip \"") + clip.name + "\": " + Mix_GetError());
      return nullptr;
    }
    owned_.push_back(c);
    return c;
  }

  void Free(Mix_Chunk* c) {
    auto it = std::find(owned_.begin(), owned_.end(), c);
    // Taken off the list so that the destructor does not free the chunk a second time.
    if (it != owned_.end()) owned_.erase(it);
    Mix_FreeChunk(c);
  }

  // A clip made without samples (for a headless run) plays as silence of its length.
  static AudioClip WithSamples(const AudioClip& clip) {
    if (clip.hasSamples()) return AudioClip(clip.name, clip.frequency, clip.channels, clip.samples);
    return AudioClip(clip.name, clip.frequency, 1, std::vector<int16_t>(static_cast<size_t>(clip.sampleFrames()), 0));
  }

  Mix_Chunk* ChunkFor(const AudioClip& clip, float pitch) {
    // Pitches within 0.005 of 1 share the clip's plain chunk, which avoids a resampled copy for a
    // difference that small.
    if (std::fabs(pitch - 1.0f) < 0.005f) {
      if (!clip.backendData) clip.backendData = Load(clip.hasSamples() ? clip : WithSamples(clip));
      return static_cast<Mix_Chunk*>(clip.backendData);
    }
    // Rounding to thousandths lets near-equal pitches share a chunk: 1.2499 and 1.2501 both give
    // key 1250.
    const int key = static_cast<int>(std::lround(pitch * 1000.0f));
    auto it = pitched_.find({&clip, key});
    if (it != pitched_.end()) return it->second;
    // Resample linearly to 1/pitch of the length: played at the device rate it sounds `pitch` higher.
    AudioClip src = WithSamples(clip);
    const int ch = src.channels;
    const int inFrames = src.sampleFrames();
    // At pitch 2, 1000 frames become 500, and output frame 10 reads input frame 20. A very short
    // clip still keeps one frame.
    const int outFrames = std::max(1, static_cast<int>(static_cast<double>(inFrames) / pitch));
    std::vector<int16_t> out(static_cast<size_t>(outFrames * ch));
    for (int i = 0; i < outFrames; ++i) {
      double pos = i * static_cast<double>(pitch);
      // Both neighbours are held at the last frame, so the end of the clip never reads past the
      // samples.
      int i0 = std::min(inFrames - 1, static_cast<int>(pos));
      int i1 = std::min(inFrames - 1, i0 + 1);
      // At position 2.5 frames 2 and 3 count half each, so samples 100 and 200 give 150.
      double f = pos - i0;
      for (int c = 0; c < ch; ++c) {
        double a = src.samples[static_cast<size_t>(i0 * ch + c)];
        double b = src.samples[static_cast<size_t>(i1 * ch + c)];
        out[static_cast<size_t>(i * ch + c)] = static_cast<int16_t>(std::lround(a + (b - a) * f));
      }
    }
    Mix_Chunk* c = Load(AudioClip(clip.name, clip.frequency, ch, std::move(out)));
    // A failed load is not cached, so the next play tries again.
    if (c) pitched_[{&clip, key}] = c;
    return c;
  }

  std::vector<Slot> slots_;
  std::vector<Mix_Chunk*> owned_;
  std::vector<uint8_t> carrier_;
  Mix_Chunk* carrierChunk_ = nullptr;
  std::map<std::pair<const AudioClip*, int>, Mix_Chunk*> pitched_;
};

}  // namespace

// Judges from environment variables and device files alone, without opening anything, so true is
// only a hint that opening is worth trying.
bool SoundOutputMayExist() {
  if (const char* driver = std::getenv("SDL_AUDIODRIVER"); driver && *driver) return true;  // chosen by the user
  if (const char* pulse = std::getenv("PULSE_SERVER"); pulse && *pulse) return true;
  std::error_code ec;
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
    const std::filesystem::path dir(run);
    if (std::filesystem::exists(dir / "pulse" / "native", ec) || std::filesystem::exists(dir / "pipewire-0", ec))
      return true;
  }
  // With the error code passed in, a missing directory gives an empty loop instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", ec))
    if (entry.path().filename().string().rfind("pcm", 0) == 0) return true;
  return false;
}

std::unique_ptr<AudioBackend> CreateSdlAudioBackend(std::string* error) {
  auto fail = [error](const std::string& why) -> std::unique_ptr<AudioBackend> {
    if (error) *error = why;
    return nullptr;
  };
  // Without a sound card or a sound server SDL's probe only fails, after waiting on ALSA's hotplug
  // thread for a tenth of a second.
  if (!SoundOutputMayExist()) return fail("no sound card (/dev/snd) and no sound server");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(std::string("SDL audio: ") + SDL_GetError());
  // Buffers of 1024 frames at 44100 Hz last about 23 ms each.
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    std::string why = std::string("SDL_mixer: ") + Mix_GetError();
    // No SdlAudio exists yet whose destructor would do this.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return fail(why);
  }
  // Must match the size of slots_, which Play indexes by channel; the mixer's own default is only
  // 8 channels.
  Mix_AllocateChannels(kChannels);
  return std::make_unique<SdlAudio>();
}
