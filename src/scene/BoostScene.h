#pragma once
// Builds the two boost bars (double power, double speed) and the random-deletion hazard from the
// "boosts" section of the scene data. Each bar is a trough with a fill that scales along z, a push
// button with its tap target (tags "DoublePower" and "DoubleSpeedPrg"), a label and its effects; the
// hazard is a gate of two leaves with a glowing core, two beams and its flashes.

#include "engine/engine.h"
#include "scene/SceneData.h"

/// Needs the current world. Throws SceneDataError on bad values.
void BuildBoostScene(World& world, const SceneData& data);
