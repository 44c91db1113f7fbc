#pragma once
// Global switches set for one scope of a test and set back when it is left, also by a failed ASSERT
// or an exception, so that one test's setting never leaks into the tests after it.

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "engine/engine.h"

namespace testsupport {

/// Calls `set(value)` now and `set(restore)` when it goes.
template <class Set>
class ScopedSwitch {
 public:
  ScopedSwitch(Set set, bool value, bool restore) : set_(std::move(set)), restore_(restore) { set_(value); }
  ~ScopedSwitch() { set_(restore_); }
  ScopedSwitch(const ScopedSwitch&) = delete;
  ScopedSwitch& operator=(const ScopedSwitch&) = delete;

 private:
  Set set_;
  bool restore_;
};

/// Keeps the debug log off stderr (tests that provoke errors on purpose); echo is on again after.
class QuietStderr {
 public:
  QuietStderr() { Debug::SetEchoToStderr(false); }
  ~QuietStderr() { Debug::SetEchoToStderr(true); }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;
};

/// Sets an environment variable (or removes it, given no value) and puts back what was there.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Apply(value);
  }
  ~ScopedEnv() { Apply(old_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void Apply(const std::optional<std::string>& v) {
    if (v) ::setenv(name_.c_str(), v->c_str(), 1);
    else ::unsetenv(name_.c_str());
  }
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace testsupport
