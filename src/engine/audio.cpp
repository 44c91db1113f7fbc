/*
 * Connects sound sources to whichever backend is installed. A source asks the backend for a voice
 * and keeps its id together with the backend epoch; replacing the backend bumps the epoch, so
 * later calls on an old id are dropped instead of reaching the new backend. Once a frame the
 * system advances the backend clock, and at the end of the frame it pushes changed volumes to the
 * sources that hold a voice. Named clips sit in a process-wide store, which tells the backend to
 * let go of a clip before that clip is replaced or cleared.
 */
#include "engine/audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// --- AudioClip ---------------------------------------------------------------------------------------

AudioClip::AudioClip(std::string n, int freq, int ch, std::vector<int16_t> s)
    : name(std::move(n)), frequency(std::max(1, freq)), channels(std::clamp(ch, 1, 2)), samples(std::move(s)) {
  // Integer division drops an incomplete last frame: 7 samples in stereo count as 3 frames. Both
  // divisors are the clamped members, so neither can be zero.
  frames_ = static_cast<int>(samples.size() / static_cast<size_t>(channels));
  length_ = static_cast<float>(frames_) / static_cast<float>(frequency);
}

AudioClip AudioClip::LengthOnly(std::string name, float seconds, int frequency) {
  AudioClip c;
  c.name = std::move(name);
  c.frequency = std::max(1, frequency);
  // Rounded to whole frames, and the length is then taken back from them: 0.00001 s at 22050 Hz is
  // 0.22 frames, which gives 0 frames and a length of 0.
  c.frames_ = static_cast<int>(std::lround(std::max(0.0f, seconds) * static_cast<float>(c.frequency)));
  c.length_ = static_cast<float>(c.frames_) / static_cast<float>(c.frequency);
  return c;
}

AudioClip AudioClip::Streamed(std::string name, int frequency, int frames, std::shared_ptr<const ClipSource> source) {
  AudioClip c;
  c.name = std::move(name);
  c.frequency = std::max(1, frequency);
  c.frames_ = std::max(0, frames);
  c.length_ = static_cast<float>(c.frames_) / static_cast<float>(c.frequency);
  c.source = std::move(source);
  return c;
}

std::vector<uint8_t> EncodeWav(const AudioClip& clip) {
  const uint32_t dataBytes = static_cast<uint32_t>(clip.samples.size() * sizeof(int16_t));
  // The header takes 44 bytes: 12 for RIFF and WAVE, 24 for the fmt chunk, 8 for the data tag and
  // size. The writers below advance p without a bounds check, so this size must match what they
  // write.
  std::vector<uint8_t> out(44 + dataBytes);
  uint8_t* p = out.data();
  auto put32 = [&p](uint32_t v) {
    for (int i = 0; i < 4; ++i) *p++ = static_cast<uint8_t>(v >> (8 * i));
  };
  auto put16 = [&p](uint16_t v) {
    *p++ = static_cast<uint8_t>(v);
    *p++ = static_cast<uint8_t>(v >> 8);
  };
  auto tag = [&p](const char* s) {
    std::memcpy(p, s, 4);
    p += 4;
  };
  const uint16_t ch = static_cast<uint16_t>(clip.channels);
  const uint32_t rate = static_cast<uint32_t>(clip.frequency);
  tag("RIFF");
  // The RIFF size leaves out its own tag and size field: 44 - 8 = 36.
  put32(36 + dataBytes);
  tag("WAVE");
  tag("fmt ");
  put32(16);
  put16(1);  // PCM
  put16(ch);
  put32(rate);
  // Bytes per second, then bytes per frame, at 2 bytes a sample: stereo at 22050 Hz gives 88200
  // and 4.
  put32(rate * ch * 2);
  put16(static_cast<uint16_t>(ch * 2));
  put16(16);
  tag("data");
  put32(dataBytes);
  for (int16_t s : clip.samples) put16(static_cast<uint16_t>(s));
  return out;
}

// --- Backend -----------------------------------------------------------------------------------------

