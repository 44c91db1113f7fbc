#pragma once
// The "ui" review sheet: every picture of the UI atlas with its name, and a row of sample widgets
// (buttons, bars, a switch, label effects, a soft-clipped panel), for checking the look by eye.

#include "engine/engine.h"
#include "scene/SceneData.h"

void BuildUIGallery(World& world, const SceneData& data);
