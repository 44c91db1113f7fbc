#include "app/WindowRun.h"

#include <sys/mman.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

#include "app/Bot.h"
#include "app/Gallery.h"
#include "app/GameSession.h"
#include "app/MenuScreenshot.h"
#include "app/ScriptRunner.h"
#include "app/StartupClock.h"
#include "app/UIGallery.h"
#include "core/LoadingScene.h"
#include "effects/art/AppIcon.h"
#include "effects/art/UIPictures.h"
#include "engine/FontAtlas.h"
#include "engine/UIAtlas.h"
#include "engine/audio.h"
#include "engine/display.h"
#include "platform/sdl/SdlAudio.h"

namespace {

/// madvise `advice` over the code of the software rasteriser's compiler (LLVM, some 100 MB mapped),
/// which is run only while shader variants compile.
void AdviseCompilerCode(int advice) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    unsigned long start = 0, end = 0;
    char perms[8] = {};
    if (std::sscanf(line.c_str(), "%lx-%lx %7s", &start, &end, perms) != 3) continue;
    if (std::strcmp(perms, "r-xp") != 0 || line.find("/libLLVM") == std::string::npos) continue;
    madvise(reinterpret_cast<void*>(start), end - start, advice);
  }
}

/// Once the GL context is open, before the start's compiles: the compiler's code pages that opening
/// it touched are dropped, and from here a page fault in that code brings in the page it needs
/// rather than its neighbours too. The compiles of the start then keep some 30 MB of it resident
/// instead of 55, which is most of the start's peak memory. Its code pages are never written, so
/// dropping them only means reading them from the page cache again.
void KeepCompilerCodeSparse() {
  AdviseCompilerCode(MADV_DONTNEED);
  AdviseCompilerCode(MADV_RANDOM);
}

/// A window's process, after each step of the renderer's warm-up: the shader compiler's and the
/// atlases' start-up allocations, freed by now, go back to the system instead of staying in the heap
/// (and adding up over the steps), and so do the resident pages of the compiler's own code, read again
/// only when a new shader variant compiles.
void ReturnFreedMemory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
  AdviseCompilerCode(MADV_DONTNEED);
}

}  // namespace

void PrintFrameRate(std::vector<double>& frameMs) {
  if (frameMs.empty()) return;
  double total = 0.0;
  for (double ms : frameMs) total += ms;
  std::sort(frameMs.begin(), frameMs.end());
  std::printf("fps %.1f over %zu frames (median frame %.2f ms, slowest %.2f ms)\n",
              1000.0 * static_cast<double>(frameMs.size()) / total, frameMs.size(), frameMs[frameMs.size() / 2],
              frameMs.back());
  std::fflush(stdout);
}

WindowRun::WindowRun(GameSession& session, Options options) : session_(session), options_(std::move(options)) {}

WindowRun::~WindowRun() = default;

WindowRun::InputLink::~InputLink() {
  if (session) session->SetInputBackend(nullptr);
}

void WindowRun::AudioOpening::Join() {
  if (!opening.valid()) return;
  auto device = opening.get();
  if (device) Audio::SetBackend(std::move(device));
  else Debug::LogWarning("no sound: " + error);
}

WindowRun::AudioOpening::~AudioOpening() {
  if (opening.valid()) opening.wait();
  Audio::SetBackend(nullptr);
}

int WindowRun::Run(int w, int h) {
  if (!OpenWindow(w, h)) return 1;
  if (!options_.gallery.empty()) return ShowGallery();
  StartSession();
  // A script plays through the same touches as in headless mode, visibly.
  if (!options_.script.empty()) {
    script_ = std::make_unique<ScriptRunner>(session_, std::cout, std::cerr);
    if (!script_->Load(options_.script)) return 2;
  }
  menuOpened_ = options_.menu.empty();
  last_ = lastDrawn_ = std::chrono::steady_clock::now();
  if (!options_.screenshot.empty()) return PlayScreenshot();
  if (options_.frames > 0) return PlayFrames();
  return Play();
}

