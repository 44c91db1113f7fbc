#pragma once
// Debug::Log lines captured for the lifetime of the object. By default they are also kept off
// stderr, for tests that provoke errors on purpose.

#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"

namespace testsupport {

class LogCapture {
 public:
  explicit LogCapture(bool echoToStderr = false) : echo_(echoToStderr) {
    Debug::SetCapture(&lines);
    if (!echo_) Debug::SetEchoToStderr(false);
  }
  ~LogCapture() { Stop(); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  /// Ends the capture before the object goes; the lines stay.
  void Stop() {
    if (stopped_) return;
    stopped_ = true;
    Debug::SetCapture(nullptr);
    if (!echo_) Debug::SetEchoToStderr(true);
  }
  /// Lines that contain `needle`.
  int Count(std::string_view needle) const {
    int n = 0;
    for (const auto& l : lines) n += l.find(needle) != std::string::npos;
    return n;
  }
  bool Has(std::string_view needle) const { return Count(needle) > 0; }

  std::vector<std::string> lines;

 private:
  bool echo_;
  bool stopped_ = false;
};

}  // namespace testsupport
