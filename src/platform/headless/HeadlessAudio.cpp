/*
 * Keeps a table of simulated voices whose positions move only in Update, so sounds end by elapsed
 * time with no device involved. Play takes a slot from the free list, or appends one, and returns
 * an id packing slot and generation; the other per-voice calls resolve that id and have no effect,
 * or return a neutral value, once the voice has ended. A slot number sits in free_ exactly while
 * its voice is unused, so code that clears used must also push the slot.
 */
#include "platform/headless/HeadlessAudio.h"

#include <algorithm>
#include <cmath>
#include <memory>

std::unique_ptr<AudioBackend> Audio::MakeHeadlessBackend() { return std::make_unique<HeadlessAudio>(); }

namespace {
// Voice ids: slot in the low 16 bits, the slot's generation above, so that an id outlives its voice
// without ever naming a later one.
constexpr int kSlotBits = 16;
constexpr int kSlotMask = (1 << kSlotBits) - 1;
int MakeId(int slot, uint32_t gen) {
  // Only 15 generation bits are kept, so the sign bit stays clear and -1 can mean failure. Slot 3
  // at generation 2 gives 2 * 65536 + 3 = 131075.
  return static_cast<int>(((gen & 0x7fffu) << kSlotBits) | static_cast<uint32_t>(slot));
}
}  // namespace

HeadlessAudio::HeadlessAudio() {
  voices_.reserve(64);
  free_.reserve(64);
}

const HeadlessAudio::Voice* HeadlessAudio::Find(int voice) const {
  if (voice < 0) return nullptr;
  int slot = voice & kSlotMask;
  uint32_t gen = static_cast<uint32_t>(voice) >> kSlotBits;
  if (slot >= static_cast<int>(voices_.size())) return nullptr;
  const Voice& v = voices_[static_cast<size_t>(slot)];
  // The stored generation counts on past 15 bits, so it is masked before the comparison.
  return (v.used && (v.generation & 0x7fffu) == gen) ? &v : nullptr;
}

int HeadlessAudio::Play(const AudioClip& clip, float volume, float pitch, bool loop) {
  // Refusing an empty clip here also keeps the fmod calls in Time and Update from dividing by
  // zero.
  if (clip.length() <= 0.0f || pitch <= 0.0f) return -1;
  int slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    // A slot must fit in 16 bits, so the table stops growing at 65536 voices.
    if (voices_.size() > static_cast<size_t>(kSlotMask)) return -1;
    slot = static_cast<int>(voices_.size());
    voices_.emplace_back();
  }
  Voice& v = voices_[static_cast<size_t>(slot)];
  ++v.generation;
  v.used = true;
  v.paused = false;
  v.loop = loop;
  v.t = 0.0f;
  v.length = clip.length();
  v.pitch = pitch;
  v.volume = std::clamp(volume, 0.0f, 1.0f);
  return MakeId(slot, v.generation);
}

void HeadlessAudio::Stop(int voice) {
  if (Voice* v = Find(voice)) {
    v->used = false;
    free_.push_back(voice & kSlotMask);
  }
}

void HeadlessAudio::Pause(int voice) {
  if (Voice* v = Find(voice)) v->paused = true;
}

void HeadlessAudio::Resume(int voice) {
  if (Voice* v = Find(voice)) v->paused = false;
}

void HeadlessAudio::SetVolume(int voice, float volume) {
  if (Voice* v = Find(voice)) v->volume = std::clamp(volume, 0.0f, 1.0f);
}

bool HeadlessAudio::IsPlaying(int voice) const { return Find(voice) != nullptr; }

float HeadlessAudio::Time(int voice) const {
  const Voice* v = Find(voice);
  if (!v) return 0.0f;
  return v->loop ? std::fmod(v->t, v->length) : std::min(v->t, v->length);
}

float HeadlessAudio::VoiceVolume(int voice) const {
  const Voice* v = Find(voice);
  return v ? v->volume : 0.0f;
}

void HeadlessAudio::Update(float realDt) {
  clock_ += realDt;
  for (size_t i = 0; i < voices_.size(); ++i) {
    Voice& v = voices_[i];
    if (!v.used || v.paused) continue;
    v.t += realDt * v.pitch;
    if (v.loop) {
      // One long frame may span several loops: 2.5 s into a 1 s clip wraps to 0.5.
      if (v.t >= v.length) v.t = std::fmod(v.t, v.length);
    } else if (v.t >= v.length - 1e-6f) {
      // The small tolerance ends a clip whose summed frame times fall just short of its length
      // through rounding.
      v.used = false;
      free_.push_back(static_cast<int>(i));
    }
  }
}

int HeadlessAudio::PlayingCount() const {
  // Paused voices count too, as pausing leaves used set.
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.used; }));
}
