// The executable's window backend: loaded from its module on the first window (see
// platform/sdl/WindowModule.h); headless runs never load it.

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/WindowModule.h"

namespace {

/// The module beside the executable, in the install tree's library folder, or in the build tree.
const WindowModule* Module(std::string& error) {
  // These are shared by every caller, on whichever thread it runs. The search happens once, and
  // its outcome, failure included, stands for the rest of the process.
  static std::once_flag once;
  static const WindowModule* module = nullptr;
  static std::string why;
  std::call_once(once, [] {
    std::error_code ec;
    // The link gives the executable's real path, whatever the working directory or the name it was
    // started by.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::vector<std::filesystem::path> places;
    if (!ec) {
      places.push_back(exe.parent_path() / kWindowModuleFile);
      places.push_back(exe.parent_path().parent_path() / ML_INSTALL_LIBDIR / "mergelanes" / kWindowModuleFile);
    }
#ifdef ML_WINDOW_MODULE_DIR
    places.push_back(std::filesystem::path(ML_WINDOW_MODULE_DIR) / kWindowModuleFile);
#endif
    for (const auto& p : places) {
      // Only a missing file moves the search on. The first one that exists decides: if it fails to
      // load or lacks the entry point, later places are not tried.
      if (!std::filesystem::exists(p, ec)) continue;
      // The handle is never closed after success, since the returned table and the objects made
      // through it rely on the module's code staying mapped.
      void* handle = dlopen(p.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!handle) {
        why = std::string("cannot load the window backend: ") + dlerror();
        return;
      }
      auto* entry = reinterpret_cast<const WindowModule* (*)()>(dlsym(handle, "ml_window_module"));
      if (!entry) {
        why = p.string() + " is not the game's window backend";
        return;
      }
      module = entry();
      return;
    }
    why = std::string("the window backend ") + kWindowModuleFile + " is not installed beside the executable";
  });
  // Stays empty when the module was loaded.
  error = why;
  return module;
}

}  // namespace

// The reason for a failure is dropped here; OpenDisplay gets the same stored text and logs it.
bool PrepareDisplay() {
  std::string error;
  const WindowModule* m = Module(error);
  return m && m->prepareDisplay();
}

std::unique_ptr<Display> OpenDisplay(int w, int h, const std::string& title, bool hidden) {
  std::string error;
  const WindowModule* m = Module(error);
  if (!m) {
    Debug::LogError("display: " + error);
    return nullptr;
  }
  return m->openDisplay(w, h, title, hidden);
}

// The caller may pass a null error. It is filled here only when there is no module; otherwise the
// pointer goes on to the module.
std::unique_ptr<AudioBackend> CreateSdlAudioBackend(std::string* error) {
  std::string why;
  const WindowModule* m = Module(why);
  if (!m) {
    if (error) *error = why;
    return nullptr;
  }
  return m->createAudio(error);
}
