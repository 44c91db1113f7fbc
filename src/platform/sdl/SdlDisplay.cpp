#include "platform/sdl/SdlDisplay.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The game screen's frame onto the window: one triangle over the viewport, each pixel fetching the
// frame's texel at its own position less the viewport's corner.
const char* kPresentVS = R"(#version 330 core
precision highp float;
void main() {
  vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* kPresentFS = R"(#version 330 core
precision highp float;
uniform highp sampler2D uFrame;
uniform ivec2 uOrigin;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = texelFetch(uFrame, ivec2(gl_FragCoord.xy) - uOrigin, 0); }
)";

}  // namespace

std::unique_ptr<Display> OpenDisplay(int w, int h, const std::string& title, bool hidden) {
  std::string error;
  auto d = SdlDisplay::Open(w, h, title, hidden, error);
  if (!d) {
    Debug::LogError("display: " + error);
    return nullptr;
  }
  return d;
}

namespace {

bool StartVideo() {
  // A click is one press: no synthetic mouse events from touches, nor touches from the mouse.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  return SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
}

}  // namespace

bool PrepareDisplay() {
  // Started once and kept: the displays opened later only count themselves in.
  static const bool started = StartVideo();
  return started;
}

std::unique_ptr<SdlDisplay> SdlDisplay::Open(int w, int h, const std::string& title, bool hidden, std::string& error) {
  if (!StartVideo()) {
    error = std::string("no display can be opened (") + SDL_GetError() + ")";
    return nullptr;
  }
  std::unique_ptr<SdlDisplay> d(new SdlDisplay());
  d->hidden_ = hidden;
  // ML_GL_ES=1 asks for an OpenGL ES 3.0 context instead: the renderer's shaders and calls stay
  // inside what GLES 3 offers, and this keeps that checked on the desktop.
  const char* es = std::getenv("ML_GL_ES");
  const bool wantEs = es && std::string(es) == "1";
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, wantEs ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, wantEs ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  // A shown window gets the scene's depth and stencil buffer: a game screen that fills it is drawn
  // straight into it. A hidden one (tests, screenshots) has its frame drawn offscreen only.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, hidden ? 0 : 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, hidden ? 0 : 8);
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                       (hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  d->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(1, w),
                                std::max(1, h), flags);
  if (!d->window_) {
    error = std::string("cannot create the window (") + SDL_GetError() + ")";
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  d->context_ = SDL_GL_CreateContext(d->window_);
  if (!d->context_) {
    error = std::string(wantEs ? "cannot create an OpenGL ES 3.0 context ("
                               : "cannot create an OpenGL 3.3 core context (") +
            SDL_GetError() + ")";
    return nullptr;  // the destructor closes the window
  }
  SDL_GL_MakeCurrent(d->window_, d->context_);
  int depthBits = 0;
  d->windowHasDepth_ = !hidden && SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depthBits) == 0 && depthBits >= 16;
  d->SetVsync(!hidden);
  d->renderer_ = std::make_unique<GLRenderer>();
  SdlDisplay* self = d.get();
  d->renderer_->beforeScene = [self] { self->PresentWaiting(); };
  // 4 samples smooth the long lane edges on a graphics chip. A software rasteriser pays for every
  // sample (about 1.7 times the frame time under llvmpipe), so it draws without unless ML_MSAA=N asks
  // for N samples (0 for none anywhere).
  const char* glRenderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string rendererName = glRenderer ? glRenderer : "";
  const bool software =
      rendererName.find("llvmpipe") != std::string::npos || rendererName.find("softpipe") != std::string::npos ||
      rendererName.find("swrast") != std::string::npos || rendererName.find("SwiftShader") != std::string::npos;
  d->renderer_->msaaSamples = software ? 0 : 4;
  if (const char* ms = std::getenv("ML_MSAA")) d->renderer_->msaaSamples = std::max(0, std::atoi(ms));
  // ML_SHADOW_MAP=N: the sun's map is N texels square (64 to 4096; the renderer's default otherwise).
  if (const char* sm = std::getenv("ML_SHADOW_MAP")) {
    const int n = std::atoi(sm);
    if (n >= 64 && n <= 4096) d->renderer_->shadowMapSize = n;
    else Debug::LogWarning(std::string("display: ML_SHADOW_MAP=") + sm + " is not 64 to 4096 texels; ignored");
  }
  if (!d->renderer_->Init(error)) {
    error = "renderer: " + error;
    return nullptr;
  }
  d->present_ = std::make_unique<GLProgram>();
  if (!d->present_->Build("present", kPresentVS, kPresentFS, error)) {
    error = "renderer: " + error;
    return nullptr;
  }
  d->presentOrigin_ = d->present_->Uniform("uOrigin");
  d->present_->Use();
  glUniform1i(d->present_->Uniform("uFrame"), 0);
  glGenVertexArrays(1, &d->presentVao_);
  d->UpdateViewport();
  d->fpsWindowStart_ = std::chrono::steady_clock::now();
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  Debug::Log("display: " + std::to_string(d->viewport_.box.w) + "x" + std::to_string(d->viewport_.box.h) + " on " +
             (version ? version : "?") + " (" + (renderer ? renderer : "?") + ")");
  return d;
}

