#pragma once
// Model sheets for looking at the generated art: each builds a camera, a light and a grid of
// labelled models into an empty world, so that one screenshot shows the whole sheet.
//
//   "towers"  - all 50 tower levels, ten rows of five, each with its level number
//   "enemies" - the eight enemy kinds and the wave marker
//   "effects" - bullets of each tier, money drop, tower boxes, board pieces, markers, hazard gate
//               and the simple effect shapes
//
// Other names are not the art's (the UI sheet has its own builder); they log a warning.

#include <string>

#include "engine/engine.h"

void BuildGallery(World& world, const std::string& which);
