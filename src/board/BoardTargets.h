#pragma once
// Where a touch must land to reach a named thing of the play field: used by the script mode, the bot
// and the tests, which act only through touches at on-screen positions.
//
// Target names: "buy", "menu", "bin", "slot:N" (0..9), "base:N" (0..4), "bar:power", "bar:speed",
// "boxbutton", "aim:X,Z" (a point of the aiming surface), "screen:X,Y" (pixels, origin bottom left),
// "guide" (the tutorial's buy button, a UI widget, while the tutorial's first step is shown).

#include <string>
#include <string_view>

#include "engine/engine.h"

class Camera;
class HebingRect;

struct BoardTargets {
  /// World point to aim a touch at: the middle of the top of the target's hit volume. False (with a
  /// reason in `error`) for an unknown name or a target the scene lacks.
  static bool WorldPoint(World& world, std::string_view target, Vector3& out, std::string* error = nullptr);
  /// Screen pixels of the target through `camera`; false when unknown, behind the camera or off screen.
  static bool ScreenPoint(World& world, const Camera* camera, std::string_view target, Vector2& out,
                          std::string* error = nullptr);
  /// Screen pixels of a world point; false when behind the camera or off screen.
  static bool Project(World& world, const Camera* camera, const Vector3& p, Vector2& out);
  /// Merge slot i (0..9) or firing base i (0..4) of the running board; null when absent.
  static HebingRect* Slot(int i);
  static HebingRect* Base(int i);
  /// 0 empty, -1 a box, else the level (1..50) standing on the place.
  static int Content(const HebingRect* place);
};