SdlDisplay::~SdlDisplay() {
  FinishBackgroundWarmUp();
  if (context_) {
    SDL_GL_MakeCurrent(window_, context_);
    renderer_.reset();  // GL objects go while their context is current
    present_.reset();
    if (presentVao_) glDeleteVertexArrays(1, &presentVao_);
    SDL_GL_DeleteContext(context_);
  }
  if (window_) {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
}

void SdlDisplay::SetVsync(bool on) { SDL_GL_SetSwapInterval(on ? 1 : 0); }

void SdlDisplay::SetWindowSize(int w, int h) {
  SDL_SetWindowSize(window_, std::max(1, w), std::max(1, h));
  UpdateViewport();
}

void SdlDisplay::SetIcon(int w, int h, const std::vector<uint8_t>& rgba) {
  if (w <= 0 || h <= 0 || rgba.size() < static_cast<size_t>(w) * static_cast<size_t>(h) * 4) return;
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
  if (!icon) return;
  SDL_SetWindowIcon(window_, icon);  // SDL copies the pixels
  SDL_FreeSurface(icon);
}

void SdlDisplay::UpdateViewport() {
  SdlViewport v;
  SDL_GetWindowSize(window_, &v.windowW, &v.windowH);
  SDL_GL_GetDrawableSize(window_, &v.drawableW, &v.drawableH);
  v.windowW = std::max(1, v.windowW), v.windowH = std::max(1, v.windowH);
  v.drawableW = std::max(1, v.drawableW), v.drawableH = std::max(1, v.drawableH);
  v.box = Letterbox::Fit(v.drawableW, v.drawableH);
  viewport_ = v;
}

void SdlDisplay::ApplyScreenSize(World& world) const { world.SetScreenSize(viewport_.box.w, viewport_.box.h); }

bool SdlDisplay::PumpEvents(World& world) {
  InputSystem& in = world.System<InputSystem>();
  if (!in.backend()) in.SetBackend(&input_);
  bool open = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (input_.HandleEvent(e, viewport_)) continue;
    switch (e.type) {
      case SDL_QUIT: open = false; break;
      case SDL_APP_WILLENTERBACKGROUND:
        if (!paused_) paused_ = true, world.SendPause(true);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        if (paused_) paused_ = false, world.SendPause(false);
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE: open = false; break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESIZED: UpdateViewport(); break;
          case SDL_WINDOWEVENT_FOCUS_LOST: world.SendFocus(false); break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: world.SendFocus(true); break;
          case SDL_WINDOWEVENT_MINIMIZED:
            if (!paused_) paused_ = true, world.SendPause(true);
            break;
          case SDL_WINDOWEVENT_RESTORED:
            if (paused_) paused_ = false, world.SendPause(false);
            break;
          default: break;
        }
        break;
      default: break;
    }
  }
  ApplyScreenSize(world);
  return open;
}

