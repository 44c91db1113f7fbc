/*
 * Turns sound and music recipes into 16-bit mono clips. AddVoice is the oscillator, filter and
 * envelope that both kinds share. An effect adds its voices straight into one float buffer, which
 * Finish fades, scales and converts. A piece goes through Song, which composes bar by bar and
 * fills a Score with rendered voices and their start frames; these are then sorted and mixed in
 * blocks. The random streams have seeds that are fixed or taken from the recipe, so a recipe
 * renders the same again at the same rate as long as the order of draws is unchanged.
 */
#include "audio/SoundSynth.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Rounds to the nearest frame and treats negative times as 0: 0.1 s at 22050 Hz gives 2205.
int Frames(float seconds, int rate) {
  return static_cast<int>(std::lround(std::max(0.0f, seconds) * static_cast<float>(rate)));
}

// Sine from a table: the songs run millions of oscillator steps at start-up.
struct SineTable {
  static constexpr int kSize = 4096;
  // The extra entry repeats the start of the turn, so that interpolation can read entry i + 1 even
  // for i = 4095.
  std::array<float, kSize + 1> v{};
  SineTable() {
    for (int i = 0; i <= kSize; ++i) v[static_cast<size_t>(i)] = static_cast<float>(std::sin(kTwoPi * i / kSize));
  }
  // Interpolates linearly between two entries. A phase of -0.25 wraps to 0.75, which lands on
  // entry 3072 and gives -1.
  float operator()(double phase01) const {  // any real phase, in turns
    double p = (phase01 >= 0.0 && phase01 < 1.0) ? phase01 : phase01 - std::floor(phase01);
    // A tiny negative phase rounds to exactly 1.0 (one turn, the same as 0), and NaN or an infinity
    // has no fraction at all: either would index past the table.
    if (!(p >= 0.0 && p < 1.0)) p = 0.0;
    double x = p * kSize;
    int i = static_cast<int>(x);
    float f = static_cast<float>(x - i);
    return v[static_cast<size_t>(i)] + (v[static_cast<size_t>(i) + 1] - v[static_cast<size_t>(i)]) * f;
  }
};
const SineTable& Sin() {
  // Built on first use; C++ makes this initialisation happen once even when several threads arrive
  // together, as music may be synthesised on a thread of its own.
  static const SineTable t;
  return t;
}
}  // namespace

float SoundSynth::Sine(double turns) { return Sin()(turns); }

namespace {

// Band-limited step correction for the square and saw waves (fewer harsh aliases at 22 kHz).
float PolyBlep(double t, double dt) {
  if (dt <= 0.0) return 0.0f;
  // The correction is -1 at t = 0 and reaches 0 at t = dt; before the wrap it climbs from 0 to +1.
  // Added to a jump from -1 to +1, it makes both sides meet at 0.
  if (t < dt) {
    t /= dt;
    return static_cast<float>(t + t - t * t - 1.0);
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return static_cast<float>(t * t + t + t + 1.0);
  }
  return 0.0f;
}

// A xorshift generator. A state of 0 would produce nothing but zeros, hence the replacement seed.
struct Rng {
  uint32_t s;
  explicit Rng(uint32_t seed) : s(seed ? seed : 0x1234567u) {}
  uint32_t Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  // Keeps the top 24 bits, which a float holds exactly, so the result lies in [0, 1) and cannot
  // round up to 1.
  float U() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }
  float Bipolar() { return U() * 2.0f - 1.0f; }
};

// Settings of a single note: times in seconds, pitches and lowpass in Hz, vibratoDepth in
// semitones, duty as a fraction of a cycle. A value of 0 for decay, vibratoHz, fmRatio or lowpass
// switches that part off.
struct Voice {
  SynthLayer::Wave wave = SynthLayer::Wave::Sine;
  float start = 0.0f, duration = 0.1f;
  float f0 = 440.0f, f1 = 440.0f;
  float attack = 0.005f, decay = 0.0f, release = 0.004f;
  float gain = 1.0f, duty = 0.5f;
  float vibratoHz = 0.0f, vibratoDepth = 0.0f;
  float fmRatio = 0.0f, fmIndex = 0.0f;
  float lowpass = 0.0f;
  bool highpass = false;  // with lowpass: keep what the lowpass removes
};

