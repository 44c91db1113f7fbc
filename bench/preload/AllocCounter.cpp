// A preload library (LD_PRELOAD) that counts the heap allocations of real play in a window, per call
// site, over a window of presented frames. It sees every allocator, libraries included, since it
// replaces malloc and its kin; it tells frames apart by SDL_GL_SwapWindow, which it wraps.
//
//   ML_ALLOC_SKIP_FRAMES  presented frames before counting starts (default 7200: 120 s at 60 fps)
//   ML_ALLOC_FRAMES       frames counted (default 12000)
//   ML_ALLOC_REPORT       file the report goes to (default: standard error)
//
// When the counted frames are over, the report is written and the process is sent SIGTERM, which the
// game takes as the quit notification. The report gives the total, the frames that allocated, and one
// line per call site (the stack's innermost frames, named by dladdr) with its count. Sites whose stack
// passes through the bot (a symbol of the Bot classes) or through the board-target look-ups that only
// the bot and scripts call are counted apart as the bot's harness: it is the player's stand-in, not
// part of the game. Sites whose innermost frame lies in the GL driver are counted apart too.

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kDepth = 12;
constexpr int kSites = 4096;

struct Site {
  void* frames[kDepth];
  int depth;
  uint64_t count;
};

Site g_sites[kSites];
int g_siteCount = 0;
uint64_t g_dropped = 0;

std::atomic<bool> g_counting{false};
std::atomic<bool> g_done{false};
uint64_t g_total = 0;
uint64_t g_framesAllocating = 0;
uint64_t g_thisFrame = 0;
long g_frame = 0;
long g_skip = 7200;
long g_frames = 12000;
thread_local bool t_inside = false;
// Stacks are recorded under one lock; play allocates from the main thread almost only.
std::atomic_flag g_lock = ATOMIC_FLAG_INIT;

long EnvLong(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

void Record() {
  void* frames[kDepth + 2];
  const int n = backtrace(frames, kDepth + 2);
  // Skip this function and the replaced allocator itself.
  void** stack = frames + std::min(n, 2);
  const int depth = std::max(0, n - 2);
  while (g_lock.test_and_set(std::memory_order_acquire)) {}
  ++g_total;
  ++g_thisFrame;
  int i = 0;
  for (; i < g_siteCount; ++i)
    if (g_sites[i].depth == depth && std::memcmp(g_sites[i].frames, stack, sizeof(void*) * depth) == 0) break;
  if (i == g_siteCount) {
    if (g_siteCount == kSites) {
      ++g_dropped;
      g_lock.clear(std::memory_order_release);
      return;
    }
    std::memcpy(g_sites[i].frames, stack, sizeof(void*) * depth);
    g_sites[i].depth = depth;
    ++g_siteCount;
  }
  ++g_sites[i].count;
  g_lock.clear(std::memory_order_release);
}

void NoteAllocation() {
  if (!g_counting.load(std::memory_order_relaxed) || t_inside) return;
  t_inside = true;
  Record();
  t_inside = false;
}

std::string Name(void* pc) {
  Dl_info info{};
  if (!dladdr(pc, &info) || !info.dli_sname) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%p (%s)", pc, info.dli_fname ? std::strrchr(info.dli_fname, '/') + 1 : "?");
    return buf;
  }
  int status = 0;
  char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
  std::string out = status == 0 && demangled ? demangled : info.dli_sname;
  std::free(demangled);
  return out;
}

/// The GL driver's own allocations (Mesa's rasteriser and its compiler), reported apart from the
/// game's: the game can only avoid them by what it asks the driver to do.
bool InDriver(const Site& s) {
  if (s.depth == 0) return false;
  Dl_info info{};
  if (!dladdr(s.frames[0], &info) || !info.dli_fname) return false;
  const char* f = info.dli_fname;
  return std::strstr(f, "_dri.so") || std::strstr(f, "libGL") || std::strstr(f, "libLLVM") || std::strstr(f, "gallium");
}

bool BotHarness(const Site& s) {
  for (int i = 0; i < s.depth; ++i) {
    const std::string n = Name(s.frames[i]);
    if (n.rfind("Bot", 0) == 0 || n.find(" Bot") != std::string::npos || n.find("BoardTargets::") != std::string::npos)
      return true;
  }
  return false;
}

void Report() {
  const char* path = std::getenv("ML_ALLOC_REPORT");
  FILE* out = path && *path ? std::fopen(path, "w") : stderr;
  if (!out) out = stderr;
  std::sort(g_sites, g_sites + g_siteCount, [](const Site& a, const Site& b) { return a.count > b.count; });
  uint64_t bot = 0, driver = 0;
  for (int i = 0; i < g_siteCount; ++i) {
    if (BotHarness(g_sites[i])) bot += g_sites[i].count;
    else if (InDriver(g_sites[i])) driver += g_sites[i].count;
  }
  std::fprintf(out,
               "allocations over %ld presented frames after %ld: %llu (game %llu, GL driver %llu, bot harness %llu)\n",
               g_frames, g_skip, static_cast<unsigned long long>(g_total),
               static_cast<unsigned long long>(g_total - bot - driver), static_cast<unsigned long long>(driver),
               static_cast<unsigned long long>(bot));
  std::fprintf(out, "frames that allocated: %llu\n", static_cast<unsigned long long>(g_framesAllocating));
  if (g_dropped)
    std::fprintf(out, "(%llu allocations at sites beyond the table)\n", static_cast<unsigned long long>(g_dropped));
  for (int i = 0; i < g_siteCount; ++i) {
    const Site& s = g_sites[i];
    std::fprintf(out, "%8llu  %s\n", static_cast<unsigned long long>(s.count),
                 BotHarness(s) ? "[bot harness]"
                 : InDriver(s) ? "[GL driver]"
                               : "[game]");
    for (int f = 0; f < s.depth; ++f) std::fprintf(out, "            %s\n", Name(s.frames[f]).c_str());
  }
  if (out != stderr) std::fclose(out);
}

}  // namespace

#include "../MallocReplacements.h"

extern "C" void SDL_GL_SwapWindow(void* window) {
  using Swap = void (*)(void*);
  static Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
  if (real) real(window);
  if (g_done.load()) return;
  if (g_frame == 0) {
    g_skip = EnvLong("ML_ALLOC_SKIP_FRAMES", g_skip);
    g_frames = EnvLong("ML_ALLOC_FRAMES", g_frames);
    // backtrace loads its unwinder on first use, which allocates: do it before counting.
    void* warm[2];
    backtrace(warm, 2);
  }
  ++g_frame;
  if (g_counting.load()) {
    if (g_thisFrame > 0) ++g_framesAllocating;
    g_thisFrame = 0;
  }
  if (g_frame == g_skip) g_counting.store(true);
  if (g_frame == g_skip + g_frames) {
    g_counting.store(false);
    g_done.store(true);
    Report();
    raise(SIGTERM);
  }
}
