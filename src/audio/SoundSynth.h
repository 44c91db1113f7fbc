#pragma once
// Makes the game's sounds from numbers: short effects as sums of enveloped oscillator layers, and
// background pieces as small generated songs (chords, bass, a seeded melody, light drums). Nothing is
// recorded or shipped; assets/audio.json holds the parameters.
//
// Lengths never depend on the samples: a clip made without samples (headless) is exactly as long as
// the one the sound card would play.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio.h"

/// One oscillator voice of an effect.
struct SynthLayer {
  enum class Wave : uint8_t { Sine, Triangle, Square, Saw, Noise };
  Wave wave = Wave::Sine;
  float at = 0.0f;        // start, seconds into the clip
  float duration = 0.1f;  // seconds
  float f0 = 440.0f;      // Hz at the start
  float f1 = 440.0f;      // Hz at the end (exponential glide)
  float attack = 0.005f;  // seconds of linear rise
  float decay = 0.0f;     // time constant of the exponential fall after the attack; 0: none
  float gain = 1.0f;
  float duty = 0.5f;  // square waves
  float vibratoHz = 0.0f;
  float vibratoDepth = 0.0f;  // semitones
  float fmRatio = 0.0f;       // > 0: sine phase modulation by a partial at f x ratio (bells, zaps)
  float fmIndex = 0.0f;
  float lowpass = 0.0f;  // Hz, one-pole; 0: off
  /// When set, the layer is repeated once per note (Hz), `step` seconds apart (arpeggios).
  std::vector<float> notes;
  float step = 0.0f;
};

struct SfxSpec {
  std::string name;
  std::vector<SynthLayer> layers;
  float peak = 0.7f;  // loudest sample as a fraction of full scale
};

struct MusicSpec {
  std::string name;
  float bpm = 100.0f;
  int bars = 16;
  int root = 60;  // MIDI note of the key's tonic
  bool minor = false;
  std::vector<int> progression;  // chord roots as scale degrees (0..6), one per bar, repeated
  uint32_t seed = 1;
  float pad = 0.5f, bass = 0.7f, lead = 0.6f, drums = 0.5f;  // mix
  float tail = 1.5f;                                         // seconds of ring-out after the last bar
  float peak = 0.55f;
};

class SoundSynth {
 public:
  static float Length(const SfxSpec& s);
  static float Length(const MusicSpec& m);
  /// The clip; with withSamples false only its length is set.
  static AudioClip Render(const SfxSpec& s, int rate, bool withSamples);
  static AudioClip Render(const MusicSpec& m, int rate, bool withSamples);
  /// "A4" = 440 Hz, "C#5", "Eb3" ...; 0 for text that is not a note.
  static float NoteFrequency(const std::string& note);
  static float MidiFrequency(float midi);
  /// The oscillators' table sine of a phase in turns (any real number; NaN and infinities give 0).
  static float Sine(double turns);
};
