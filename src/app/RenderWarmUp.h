#pragma once
// Hidden draws of what play draws, so that the software rasteriser compiles its shader variants (one
// per program and pipeline state) outside the frames of play. Each step draws into the offscreen
// frame without presenting it.
//
// Step 0 holds what the first play frame draws (lit meshes and their shadows, sky, additive
// particles, 3D text, UI pictures and labels, and the atlases that the UI pass makes on its first
// use): it runs while the loading screen shows. Steps 1 to 3 hold what play draws only after its
// first frame (lines and trails, blended meshes, alpha-blended particles, text drawn on top): one a
// frame right after it, while the loading screen's picture still fades out over it.

class Display;

struct RenderWarmUp {
  static constexpr int kSteps = 4;
  /// Draws step `step` (0 .. kSteps - 1) hidden and waits until the driver has compiled it.
  static void Draw(Display& display, int step);
};
