#pragma once
// The screen-space UI, drawn last over the frame: every visible widget of the world's UI roots in
// drawing order, as one batch of quads sampling the UI atlas and the font atlas.

#include "engine/engine.h"

/// Draws the UI of `world` into the bound framebuffer of viewportW x viewportH pixels. Expects depth
/// testing off; leaves blending on. Needs a current GL 3.3 (or GLES 3) context.
void DrawUIPass(World& world, int viewportW, int viewportH);
/// Builds the UI's draw list on the CPU ahead of DrawUIPass (touching no GL state), so that the work
/// can overlap an earlier pass's rasterisation; the next DrawUIPass of the same size uses it.
void PrepareUIPass(World& world, int viewportW, int viewportH);
/// Frees the pass's GL objects (before the context goes away); the next draw makes them again.
void ReleaseUIPass();
