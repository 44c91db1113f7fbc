#pragma once
// The window's pointer and back key as the world's input: mouse button 0 or one finger is the primary
// pointer, Escape and the Android back key are the back key. Positions are game-screen pixels, origin
// bottom left, with the letterbox bars taken off.
//
// One physical click must not be seen twice: touch-to-mouse and mouse-to-touch translation are switched
// off at start-up, and on top of that only one source owns the pointer at a time (the mouse or one
// finger); while it is down every other press is ignored, and a press from the other source right after
// a release at the same place is taken as the echo of that release's press.

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "engine/display.h"
#include "engine/input.h"

/// Where the game screen lies in the window.
struct SdlViewport {
  int windowW = 1, windowH = 1;      // window units (mouse coordinates)
  int drawableW = 1, drawableH = 1;  // pixels
  Letterbox box;                     // game screen in drawable pixels
  /// Game-screen pixels (origin bottom left) of a point in window units.
  Vector2 FromWindow(float wx, float wy) const;
  /// The same for a point in 0..1 fractions of the window (touch fingers).
  Vector2 FromNormalized(float nx, float ny) const;
  bool Contains(Vector2 screen) const { return box.Contains(screen); }
};

class SdlInput : public InputBackend {
 public:
  SdlInput();
  /// Takes one SDL event; returns true when it was an input event.
  bool HandleEvent(const SDL_Event& e, const SdlViewport& vp);
  /// Applies queued events: moves, then at most one press or release (so a quick click is seen as a
  /// press on one frame and a release on the next), and every back key press.
  void Poll(InputSystem& input) override;
  bool pointerDown() const { return owner_ != Owner::None; }

 private:
  enum class Owner { None, Mouse, Finger };
  enum class Kind : uint8_t { Press, Move, Release, Back };
  struct Event {
    Kind kind;
    Vector2 pos;
  };
  void Push(Kind k, Vector2 p);
  bool IsEcho(Owner source, Vector2 p) const;
  void PressFrom(Owner source, int64_t finger, Vector2 p);
  void ReleaseFrom(Vector2 p);

  std::vector<Event> queue_;
  size_t head_ = 0;
  Owner owner_ = Owner::None;
  int64_t finger_ = 0;
  Owner lastReleased_ = Owner::None;
  Vector2 lastReleasePos_{0.0f};
  uint32_t lastReleaseTicks_ = 0;
};
