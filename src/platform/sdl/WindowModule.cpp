/*
 * Hands the loader one static table of the display and sound entry points.
 */
#include "platform/sdl/WindowModule.h"

#include "platform/sdl/SdlAudio.h"

extern "C" __attribute__((visibility("default"))) const WindowModule* ml_window_module() {
  static const WindowModule module{&PrepareDisplay, &OpenDisplay, &CreateSdlAudioBackend};
  return &module;
}
