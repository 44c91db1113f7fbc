/*
 * Turns the "audio" section into sound clips, pooled player templates and, for a full scene, a
 * MyAudioManager with its clip fields filled. Descriptions are parsed into specs, made into clips
 * and stored by name in the process-wide ClipLibrary; the manager's fields are then resolved by
 * looking those names up, so clips must be made first. A record of how each clip was made outlives
 * the scene, which lets a later build keep the clips that have not changed. Both entry points go
 * through the same clip and player steps, and only BuildAudioScene adds the manager and the music
 * source.
 */
#include "scene/AudioScene.h"

#include <functional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "audio/DelBulletAudio.h"
#include "audio/DelEnemyBehitAuido.h"
#include "audio/DelEnemyDestoryAudio.h"
#include "audio/DelKeepClip.h"
#include "audio/MusicStream.h"
#include "audio/MyAudioManager.h"
#include "audio/SoundSynth.h"
#include "core/PoolNames.h"
#include "engine/audio.h"
#include "engine/pool.h"

namespace {

// The JSON type decides: a string is a note name, and anything else is read as a number.
bool IsNote(const SceneNode& n) { return n.json().is_string(); }

// Accepts a note name or a number in Hz. Zero is refused and 11000 is still accepted; a result of
// 0 or less from NoteFrequency means the name was not understood.
float NoteOrHz(const SceneNode& n) {
  if (IsNote(n)) {
    const float f = SoundSynth::NoteFrequency(n.Str());
    if (f <= 0.0f) n.Fail("\"" + n.Str() + "\" is not a note name (like \"A4\", \"C#5\", \"Eb3\")");
    return f;
  }
  const float f = n.Float();
  if (f <= 0.0f || f > 11000.0f) n.Fail("frequency must be in 0 .. 11000 Hz");
  return f;
}

// The range is checked only for a value that is present; the default is returned as it stands.
// ParseMusic uses this to pass a spec's own initial value back as the default.
float Opt(const SceneNode& n, const std::string& key, float def, float min, float max) {
  return n.Has(key) ? n.Float(key, min, max) : def;
}

SynthLayer::Wave ParseWave(const SceneNode& n) {
  static const std::pair<const char*, SynthLayer::Wave> waves[] = {{"sine", SynthLayer::Wave::Sine},
                                                                   {"triangle", SynthLayer::Wave::Triangle},
                                                                   {"square", SynthLayer::Wave::Square},
                                                                   {"saw", SynthLayer::Wave::Saw},
                                                                   {"noise", SynthLayer::Wave::Noise}};
  const std::string w = n.Str();
  for (const auto& [name, wave] : waves)
    if (w == name) return wave;
  // Nothing is returned after this line, so the function relies on Fail not coming back.
  n.Fail("unknown wave \"" + w + "\" (sine, triangle, square, saw or noise)");
}

SynthLayer ParseLayer(const SceneNode& n) {
  SynthLayer l;
  l.wave = n.Has("wave") ? ParseWave(n["wave"]) : SynthLayer::Wave::Sine;
  l.at = Opt(n, "at", 0.0f, 0.0f, 10.0f);
  l.duration = n.Float("dur", 0.001f, 10.0f);
  // A note sets both ends of the pitch to one value, while f0 with f1 sets two different ends and
  // f0 alone a steady one. A tonal layer with neither note nor notes also enters the second
  // branch, which makes f0 mandatory for it; a noise layer may go without any pitch.
  if (n.Has("note")) {
    l.f0 = l.f1 = NoteOrHz(n["note"]);
  } else if (n.Has("f0") || (l.wave != SynthLayer::Wave::Noise && !n.Has("notes"))) {
    l.f0 = NoteOrHz(n["f0"]);
    l.f1 = n.Has("f1") ? NoteOrHz(n["f1"]) : l.f0;
  }
  l.attack = Opt(n, "attack", 0.005f, 0.0f, 5.0f);
  l.decay = Opt(n, "decay", 0.0f, 0.0f, 10.0f);
  l.gain = Opt(n, "gain", 1.0f, 0.0f, 4.0f);
  l.duty = Opt(n, "duty", 0.5f, 0.05f, 0.95f);
  l.lowpass = Opt(n, "lowpass", 0.0f, 0.0f, 11000.0f);
  if (n.Has("vib")) {
    SceneNode v = n["vib"];
    if (v.size() != 2) v.Fail("expected [Hz, semitones]");
    l.vibratoHz = v[0].Float();
    l.vibratoDepth = v[1].Float();
  }
  // The pair is read by position: [2, 1.5] gives fmRatio 2 and fmIndex 1.5. Only the ratio has a
  // lower limit.
  if (n.Has("fm")) {
    SceneNode f = n["fm"];
    if (f.size() != 2) f.Fail("expected [ratio, index]");
    l.fmRatio = f[0].Float();
    l.fmIndex = f[1].Float();
    if (l.fmRatio <= 0.0f) f[0].Fail("the ratio must be above 0");
  }
  // A sequence makes step mandatory. It can stand beside note or f0, in which case f0 and f1 are
  // stored as well.
  if (n.Has("notes")) {
    SceneNode notes = n["notes"];
    for (size_t i = 0; i < notes.size(); ++i) l.notes.push_back(NoteOrHz(notes[i]));
    if (l.notes.empty()) notes.Fail("expected at least one note");
    l.step = n.Float("step", 0.0f, 5.0f);
  }
  return l;
}

// The name goes into the spec because ClipLibrary::Add is given only the finished clip, which is
// later looked up by that name.
SfxSpec ParseSfx(const std::string& name, const SceneNode& n) {
  SfxSpec s;
  s.name = name;
  s.peak = Opt(n, "peak", 0.7f, 0.05f, 0.95f);
  SceneNode layers = n["layers"];
  for (size_t i = 0; i < layers.size(); ++i) s.layers.push_back(ParseLayer(layers[i]));
  if (s.layers.empty()) layers.Fail("expected at least one layer");
  return s;
}

MusicSpec ParseMusic(const std::string& name, const SceneNode& n) {
  MusicSpec m;
  m.name = name;
  m.bpm = n.Float("bpm", 40.0f, 200.0f);
  m.bars = n.Int("bars", 2, 64);
  SceneNode root = n["root"];
  if (IsNote(root)) {
    const float f = SoundSynth::NoteFrequency(root.Str());
    if (f <= 0.0f) root.Fail("\"" + root.Str() + "\" is not a note name");
    // Converts the frequency to a MIDI note number, where A4 at 440 Hz is 69 and each semitone is
    // 1. C4 at about 261.63 Hz lies 9 semitones lower and gives 60; rounding absorbs the small
    // error of the logarithm. The numeric form below gives the note number directly.
    m.root = static_cast<int>(std::lround(69.0 + 12.0 * std::log2(f / 440.0)));
  } else {
    m.root = n.Int("root", 24, 96);
  }
  const std::string scale = n.Str("scale");
  if (scale != "major" && scale != "minor") n["scale"].Fail("expected \"major\" or \"minor\"");
  m.minor = scale == "minor";
  SceneNode prog = n["progression"];
  for (size_t i = 0; i < prog.size(); ++i) {
    const int d = prog[i].Int();
    // Degrees count from 0, so 0 is the first step of the scale and 6 the seventh.
    if (d < 0 || d > 6) prog[i].Fail("a scale degree is 0 .. 6");
    m.progression.push_back(d);
  }
  if (m.progression.empty()) prog.Fail("expected at least one chord");
  // The limit of 2^30 fits a signed int, so the cast to unsigned keeps the value.
  m.seed = static_cast<uint32_t>(n.Int("seed", 0, 1 << 30));
  if (n.Has("mix")) {
    SceneNode mix = n["mix"];
    m.pad = Opt(mix, "pad", m.pad, 0.0f, 2.0f);
    m.bass = Opt(mix, "bass", m.bass, 0.0f, 2.0f);
    m.lead = Opt(mix, "lead", m.lead, 0.0f, 2.0f);
    m.drums = Opt(mix, "drums", m.drums, 0.0f, 2.0f);
  }
  m.tail = Opt(n, "tail", m.tail, 0.0f, 10.0f);
  m.peak = Opt(n, "peak", m.peak, 0.05f, 0.95f);
  // Measured once the other fields are filled in, since values that are each within range can
  // still add up to a piece that is too short or too long.
  const float len = SoundSynth::Length(m);
  if (len < 5.0f || len > 300.0f) n.Fail("the piece lasts " + std::to_string(len) + " s; keep it within 5 .. 300 s");
  return m;
}

// Clips live in the process-wide library; a clip is made again only when its parameters changed or
// it now needs samples it was made without. Music pieces are streamed clips, synthesised only while
// a device plays them.
struct MadeClip {
  // The clip's JSON node as text; any difference in it counts as a change.
  std::string params;
  int rate;
  bool withSamples;
};
// The map is created on first use and lives until the process ends, so it still describes the
// library's clips when another scene is built.
std::unordered_map<std::string, MadeClip>& Made() {
  static std::unordered_map<std::string, MadeClip> made;
  return made;
}

template <class Recipe>
void Make(const std::string& name, const SceneNode& n, int rate, bool withSamples,
          const std::function<Recipe(const std::string&, const SceneNode&)>& parse) {
  const std::string params = n.json().dump();
  auto& made = Made();
  auto it = made.find(name);
  AudioClip* existing = ClipLibrary::Get(name);
  // A clip is kept only if it is still in the library and was made from the same text at the same
  // rate. Samples matter in one direction: a clip made without them is made again once they are
  // needed, while one that has them is kept when they are not.
  if (existing && it != made.end() && it->second.params == params && it->second.rate == rate &&
      (it->second.withSamples || !withSamples))
    return;
  // Parsing happens only for a clip that has to be made. If it fails, the library and the record
  // still hold their earlier entries, because both are changed afterwards.
  const Recipe recipe = parse(name, n);
  if constexpr (std::is_same_v<Recipe, MusicSpec>) {
    // A piece is made while it plays: no backend ever holds it whole.
    ClipLibrary::Add(MusicStream::Clip(recipe, rate));
    // Recorded as having samples whatever the backend asked for, so a later need for samples does
    // not make the piece again.
    made[name] = MadeClip{params, rate, true};
  } else {
    ClipLibrary::Add(SoundSynth::Render(recipe, rate, withSamples));
    made[name] = MadeClip{params, rate, withSamples};
  }
}

void MakeClips(const SceneNode& audio) {
  const int rate = audio.Int("sampleRate", 8000, 48000);
  // The audio backend decides whether effects are rendered with their samples.
  const bool withSamples = Audio::backend().needsSamples();
  const SceneNode clips = audio["clips"];
  for (const std::string& name : clips.Keys()) {
    // Keys that begin with an underscore are skipped, and ClipNamed refuses such names too, so
    // they can hold notes in the data.
    if (name.starts_with("_")) continue;
    // The spec type must be written out, because it cannot be deduced from a plain function passed
    // where a std::function is expected.
    Make<SfxSpec>(name, clips[name], rate, withSamples, ParseSfx);
  }
  const SceneNode music = audio["music"];
  for (const std::string& name : music.Keys()) {
    if (name.starts_with("_")) continue;
    // Effects and music share one library and one record, both keyed by name, so a repeated name
    // would make one replace the other.
    if (clips.Has(name)) music[name].Fail("a clip of this name exists already");
    Make<MusicSpec>(name, music[name], rate, withSamples, ParseMusic);
  }
}

AudioClip* ClipNamed(const SceneNode& n) {
  const std::string name = n.Str();
  AudioClip* c = ClipLibrary::Get(name);
  if (!c || name.starts_with("_")) n.Fail("no clip or piece named \"" + name + "\" under audio/clips or audio/music");
  return c;
}

void RegisterPlayers(const SceneNode& audio) {
  const SceneNode players = audio["players"];
  Pool& pool = Pools::Create(PoolNames::POOL);
  auto reg = [&](const std::string& name, auto addReturn) {
    const SceneNode p = players[name];
    const float volume = p.Float("volume", 0.0f, 1.0f);
    const int preload = p.Int("preload", 0, 64);
    // The factory copies name, volume and addReturn, because the pool may call it after this
    // function has returned and its locals are gone.
    pool.RegisterTemplate(
        name,
        [name, volume, addReturn](World& w) {
          GameObject* g = w.CreateGameObject(name);
          auto* src = g->AddComponent<AudioSource>();
          src->volume = volume;
          // A player made by the pool stays silent until something starts it.
          src->playOnAwake = false;
          addReturn(g);
          return g;
        },
        preload);
  };
  // The four templates differ in their data and in the one component added here; the rest of a
  // player is the same.
  reg(PoolNames::AudioNoLoop, [](GameObject* g) { g->AddComponent<DelKeepClip>(); });
  reg(PoolNames::AudioBullet, [](GameObject* g) { g->AddComponent<DelBulletAudio>(); });
  reg(PoolNames::AudioEnemyBehit, [](GameObject* g) { g->AddComponent<DelEnemyBehitAuido>(); });
  reg(PoolNames::AudioEnemyDestory, [](GameObject* g) { g->AddComponent<DelEnemyDestoryAudio>(); });
}

}  // namespace

