#pragma once
// The process's own clock for start-up: milliseconds since the kernel started the process (exec and
// dynamic loading included), and, with ML_STARTUP_TRACE=1, a line on stderr for each named step of
// the start, so that where the time before the first play frame goes can be read off one run.

namespace StartupClock {

/// Milliseconds since the kernel started this process (its start time in /proc/self/stat, in clock
/// ticks since boot, against the boot-time clock). -1 if unknown.
double MsSinceProcessStart();

/// True with ML_STARTUP_TRACE=1.
bool Tracing();

/// With ML_STARTUP_TRACE=1: "startup: T ms STEP" on stderr (T from process start, and the thread when
/// it is not the main one). Otherwise nothing.
void Mark(const char* step);

}  // namespace StartupClock