// Adds one voice to whatever buf already holds. Noise voices advance the caller's generator, so
// the order of calls decides which noise each one gets.
void AddVoice(std::vector<float>& buf, const Voice& v, int rate, Rng& noise) {
  const int start = Frames(v.start, rate);
  const int n = Frames(v.duration, rate);
  if (n <= 0 || start >= static_cast<int>(buf.size())) return;
  const float invRate = 1.0f / static_cast<float>(rate);
  const SineTable& sine = Sin();
  double phase = 0.0, mphase = 0.0, vphase = 0.0;
  double f = v.f0;
  // Per-frame factor that glides from f0 to f1 in equal musical steps. A kick from 120 to 42 Hz
  // passes about 71 Hz halfway, not 81.
  const double ratio = (n > 1 && v.f0 > 0.0f && v.f1 > 0.0f && v.f1 != v.f0) ? std::pow(v.f1 / v.f0, 1.0 / n) : 1.0;
  // Coefficient of a one-pole lowpass: 1400 Hz at a rate of 22050 gives about 0.33, so the filter
  // moves a third of the way to its input each frame.
  const float lpA = v.lowpass > 0.0f ? 1.0f - std::exp(-2.0f * std::numbers::pi_v<float> * v.lowpass * invRate) : 1.0f;
  float lp = 0.0f;
  // The release takes at least 2 ms but no more than half the voice. The inner max keeps the clamp
  // bounds in order for a one-frame voice, and the result is never 0, as it is a divisor below.
  const int releaseN = std::clamp(Frames(std::max(v.release, 0.002f), rate), 1, std::max(1, n / 2));
  const int attackN = Frames(v.attack, rate);
  // The level falls to 1/e, about 37%, in v.decay seconds.
  const float decayK = v.decay > 0.0f ? std::exp(-invRate / v.decay) : 1.0f;
  float decayEnv = 1.0f;
  // Converts semitones into a natural-log exponent: a depth of 0.04 becomes about 0.0023.
  const double vibK = (v.vibratoHz > 0.0f) ? v.vibratoDepth / 12.0 * std::numbers::ln2 : 0.0;
  const double vibStep = v.vibratoHz * invRate;
  // A voice running past the buffer is cut there, while its envelope is still laid out over the
  // full n frames.
  const int end = std::min(n, static_cast<int>(buf.size()) - start);
  for (int i = 0; i < end; ++i) {
    double fi = f;
    if (vibK != 0.0) {
      // 2^(depth/12 * sin) to second order: vibrato depths are a fraction of a semitone to one.
      const double x = vibK * sine(vphase);
      fi *= 1.0 + x + 0.5 * x * x;
      vphase += vibStep;
      if (vphase >= 1.0) vphase -= 1.0;
    }
    const double dt = fi * invRate;
    float x = 0.0f;
    switch (v.wave) {
      case SynthLayer::Wave::Sine:
        // The modulation shrinks with decayEnv, so a note starts bright and grows purer. Dividing
        // by kTwoPi turns the index from radians into the turns that the table expects.
        x = v.fmRatio > 0.0f ? sine(phase + v.fmIndex * decayEnv * sine(mphase) / kTwoPi) : sine(phase);
        break;
      case SynthLayer::Wave::Triangle: x = static_cast<float>(4.0 * std::fabs(phase - 0.5) - 1.0); break;
      case SynthLayer::Wave::Square: {
        // The wave has two edges, rising at phase 0 and falling at d. Adding 1 - d moves the
        // falling edge to the wrap point, so PolyBlep can smooth it too. The clamp keeps both
        // parts of the cycle from vanishing.
        double d = std::clamp(static_cast<double>(v.duty), 0.05, 0.95);
        x = (phase < d ? 1.0f : -1.0f) + PolyBlep(phase, dt) - PolyBlep(std::fmod(phase + 1.0 - d, 1.0), dt);
        break;
      }
      // The saw drops at the wrap instead of rising, so the correction is subtracted.
      case SynthLayer::Wave::Saw: x = static_cast<float>(2.0 * phase - 1.0) - PolyBlep(phase, dt); break;
      case SynthLayer::Wave::Noise: x = noise.Bipolar(); break;
    }
    phase += dt;
    // Removes whole turns rather than just one, since a pitch above the sample rate advances more
    // than a turn per frame.
    if (phase >= 1.0) phase -= std::floor(phase);
    if (v.fmRatio > 0.0f) {
      mphase += dt * v.fmRatio;
      if (mphase >= 1.0) mphase -= std::floor(mphase);
    }
    if (v.lowpass > 0.0f) {
      // lp follows the slow part of the signal, so x - lp is what remains above the cutoff.
      lp += lpA * (x - lp);
      x = v.highpass ? x - lp : lp;
    }
    float env;
    if (i < attackN) {
      env = static_cast<float>(i) / static_cast<float>(attackN);
    } else {
      env = decayEnv;
      // Decay advances only once the attack is over, so the voice reaches its full level first.
      decayEnv *= decayK;
    }
    // Multiplies the decay envelope rather than replacing it, so the release starts from the
    // current level without a jump.
    if (i >= n - releaseN) env *= static_cast<float>(n - i) / static_cast<float>(releaseN);
    buf[static_cast<size_t>(start + i)] += x * env * v.gain;
    f *= ratio;
  }
}

