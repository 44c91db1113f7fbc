#pragma once
// The first-run tutorial's objects: the modal screen of its first step (a light veil, a caption and
// the tutorial buy button, script target "guide") and the hand pointer above every other screen but
// the dialogs. Values come from the "guide" section (assets/guide.json).

#include "engine/engine.h"
#include "scene/SceneData.h"

/// Builds the tutorial under the shell's UI root. Throws SceneDataError on bad scene data.
void BuildGuideScene(World& world, const SceneData& data);