void SdlDisplay::Render(World& world) {
  const auto start = std::chrono::steady_clock::now();
  SDL_GL_MakeCurrent(window_, context_);
  UpdateViewport();
  ApplyScreenSize(world);
  renderer_->intoWindow = FillsWindow();
  // The last frame is shown from within, once this frame's shadow map is issued: a software
  // rasteriser draws that map while the last frame is copied out and swapped.
  renderer_->RenderFrame(world, viewport_.box.w, viewport_.box.h);
  PresentWaiting();  // in case the renderer returned without calling back
  // Rasterising starts now and runs while the caller steps the game; the frame is shown by the next
  // Render, WarmUp or Present.
  glFlush();
  frameWaiting_ = true;
  framePresented_ = false;
  waitingInWindow_ = renderer_->lastFrameInWindow();
  waitingBox_ = viewport_.box;
  waitingDrawableW_ = viewport_.drawableW;
  waitingDrawableH_ = viewport_.drawableH;

  const auto end = std::chrono::steady_clock::now();
  lastFrameMs_ = std::chrono::duration<double, std::milli>(end - start).count();
  ++framesInWindow_;
  const double windowSeconds = std::chrono::duration<double>(end - fpsWindowStart_).count();
  if (windowSeconds >= 1.0) {
    fps_ = framesInWindow_ / windowSeconds;
    framesInWindow_ = 0;
    fpsWindowStart_ = end;
  }
}

void SdlDisplay::Present() {
  SDL_GL_MakeCurrent(window_, context_);
  PresentWaiting();
}

bool SdlDisplay::FillsWindow() const {
  const Letterbox& b = viewport_.box;
  return windowHasDepth_ && b.x == 0 && b.y == 0 && b.w == viewport_.drawableW && b.h == viewport_.drawableH;
}

void SdlDisplay::PresentWaiting() {
  if (!frameWaiting_) return;
  frameWaiting_ = false;
  framePresented_ = true;
  if (!waitingInWindow_) DrawFrameIntoWindow();  // else drawn in place: only the swap is left
  SDL_GL_SwapWindow(window_);
  if (hidden_) glFinish();  // nothing throttles an unseen window: keep the frame time honest
}

void SdlDisplay::DrawFrameIntoWindow() {
  // Black bars, the game screen drawn into the middle as one triangle that fetches the frame's texels
  // one for one. A screen that fills the window leaves no bar to clear, and a software rasteriser
  // saves a pass over every pixel.
  const Letterbox& box = waitingBox_;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, waitingDrawableW_, waitingDrawableH_);
  glDisable(GL_SCISSOR_TEST);
  if (box.x != 0 || box.y != 0 || box.w != waitingDrawableW_ || box.h != waitingDrawableH_) {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  const int y0 = waitingDrawableH_ - box.y - box.h;  // GL counts rows from the bottom
  glViewport(box.x, y0, box.w, box.h);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  present_->Use();
  glUniform2i(presentOrigin_, box.x, y0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, renderer_->frameTexture());
  glBindVertexArray(presentVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);  // the next frame draws into it
}

void SdlDisplay::WarmUp(World& world) {
  SDL_GL_MakeCurrent(window_, context_);
  PresentWaiting();  // the warm-up draws into the frame that waits to be shown
  // Drawn where the next frames go, so that what it prepares (the rasteriser compiles for each kind
  // of target) is what they use; in the window it is never swapped in.
  UpdateViewport();
  renderer_->intoWindow = FillsWindow();
  renderer_->RenderFrame(world, viewport_.box.w, viewport_.box.h);
  glFinish();  // the compilation happens at the draws: wait for them here, not in the next frame
}

