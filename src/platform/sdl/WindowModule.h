#pragma once
// The window backend (SDL window, GL renderer, SDL_mixer sound) as a module that the executable
// loads only when it opens a window: a headless run then never maps SDL, its X11, Wayland and sound
// libraries, nor the GL driver. The executable finds the module's entry points through
// ml_window_module(); the tests and benchmarks link the same backend in directly.

#include <memory>
#include <string>

#include "engine/audio.h"
#include "engine/display.h"

struct WindowModule {
  bool (*prepareDisplay)();
  std::unique_ptr<Display> (*openDisplay)(int w, int h, const std::string& title, bool hidden);
  std::unique_ptr<AudioBackend> (*createAudio)(std::string* error);
};

/// The module's entry points (exported from the module under this unmangled name).
extern "C" const WindowModule* ml_window_module();

/// File name of the module, looked for beside the executable.
inline constexpr const char* kWindowModuleFile = "libmergelanes_window.so";