bool WindowRun::OpenWindow(int w, int h) {
  // The UI and font atlases are laid out here (reading the fonts may log) and painted on the CPU
  // beside the window's and GL's start-up rather than in the first frame; nothing else touches them
  // until they are done (leaving this function waits too).
  FontAtlas::Shared();
  UIPictures::Install();
  StartupClock::Mark("atlases laid out");
  // Before the first thread of this process starts (see PrepareDisplay).
  PrepareDisplay();
  StartupClock::Mark("window system connected");
  auto atlases = std::async(std::launch::async, [] {
    UIAtlas::Shared().Pixels();
    FontAtlas::Shared().Pixels();
    StartupClock::Mark("atlases painted");
  });
  StartupClock::Mark("opening the window");
  display_ = OpenDisplay(w, h, "Merge Lanes", !options_.screenshot.empty());
  if (!display_) {
    std::cerr << "mergelanes: no display could be opened (run under xvfb-run, or use --headless)\n";
    return false;
  }
  StartupClock::Mark("window and GL context open");
  KeepCompilerCodeSparse();
  atlases.wait();
  display_->SetIcon(64, 64, AppIcon::Render(64));
  // The window feeds the session's input; the link is cut before the window goes.
  session_.SetInputBackend(display_->input());
  inputLink_.session = &session_;
  if (!options_.screenshot.empty()) display_->SetVsync(false);
  return true;
}

int WindowRun::ShowGallery() {
  World world;
  world.SetScreenSize(display_->screenWidth(), display_->screenHeight());
  if (options_.gallery == "ui") BuildUIGallery(world, session_.data());
  else BuildGallery(world, options_.gallery);
  for (int i = 0; i < 3; ++i) {
    display_->PumpEvents(world);
    world.Tick(1.0f / 60.0f);
    display_->Render(world);
  }
  return display_->SaveScreenshot(options_.screenshot) ? 0 : 1;
}

void WindowRun::StartSession() {
  // Sound only with a window. The device opens on a thread of its own while the loading scene runs;
  // clips are synthesised when the play scene is built, so that waits for the device first.
  // The shaders of play compile on threads of their own while the loading screen shows; the play
  // scene is built only once they are done (the threads read the render components of every world).
  const bool shooting = !options_.screenshot.empty();
  warmingInBackground_ = !shooting && warmUp_.StartBackground(*display_);
  if (warmingInBackground_) StartupClock::Mark("background warm-up started");
  if (!shooting)
    audio_.opening = std::async(std::launch::async, [this] { return CreateSdlAudioBackend(&audio_.error); });
  session_.OnBeforePlayScene([this] {
    audio_.Join();
    warmUp_.FinishBackground(*display_);
  });
  session_.Start();
  StartupClock::Mark("loading scene built");
}

bool WindowRun::BeforeStep(int& exitCode) {
  exitCode = 0;
  if (!display_->PumpEvents(session_.world())) {
    session_.Quit();
    return false;
  }
  session_.SetScreenSize(display_->screenWidth(), display_->screenHeight());
  if (options_.bot && !bot_ && session_.inPlayScene()) bot_ = std::make_unique<Bot>(session_);
  if (bot_) bot_->Think();
  if (!menuOpened_) menuOpened_ = OpenMenuForScreenshot(session_, options_.menu);
  if (script_ && script_->Step() != ScriptRunner::Status::Running) {
    exitCode = script_->exitCode();
    return false;
  }
  return true;
}

float WindowRun::FrameSeconds() {
  // Screenshots and scripts step game time exactly, whatever the machine's speed, so a script plays
  // the same game in a window as headless.
  if (!options_.screenshot.empty() || script_) return 1.0f / 60.0f;
  const auto now = std::chrono::steady_clock::now();
  float dt = std::chrono::duration<float>(now - last_).count();
  // A slow frame of play is stretched no further than 0.1 s of game time; the loading scene runs on
  // the clock, so that the renderer's warm-up on its first frame does not delay play.
  if (session_.inPlayScene()) dt = std::min(0.1f, dt);
  last_ = now;
  return dt;
}

bool WindowRun::Step(float dt) {
  session_.Frame(dt);
  if (!session_.quitRequested()) return true;
  session_.Quit();
  return false;
}