namespace {

bool ShaderCacheOff() {
  for (const char* name : {"MESA_SHADER_CACHE_DISABLE", "MESA_GLSL_CACHE_DISABLE"}) {
    const char* v = std::getenv(name);
    if (v && (std::strcmp(v, "1") == 0 || std::strcmp(v, "true") == 0 || std::strcmp(v, "yes") == 0)) return true;
  }
  return false;
}

}  // namespace

bool SdlDisplay::StartBackgroundWarmUp(const std::vector<World*>& worlds) {
  FinishBackgroundWarmUp();
  // Each context compiles its own copies of the programs; only the driver's shader cache carries
  // what they compiled over to this context. Without one the work would be done twice.
  if (worlds.empty() || ShaderCacheOff()) return false;
  // The compiled variants depend on formats and pipeline state, not on sizes: the hidden frames and
  // shadow maps are kept small, since every context holds its own while the window's does too.
  constexpr int width = 72, height = 128;
  const int samples = renderer_->msaaSamples;
  // Play draws into the window itself when its game screen fills it; the threads then draw into
  // windows of the same pixel formats (the GL attributes this window was made with still hold).
  UpdateViewport();
  const bool intoWindow = FillsWindow();
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
  for (size_t i = 0; i < worlds.size(); ++i) {
    SDL_GL_MakeCurrent(window_, context_);
    SDL_Window* target = window_;
    if (intoWindow) {
      target = SDL_CreateWindow("warm-up", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
      if (!target) break;
    }
    SDL_GLContext c = SDL_GL_CreateContext(target);
    if (!c) {
      if (target != window_) SDL_DestroyWindow(target);
      break;
    }
    warmers_.push_back(std::make_unique<Warmer>());
    warmers_.back()->context = c;
    if (target != window_) warmers_.back()->window = target;
  }
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
  SDL_GL_MakeCurrent(window_, context_);
  if (warmers_.size() < worlds.size()) {
    FinishBackgroundWarmUp();
    return false;
  }
  for (size_t i = 0; i < worlds.size(); ++i) {
    Warmer* w = warmers_[i].get();
    w->thread = std::thread([this, w, world = worlds[i], samples] {
      SDL_Window* target = w->window ? w->window : window_;
      SDL_GL_MakeCurrent(target, w->context);
      {
        GLRenderer r;
        r.msaaSamples = samples;
        r.shadowMapSize = 64;
        r.intoWindow = w->window != nullptr;
        std::string error;
        if (r.Init(error)) {
          r.RenderFrame(*world, width, height);
          glFinish();
        }
      }
      SDL_GL_MakeCurrent(target, nullptr);
      // SDL keeps the current context of every thread in storage of its own, which it frees by
      // itself only for threads it started: this one frees it before it ends.
      SDL_TLSCleanup();
      w->done = true;
    });
  }
  return true;
}

void SdlDisplay::FinishBackgroundWarmUp() {
  if (warmers_.empty()) return;
  for (auto& w : warmers_)
    if (w->thread.joinable()) w->thread.join();
  for (auto& w : warmers_) {
    SDL_GL_DeleteContext(w->context);
    if (w->window) SDL_DestroyWindow(w->window);
  }
  warmers_.clear();
  SDL_GL_MakeCurrent(window_, context_);
}

bool SdlDisplay::SaveScreenshot(const std::string& pngPath) {
  SDL_GL_MakeCurrent(window_, context_);
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  if (renderer_->lastFrameInWindow() && framePresented_) {
    Debug::LogError(
        "screenshot: the last frame was drawn into the window and has been shown; take it right after Render");
    return false;
  }
  if (!renderer_->ReadFrame(rgba, w, h) || w <= 0 || h <= 0) {
    Debug::LogError("screenshot: nothing has been rendered yet, or the frame cannot be read back");
    return false;
  }
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the screen is opaque
  if (!stbi_write_png(pngPath.c_str(), w, h, 4, rgba.data(), w * 4)) {
    Debug::LogError("screenshot: cannot write " + pngPath);
    return false;
  }
  return true;
}