namespace {
// Null until backend() or SetBackend fills it. The clip library looks at the slot directly, so
// that storing a clip does not create a backend.
std::unique_ptr<AudioBackend>& BackendSlot() {
  static std::unique_ptr<AudioBackend> backend;
  return backend;
}
// Bumped with every backend change: voice ids of an earlier backend are dead.
uint32_t gBackendEpoch = 1;
}  // namespace

AudioBackend& Audio::backend() {
  auto& b = BackendSlot();
  if (!b) {
    b = Audio::MakeHeadlessBackend();
    b->SetMasterVolume(AudioListener::volume);
  }
  return *b;
}

void Audio::SetBackend(std::unique_ptr<AudioBackend> b) {
  auto& slot = BackendSlot();
  // The decoded clips must be released while the old backend still exists; the assignment to the
  // slot destroys it.
  if (slot)
    for (const std::string& n : ClipLibrary::Names())
      if (AudioClip* c = ClipLibrary::Get(n)) slot->ReleaseClip(*c);
  slot = b ? std::move(b) : Audio::MakeHeadlessBackend();
  slot->SetMasterVolume(AudioListener::volume);
  ++gBackendEpoch;
}

ListenerVolume& ListenerVolume::operator=(float v) {
  value_ = std::clamp(v, 0.0f, 1.0f);
  // value_ is stored first because backend() may create a backend here, which reads the listener
  // volume.
  Audio::backend().SetMasterVolume(value_);
  return *this;
}

// --- AudioSource -------------------------------------------------------------------------------------

AudioSource::AudioSource() = default;
AudioSource::~AudioSource() = default;

// Runs before OnEnable, so system_ is already set when a playOnAwake clip starts.
void AudioSource::Awake() {
  if (gameObject && gameObject->world()) gameObject->world()->System<AudioSystem>().Register(this);
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
  // Unregistering only drops pointers, so the voice has to be stopped separately.
  Stop();
  if (gameObject && gameObject->world())
    if (auto* s = gameObject->world()->GetSystem<AudioSystem>()) s->Unregister(this);
}

void AudioSource::Play() {
  // Stopping first keeps a source to one voice. It also means that Play without a clip, or on an
  // inactive source, simply stops it.
  Stop();
  if (!clip || !isActiveAndEnabled()) return;
  // A muted source still takes a voice, at volume 0, so unmuting brings the sound in at the place
  // it has reached.
  const float v = mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
  voice_ = Audio::backend().Play(*clip, v, pitch > 0.0f ? pitch : 1.0f, loop);
  epoch_ = gBackendEpoch;
  sentVolume_ = v;
  paused_ = false;
  // A source that is not registered yet is listed later, by Register.
  if (voice_ >= 0 && system_) system_->AddVoiced(this);
}

void AudioSource::Stop() {
  if (voice_ >= 0 && epoch_ == gBackendEpoch) Audio::backend().Stop(voice_);
  // inVoiced_ stays set: the entry remains until OnEndOfFrame drops it, so Stop and Play within
  // one frame do not list the source twice.
  voice_ = -1;
  paused_ = false;
}

void AudioSource::Pause() {
  if (voice_ >= 0 && epoch_ == gBackendEpoch && !paused_) {
    Audio::backend().Pause(voice_);
    paused_ = true;
  }
}

void AudioSource::UnPause() {
  if (voice_ >= 0 && epoch_ == gBackendEpoch && paused_) {
    Audio::backend().Resume(voice_);
    paused_ = false;
  }
}

// A paused source reports false, though it keeps its voice and time() still asks the backend.
bool AudioSource::isPlaying() const {
  return voice_ >= 0 && epoch_ == gBackendEpoch && !paused_ && Audio::backend().IsPlaying(voice_);
}

float AudioSource::time() const {
  return (voice_ >= 0 && epoch_ == gBackendEpoch) ? Audio::backend().Time(voice_) : 0.0f;
}

