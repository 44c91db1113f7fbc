/*
 * Turns pointer and back-key events into state that stays fixed for a whole frame. A backend's
 * Poll calls Press, Move, Release and Back, which tell the tap, then record the position and
 * pending flags. OnPlatformEvents latches those flags into the values that the static Input
 * queries read from the current world's InputSystem. With no world or no such system, the queries
 * answer false or a zero position.
 */
#include "engine/input.h"

namespace {
InputSystem* Sys() {
  World* w = World::Current();
  return w ? w->GetSystem<InputSystem>() : nullptr;
}
}  // namespace

bool Input::GetMouseButtonDown(int button) {
  auto* s = Sys();
  return button == 0 && s && s->down();
}
bool Input::GetMouseButton(int button) {
  auto* s = Sys();
  return button == 0 && s && s->held();
}
bool Input::GetMouseButtonUp(int button) {
  auto* s = Sys();
  return button == 0 && s && s->up();
}
Vector3 Input::mousePosition() {
  auto* s = Sys();
  return s ? Vector3(s->position(), 0.0f) : Vector3(0.0f);
}
bool Input::GetKeyDown(KeyCode key) {
  auto* s = Sys();
  return key == KeyCode::Escape && s && s->backDown();
}

void InputSystem::Press(Vector2 p) {
  if (tap_) tap_->OnInput(InputKind::Press, p);
  position_ = p;
  // A press while the pointer is already held updates the position but raises no second down.
  if (!held_) pendingDown_ = true;
}
void InputSystem::Move(Vector2 p) {
  if (tap_) tap_->OnInput(InputKind::Move, p);
  position_ = p;
}
void InputSystem::Release(Vector2 p) {
  if (tap_) tap_->OnInput(InputKind::Release, p);
  position_ = p;
  pendingUp_ = true;
}

void InputSystem::Back() {
  if (tap_) tap_->OnInput(InputKind::Back, Vector2(0.0f));
  backDown_ = true;
}

void InputSystem::OnPlatformEvents(float) {
  down_ = up_ = false;
  backDownFrame_ = false;
  if (backend_) backend_->Poll(*this);
  // A press and a release reported in one poll are seen on two frames, as a finger makes them.
  if (pendingDown_) {
    pendingDown_ = false;
    down_ = true;
    held_ = true;
  } else if (pendingUp_) {
    // A release with nothing held is used up here without raising up_.
    pendingUp_ = false;
    if (held_) {
      held_ = false;
      up_ = true;
    }
  }
  if (backDown_) {
    backDown_ = false;
    backDownFrame_ = true;
  }
}

void ScriptedInput::Drag(Vector2 from, Vector2 to, int steps) {
  Press(from);
  if (steps < 1) steps = 1;
  // With steps at 4, a drag from x 0 to x 8 moves to 2, 4, 6 and 8, and takes six polls in all.
  for (int i = 1; i <= steps; ++i) Move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
  Release(to);
}

void ScriptedInput::Poll(InputSystem& input) {
  if (queue_.empty()) return;
  const Event e = queue_.front();
  queue_.pop_front();
  switch (e.kind) {
    case Kind::Press: input.Press(e.pos); break;
    case Kind::Move: input.Move(e.pos); break;
    case Kind::Release: input.Release(e.pos); break;
    case Kind::Back: input.Back(); break;
  }
}
