/*
 * Checks audio clips, WAV encoding, sources and the clip library without a sound device. The
 * fixture installs a HeadlessAudio as the backend, and the tests move its clock by ticking a World
 * in steps of 1/64 s, then compare what the AudioSource reports with what the backend holds for
 * its voice. The backend, the listener volume and the clip library are global, so the fixture sets
 * the first two before each test and the library test clears the last itself.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/audio.h"
#include "engine/engine.h"
#include "platform/headless/HeadlessAudio.h"

namespace {

// A power of two is exact in binary, so adding many steps brings in no rounding error.
constexpr float kDt = 1.0f / 64.0f;

void Seconds(World& w, float s) {
  // Rounds to the nearest whole number of ticks: 0.3 s is 19.2 ticks, so 19 run and 0.297 s pass.
  int n = static_cast<int>(s / kDt + 0.5f);
  for (int i = 0; i < n; ++i) w.Tick(kDt);
}

struct AudioFixture : ::testing::Test {
  void SetUp() override {
    auto b = std::make_unique<HeadlessAudio>();
    // The raw pointer is taken before the move because Audio owns the backend afterwards. It goes
    // stale once another backend is set.
    headless = b.get();
    Audio::SetBackend(std::move(b));
    AudioListener::volume = 1.0f;
  }
  // TearDown runs before the fixture's members are destroyed, so the backend is taken away while
  // the World and its sources still exist.
  void TearDown() override { Audio::SetBackend(nullptr); }
  HeadlessAudio* headless = nullptr;
  World w;
  AudioClip clip = AudioClip::LengthOnly("beep", 0.5f);
  AudioSource* NewSource() { return w.CreateGameObject("src")->AddComponent<AudioSource>(); }
};

}  // namespace

// Length is samples / channels / rate: 44100 stereo samples are 22050 frames, which at 44100 a
// second last 0.5 s. At 22050 a second, 1.25 s would be 27562.5 frames, hence the tolerance of one
// frame.
TEST(AudioClipTest, LengthFollowsSampleFramesAndRate) {
  AudioClip mono("m", 22050, 1, std::vector<int16_t>(11025));
  EXPECT_FLOAT_EQ(mono.length(), 0.5f);
  AudioClip stereo("s", 44100, 2, std::vector<int16_t>(44100));
  EXPECT_FLOAT_EQ(stereo.length(), 0.5f);
  EXPECT_EQ(stereo.sampleFrames(), 22050);
  EXPECT_NEAR(AudioClip::LengthOnly("x", 1.25f).length(), 1.25f, 1.0f / 22050);  // whole frames
  EXPECT_FALSE(AudioClip::LengthOnly("x", 1.25f).hasSamples());
}

TEST(AudioClipTest, WavEncodingHasAValidHeaderAndTheSamples) {
  AudioClip c("w", 22050, 1, {0, 1000, -1000, 32767});
  std::vector<uint8_t> wav = EncodeWav(c);
  // A 44-byte header and four 16-bit samples.
  ASSERT_EQ(wav.size(), 44u + 8u);
  EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
  EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVE", 4), 0);
  // The sample rate is stored little-endian at byte 24. The top byte is widened to unsigned before
  // its shift because a large value would not fit a signed int.
  uint32_t rate = wav[24] | (wav[25] << 8) | (wav[26] << 16) | (static_cast<uint32_t>(wav[27]) << 24);
  EXPECT_EQ(rate, 22050u);
  // The fourth sample starts at 44 + 3 * 2 = 50.
  int16_t last = static_cast<int16_t>(wav[50] | (wav[51] << 8));
  EXPECT_EQ(last, 32767);
}

TEST_F(AudioFixture, OneShotPlaysForItsLengthOverPitch) {
  AudioSource* s = NewSource();
  s->clip = &clip;
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  Seconds(w, 0.25f);
  EXPECT_NEAR(s->time(), 0.25f, 0.02f);
  // 16 ticks and then 19 make 0.547 s, just past the clip's 0.5 s.
  Seconds(w, 0.3f);
  EXPECT_FALSE(s->isPlaying());

  AudioSource* fast = NewSource();
  fast->clip = &clip;
  // Double pitch halves the playing time to 0.25 s: 13 ticks (0.203 s) fall short of it and 19
  // (0.297 s) are past it.
  fast->pitch = 2.0f;
  fast->Play();
  Seconds(w, 0.2f);
  EXPECT_TRUE(fast->isPlaying());
  Seconds(w, 0.1f);
  EXPECT_FALSE(fast->isPlaying());
}

TEST_F(AudioFixture, AudioRunsOnRealTimeNotTheGamesTimeScale) {
  AudioSource* s = NewSource();
  s->clip = &clip;
  s->Play();
  w.SetTimeScale(0.0f);
  Seconds(w, 0.6f);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioFixture, LoopingPlaysUntilStoppedAndPauseHoldsTheClock) {
  AudioSource* s = NewSource();
  s->clip = &clip;
  s->loop = true;
  s->Play();
  Seconds(w, 1.75f);
  EXPECT_TRUE(s->isPlaying());
  // 1.75 s is three full rounds of the 0.5 s clip and 0.25 s of the fourth.
  EXPECT_NEAR(s->time(), 0.25f, 0.02f);
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  Seconds(w, 1.0f);
  s->UnPause();
  EXPECT_NEAR(s->time(), 0.25f, 0.02f);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(headless->PlayingCount(), 0);
}

TEST_F(AudioFixture, DeactivationStopsAndInactiveSourcesDoNotStart) {
  AudioSource* s = NewSource();
  s->clip = &clip;
  s->loop = true;
  s->Play();
  s->gameObject->SetActive(false);
  EXPECT_FALSE(s->isPlaying());
  s->Play();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(headless->PlayingCount(), 0);
}

TEST_F(AudioFixture, VolumeChangesAndFadesReachThePlayingVoice) {
  AudioSource* s = NewSource();
  s->clip = &clip;
  s->loop = true;
  s->volume = 0.0f;
  s->Play();
  DOFade(s, 1.0f, 1.0f).SetEase(Ease::Linear);
  Seconds(w, 0.5f);
  // Reads the backend's voice and not the source's field, which shows that the fade gets through
  // to what is heard.
  EXPECT_NEAR(headless->VoiceVolume(s->voice()), 0.5f, 0.02f);
  Tweens::Kill(s);  // "stop any volume animation"
  Seconds(w, 0.5f);
  EXPECT_NEAR(s->volume, 0.5f, 0.02f);
  s->mute = true;
  Seconds(w, kDt);
  EXPECT_EQ(headless->VoiceVolume(s->voice()), 0.0f);
}

TEST_F(AudioFixture, VolumeReachesTheVoiceAfterEveryWayOfStartingAgain) {
  AudioSource* s = NewSource();
  s->clip = &clip;
  s->loop = true;
  s->Play();
  Seconds(w, kDt);
  s->Stop();
  Seconds(w, kDt);  // a frame with nothing to keep in step
  // The lambdas capture nothing, so they convert to plain function pointers.
  struct Case {
    const char* how;
    void (*start)(AudioSource*);
    float volume;
  };
  const Case cases[] = {
      {"played again", [](AudioSource* a) { a->Play(); }, 0.25f},
      {"stopped and played in one frame",
       [](AudioSource* a) {
         a->Stop();
         a->Play();
       },
       0.5f},
      {"reactivated with play on awake",
       [](AudioSource* a) {
         a->playOnAwake = true;
         a->gameObject->SetActive(false);
         a->gameObject->SetActive(true);
       },
       0.75f},
  };
  for (const Case& c : cases) {
    c.start(s);
    ASSERT_TRUE(s->isPlaying()) << c.how;
    // Each case sets a volume different from the one before, so a voice left at an old value shows
    // up.
    s->volume = c.volume;
    Seconds(w, kDt);
    // The voice is asked for again in each case because starting anew may give the source another
    // id.
    EXPECT_NEAR(headless->VoiceVolume(s->voice()), c.volume, 1e-6f) << c.how;
  }
}

TEST_F(AudioFixture, ListenerVolumeIsGlobalAndSurvivesABackendChange) {
  AudioListener::volume = 0.0f;
  EXPECT_EQ(headless->masterVolume(), 0.0f);
  auto fresh = std::make_unique<HeadlessAudio>();
  HeadlessAudio* second = fresh.get();
  // The new backend starts at the volume already set, without a fresh assignment.
  Audio::SetBackend(std::move(fresh));
  EXPECT_EQ(second->masterVolume(), 0.0f);
  AudioListener::volume = 3.0f;  // clamped
  EXPECT_EQ(static_cast<float>(AudioListener::volume), 1.0f);
}

TEST_F(AudioFixture, VoicesOfAnEarlierBackendAreDead) {
  AudioSource* s = NewSource();
  s->clip = &clip;
  s->loop = true;
  s->Play();
  auto fresh = std::make_unique<HeadlessAudio>();
  HeadlessAudio* second = fresh.get();
  Audio::SetBackend(std::move(fresh));
  AudioSource* other = NewSource();
  other->clip = &clip;
  other->loop = true;
  other->Play();  // likely the same voice id on the new backend
  EXPECT_FALSE(s->isPlaying());
  s->Stop();  // must not stop the other source's voice
  EXPECT_TRUE(other->isPlaying());
  EXPECT_EQ(second->PlayingCount(), 1);
}

TEST_F(AudioFixture, StoppedVoiceIdsNeverReachLaterVoices) {
  AudioSource* a = NewSource();
  AudioSource* b = NewSource();
  a->clip = b->clip = &clip;
  a->Play();
  // The id is kept before Stop so that it can be used later, when it is stale.
  int oldVoice = a->voice();
  a->Stop();
  b->Play();  // reuses the slot
  headless->Stop(oldVoice);
  EXPECT_TRUE(b->isPlaying());
}

TEST(ClipLibraryTest, ClipsAreFoundByNameAndReplacedInPlace) {
  // The library is shared by the whole process, so it is emptied before and after the test.
  ClipLibrary::Clear();
  AudioClip* a = ClipLibrary::Add(AudioClip::LengthOnly("coin", 0.2f));
  EXPECT_EQ(ClipLibrary::Get("coin"), a);
  AudioClip* again = ClipLibrary::Add(AudioClip::LengthOnly("coin", 0.4f));
  EXPECT_EQ(again, a);  // sources holding the clip see the new one
  EXPECT_FLOAT_EQ(a->length(), 0.4f);
  EXPECT_EQ(ClipLibrary::Get("nope"), nullptr);
  ClipLibrary::Clear();
  EXPECT_FALSE(ClipLibrary::Has("coin"));
}