// Fades, normalises and converts a finished effect. It changes buf in place, and the loudest
// sample is measured after the fades so that the peak is met by what is actually heard.
std::vector<int16_t> Finish(std::vector<float>& buf, float peak, int rate) {
  // Short fades at both ends so that no clip starts or stops with a click.
  const int in = std::min(static_cast<int>(buf.size()) / 4, Frames(0.001f, rate));
  // Limiting each fade to a quarter of the clip keeps the two from overlapping in very short
  // sounds.
  const int out = std::min(static_cast<int>(buf.size()) / 4, Frames(0.006f, rate));
  for (int i = 0; i < in; ++i) buf[static_cast<size_t>(i)] *= static_cast<float>(i) / static_cast<float>(in);
  for (int i = 0; i < out; ++i)
    buf[buf.size() - 1 - static_cast<size_t>(i)] *= static_cast<float>(i) / static_cast<float>(out);
  float maxAbs = 0.0f;
  for (float x : buf) maxAbs = std::max(maxAbs, std::fabs(x));
  // Silence gets scale 0 instead of a division by zero. With a loudest sample of 2.0 and a peak of
  // 0.9 the scale is about 14745, which puts that sample near 29490.
  const float scale = maxAbs > 0.0f ? std::clamp(peak, 0.0f, 0.98f) * 32767.0f / maxAbs : 0.0f;
  std::vector<int16_t> out16(buf.size());
  for (size_t i = 0; i < buf.size(); ++i)
    out16[i] = static_cast<int16_t>(std::clamp(std::lround(buf[i] * scale), -32767L, 32767L));
  return out16;
}

// The first note starts at l.at and each later one l.step after the one before: four notes 0.1 s
// apart, each 0.2 s long, end 0.5 s after l.at.
float LayerEnd(const SynthLayer& l) {
  float repeats = l.notes.empty() ? 0.0f : static_cast<float>(l.notes.size() - 1) * l.step;
  return l.at + repeats + l.duration;
}

