#pragma once
// The play screen's heads-up parts: the top bar with coins and money under the banner strip, and the
// camera fit that frames the field below both. Values come from the "hud" section (assets/hud.json)
// and the banner height from "shell" (assets/ui.json).

#include "engine/engine.h"
#include "scene/SceneData.h"

/// Builds the top bar and the camera fit; call after the shell, the combat field and the board.
/// Throws SceneDataError on bad scene data.
void BuildHudScene(World& world, const SceneData& data);

/// The play scene's first moments after the loading screen: the loading screen's picture over
/// everything, fading out over "hud/startFade/time" seconds, then turned off. It takes no touches.
void BuildStartFade(World& world, const SceneData& data);