int WindowRun::PlayScreenshot() {
  // Between shots the frame is simulated but not drawn, to reach the moment quickly.
  while (true) {
    int exitCode = 0;
    if (!BeforeStep(exitCode)) return exitCode;
    if (!Step(FrameSeconds())) return 0;
    if (session_.inPlayScene() && !session_.sceneJustBuilt() && session_.world().time() + 1e-6 >= options_.at) {
      display_->Render(session_.world());
      return display_->SaveScreenshot(options_.screenshot) ? 0 : 1;
    }
  }
}

int WindowRun::Play() {
  while (true) {
    int exitCode = 0;
    if (!BeforeStep(exitCode)) return exitCode;
    if (!Step(FrameSeconds())) return 0;
    DrawFrame();
  }
}

int WindowRun::PlayFrames() {
  std::vector<double> frameMs;
  frameMs.reserve(static_cast<size_t>(options_.frames));
  auto frameStart = std::chrono::steady_clock::now();
  bool firstPlayFrameSeen = false;
  int frames = 0;
  while (true) {
    int exitCode = 0;
    if (!BeforeStep(exitCode)) return exitCode;
    if (!Step(FrameSeconds())) return 0;
    if (!DrawFrame() || !session_.inPlayScene()) continue;
    ++frames;
    const auto now = std::chrono::steady_clock::now();
    if (firstPlayFrameSeen) frameMs.push_back(std::chrono::duration<double, std::milli>(now - frameStart).count());
    frameStart = now;
    if (!firstPlayFrameSeen) {
      firstPlayFrameSeen = true;
      display_->Present();
      StartupClock::Mark("first play frame presented");
      const double ms = StartupClock::MsSinceProcessStart();
      std::printf("first play frame after %.0f ms (%.0f ms beside the loading scene's %.0f ms)\n", ms,
                  ms - 1000.0 * LoadingScene::kLoadDelay, 1000.0 * LoadingScene::kLoadDelay);
      std::fflush(stdout);
    }
    if (frames >= options_.frames) {
      PrintFrameRate(frameMs);
      session_.Quit();
      return 0;
    }
  }
}

bool WindowRun::DrawFrame() {
  if (session_.sceneJustBuilt()) return false;
  display_->Render(session_.world());
  AdvanceStartup();
  TraceSlowFrame();
  return true;
}

void WindowRun::AdvanceStartup() {
  if (!session_.inPlayScene()) {
    if (startup_ == Startup::Loading) {
      startup_ = Startup::LoadingShown;
      display_->Present();  // Render may leave the frame to be shown by the next one
      StartupClock::Mark("first loading frame presented");
    }
    // The loading screen is up: what the first play frame draws is compiled now, within the loading
    // delay (fetched from the shader cache once the background threads have filled it); the rest in
    // the frames just after it, under the loading picture's fade.
    if (startup_ == Startup::LoadingShown && warmUp_.BackgroundDone(*display_)) {
      if (warmingInBackground_) StartupClock::Mark("background warm-up done");
      warmUp_.FinishBackground(*display_);
      RenderWarmUp::Draw(*display_, warmUpStep_++);
      ReturnFreedMemory();
      StartupClock::Mark("renderer warmed up for the first play frame");
      startup_ = Startup::FirstFrameWarm;
    }
    return;
  }
  if (startup_ == Startup::Playing) {
    RenderWarmUp::Draw(*display_, warmUpStep_++);
    ReturnFreedMemory();
    if (warmUpStep_ == RenderWarmUp::kSteps) {
      StartupClock::Mark("renderer warmed up");
      startup_ = Startup::Done;
    }
  } else if (startup_ != Startup::Done) {
    startup_ = Startup::Playing;  // the first play frame is drawn: the warm-up goes on from the next
  }
}

void WindowRun::TraceSlowFrame() {
  // A shader compiled on first use would show as a hitch.
  if (!StartupClock::Tracing() || !session_.inPlayScene() || StartupClock::MsSinceProcessStart() >= 10000.0) return;
  const auto now = std::chrono::steady_clock::now();
  const double ms = std::chrono::duration<double, std::milli>(now - lastDrawn_).count();
  if (lastDrawnInPlay_ && ms > 30.0) {
    char line[96];
    std::snprintf(line, sizeof line, "slow play frame: %.0f ms (warm-up step %d)", ms, warmUpStep_);
    StartupClock::Mark(line);
  }
  lastDrawn_ = now;
  lastDrawnInPlay_ = true;
}