// Semitones above the root for each of the seven scale steps.
constexpr std::array<int, 7> kMajor{0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 7> kMinor{0, 2, 3, 5, 7, 8, 10};

// A piece laid out for mixing: each distinct voice rendered once, and where each one sounds, in the
// order the song lays them out (the order their samples are summed in).
struct Score {
  struct Event {
    int32_t voice;
    int32_t start;  // frame
  };
  std::vector<std::vector<float>> voices;
  std::vector<Event> events;
  std::vector<int32_t> byStart;  // event indices by start frame
  // Must cover the longest entry of voices before Mix runs, because the search there uses it to
  // decide which events can be skipped.
  int longestVoice = 0;
  int frames = 0;

  /// Mix of [first, first + count) (inside the piece): every voice sounding there summed in the
  /// song's order, so each sample is the same float sum as when the whole piece is mixed at once.
  void Mix(int first, int count, float* out) const {
    std::fill(out, out + count, 0.0f);
    const int end = first + count;
    // Skips events that must have ended. With first at 8192 and a longest voice of 5000 frames,
    // anything starting at 3192 or earlier is over by then. The search needs byStart sorted.
    auto it = std::upper_bound(byStart.begin(), byStart.end(), first - longestVoice,
                               [this](int t, int32_t e) { return t < events[static_cast<size_t>(e)].start; });
    std::vector<int32_t>& sounding = scratch;
    sounding.clear();
    for (; it != byStart.end() && events[static_cast<size_t>(*it)].start < end; ++it) {
      const Event& e = events[static_cast<size_t>(*it)];
      if (e.start + static_cast<int>(voices[static_cast<size_t>(e.voice)].size()) > first) sounding.push_back(*it);
    }
    // Returns to song order: float addition depends on its order, and without this a sample could
    // differ slightly with the block it falls in.
    std::sort(sounding.begin(), sounding.end());
    for (int32_t k : sounding) {
      const Event& e = events[static_cast<size_t>(k)];
      const std::vector<float>& one = voices[static_cast<size_t>(e.voice)];
      const int lo = std::max(first, e.start);
      // Also stops at the end of the piece, because a voice may be laid out to ring beyond it.
      const int hi = std::min({end, e.start + static_cast<int>(one.size()), frames});
      for (int p = lo; p < hi; ++p) out[p - first] += one[static_cast<size_t>(p - e.start)];
    }
  }
  // Kept between calls to reuse its memory, which means that one Score must not be mixed by two
  // threads at once, although Mix is const.
  mutable std::vector<int32_t> scratch;
};

struct Song {
  const MusicSpec& m;
  int rate;
  Score& score;
  Rng noise{0xabcdefu};
  float beat = 0.5f, bar = 2.0f;
  // A song repeats its chords, drum hits and phrases, so each distinct voice is rendered once and
  // mixed in wherever it recurs (drum hits then repeat their noise exactly, as a drum machine's do).
  std::map<std::array<float, 15>, int32_t> rendered;

  void Mix(const Voice& v) {
    // The start is left out on purpose, as it does not change the sound. A new Voice field that
    // does must be added here, or different voices would share one rendering.
    const std::array<float, 15> key{static_cast<float>(v.wave),
                                    v.duration,
                                    v.f0,
                                    v.f1,
                                    v.attack,
                                    v.decay,
                                    v.release,
                                    v.gain,
                                    v.duty,
                                    v.vibratoHz,
                                    v.vibratoDepth,
                                    v.fmRatio,
                                    v.fmIndex,
                                    v.lowpass,
                                    v.highpass ? 1.0f : 0.0f};
    auto it = rendered.find(key);
    if (it == rendered.end()) {
      std::vector<float> one(static_cast<size_t>(Frames(v.duration, rate)), 0.0f);
      Voice at0 = v;
      at0.start = 0.0f;
      AddVoice(one, at0, rate, noise);
      score.voices.push_back(std::move(one));
      it = rendered.emplace(key, static_cast<int32_t>(score.voices.size() - 1)).first;
    }
    // Recorded for repeats as well as new voices; the frame of the start lives only here.
    score.events.push_back(Score::Event{it->second, Frames(v.start, rate)});
  }

  // Turns a scale step, 0 being the root, into a MIDI note, rounding the octave down for negative
  // steps. In major, -1 gives octave -1 and step 6, so root - 12 + 11, one semitone below the
  // root.
  int Midi(int degree) const {
    const auto& sc = m.minor ? kMinor : kMajor;
    int oct = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    int d = degree - oct * 7;
    return m.root + 12 * oct + sc[static_cast<size_t>(d)];
  }
  int ChordRoot(int b) const {
    if (m.progression.empty()) return 0;
    return m.progression[static_cast<size_t>(b) % m.progression.size()];
  }
  // Melody notes avoid the two scale steps that clash most with the chords (pentatonic on weak beats).
  bool Pentatonic(int degree) const {
    // The remainder of a negative number is negative in C++, so 7 is added before the second
    // modulo.
    int d = ((degree % 7) + 7) % 7;
    return m.minor ? (d == 0 || d == 2 || d == 3 || d == 4 || d == 6)
                   : (d == 0 || d == 1 || d == 2 || d == 4 || d == 5);
  }

  // Plays the bar's triad, built from every other scale step. Each note is folded by octaves into
  // the range from root - 4 to root + 8, which keeps successive chords close together.
  void Pad(int b, bool last) {
    int d = ChordRoot(b);
    for (int k = 0; k < 3; ++k) {
      int midi = Midi(d + 2 * k);
      while (midi < m.root - 4) midi += 12;
      while (midi >= m.root + 9) midi -= 12;
      Voice v;
      v.wave = SynthLayer::Wave::Triangle;
      v.start = b * bar;
      // Runs 0.25 s into the next bar, so the release of one chord overlaps the attack of the
      // next.
      v.duration = last ? bar + m.tail : bar + 0.25f;
      v.f0 = v.f1 = SoundSynth::MidiFrequency(static_cast<float>(midi));
      v.attack = 0.18f;
      v.release = last ? m.tail : 0.3f;
      v.gain = m.pad * 0.33f;
      v.lowpass = 1400.0f;
      v.vibratoHz = 4.5f;
      v.vibratoDepth = 0.04f;
      Mix(v);
    }
  }

  void Bass(int b, bool last) {
    int d = ChordRoot(b);
    // The loops below fold the note into exactly one octave, root - 17 to root - 6. With root 60
    // in major, chord step 4 is 67 and drops through 55 to 43.
    int midi = Midi(d);
    while (midi >= m.root - 5) midi -= 12;
    while (midi < m.root - 17) midi += 12;
    struct Hit {
      float beat, len;
      int interval;
    };
    // Start and length are in beats and the interval is in semitones: the short last note sits a
    // fifth above the chord root and leads into the next bar.
    const std::array<Hit, 3> pattern{{{0.0f, 1.5f, 0}, {2.0f, 1.0f, 0}, {3.5f, 0.5f, 7}}};
    for (const Hit& h : pattern) {
      // The closing bar keeps a single note, held for the whole bar.
      if (last && h.beat > 0.0f) break;
      Voice v;
      v.wave = SynthLayer::Wave::Triangle;
      v.start = b * bar + h.beat * beat;
      v.duration = last ? bar : h.len * beat * 0.95f;
      v.f0 = v.f1 = SoundSynth::MidiFrequency(static_cast<float>(midi + h.interval));
      v.attack = 0.006f;
      v.decay = last ? 1.2f : 0.45f;
      v.release = 0.05f;
      v.gain = m.bass;
      v.lowpass = 700.0f;
      Mix(v);
    }
  }

  // Steps through the eight eighths of a bar: the kick falls on beats one and three, the snare on
  // two and four.
  void Drums(int b) {
    for (int e = 0; e < 8; ++e) {
      float t = b * bar + e * beat * 0.5f;
      if (e == 0 || e == 4) {  // kick
        Voice k;
        k.start = t;
        k.duration = 0.22f;
        k.f0 = 120.0f;
        k.f1 = 42.0f;
        k.attack = 0.002f;
        k.decay = 0.09f;
        k.gain = m.drums;
        Mix(k);
      }
      if (e == 2 || e == 6) {  // snare: noise and a short body tone
        Voice s;
        s.wave = SynthLayer::Wave::Noise;
        s.start = t;
        s.duration = 0.16f;
        s.attack = 0.001f;
        s.decay = 0.055f;
        s.gain = m.drums * 0.45f;
        s.lowpass = 4200.0f;
        Mix(s);
        Voice body;
        body.wave = SynthLayer::Wave::Triangle;
        body.start = t;
        body.duration = 0.08f;
        body.f0 = 210.0f;
        body.f1 = 160.0f;
        body.decay = 0.03f;
        body.gain = m.drums * 0.35f;
        Mix(body);
      }
      Voice h;  // hat on every eighth, softer off the beat
      h.wave = SynthLayer::Wave::Noise;
      h.start = t;
      h.duration = 0.045f;
      h.attack = 0.001f;
      h.decay = 0.012f;
      h.gain = m.drums * ((e % 2) ? 0.14f : 0.2f);
      h.lowpass = 7000.0f;
      h.highpass = true;
      Mix(h);
    }
  }

  void LeadNote(float start, float len, int degree, float gain) {
    Voice v;
    v.wave = SynthLayer::Wave::Sine;
    v.fmRatio = 2.0f;
    v.fmIndex = 1.1f;
    v.start = start;
    v.duration = len;
    v.f0 = v.f1 = SoundSynth::MidiFrequency(static_cast<float>(Midi(degree)));
    v.attack = 0.008f;
    v.decay = 0.42f;
    v.release = 0.06f;
    v.gain = gain;
    v.vibratoHz = 5.0f;
    v.vibratoDepth = 0.06f;
    Mix(v);
  }

  // One bar of melody over chord root d. Seeded by the phrase and the bar within it, so a repeated
  // phrase repeats its tune (over the same chords).
  void Lead(int b, int phrase, int barInPhrase) {
    int d = ChordRoot(b);
    Rng r(m.seed * 2654435761u + static_cast<uint32_t>(phrase) * 40503u + static_cast<uint32_t>(barInPhrase) * 977u +
          17u);
    // Tune range: the octave above the tonic, a little beyond.
    auto clampDeg = [](int deg) { return std::clamp(deg, 5, 14); };
    // Starts the tune an octave above the chord root, held within the range: chord step 4 starts
    // at 11.
    int prev = clampDeg(7 + d);
    std::array<int, 8> deg{};
    std::array<bool, 8> on{};
    for (int s = 0; s < 8; ++s) {
      bool strong = (s == 0 || s == 4);
      // Strong steps draw no number here because of the short-circuit. Adding or moving a draw
      // would change the rest of the bar's tune.
      if (!strong && r.U() < 0.28f) continue;  // a rest
      int next;
      if (strong) {
        // The chord tone nearest to where the tune is.
        int best = prev, bestDist = 99;
        for (int oct = 0; oct <= 14; oct += 7)
          for (int k = 0; k < 3; ++k) {
            int c = d + 2 * k + oct;
            int dist = std::abs(c - prev);
            // Over chord step 4 with the tune at 9, the candidates in range are 6, 8, 11 and 13,
            // and 8 wins. Candidates come in rising order, so the strict comparison gives a tie to
            // the lower one.
            if (c >= 5 && c <= 14 && dist < bestDist) {
              best = c;
              bestDist = dist;
            }
          }
        next = best;
      } else {
        int stepChoice = static_cast<int>(r.U() * 5.0f);  // -2, -1, +1, +2, same
        static constexpr std::array<int, 5> steps{-2, -1, 1, 2, 0};
        next = clampDeg(prev + steps[static_cast<size_t>(std::min(stepChoice, 4))]);
        // Moves a clashing step to a neighbour: 10 in major becomes 9 or 11. At the edge of the
        // range the clamp can undo the move, as with 5 in minor, and then the tune stays where it
        // was.
        if (!Pentatonic(next)) next = clampDeg(next + (r.U() < 0.5f ? 1 : -1));
        if (!Pentatonic(next)) next = prev;
      }
      deg[static_cast<size_t>(s)] = next;
      on[static_cast<size_t>(s)] = true;
      prev = next;
    }
    // A second pass, because a note's length depends on the rests after it.
    for (int s = 0; s < 8; ++s) {
      if (!on[static_cast<size_t>(s)]) continue;
      // A note sounds on through following rests, up to three eighths: notes at steps 0 and 3 make
      // the first one three long.
      int len = 1;
      while (s + len < 8 && !on[static_cast<size_t>(s + len)] && len < 3) ++len;
      float start = b * bar + s * beat * 0.5f;
      LeadNote(start, len * beat * 0.5f * 0.92f, deg[static_cast<size_t>(s)], m.lead * ((s % 2) ? 0.8f : 1.0f));
    }
  }

  void Render() {
    for (int b = 0; b < m.bars; ++b) {
      const bool last = b == m.bars - 1;
      Pad(b, last);
      Bass(b, last);
      // The first and last bars have no drums.
      if (b > 0 && !last) Drums(b);
      if (last) {
        // Degree 7 is the root an octave up. The note rings into the tail.
        LeadNote(b * bar, bar + m.tail * 0.6f, 7, m.lead);  // end on the tonic
        continue;
      }
      // Four-bar phrases in the order A A B A: a tune that comes back.
      const int block = (b / 4) % 4;
      const int phrase = block == 2 ? 1 : 0;
      Lead(b, phrase + 2 * ((b / 16) % 2), b % 4);
    }
  }
};

}  // namespace

