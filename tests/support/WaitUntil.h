#pragma once
// Waiting in tests for something another thread or process does: the condition is asked again every
// few milliseconds until it holds or a generous deadline passes, so that a slow machine (a sanitiser
// build on two cores) only takes longer, and a fast one does not wait out a fixed sleep.

#include <chrono>
#include <functional>
#include <thread>

namespace testsupport {

/// Long enough for any healthy wait on a loaded machine; reaching it means the awaited thing is broken.
inline constexpr std::chrono::seconds kGenerousDeadline{120};

/// True as soon as `done` holds; false when it still does not at the deadline.
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline = kGenerousDeadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace testsupport
