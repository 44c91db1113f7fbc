#pragma once
// A generated music piece kept compactly and streamed to the sound device: synthesised on a thread
// of its own the first time it is wanted, held as 16-bit mono samples at the synthesis rate (about
// 1.5 MB a piece, a quarter of what the mixer's own stereo format at twice the rate would take), and
// read a stretch at a time as the device plays it. Nothing is synthesised for a run without sound.
//
//   ClipLibrary::Add(MusicStream::Clip(recipe, 22050));

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/SoundSynth.h"
#include "engine/audio.h"

class MusicStream final : public ClipSource {
 public:
  MusicStream(MusicSpec recipe, int rate);
  ~MusicStream() override;
  MusicStream(const MusicStream&) = delete;
  MusicStream& operator=(const MusicStream&) = delete;

  /// The streamed clip of the piece (named after it, as long as SoundSynth::Length says).
  static AudioClip Clip(const MusicSpec& recipe, int rate);

  void Prefetch() const override;
  bool ready() const override { return ready_.load(std::memory_order_acquire); }
  void Read(int64_t first, int count, int16_t* out) const override;
  /// Synthesises the piece now if no thread has yet, and waits until it is ready.
  void Prepare() const;
  const MusicSpec& recipe() const { return recipe_; }
  int rate() const { return rate_; }
  /// Memory held by the samples once ready (0 before).
  size_t bytes() const { return ready() ? samples_.size() * sizeof(int16_t) : 0; }

 private:
  const MusicSpec recipe_;
  const int rate_;
  mutable std::vector<int16_t> samples_;
  mutable std::atomic<bool> ready_{false};
  mutable std::mutex mutex_;
  mutable std::condition_variable done_;
  mutable bool started_ = false;
  mutable std::thread worker_;
};