// Equal temperament around note 69 at 440 Hz; note 60 gives about 261.6 Hz.
float SoundSynth::MidiFrequency(float midi) { return 440.0f * std::exp2((midi - 69.0f) / 12.0f); }

// Reads a letter, an optional # or b, and an octave that may be negative; text that does not fit
// gives 0. "A4" becomes 12 * 5 + 9 = 69, so 440 Hz, and "Bb3" becomes note 58.
float SoundSynth::NoteFrequency(const std::string& note) {
  if (note.size() < 2) return 0.0f;
  static constexpr std::array<int, 7> semis{9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(note[0])));
  if (letter < 'A' || letter > 'G') return 0.0f;
  int semi = semis[static_cast<size_t>(letter - 'A')];
  size_t i = 1;
  if (note[i] == '#') {
    ++semi;
    ++i;
  } else if (note[i] == 'b') {
    --semi;
    ++i;
  }
  // An accidental without an octave, such as "C#", ends here.
  if (i >= note.size()) return 0.0f;
  int octave = 0;
  bool neg = false;
  if (note[i] == '-') {
    neg = true;
    ++i;
  }
  if (i >= note.size()) return 0.0f;
  for (; i < note.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(note[i]))) return 0.0f;
    octave = octave * 10 + (note[i] - '0');
  }
  if (neg) octave = -octave;
  return MidiFrequency(static_cast<float>(12 * (octave + 1) + semi));
}

