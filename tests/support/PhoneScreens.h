#pragma once
// Portrait phone screens from 540x960 to 1080x2400, and a way to put a play world on one: the screen
// size changes, the shell's camera position for that shape is applied, and a frame lets the camera
// fit refit the lens.

#include <string>

#include "core/CheckScreen.h"
#include "engine/render.h"
#include "support/PlayWorld.h"

namespace testsupport {

struct PhoneScreen {
  int w, h;
};

inline constexpr PhoneScreen kPhoneScreens[] = {{540, 960},   {720, 1280},  {1080, 1920}, {1080, 2052},
                                                {1080, 2160}, {1080, 2340}, {1080, 2400}};

inline std::string Name(const PhoneScreen& s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

inline void UseScreen(PlayWorld& pw, const PhoneScreen& s) {
  pw.world().SetScreenSize(s.w, s.h);
  if (Camera* cam = pw.camera()) cam->transform->SetPosition(CheckScreen::CameraPositionFor(s.w, s.h));
  pw.Frames(1);
}

}  // namespace testsupport