// Calls the backend only when the volume differs from the one last sent. Pitch and loop are read
// by Play alone, so a change to them waits for the next Play.
void AudioSource::SyncVoice() {
  if (voice_ < 0 || epoch_ != gBackendEpoch) return;
  const float v = mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
  if (v != sentVolume_) {
    Audio::backend().SetVolume(voice_, v);
    sentVolume_ = v;
  }
}

Tween DOFade(AudioSource* source, float endVolume, float duration) {
  if (!source) return Tween();
  return DOFloat([source] { return source->volume; }, [source](float v) { source->volume = v; }, endVolume, duration,
                 source, source->gameObject);
}

// --- AudioSystem -------------------------------------------------------------------------------------

void AudioSystem::Register(AudioSource* s) {
  if (std::find(sources_.begin(), sources_.end(), s) == sources_.end()) sources_.push_back(s);
  voiced_.reserve(sources_.capacity());  // a voice given mid-play never allocates
  s->system_ = this;
  if (s->voice_ >= 0) AddVoiced(s);
}

void AudioSystem::Unregister(AudioSource* s) {
  auto it = std::find(sources_.begin(), sources_.end(), s);
  if (it != sources_.end()) {
    *it = sources_.back();
    // The order of sources_ carries no meaning, so the last entry fills the gap.
    sources_.pop_back();
  }
  // The flag guards the search: erase must not be given the end iterator.
  if (s->inVoiced_) voiced_.erase(std::find(voiced_.begin(), voiced_.end(), s));
  s->inVoiced_ = false;
  if (s->system_ == this) s->system_ = nullptr;
}

void AudioSystem::AddVoiced(AudioSource* s) {
  if (s->inVoiced_) return;
  s->inVoiced_ = true;
  voiced_.push_back(s);
}

void AudioSystem::OnPlatformEvents(float realDt) { Audio::backend().Update(realDt); }

void AudioSystem::OnEndOfFrame(float /*dt*/) {
  // A source stopped, or whose voice belongs to an earlier backend, has nothing to keep in step until
  // it plays again (Play lists it anew).
  size_t keep = 0;
  // Compacts in place: keep never passes i, so an entry is overwritten only after it has been
  // read.
  for (size_t i = 0; i < voiced_.size(); ++i) {
    AudioSource* s = voiced_[i];
    s->SyncVoice();
    if (s->voice_ >= 0 && s->epoch_ == gBackendEpoch) voiced_[keep++] = s;
    else s->inVoiced_ = false;
  }
  voiced_.resize(keep);
}

void AudioSystem::OnComponentDestroyed(Component* c) {
  if (auto* s = dynamic_cast<AudioSource*>(c)) Unregister(s);
}

// --- ClipLibrary -------------------------------------------------------------------------------------

namespace {
struct ClipStore {
  // Each clip has its own allocation, so pointers from Add and Get survive growth of the vector.
  std::vector<std::unique_ptr<AudioClip>> clips;
};
ClipStore& Store() {
  static ClipStore s;
  return s;
}
}  // namespace

AudioClip* ClipLibrary::Add(AudioClip clip) {
  auto& clips = Store().clips;
  for (auto& c : clips) {
    if (c->name == clip.name) {
      if (BackendSlot()) BackendSlot()->ReleaseClip(*c);
      *c = std::move(clip);
      // The move copied the raw pointer of the incoming clip; left in place, two clips would claim
      // one decoded form.
      c->backendData = nullptr;
      return c.get();
    }
  }
  clip.backendData = nullptr;
  clips.push_back(std::make_unique<AudioClip>(std::move(clip)));
  return clips.back().get();
}

AudioClip* ClipLibrary::Get(std::string_view name) {
  for (auto& c : Store().clips)
    if (c->name == name) return c.get();
  return nullptr;
}

std::vector<std::string> ClipLibrary::Names() {
  std::vector<std::string> out;
  for (auto& c : Store().clips) out.push_back(c->name);
  return out;
}

// Pointers obtained from Add and Get dangle after this.
void ClipLibrary::Clear() {
  auto& clips = Store().clips;
  if (BackendSlot())
    for (auto& c : clips) BackendSlot()->ReleaseClip(*c);
  clips.clear();
}
