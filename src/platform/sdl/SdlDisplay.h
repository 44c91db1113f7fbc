#pragma once
// The desktop window: SDL2 window with an OpenGL 3.3 core context, the GL renderer and the SDL input.

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/display.h"
#include "platform/gl/GLRenderer.h"
#include "platform/sdl/SdlInput.h"

class SdlDisplay : public Display {
 public:
  /// Null with the reason in `error` when no window or context can be had.
  static std::unique_ptr<SdlDisplay> Open(int w, int h, const std::string& title, bool hidden, std::string& error);
  ~SdlDisplay() override;

  bool PumpEvents(World& world) override;
  void Render(World& world) override;
  void WarmUp(World& world) override;
  bool StartBackgroundWarmUp(const std::vector<World*>& worlds) override;
  bool BackgroundWarmUpDone(size_t index) const override {
    return index >= warmers_.size() || warmers_[index]->done.load();
  }
  void FinishBackgroundWarmUp() override;
  void Present() override;
  bool SaveScreenshot(const std::string& pngPath) override;
  double lastFrameMs() const override { return lastFrameMs_; }
  double fps() const override { return fps_; }
  int screenWidth() const override { return viewport_.box.w; }
  int screenHeight() const override { return viewport_.box.h; }
  InputBackend* input() override { return &input_; }
  void SetVsync(bool on) override;
  void SetWindowSize(int w, int h) override;
  void SetIcon(int w, int h, const std::vector<uint8_t>& rgba) override;

  const SdlViewport& viewport() const { return viewport_; }
  const GLRenderer::Stats& stats() const { return renderer_->stats(); }

 private:
  SdlDisplay() = default;
  void UpdateViewport();
  /// Shows the waiting frame: draws it into the window (unless it was drawn there) and swaps; nothing
  /// when no frame waits.
  void PresentWaiting();
  /// Draws the waiting offscreen frame into the window's back buffer, black bars around it.
  void DrawFrameIntoWindow();
  /// The game screen is the whole window, which has a depth buffer: frames are drawn straight into it.
  bool FillsWindow() const;
  void ApplyScreenSize(World& world) const;

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  // Background warm-up: one thread and one context (sharing context_'s objects) per world.
  struct Warmer {
    SDL_GLContext context = nullptr;
    // A small unseen window of the display's own pixel formats, drawn into when play frames go
    // straight into the display's window: the compiled variants depend on the target's formats.
    SDL_Window* window = nullptr;
    std::thread thread;
    std::atomic<bool> done{false};
  };
  std::vector<std::unique_ptr<Warmer>> warmers_;
  bool hidden_ = false;
  bool paused_ = false;
  // A frame drawn by Render and not shown yet, and where its game screen lies in the window.
  bool frameWaiting_ = false;
  bool waitingInWindow_ = false;
  bool framePresented_ = false;  // the last rendered frame has been swapped in
  bool windowHasDepth_ = false;
  Letterbox waitingBox_;
  int waitingDrawableW_ = 1, waitingDrawableH_ = 1;
  std::unique_ptr<GLRenderer> renderer_;
  std::unique_ptr<GLProgram> present_;  // draws the renderer's frame into the window
  GLint presentOrigin_ = -1;
  GLuint presentVao_ = 0;
  SdlInput input_;
  SdlViewport viewport_;
  double lastFrameMs_ = 0.0;
  double fps_ = 0.0;
  int framesInWindow_ = 0;
  std::chrono::steady_clock::time_point fpsWindowStart_{};
};
