#pragma once
// The scene shell: the loading scene, and around play the UI root, the exit and no-network dialogs,
// the camera fit, the network check and the scene light with its shadow switch. Values and texts
// come from the "shell" section (assets/ui.json).

#include "engine/engine.h"
#include "scene/SceneData.h"

class UIRoot;

/// Name of the play scene's UI root object; every screen puts its widgets below it.
inline constexpr const char* kShellUIRootName = "UI Root";

/// The loading scene: a cover that fades, a spinner, and the request for the scene "play".
void BuildLoadingScene(World& world, const SceneData& data);
/// The loading screen's look under `root`: the sky backdrop's horizon glow, a lane motif and the
/// title (`n` is shell/loading). The play scene's start fade shows the same picture.
void BuildLoadingBackdrop(World& world, Transform* root, const SceneNode& n);
/// The play scene's shell objects. Throws SceneDataError on bad scene data.
void BuildShellScene(World& world, const SceneData& data);
/// The play scene's UI root (null before BuildShellScene).
UIRoot* FindShellUIRoot(World& world);