void RegisterAudioTemplates(World& /*world*/, const SceneData& data) {
  const SceneNode audio = data["audio"];
  MakeClips(audio);
  RegisterPlayers(audio);
}

// Safe to call after RegisterAudioTemplates: clips that have not changed are found in the record
// and kept.
void BuildAudioScene(World& world, const SceneData& data) {
  const SceneNode audio = data["audio"];
  MakeClips(audio);

  GameObject* go = world.CreateGameObject("MyAudioManager");
  auto* m = go->AddComponent<MyAudioManager>();
  const SceneNode fields = audio["manager"];
  // Pairs each key of the manager section with the field it fills. A new single clip on the
  // manager needs a row here and a key in the data.
  const std::pair<const char*, AudioClip * MyAudioManager::*> clips[] = {
      {"audioUIClick", &MyAudioManager::audioUIClick},
      {"audioBullet", &MyAudioManager::audioBullet},
      {"audioEnemyBehit", &MyAudioManager::audioEnemyBehit},
      {"audioEnemyDestoy", &MyAudioManager::audioEnemyDestoy},
      {"audioCoinDrop", &MyAudioManager::audioCoinDrop},
      {"audioFiveMoney", &MyAudioManager::audioFiveMoney},
      {"audioTowerCrash", &MyAudioManager::audioTowerCrash},
      {"audioMoneyBuyTower", &MyAudioManager::audioMoneyBuyTower},
      {"audioTowerLevelUp", &MyAudioManager::audioTowerLevelUp},
      {"audioPrgBtn", &MyAudioManager::audioPrgBtn},
      {"audioCoinBuyTower", &MyAudioManager::audioCoinBuyTower},
      {"audioDowngrade", &MyAudioManager::audioDowngrade},
      {"audioMoveTower", &MyAudioManager::audioMoveTower},
      {"audioMoneyMoveEnd", &MyAudioManager::audioMoneyMoveEnd},
      {"audioTowerBox2", &MyAudioManager::audioTowerBox2},
      {"audioTowerBox4", &MyAudioManager::audioTowerBox4},
      {"audioBulletBiu", &MyAudioManager::audioBulletBiu},
      {"audioWarning", &MyAudioManager::audioWarning},
      {"audioRandomDelStart", &MyAudioManager::audioRandomDelStart},
      {"audioRandomDelHit", &MyAudioManager::audioRandomDelHit},
  };
  for (const auto& [key, field] : clips) m->*field = ClipNamed(fields[key]);
  const std::pair<const char*, std::vector<AudioClip*> MyAudioManager::*> lists[] = {
      {"audioCarsStart", &MyAudioManager::audioCarsStart},
      {"audioBGMClip", &MyAudioManager::audioBGMClip},
  };
  for (const auto& [key, field] : lists) {
    // The field is emptied first and then filled in the order of the data.
    const SceneNode list = fields[key];
    (m->*field).clear();
    for (size_t i = 0; i < list.size(); ++i) (m->*field).push_back(ClipNamed(list[i]));
  }
  // Only the music list must have an entry; audioCarsStart may be empty.
  if (m->audioBGMClip.empty()) fields["audioBGMClip"].Fail("expected at least one piece");

  GameObject* bgm = world.CreateGameObject("BGM", go->transform());
  m->audioBGM = bgm->AddComponent<AudioSource>();
  // The music source starts at volume 0, so it is not heard until its volume is raised.
  m->audioBGM->volume = 0.0f;

  RegisterPlayers(audio);

  // Without this optional node no music start is scheduled here.
  if (audio.Has("musicStart")) {
    const SceneNode start = audio["musicStart"];
    const std::string call = start.Str("call");
    // Invoke takes the method's name as text, so the name is checked against the two accepted ones
    // now and not when the delay runs out.
    if (call != "StartPlayMainBGM" && call != "PlayMainBGM")
      start["call"].Fail("expected \"StartPlayMainBGM\" or \"PlayMainBGM\"");
    m->Invoke(call, start.Float("delay", 0.0f, 600.0f));
  }
}
