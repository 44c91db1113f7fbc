#pragma once
// Scroll-to for scripts and the bot: drags a scrolling panel, as a finger would, so that a widget
// clipped by it comes into view.

#include "core/UITarget.h"

class ScriptedInput;

/// For a target that Locate found Clipped: queues one drag inside its panel's window that moves the
/// target towards the window's centre (at most 40 % of the window per drag). The finger rests at
/// the end before it lifts, so the contents do not coast far. False when the place is not clipped
/// or has no panel.
bool QueueScrollTowards(ScriptedInput& input, const UITarget::Place& place);
