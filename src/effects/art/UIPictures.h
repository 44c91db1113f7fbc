#pragma once
// The game's pictures of the UI atlas, drawn in code: panels, buttons, bars, icons, coin and money,
// the tower icons "1" to "50" and the enemy-level emblems "Lv1-9" ... "Lv40-50". Most are white or
// grey so that a widget's colour tints them; the tower icons, emblems, coin and money carry their
// own colours. Each tower icon is that level's own model, painted from its mesh (MeshIcon).
//
// Names: "panel", "panel_flat", "button", "button_circle", "frame", "tab", "bar_bg", "bar_fill",
// "circle", "ring", "glow", "shadow", "check", "lock", "ads", "play", "back", "close", "sound_on",
// "sound_off", "shadow_on", "shadow_off", "settings", "user", "tower", "power", "speed", "offer",
// "box", "star", "arrow_up", "arrow_down", "hand", "spinner", "clock", "coin", "money", "toggle_on",
// "toggle_off", "1" ... "50", "Lv1-9", "Lv10-19", "Lv20-29", "Lv30-39", "Lv40-50"; the atlas adds
// "white".

#include <vector>

#include "engine/UIAtlas.h"

class UIPictures {
 public:
  /// Every picture above, in that order.
  static std::vector<UIPicture> All();
  /// Makes these the pictures of the shared UI atlas (see UIAtlas::UsePictures): called by the scene
  /// builders and the review sheets before they build any widget.
  static void Install();
};
