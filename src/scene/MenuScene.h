#pragma once
// The main menu's screen, from the "menu" section (assets/menu.json): header with the back button and
// the coin and money labels, the three tabs and their bar, the scrolling list of the 50 tower levels,
// the enemy level and upgrade cards, and the settings switches. Every button a player can press gets
// its script name (menu/tab/tower, menu/choose/N ...).

#include "engine/engine.h"
#include "scene/SceneData.h"

/// Builds the menu under the shell's UI root and hands it to UIManager. Throws SceneDataError on bad
/// scene data. Needs BuildShellScene first.
void BuildMenuScene(World& world, const SceneData& data);
