// A streamed clip reaches the sound device as its samples: SDL's file-writing audio driver stands in
// for a sound card, and what it wrote is read back. A source that is not ready yet sounds silent.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "platform/sdl/SdlAudio.h"
#include "support/ScopedSwitch.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

namespace {

/// A constant level, silent until `ready` is set.
class LevelSource : public ClipSource {
 public:
  explicit LevelSource(int16_t level) : level_(level) {}
  bool ready() const override { return ready_; }
  void Read(int64_t first, int count, int16_t* out) const override {
    reads_ += count;
    for (int i = 0; i < count; ++i) out[i] = first + i >= 0 ? level_ : int16_t{0};
  }
  std::atomic<bool> ready_{true};
  mutable std::atomic<int64_t> reads_{0};

 private:
  int16_t level_;
};

/// The number of 16-bit samples the file driver has written to `file`.
int64_t SamplesIn(const std::filesystem::path& file) {
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(file, ec);
  return ec ? 0 : static_cast<int64_t>(bytes / 2);
}

/// Plays `clip` on the file driver until the driver has written `samples` samples and `alsoDone`
/// holds (a generous deadline failing the test); the 16-bit samples it wrote.
std::vector<int16_t> PlayOnFileDriver(
    const AudioClip& clip, const std::filesystem::path& file, int64_t samples,
    const std::function<bool()>& alsoDone = [] { return true; }) {
  const testsupport::ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  const testsupport::ScopedEnv output("SDL_DISKAUDIOFILE", file.string());
  std::vector<int16_t> out;
  {
    std::string error;
    std::unique_ptr<AudioBackend> device = CreateSdlAudioBackend(&error);
    if (!device) {
      ADD_FAILURE() << "no file audio driver: " << error;
      return out;
    }
    const int voice = device->Play(clip, 1.0f, 1.0f, /*loop=*/true);
    EXPECT_GE(voice, 0);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return SamplesIn(file) >= samples && alsoDone(); }))
        << "the driver wrote " << SamplesIn(file) << " samples of " << samples;
    EXPECT_TRUE(device->IsPlaying(voice));
    device->Stop(voice);
  }
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  out.resize(bytes.size() / 2);
  std::memcpy(out.data(), bytes.data(), out.size() * 2);
  return out;
}

// 0.3 s of the device's 44.1 kHz stereo.
constexpr int64_t kSamplesOfAMoment = 44100 * 2 * 3 / 10;

TEST(SdlAudioStream, AStreamedClipReachesTheDeviceAsItsSamples) {
  const testsupport::TempDir tmp("ml-sdl-stream");
  auto source = std::make_shared<LevelSource>(8000);
  // A short clip, looped: the stream wraps around its end many times in 0.3 s.
  const AudioClip clip = AudioClip::Streamed("level", 22050, 2205, source);
  const std::vector<int16_t> written =
      PlayOnFileDriver(clip, tmp / "out.raw", kSamplesOfAMoment, [&] { return source->reads_ > 2205; });
  int level = 0, other = 0;
  for (int16_t x : written) {
    if (x == 0) continue;
    // SDL's resampler (22.05 to 44.1 kHz) passes a constant within a fraction of a percent.
    (std::abs(x - 8000) <= 40 ? level : other)++;
  }
  EXPECT_GT(level, 10000) << "0.3 s of sound at the source's level";
  EXPECT_LT(other, level / 50) << "only the edges of the sound differ from it";
  EXPECT_GT(source->reads_, 2205) << "the clip was read past its end, from its start again";
}

TEST(SdlAudioStream, ASourceThatIsNotReadyIsSilentAndWaitsAtItsStart) {
  const testsupport::TempDir tmp("ml-sdl-stream-wait");
  auto source = std::make_shared<LevelSource>(8000);
  source->ready_ = false;
  const AudioClip clip = AudioClip::Streamed("waiting", 22050, 22050, source);
  const std::vector<int16_t> written = PlayOnFileDriver(clip, tmp / "out.raw", kSamplesOfAMoment);
  EXPECT_GE(static_cast<int64_t>(written.size()), kSamplesOfAMoment) << "the device ran";
  for (int16_t x : written) ASSERT_EQ(x, 0);
  EXPECT_EQ(source->reads_, 0);
}

}  // namespace
