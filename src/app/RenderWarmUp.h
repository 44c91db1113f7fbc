#pragma once
// Hidden draws of what play draws, so that the software rasteriser compiles its shader variants (one
// per program and pipeline state) outside the frames of play.
//
// Step 0 holds what the first play frame draws (lit and lane-painted meshes and their shadows, sky,
// additive particles, 3D text, UI pictures and labels, and the atlases that the UI pass makes on its first
// use). Steps 1 to 3 hold what play draws only after its first frame (lines and trails, blended
// meshes, alpha-blended particles, text drawn on top): one a frame right after it, while the loading
// screen's picture still fades out over it.
//
// Where the display can, the 3D scenes of step 0 are first drawn on threads of their own, from
// before the loading screen's first frame (StartBackground): they fill the driver's shader cache,
// and step 0 on the display's own context then only fetches from it.

#include <memory>
#include <vector>

class Display;
class World;

class RenderWarmUp {
 public:
  static constexpr int kSteps = 4;
  /// Draws step `step` (0 .. kSteps - 1) hidden on the display's context and waits until the driver
  /// has compiled it.
  static void Draw(Display& display, int step);

  /// Builds the 3D scenes of step 0 and starts drawing them on the display's background
  /// threads. From here until FinishBackground no render component may be made or destroyed in any
  /// world. False when the display cannot (then nothing runs, and Draw compiles on its own).
  bool StartBackground(Display& display);
  /// True when no background draw runs any more (or none was started).
  bool BackgroundDone(const Display& display) const;
  /// Waits for the background draws and frees their scenes.
  void FinishBackground(Display& display);
  ~RenderWarmUp();

 private:
  std::vector<std::unique_ptr<World>> worlds_;
  Display* display_ = nullptr;
  bool running_ = false;
};