float SoundSynth::Length(const SfxSpec& s) {
  float end = 0.0f;
  for (const SynthLayer& l : s.layers) end = std::max(end, LayerEnd(l));
  return end;
}

float SoundSynth::Length(const MusicSpec& m) {
  // Four beats to a bar: 16 bars at 120 bpm with a 2 s tail last 34 s. The floor of 20 bpm must
  // match the one used for song.beat in Render, or the music and its length would drift apart.
  return static_cast<float>(std::max(1, m.bars)) * 4.0f * 60.0f / std::max(20.0f, m.bpm) + std::max(0.0f, m.tail);
}

AudioClip SoundSynth::Render(const SfxSpec& s, int rate, bool withSamples) {
  const float length = Length(s);
  if (!withSamples) return AudioClip::LengthOnly(s.name, length, rate);
  std::vector<float> buf(static_cast<size_t>(Frames(length, rate)), 0.0f);
  // The seed depends only on the length of the name, so an effect gets the same noise on each
  // rendering.
  Rng noise(0x5eed0000u + static_cast<uint32_t>(s.name.size()) * 131u);
  for (const SynthLayer& l : s.layers) {
    // Without notes the layer is one voice gliding from f0 to f1; with notes, each is a voice of
    // steady pitch. The release is not set from the layer and keeps the default of Voice.
    const size_t count = l.notes.empty() ? 1 : l.notes.size();
    for (size_t k = 0; k < count; ++k) {
      Voice v;
      v.wave = l.wave;
      v.start = l.at + static_cast<float>(k) * l.step;
      v.duration = l.duration;
      if (l.notes.empty()) {
        v.f0 = l.f0;
        v.f1 = l.f1;
      } else {
        v.f0 = v.f1 = l.notes[k];
      }
      v.attack = l.attack;
      v.decay = l.decay;
      v.gain = l.gain;
      v.duty = l.duty;
      v.vibratoHz = l.vibratoHz;
      v.vibratoDepth = l.vibratoDepth;
      v.fmRatio = l.fmRatio;
      v.fmIndex = l.fmIndex;
      v.lowpass = l.lowpass;
      AddVoice(buf, v, rate, noise);
    }
  }
  return AudioClip(s.name, rate, 1, Finish(buf, s.peak, rate));
}

