#pragma once
// A call from a game folder into a component of a folder above it (a label refresh, a reward, a
// sound cue, a start-up step). The lower class holds the hook and calls it; the scene builders wire
// it once per build (scene/GameWiring.cpp), so the lower folder never includes the upper one.
//
// Wiring assigns, it never appends: building a second scene leaves one handler, not two. A handler
// reaches its component through the component's `_instance` at call time, so a hook stays safe when
// the scene that wired it is gone. Calling an unwired hook does nothing.

#include <functional>
#include <utility>

template <class... Args>
class Hook {
 public:
  Hook& operator=(std::function<void(Args...)> f) {
    f_ = std::move(f);
    return *this;
  }
  void operator()(Args... args) const {
    if (f_) f_(args...);
  }
  explicit operator bool() const { return static_cast<bool>(f_); }

 private:
  std::function<void(Args...)> f_;
};

/// A question put to a component above: answers `fallback` while unwired.
template <class R, class... Args>
class Query {
 public:
  explicit Query(R fallback = R()) : fallback_(std::move(fallback)) {}
  Query& operator=(std::function<R(Args...)> f) {
    f_ = std::move(f);
    return *this;
  }
  R operator()(Args... args) const { return f_ ? f_(args...) : fallback_; }

 private:
  std::function<R(Args...)> f_;
  R fallback_;
};
