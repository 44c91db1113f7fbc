#pragma once
// Touch and key input. Game code reads the primary pointer (mouse button 0 or the first finger) and
// the back key; backends (SDL, or scripted touches for tests and the bot) feed the state once per frame
// in the platform-events phase.

#include <deque>

#include "engine/engine.h"

enum class KeyCode { Escape };

/// What a backend reports: a press, a move or a release of the primary pointer, or the back key.
enum class InputKind { Press, Move, Release, Back };

/// Sees every input event the moment a backend reports it to the input state, whatever the backend
/// (a window's pointer, scripted touches, the bot): the one place a recording of play listens at.
class InputTap {
 public:
  virtual ~InputTap() = default;
  /// `screen` is in screen pixels, origin bottom left; (0, 0) for the back key.
  virtual void OnInput(InputKind kind, Vector2 screen) = 0;
};

struct Input {
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonUp(int button);
  /// Screen pixels, origin bottom left.
  static Vector3 mousePosition();
  static bool GetKeyDown(KeyCode key);
};

/// A source of pointer and key events, polled once per frame.
class InputBackend {
 public:
  virtual ~InputBackend() = default;
  /// Called at the start of each frame; report what happened since the last call.
  virtual void Poll(class InputSystem& input) = 0;
};

/// The per-world input state. Backends call Press/Move/Release/Back from Poll.
class InputSystem : public WorldSystem {
 public:
  void SetBackend(InputBackend* backend) { backend_ = backend; }
  InputBackend* backend() const { return backend_; }
  /// Not owned; null stops the reports.
  void SetTap(InputTap* tap) { tap_ = tap; }

  void Press(Vector2 screen);
  void Move(Vector2 screen);
  void Release(Vector2 screen);
  void Back();

  bool down() const { return down_; }
  bool held() const { return held_; }
  bool up() const { return up_; }
  bool backDown() const { return backDownFrame_; }
  Vector2 position() const { return position_; }

  void OnPlatformEvents(float realDt) override;

 private:
  InputBackend* backend_ = nullptr;
  InputTap* tap_ = nullptr;
  bool down_ = false, held_ = false, up_ = false;
  bool pendingDown_ = false, pendingUp_ = false;
  bool backDown_ = false, backDownFrame_ = false;
  Vector2 position_{0.0f};
};

/// Touches queued by tests, scripts and the bot: one event is applied per frame, so a press and its
/// release are seen on different frames as a finger would make them.
class ScriptedInput : public InputBackend {
 public:
  using Kind = InputKind;
  struct Event {
    Kind kind;
    Vector2 pos;
  };
  void Press(Vector2 p) { queue_.push_back({Kind::Press, p}); }
  void Move(Vector2 p) { queue_.push_back({Kind::Move, p}); }
  void Release(Vector2 p) { queue_.push_back({Kind::Release, p}); }
  void Back() { queue_.push_back({Kind::Back, {}}); }
  /// Press, `steps` moves along the line, release.
  void Drag(Vector2 from, Vector2 to, int steps = 8);
  void Tap(Vector2 p) {
    Press(p);
    Release(p);
  }
  bool idle() const { return queue_.empty(); }
  void Poll(InputSystem& input) override;

 private:
  std::deque<Event> queue_;
};
