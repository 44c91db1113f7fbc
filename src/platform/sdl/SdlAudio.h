#pragma once
// The sound-card backend over SDL_mixer. Clips become mixer chunks on first play (the clip's samples
// as an in-memory WAV file, converted by the mixer to the device format); a clip played at another
// pitch gets its own resampled chunk, so a voice still lasts clip length / pitch, as on the headless
// backend. Every voice is one mixer channel.

#include <memory>
#include <string>

#include "engine/audio.h"

/// Opens the audio device (SDL's audio subsystem, 44.1 kHz stereo) and returns the backend, or null
/// with a reason in `error` (no device, no driver). The game then keeps the headless backend. Safe to
/// call on a thread of its own once the display is open.
std::unique_ptr<AudioBackend> CreateSdlAudioBackend(std::string* error);
/// False when there is certainly nothing to play sound on: no SDL_AUDIODRIVER chosen, no sound server
/// (PulseAudio, PipeWire) and no sound card device. Then CreateSdlAudioBackend fails at once.
bool SoundOutputMayExist();
