/*
 * Finds the process's age by subtracting its kernel start time from the boot-time clock; both
 * count from boot, so wall-clock changes do not matter. A reading that fails comes back as -1, and
 * the age is then -1 too. Trace lines print that age beside the step's name.
 */
#include "app/StartupClock.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

double StartTicksMs() {
  std::ifstream in("/proc/self/stat");
  std::string stat;
  if (!std::getline(in, stat)) return -1.0;
  // The command name in parentheses may hold spaces: fields are counted after its closing bracket.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1.0;
  // Skipping the bracket and the space after it lands on field 3, so the count starts at 3 and
  // ends at 22, the start time.
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  unsigned long long startTicks = 0;
  for (int i = 3; i <= 22 && fields >> field; ++i)
    if (i == 22) startTicks = std::stoull(field);
  if (startTicks == 0) return -1.0;
  // For example, 12345 ticks at 100 per second give 123450 ms.
  return static_cast<double>(startTicks) * 1e3 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double BootClockMs() {
  timespec now{};
  if (clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1.0;
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

// Set during static initialisation, before main runs, so it holds the main thread's id.
const std::thread::id kMainThread = std::this_thread::get_id();

}  // namespace

namespace StartupClock {

double MsSinceProcessStart() {
  // The start time never changes: read once.
  static const double startMs = StartTicksMs();
  const double nowMs = BootClockMs();
  if (startMs < 0.0 || nowMs < 0.0) return -1.0;
  return nowMs - startMs;
}

bool Tracing() {
  static const bool on = [] {
    const char* v = std::getenv("ML_STARTUP_TRACE");
    return v && std::strcmp(v, "1") == 0;
  }();
  return on;
}

void Mark(const char* step) {
  if (!Tracing()) return;
  const bool main = std::this_thread::get_id() == kMainThread;
  std::fprintf(stderr, "startup: %7.1f ms %s%s\n", MsSinceProcessStart(), step, main ? "" : " (worker)");
}

}  // namespace StartupClock
