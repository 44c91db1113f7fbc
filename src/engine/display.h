#pragma once
// The play-mode window: a portrait game screen in a desktop window (letterboxed with black bars when
// the window is wider than 9:16), the pointer and back key as the world's input, and the renderer that
// draws a world's active objects each frame. Implemented by the SDL + OpenGL backend; headless runs
// never open one.
//
//   auto display = OpenDisplay(540, 960, "Merge Lanes", /*hidden=*/false);
//   if (!display) return 1;                     // the reason is in the log
//   while (display->PumpEvents(world)) {        // false once the window is closed
//     world.Tick(dt);
//     display->Render(world);
//   }
//
// Screen size: PumpEvents sets the world's screenWidth/screenHeight to the game screen in pixels (the
// window's drawable area less the bars), so Camera and UI code see real pixels, origin bottom left.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"

class InputBackend;

/// Where the game screen lies in a window's drawable area: a screen wider than 9:16 is narrowed to
/// 9:16 and centred between black bars; a narrower (taller) one fills the whole area.
struct Letterbox {
  static constexpr float kMaxAspect = 9.0f / 16.0f;  // width over height
  int x = 0, y = 0;  // top-left corner of the game screen in drawable pixels, rows counted from the top
  int w = 1, h = 1;  // game screen size in pixels

  static Letterbox Fit(int drawableW, int drawableH);
  /// Game-screen pixels, origin bottom left, of a drawable pixel position counted from the top left.
  Vector2 ToScreen(Vector2 drawableTopLeft) const;
  bool Contains(Vector2 screen) const { return screen.x >= 0 && screen.y >= 0 && screen.x <= w && screen.y <= h; }
};

class Display {
 public:
  virtual ~Display() = default;

  /// Handles window and input events. Pointer and back key go to the world's InputSystem (the display
  /// becomes its backend unless another one, e.g. scripted touches, is already set); focus and
  /// minimise send the world's focus and pause notifications. False when the window was closed.
  virtual bool PumpEvents(World& world) = 0;
  /// Draws the world's active objects and presents the frame. Like a graphics chip's queue, the
  /// frame may still be rasterised when this returns: it is shown at the latest when the next Render,
  /// WarmUp or Present begins, so that the game steps the next frame while this one is drawn.
  virtual void Render(World& world) = 0;
  /// Shows the last rendered frame now if it still waits (for measuring when a frame is on screen).
  virtual void Present() = 0;
  /// Draws the world's active objects into the offscreen frame without presenting it (the window
  /// keeps showing the last frame): a first draw that makes the renderer's shaders and textures.
  virtual void WarmUp(World& world) = 0;
  /// Draws each of `worlds` hidden, as WarmUp does, each on a thread of its own with a GL context of
  /// its own; the shader variants the driver compiles there reach this context through its shader
  /// cache, so the compiling runs beside this thread's frames. Until FinishBackgroundWarmUp returns,
  /// the worlds must stay unchanged and no world may make or destroy render components (meshes, lines,
  /// trails, 3D text). False, with nothing started, when the driver keeps no shader cache or no
  /// second context can be had.
  virtual bool StartBackgroundWarmUp(const std::vector<World*>& worlds) = 0;
  /// True once the draw of world `index` of StartBackgroundWarmUp has ended (or none runs).
  virtual bool BackgroundWarmUpDone(size_t index) const = 0;
  /// Waits for the draws of StartBackgroundWarmUp to end and frees their contexts; nothing if none runs.
  virtual void FinishBackgroundWarmUp() = 0;
  /// Writes the last rendered frame (the game screen, without bars) as a PNG. False, logged, on failure.
  virtual bool SaveScreenshot(const std::string& pngPath) = 0;
  /// Wall time of the last Render call, presenting included, in milliseconds.
  virtual double lastFrameMs() const = 0;
  /// Frames per second over the last second of Render calls (0 before the first second).
  virtual double fps() const = 0;

  /// Size of the game screen in pixels (the letterboxed area).
  virtual int screenWidth() const = 0;
  virtual int screenHeight() const = 0;
  /// The window's input source (mouse, touch, back key) for worlds that take it explicitly.
  virtual InputBackend* input() = 0;
  /// Wait for the display's refresh when presenting (on by default; off for measurements).
  virtual void SetVsync(bool on) = 0;
  /// Resizes the window (in window units).
  virtual void SetWindowSize(int w, int h) = 0;
  /// The window's icon: w x h straight-alpha RGBA pixels, row 0 at the top.
  virtual void SetIcon(int w, int h, const std::vector<uint8_t>& rgba) = 0;
};

/// Connects to the window system ahead of the first OpenDisplay (optional; false when it cannot).
/// Its libraries may start a helper process while connecting (a session bus), which a process must
/// not do while threads of its own run: a caller that starts threads before opening its window
/// prepares the display first.
bool PrepareDisplay();
/// Opens the window and its GL context. Null, with one clear log line, when no display can be had.
std::unique_ptr<Display> OpenDisplay(int w, int h, const std::string& title, bool hidden);
