/*
 * Turns SDL mouse, finger and key events into a queue of moves, presses, releases and back presses
 * in game-screen coordinates, which Poll hands to the InputSystem. One source holds the press at a
 * time: until the owner releases, presses from elsewhere are dropped. HandleEvent must run before
 * Poll for a frame to see its newest input.
 */
#include "platform/sdl/SdlInput.h"

#include <cmath>

namespace {
// A press from the other source within this time and distance of a release is that release's echo.
constexpr uint32_t kEchoMs = 120;
constexpr float kEchoPixels = 12.0f;
}  // namespace

// Mouse positions come in window units, which can be coarser than pixels: with a window 800 wide
// and a drawable 1600 wide, wx 100 becomes 200 before the box is applied.
Vector2 SdlViewport::FromWindow(float wx, float wy) const {
  return box.ToScreen(Vector2(wx * static_cast<float>(drawableW) / static_cast<float>(windowW),
                              wy * static_cast<float>(drawableH) / static_cast<float>(windowH)));
}

Vector2 SdlViewport::FromNormalized(float nx, float ny) const {
  return box.ToScreen(Vector2(nx * static_cast<float>(drawableW), ny * static_cast<float>(drawableH)));
}

SdlInput::SdlInput() { queue_.reserve(256); }

void SdlInput::Push(Kind k, Vector2 p) {
  // The size check keeps back() off an empty queue. A press or release between two moves stops the
  // merge, so their order survives.
  if (k == Kind::Move && queue_.size() > head_ && queue_.back().kind == Kind::Move) {
    queue_.back().pos = p;  // only the latest position of a run of moves matters
    return;
  }
  queue_.push_back({k, p});
}

bool SdlInput::IsEcho(Owner source, Vector2 p) const {
  // After a finger release at tick 1000, a mouse press at 1100 and 10 pixels away is dropped; at
  // 1121 it counts. A second tap from the same source is never an echo.
  return lastReleased_ != Owner::None && lastReleased_ != source && SDL_GetTicks() - lastReleaseTicks_ <= kEchoMs &&
         std::hypot(p.x - lastReleasePos_.x, p.y - lastReleasePos_.y) <= kEchoPixels;
}

void SdlInput::PressFrom(Owner source, int64_t finger, Vector2 p) {
  if (owner_ != Owner::None || IsEcho(source, p)) return;
  owner_ = source;
  finger_ = finger;
  Push(Kind::Press, p);
}

void SdlInput::ReleaseFrom(Vector2 p) {
  // Must be read before owner_ is cleared, or IsEcho would find no last source.
  lastReleased_ = owner_;
  lastReleasePos_ = p;
  lastReleaseTicks_ = SDL_GetTicks();
  owner_ = Owner::None;
  Push(Kind::Release, p);
}

bool SdlInput::HandleEvent(const SDL_Event& e, const SdlViewport& vp) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN: {
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
      const Vector2 p = vp.FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      if (vp.Contains(p)) PressFrom(Owner::Mouse, 0, p);  // a press on a bar is not on the screen
      return true;
    }
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID || owner_ == Owner::Finger) return true;
      Push(Kind::Move, vp.FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      return true;
    }
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || owner_ != Owner::Mouse)
        return true;
      // Taken even over a bar: otherwise owner_ would stay set and block later presses.
      ReleaseFrom(vp.FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      return true;
    }
    case SDL_FINGERDOWN: {
      const Vector2 p = vp.FromNormalized(e.tfinger.x, e.tfinger.y);
      if (vp.Contains(p)) PressFrom(Owner::Finger, static_cast<int64_t>(e.tfinger.fingerId), p);
      return true;
    }
    case SDL_FINGERMOTION: {
      if (owner_ == Owner::Finger && static_cast<int64_t>(e.tfinger.fingerId) == finger_)
        Push(Kind::Move, vp.FromNormalized(e.tfinger.x, e.tfinger.y));
      return true;
    }
    case SDL_FINGERUP: {
      if (owner_ == Owner::Finger && static_cast<int64_t>(e.tfinger.fingerId) == finger_)
        ReleaseFrom(vp.FromNormalized(e.tfinger.x, e.tfinger.y));
      return true;
    }
    case SDL_KEYDOWN: {
      if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)) Push(Kind::Back, {});
      return true;
    }
    default: return false;
  }
}

void SdlInput::Poll(InputSystem& input) {
  // Move, Press, Move, Release queued together take two calls: the first ends after Press, the
  // second after Release, so a quick tap is held for a frame.
  while (head_ < queue_.size()) {
    const Event ev = queue_[head_++];
    if (ev.kind == Kind::Move) {
      input.Move(ev.pos);
    } else if (ev.kind == Kind::Back) {
      input.Back();
    } else {
      if (ev.kind == Kind::Press) input.Press(ev.pos);
      else input.Release(ev.pos);
      break;  // one transition a frame
    }
  }
  if (head_ >= queue_.size()) {
    queue_.clear();
    head_ = 0;
  }
}
