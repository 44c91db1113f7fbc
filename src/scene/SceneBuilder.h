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
/// Reads the parts of the scene data that only some modes build (a window's loading scene and start
/// fade, a read-only store's notice), so that every mode refuses the same bad data at load. Throws
/// SceneDataError. The play scene itself is built, and so checked, in every mode.
void CheckSceneData(const SceneData& data, int screenWidth, int screenHeight);
