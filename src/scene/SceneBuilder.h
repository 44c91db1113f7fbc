#pragma once
// Builds the loading and play scenes from the scene data: the core managers here, every subsystem's
// objects and pool templates through its own builder.

#include "engine/engine.h"
#include "scene/SceneData.h"

/// Creates every object of the play scene in `world` (which must be current). Throws SceneDataError
/// on bad scene data.
void BuildPlayScene(World& world, const SceneData& data);
/// Creates the loading scene (cover, spinner) that opens the play scene.
void BuildLoadingSceneObjects(World& world, const SceneData& data);
