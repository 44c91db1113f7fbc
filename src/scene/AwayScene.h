#pragma once
// Earnings while away: the component and its start-up notice, from the "away" section.

#include "engine/engine.h"
#include "scene/SceneData.h"

void BuildAwayScene(World& world, const SceneData& data);