AudioClip SoundSynth::Render(const MusicSpec& m, int rate, bool withSamples) {
  const float length = Length(m);
  if (!withSamples) return AudioClip::LengthOnly(m.name, length, rate);
  Score score;
  score.frames = Frames(length, rate);
  Song song{m, rate, score, Rng(0xabcdefu), 0.5f, 2.0f, {}};
  song.beat = 60.0f / std::max(20.0f, m.bpm);
  song.bar = 4.0f * song.beat;
  song.Render();
  // Sorts indices instead of the events themselves, whose order Mix needs for its sums.
  score.byStart.resize(score.events.size());
  for (size_t i = 0; i < score.byStart.size(); ++i) score.byStart[i] = static_cast<int32_t>(i);
  std::stable_sort(score.byStart.begin(), score.byStart.end(), [&score](int32_t a, int32_t b) {
    return score.events[static_cast<size_t>(a)].start < score.events[static_cast<size_t>(b)].start;
  });
  for (const std::vector<float>& v : score.voices)
    score.longestVoice = std::max(score.longestVoice, static_cast<int>(v.size()));

  // Mixed a block at a time, twice (once for the loudest sample, once for the samples), so that a
  // piece never sits in memory as floats: the same ends and normalisation as Finish.
  const int frames = score.frames;
  const int in = std::min(frames / 4, Frames(0.001f, rate));
  const int out = std::min(frames / 4, Frames(0.006f, rate));
  constexpr int kBlock = 4096;
  std::vector<float> block(kBlock);
  // Takes positions within the whole piece, so the fades come out right wherever the block borders
  // fall.
  auto mixFaded = [&](int first, int n) {
    score.Mix(first, n, block.data());
    for (int p = first; p < first + n; ++p) {
      float& x = block[static_cast<size_t>(p - first)];
      if (p < in) x *= static_cast<float>(p) / static_cast<float>(in);
      if (frames - 1 - p < out) x *= static_cast<float>(frames - 1 - p) / static_cast<float>(out);
    }
  };
  float maxAbs = 0.0f;
  for (int first = 0; first < frames; first += kBlock) {
    const int n = std::min(kBlock, frames - first);
    mixFaded(first, n);
    for (int i = 0; i < n; ++i) maxAbs = std::max(maxAbs, std::fabs(block[static_cast<size_t>(i)]));
  }
  const float scale = maxAbs > 0.0f ? std::clamp(m.peak, 0.0f, 0.98f) * 32767.0f / maxAbs : 0.0f;
  std::vector<int16_t> out16(static_cast<size_t>(frames));
  for (int first = 0; first < frames; first += kBlock) {
    const int n = std::min(kBlock, frames - first);
    // Mixing again yields the same floats as the first pass, so the scale taken from that pass
    // fits these samples.
    mixFaded(first, n);
    for (int i = 0; i < n; ++i)
      out16[static_cast<size_t>(first + i)] =
          static_cast<int16_t>(std::clamp(std::lround(block[static_cast<size_t>(i)] * scale), -32767L, 32767L));
  }
  return AudioClip(m.name, rate, 1, std::move(out16));
}
