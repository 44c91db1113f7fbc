#pragma once
// Builds the board of the play scene from the "board" section of the scene data: the ten merge slots,
// the five firing bases, the bin, the buy button with its display tower and price label, the aiming
// surface, the drag surface, the touch markers, the input handler, and the pool templates of the
// towers ("T (1)" .. "T (50)") and the tower boxes ("TowerBox2", "TowerBox4").

#include "engine/engine.h"
#include "scene/SceneData.h"

/// Needs the current world and its pool "objs" (created when absent). Throws SceneDataError.
void BuildBoardScene(World& world, const SceneData& data);
/// Only the pool templates of towers and boxes (tests that need towers without a board).
void RegisterBoardTemplates(World& world, const SceneData& data);
