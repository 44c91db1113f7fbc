/*
 * Turns a clipped target's offset from its panel's centre into one queued press, drag and release,
 * limited to the axes the panel scrolls; without a current UI root it queues nothing.
 */
#include "app/UIScrollTo.h"

#include <algorithm>

#include "engine/input.h"
#include "engine/ui.h"

namespace {
constexpr int kMoveFrames = 10;
constexpr int kRestFrames = 6;
constexpr float kMaxShare = 0.4f;
}  // namespace

bool QueueScrollTowards(ScriptedInput& input, const UITarget::Place& place) {
  UISystem* ui = UISystem::Current();
  if (place.where != UITarget::Where::Clipped || !place.panel || !ui || ui->roots().empty()) return false;
  const UIRoot* root = ui->roots().front();
  const UIRect window = place.panel->clipRectInUI();
  const Vector2 centre = window.center();
  Vector2 move = centre - place.ui;
  const float limitX = window.width() * kMaxShare, limitY = window.height() * kMaxShare;
  move.x = place.panel->scroll == UIScrollMovement::Vertical ? 0.0f : std::clamp(move.x, -limitX, limitX);
  move.y = place.panel->scroll == UIScrollMovement::Horizontal ? 0.0f : std::clamp(move.y, -limitY, limitY);
  // The drag straddles the window's centre, so each end stays within 20 % of it: in a window 500
  // high, a target 300 below gives a move of 200, from 100 below to 100 above.
  const Vector2 from = root->UIToScreen(centre - move * 0.5f), to = root->UIToScreen(centre + move * 0.5f);
  input.Press(from);
  for (int i = 1; i <= kMoveFrames; ++i) input.Move(from + (to - from) * (static_cast<float>(i) / kMoveFrames));
  for (int i = 0; i < kRestFrames; ++i) input.Move(to);
  input.Release(to);
  return true;
}
