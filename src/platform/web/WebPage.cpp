/*
 * Joins the C++ game to the script of the page around it. Most WebPage functions only forward to a
 * JavaScript body, which looks up the page's object on each call and does nothing, or answers 0,
 * when the member it wants is missing. The rest is done on this side: pacing the loop by the
 * browser, fingerprinting the save folder and queueing a made-up back key.
 */
#include "platform/web/WebPage.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/heap.h>
#include <sys/stat.h>

#include <filesystem>

// The page's script (web/page.js) defines window.mergelanes before the module starts; every call
// below checks for it, so that the module also runs on a bare page. The bodies are JavaScript, which
// the C++ formatter would break ("===" is not a C++ token).
// clang-format off

EM_JS(int, ml_page_online, (), { return (typeof navigator === "undefined" || navigator.onLine !== false) ? 1 : 0; });

// Storage counts as kept unless the flag is set, so a page that never sets it gets 1.
EM_JS(int, ml_page_storage_kept, (), { return Module["mlStorageRefused"] ? 0 : 1; });

EM_JS(void, ml_page_sync_saves, (), {
  var page = window["mergelanes"];
  if (page && page["syncSaves"]) page["syncSaves"]();
});

EM_JS(int, ml_page_writes_failing, (), {
  var page = window["mergelanes"];
  return page && page["writesFailing"] ? 1 : 0;
});

// A double holds whole counts exactly up to 2^53, beyond the range of an int result;
// SaveWriteFailures converts it back to an integer.
EM_JS(double, ml_page_write_failures, (), {
  var page = window["mergelanes"];
  return page && page["writeFailures"] ? page["writeFailures"] : 0;
});

EM_JS(void, ml_page_mark, (const char* step), {
  var page = window["mergelanes"];
  if (page && page["mark"]) page["mark"](UTF8ToString(step));
});

EM_JS(void, ml_page_keep_painted, (), {
  var page = window["mergelanes"];
  if (page && page["keepPaintedAtlases"]) page["keepPaintedAtlases"]();
});

EM_JS(void, ml_page_report_state, (const char* state, int code), {
  var page = window["mergelanes"];
  if (page && page["setState"]) page["setState"](UTF8ToString(state), code);
});

EM_JS(double, ml_page_now, (), { return performance.now(); });

// Only the first call stores a time; later ones find it defined and leave it, so repeated calls do
// no harm.
EM_JS(void, ml_page_first_play_frame, (), {
  var page = window["mergelanes"];
  if (page && page["firstPlayFrameMs"] === undefined) page["firstPlayFrameMs"] = performance.now();
});

// UTF8ToString makes a JavaScript string of its own, so the kept line outlives the caller's
// buffer. The console gets the text even without a page object.
EM_JS(void, ml_page_line, (const char* line), {
  var text = UTF8ToString(line);
  var page = window["mergelanes"];
  if (page && page["lines"]) page["lines"].push(text);
  console.log(text);
});

EM_JS(void, ml_page_end_card, (), {
  var page = window["mergelanes"];
  if (page && page["showEndCard"]) page["showEndCard"]();
});

// clang-format on

namespace WebPage {

void RunLoop(void (*frame)(void*), void* arg) {
  // 0: the browser's animation frame paces the loop; false: return to the caller (no simulated
  // infinite loop, so no unwinding through main's frames).
  emscripten_set_main_loop_arg(frame, arg, 0, false);
}

void StopLoop() { emscripten_cancel_main_loop(); }

bool Online() { return ml_page_online() != 0; }

bool StorageKept() { return ml_page_storage_kept() != 0; }

void SyncSaves() {
  if (StorageKept()) ml_page_sync_saves();
}

bool SaveWritesFailing() { return ml_page_writes_failing() != 0; }

int64_t SaveWriteFailures() { return static_cast<int64_t>(ml_page_write_failures()); }

// Each value is mixed in by xor and multiply, so the result depends on the order of the directory
// listing too. A folder that is empty or cannot be opened gives the start value.
uint64_t SaveFolderFingerprint() {
  uint64_t h = 0xcbf29ce484222325ull;
  auto add = [&h](uint64_t v) {
    h ^= v;
    h *= 0x100000001b3ull;
  };
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(kSaveDir, ec)) {
    struct stat st {};
    // A file that cannot be examined is left out whole, its name included.
    if (::stat(e.path().c_str(), &st) != 0) continue;
    for (char c : e.path().filename().string()) add(static_cast<unsigned char>(c));
    add(static_cast<uint64_t>(st.st_size));
    // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005, so two saves within
    // one second can still differ.
    add(static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000000000ull + static_cast<uint64_t>(st.st_mtim.tv_nsec));
  }
  return h;
}

// This is the whole heap as grown so far, not the part in use.
size_t MemoryBytes() { return emscripten_get_heap_size(); }

void PushBackKey() {
  // Down, then up: one complete key press, in the order a real key gives.
  for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = SDLK_AC_BACK;
    e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    // SDL copies the event into its queue, so the local may end with this pass.
    SDL_PushEvent(&e);
  }
}

void ReportState(const char* state, int exitCode) { ml_page_report_state(state, exitCode); }

double MsSinceNavigation() { return ml_page_now(); }

void MarkFirstPlayFrame() { ml_page_first_play_frame(); }

void KeepPaintedAtlases() { ml_page_keep_painted(); }

void Mark(const char* step) { ml_page_mark(step); }

void PublishLine(const std::string& line) { ml_page_line(line.c_str()); }

void ShowEndCard() { ml_page_end_card(); }

}  // namespace WebPage
