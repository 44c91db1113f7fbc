/*
 * Checks sound synthesis first on small recipes built in code, then on the clips and pieces listed
 * in audio.json. Rendered samples go through one measuring helper, which gives the peak, the
 * overall loudness and the level at both ends for the tests to compare with their limits. Streamed
 * pieces hold no samples, so they are prepared and read whole into an ordinary clip before being
 * measured in the same way. The last test depends on order: its backend must be set before the
 * templates are registered, and is removed when the checks are done.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include <chrono>
#include <cstdio>
#include <deque>
#include <memory>

#include "audio/MusicStream.h"
#include "audio/SoundSynth.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "platform/headless/HeadlessAudio.h"
#include "scene/AudioScene.h"
#include "scene/SceneData.h"

namespace {

std::string AudioJson() {
  std::ifstream in(std::string(ML_SOURCE_ASSETS) + "/audio.json");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Stats {
  int peak = 0;
  double rms = 0.0;
  int edge = 0;  // loudest of the first and last samples
};
// An empty clip gives zeros throughout, which avoids dividing by zero and reading a first or last
// sample that is not there. Samples are widened to int before abs, so -32768 counts as a peak of
// 32768.
Stats Measure(const AudioClip& c) {
  Stats s;
  double sum = 0.0;
  for (int16_t x : c.samples) {
    s.peak = std::max(s.peak, std::abs(static_cast<int>(x)));
    sum += static_cast<double>(x) * x;
  }
  s.rms = c.samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(c.samples.size()));
  s.edge = c.samples.empty()
               ? 0
               : std::max(std::abs(static_cast<int>(c.samples.front())), std::abs(static_cast<int>(c.samples.back())));
  return s;
}

// A recipe whose two layers overlap: the square runs from 0 to 0.2 s and the noise from 0.15 to
// 0.25 s. The recipe therefore ends with its second layer, not its longest one.
SfxSpec Blip(float peak) {
  SfxSpec s;
  s.name = "blip";
  s.peak = peak;
  SynthLayer l;
  l.wave = SynthLayer::Wave::Square;
  l.f0 = 880.0f;
  l.f1 = 440.0f;
  l.duration = 0.2f;
  l.gain = 3.0f;  // far over full scale before normalising
  s.layers.push_back(l);
  SynthLayer n;
  n.wave = SynthLayer::Wave::Noise;
  n.at = 0.15f;
  n.duration = 0.1f;
  s.layers.push_back(n);
  return s;
}

}  // namespace

TEST(SoundSynth, NoteNames) {
  EXPECT_NEAR(SoundSynth::NoteFrequency("A4"), 440.0f, 1e-3f);
  EXPECT_NEAR(SoundSynth::NoteFrequency("C4"), 261.63f, 0.01f);
  EXPECT_NEAR(SoundSynth::NoteFrequency("C#5"), SoundSynth::NoteFrequency("Db5"), 1e-3f);
  EXPECT_NEAR(SoundSynth::NoteFrequency("A5"), 880.0f, 1e-3f);
  // A name that cannot be read gives 0 Hz. The cases cover an empty name, a letter outside the
  // scale, a missing octave, with and without a sharp, the parts in the wrong order, and a letter
  // where the octave belongs.
  for (const char* bad : {"", "H4", "A", "A#", "4A", "Ax"}) EXPECT_EQ(SoundSynth::NoteFrequency(bad), 0.0f) << bad;
}

TEST(SoundSynth, TheTableSineHoldsForEveryPhaseAndStaysInsideItsTable) {
  // Tiny negative phases have a fraction that rounds to exactly one turn.
  const double phases[] = {0.0,     0.25,    0.5, -0.25, 3.75,         1e6 + 0.125,   -1e-20,
                           -1e-300, -5e-324, 1.0, -1.0,  0.9999999999, -0.9999999999, 1e15 + 0.5};
  for (double p : phases) {
    // The expected value uses only the fraction of the turn: 3.75 becomes 0.75 and -0.25 also
    // becomes 0.75, both giving -1. The tolerance of 2e-3 leaves room for the steps of the table.
    const double want = std::sin(2.0 * 3.14159265358979323846 * (p - std::floor(p)));
    EXPECT_NEAR(SoundSynth::Sine(p), want, 2e-3) << "phase " << p;
  }
  // NaN and the infinities have no fraction of a turn to look up, so the answer must be exactly 0.
  for (double p : {std::nan(""), HUGE_VAL, -HUGE_VAL}) EXPECT_EQ(SoundSynth::Sine(p), 0.0f) << "phase " << p;
}

TEST(SoundSynth, EffectsAreNormalisedToTheirPeakAndStartAndEndSilent) {
  const SfxSpec recipe = Blip(0.6f);
  AudioClip c = SoundSynth::Render(recipe, 22050, true);
  const Stats s = Measure(c);
  // A peak of 0.6 means 0.6 * 32767, about 19660, however far the layers' gains went over full
  // scale.
  EXPECT_NEAR(s.peak, 0.6 * 32767, 2.0);
  EXPECT_LT(s.edge, 100);
  // The layers end at 0.2 and 0.25 s.
  EXPECT_FLOAT_EQ(SoundSynth::Length(recipe), 0.25f);
  // A clip rendered without samples must still report the same length.
  EXPECT_EQ(c.length(), SoundSynth::Render(recipe, 22050, false).length());
}

TEST(SoundSynth, ArpeggioNotesExtendTheLayer) {
  SfxSpec s;
  s.name = "arp";
  SynthLayer l;
  l.notes = {523.25f, 659.25f, 783.99f};
  l.step = 0.1f;
  l.duration = 0.25f;
  s.layers.push_back(l);
  // The third note starts after two steps, at 0.2 s, and sounds for the layer's 0.25 s, which
  // makes 0.45 s.
  EXPECT_FLOAT_EQ(SoundSynth::Length(s), 0.45f);
  const Stats st = Measure(SoundSynth::Render(s, 22050, true));
  EXPECT_GT(st.rms, 1000.0);
}

namespace {
/// A streamed clip read whole from its source, as a clip with samples.
AudioClip WholeOf(const AudioClip& streamed) {
  // A MusicStream reads as silence until prepared, so without this the copy would be all zeros.
  if (auto* music = dynamic_cast<const MusicStream*>(streamed.source.get())) music->Prepare();
  std::vector<int16_t> samples(static_cast<size_t>(streamed.sampleFrames()));
  streamed.source->Read(0, streamed.sampleFrames(), samples.data());
  return AudioClip(streamed.name, streamed.frequency, 1, std::move(samples));
}

/// A device-less backend that still asks for samples, so the scene renders real clips.
class SampleHungryAudio : public HeadlessAudio {
 public:
  bool needsSamples() const override { return true; }
};
}  // namespace

TEST(SoundSynth, TheGamesClipsAreDistinctUnclippedAndOfSensibleLength) {
  // Set before the registration below, because the clips are made there and the backend decides
  // whether they get samples.
  Audio::SetBackend(std::make_unique<SampleHungryAudio>());
  World w;
  const SceneData data = SceneData::FromText(AudioJson(), "audio.json");
  const auto t0 = std::chrono::steady_clock::now();
  RegisterAudioTemplates(w, data);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  std::printf("[          ] synthesised every clip and piece in %.0f ms\n", ms);

  const SceneNode audio = data["audio"];
  std::vector<const AudioClip*> all;
  // A deque keeps its elements in place when it grows at the end. The list of all clips holds
  // pointers to these pieces, which a growing vector would leave dangling.
  std::deque<AudioClip> pieces;
  for (const char* section : {"clips", "music"}) {
    const SceneNode group = audio[section];
    for (const std::string& name : group.Keys()) {
      if (name.starts_with("_")) continue;
      SCOPED_TRACE(name);
      const AudioClip* stored = ClipLibrary::Get(name);
      ASSERT_NE(stored, nullptr);
      // A piece is streamed: its samples are what its source makes of the whole length.
      const AudioClip* c = stored;
      if (stored->source) {
        ASSERT_EQ(std::string(section), "music");
        pieces.push_back(WholeOf(*stored));
        c = &pieces.back();
      }
      ASSERT_TRUE(c->hasSamples());
      const Stats s = Measure(*c);
      // Without a peak in the data, 0.7 is expected. The loudest sample must then lie between
      // about 21790 and 22938.
      const float peak = group[name].Has("peak") ? group[name].Float("peak") : 0.7f;
      EXPECT_LE(s.peak, peak * 32767.0f + 1.0f);
      EXPECT_GT(s.peak, peak * 32767.0f * 0.95f);  // normalised, not silent
      EXPECT_LT(s.edge, 200);                      // no click at either end
      if (std::string(section) == "music") {
        EXPECT_GE(c->length(), 20.0f);
        EXPECT_LE(c->length(), 40.0f);
        EXPECT_GT(s.rms, 0.08 * 32767);  // music all the way through, not a lone note
      } else {
        EXPECT_GE(c->length(), 0.03f);
        EXPECT_LE(c->length(), 1.5f);
      }
      // Each clip is compared with those before it, so every pair is checked once.
      for (const AudioClip* other : all) EXPECT_FALSE(other->samples == c->samples) << "same sound as " << other->name;
      all.push_back(c);
    }
  }
  Audio::SetBackend(nullptr);
}
