#pragma once
// The adverts subsystem in the play scene: the advert manager, the no-network report, and the game's
// drawing of the simulated networks' adverts (card, banner) and of the rating prompt. Values and texts
// come from the "ads" section (assets/ads.json); the banner's height is shell.bannerHeight.

#include "engine/ads.h"
#include "engine/engine.h"
#include "scene/SceneData.h"

/// Builds the objects (after BuildShellScene: the screens go under its UI root). Throws SceneDataError.
void BuildAdsScene(World& world, const SceneData& data);
/// The simulated networks' timings (ads.sim). Throws SceneDataError.
SimAdTimings ReadSimAdConfig(const SceneData& data);
