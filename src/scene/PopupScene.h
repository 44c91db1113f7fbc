#pragma once
// Builds the in-play popups (PlayUI) and the can't-buy popup (CanBuyTowerUI) from the "popups"
// section of the scene data, under the shell's UI root, with their ui:popup/... script names, and the
// two screen effects that float in front of the camera (unlock stars, five-fold money).

#include "engine/engine.h"
#include "scene/SceneData.h"

/// Needs the shell (its UI root) and the camera. Throws SceneDataError on bad values.
void BuildPopupScene(World& world, const SceneData& data);
