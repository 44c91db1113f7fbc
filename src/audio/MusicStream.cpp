/*
 * Renders a piece once on a worker thread and serves its samples by position. Prefetch starts the
 * worker, which fills samples_ and then raises ready_. Read gives silence until then, while
 * Prepare waits on done_.
 */
#include "audio/MusicStream.h"

#include <algorithm>
#include <utility>

MusicStream::MusicStream(MusicSpec recipe, int rate) : recipe_(std::move(recipe)), rate_(rate) {}

MusicStream::~MusicStream() {
  // The worker uses this object's members, so it must finish first.
  if (worker_.joinable()) worker_.join();
}

AudioClip MusicStream::Clip(const MusicSpec& recipe, int rate) {
  const AudioClip timing = AudioClip::LengthOnly(recipe.name, SoundSynth::Length(recipe), rate);
  return AudioClip::Streamed(recipe.name, rate, timing.sampleFrames(), std::make_shared<MusicStream>(recipe, rate));
}

void MusicStream::Prefetch() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (started_) return;
  started_ = true;
  worker_ = std::thread([this] {
    AudioClip whole = SoundSynth::Render(recipe_, rate_, /*withSamples=*/true);
    std::lock_guard<std::mutex> done(mutex_);
    samples_ = std::move(whole.samples);
    // Stored after samples_ is filled: from here on Read uses the samples without the lock.
    ready_.store(true, std::memory_order_release);
    done_.notify_all();
  });
}

void MusicStream::Prepare() const {
  Prefetch();
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return ready_.load(std::memory_order_acquire); });
}

void MusicStream::Read(int64_t first, int count, int16_t* out) const {
  if (count <= 0) return;
  if (!ready() || first < 0) {
    std::fill(out, out + count, int16_t{0});
    return;
  }
  const int64_t size = static_cast<int64_t>(samples_.size());
  // With 1000 samples, first 900 and count 256, 100 are copied and 156 zeros follow.
  const int64_t inside = std::clamp<int64_t>(size - first, 0, count);
  if (inside > 0) std::copy_n(samples_.data() + first, inside, out);
  std::fill(out + inside, out + count, int16_t{0});
}
