// mergelanes: the game and its tools. See README.md for every mode and flag.

#include <CLI/CLI.hpp>

#include <sys/mman.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <thread>
#include <vector>

#include "app/GameSession.h"
#include "app/SaveCommand.h"
#include "engine/FontAtlas.h"
#include "engine/UIAtlas.h"
#include "engine/audio.h"
#include "engine/display.h"
#include "engine/particles.h"
#include "platform/sdl/SdlAudio.h"
#include "engine/savestore.h"
#include "scene/SceneData.h"

#include "app/Bot.h"
#include "app/ReplayPlayer.h"
#include "app/ReplayRecorder.h"
#include "app/CombatLoad.h"
#include "app/MenuScreenshot.h"
#include "app/RenderWarmUp.h"
#include "app/ScriptRunner.h"
#include "app/StartupClock.h"
#include "core/LoadingScene.h"
#include "app/Gallery.h"
#include "app/UIGallery.h"
#include "effects/art/AppIcon.h"
#include "effects/art/UIPictures.h"
#include "engine/png.h"

namespace {

struct Flags {
  std::string icon;
  int iconSize = 256;
  std::string saveDir;
  uint64_t seed = 1;
  std::string network = "auto";
  std::string ads = "sim";
  std::string size = "540x960";
  bool headless = false;
  double seconds = -1;
  std::string script;
  std::string screenshot;
  double at = 3.0;
  bool bot = false;
  std::string menu;
  std::string gallery;
  std::string report;
  bool yes = false;
  int frames = 0;
  std::string load;
  std::string record;
  std::string tables;
  std::string replay;
  bool replayWindow = false;
  double replaySpeed = 1.0;
};

/// A recording asked for with --record may run as long as the play does (up to what a replay may hold).
constexpr uint64_t kRecordLimit = 512ull << 20;
/// The replay kept of every play in a window: enough for hours of play, small enough to attach.
constexpr uint64_t kLastPlayLimit = 32ull << 20;
constexpr const char* kLastPlayName = "last-play.replay";
constexpr const char* kPreviousPlayName = "previous-play.replay";

/// The recording of a session, when one is asked for (--record) or kept by default (window play).
class Recording {
 public:
  /// Before the session is made. `keepLastPlay`: record into the save folder when --record is absent.
  Recording(const Flags& f, const std::string& saveDir, bool keepLastPlay, GameSession::Options& o) {
    std::string path = f.record;
    uint64_t limit = kRecordLimit;
    explicit_ = !path.empty();
    if (!explicit_ && keepLastPlay) {
      // The play before this one stays beside it, so that a play that ended badly can still be sent
      // after the game was started again.
      const std::filesystem::path dir(saveDir);
      std::error_code ec;
      std::filesystem::rename(dir / kLastPlayName, dir / kPreviousPlayName, ec);
      path = (dir / kLastPlayName).string();
      limit = kLastPlayLimit;
    }
    if (path.empty()) return;
    recorder_ = std::make_unique<ReplayRecorder>(path, limit);
    recorder_->Prepare(o);
  }
  /// After the session is made. False (with a message) when --record cannot write its file.
  bool Attach(GameSession& session) {
    if (!recorder_ || recorder_->Attach(session)) return true;
    if (explicit_) {
      std::cerr << "mergelanes: cannot write the replay " << recorder_->path() << "\n";
      return false;
    }
    Debug::LogWarning("cannot write the replay of this play to " + recorder_->path() + "; playing without it");
    recorder_.reset();
    return true;
  }
  void Finish(GameSession& session) {
    if (recorder_) recorder_->Finish(session);
  }

 private:
  std::unique_ptr<ReplayRecorder> recorder_;
  bool explicit_ = false;
};

/// The frame-rate line of a --frames run: frames over the wall time they took, and the median frame.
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

/// A window's process, once the renderer has compiled what play draws: the shader compiler's and the
/// atlases' start-up allocations, freed by now, go back to the system instead of staying in the heap
/// for the rest of play, and so do the resident pages of the compiler's own code (the software
/// rasteriser's LLVM, some 50 MB, read again only when a new shader variant compiles: its code pages
/// are never written, so dropping them only means reading them from the page cache then).
void ReturnFreedMemory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    unsigned long start = 0, end = 0;
    char perms[8] = {};
    if (std::sscanf(line.c_str(), "%lx-%lx %7s", &start, &end, perms) != 3) continue;
    if (std::strcmp(perms, "r-xp") != 0 || line.find("/libLLVM") == std::string::npos) continue;
    madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
  }
}

/// A window's process keeps its heap tight: the software rasteriser's threads need no arena each,
/// and big buffers (pictures, textures, compiler scratch) are mapped and unmapped whole rather
/// than left in the heap when freed.
void TightenHeapForWindow() {
#ifdef __GLIBC__
  mallopt(M_ARENA_MAX, 2);
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
#endif
}

bool ParseSize(const std::string& s, int& w, int& h) {
  int a = 0, b = 0;
  char x = 0;
  if (std::sscanf(s.c_str(), "%d%c%d", &a, &x, &b) != 3 || (x != 'x' && x != 'X') || a < 90 || b < 160 || a > 8192 ||
      b > 8192)
    return false;
  w = a;
  h = b;
  return true;
}

std::string AssetsOrDie(const char* argv0) {
  const std::string dir = FindAssetsDir(argv0);
  if (dir.empty()) {
    std::cerr << "mergelanes: cannot find the game's assets (play.json); set MERGELANES_ASSETS to the assets folder\n";
    std::exit(2);
  }
  return dir;
}

GameSession::Options SessionOptions(const Flags& f, const std::string& assets, int w, int h) {
  GameSession::Options o;
  o.assetsDir = assets;
  o.saveDir = f.saveDir.empty() ? DefaultSaveDir() : f.saveDir;
  o.seed = f.seed;
  o.network = f.network;
  o.ads = f.ads;
  o.screenWidth = w;
  o.screenHeight = h;
  o.tablesFile = f.tables;
  return o;
}

int RunHeadless(GameSession& session, const Flags& f) {
  session.Start();
  if (!f.script.empty()) return RunScript(session, f.script, std::cout, std::cerr);
  session.RunFor(static_cast<float>(f.seconds < 0 ? 10.0 : f.seconds));
  session.Quit();
  return 0;
}

int RunWindow(GameSession& session, const Flags& f, int w, int h) {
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
  auto display = OpenDisplay(w, h, "Merge Lanes", !f.screenshot.empty());
  if (!display) {
    std::cerr << "mergelanes: no display could be opened (run under xvfb-run, or use --headless)\n";
    return 1;
  }
  StartupClock::Mark("window and GL context open");
  atlases.wait();
  display->SetIcon(64, 64, AppIcon::Render(64));
  // The window feeds the session's input; the link is cut before the window goes.
  session.SetInputBackend(display->input());
  struct InputGuard {
    GameSession& s;
    ~InputGuard() { s.SetInputBackend(nullptr); }
  } inputGuard{session};
  const bool shooting = !f.screenshot.empty();
  if (shooting) display->SetVsync(false);

  if (!f.gallery.empty()) {
    World world;
    world.screenWidth = display->screenWidth();
    world.screenHeight = display->screenHeight();
    if (f.gallery == "ui") BuildUIGallery(world, session.data());
    else BuildGallery(world, f.gallery);
    for (int i = 0; i < 3; ++i) {
      display->PumpEvents(world);
      world.Tick(1.0f / 60.0f);
      display->Render(world);
    }
    return display->SaveScreenshot(f.screenshot) ? 0 : 1;
  }

  // Sound only with a window. The device opens on a thread of its own while the loading scene runs;
  // clips are synthesised when the play scene is built, so that waits for the device first. The
  // device is released before the window closes SDL.
  struct AudioGuard {
    std::future<std::unique_ptr<AudioBackend>> opening;
    std::string error;
    void Join() {
      if (!opening.valid()) return;
      auto device = opening.get();
      if (device) Audio::SetBackend(std::move(device));
      else Debug::LogWarning("no sound: " + error);
    }
    ~AudioGuard() {
      if (opening.valid()) opening.wait();
      Audio::SetBackend(nullptr);
    }
  } audioGuard;
  // The shaders of play compile on threads of their own while the loading screen shows; the play
  // scene is built only once they are done (the threads read the render components of every world).
  RenderWarmUp warmUp;
  const bool warmingInBackground = !shooting && warmUp.StartBackground(*display);
  if (warmingInBackground) StartupClock::Mark("background warm-up started");
  if (!shooting) {
    audioGuard.opening =
        std::async(std::launch::async, [&audioGuard] { return CreateSdlAudioBackend(&audioGuard.error); });
  }
  session.OnBeforePlayScene([&audioGuard, &warmUp, &display] {
    audioGuard.Join();
    warmUp.FinishBackground(*display);
  });
  session.Start();
  StartupClock::Mark("loading scene built");
  // A script or the bot plays through the same touches as in headless mode, visibly.
  std::unique_ptr<ScriptRunner> script;
  if (!f.script.empty()) {
    script = std::make_unique<ScriptRunner>(session, std::cout, std::cerr);
    if (!script->Load(f.script)) return 2;
  }
  std::unique_ptr<Bot> bot;
  bool menuOpened = f.menu.empty();
  auto last = std::chrono::steady_clock::now();
  int frames = 0;
  bool firstPlayFrameSeen = false;
  int warmUpStep = 0;  // next step of RenderWarmUp
  bool loadingFramePresented = false;
  bool firstPlayFrameDrawn = false;
  std::vector<double> frameMs;
  if (f.frames > 0) frameMs.reserve(static_cast<size_t>(f.frames));
  auto frameStart = std::chrono::steady_clock::now();
  auto lastDrawn = frameStart;
  bool lastDrawnInPlay = false;
  while (true) {
    if (!display->PumpEvents(session.world())) {
      session.Quit();
      break;
    }
    session.SetScreenSize(display->screenWidth(), display->screenHeight());
    if (f.bot && !bot && session.inPlayScene()) bot = std::make_unique<Bot>(session);
    if (bot) bot->Think();
    if (!menuOpened) menuOpened = OpenMenuForScreenshot(session, f.menu);
    if (script && script->Step() != ScriptRunner::Status::Running) return script->exitCode();
    float dt;
    if (shooting || script) {
      // Screenshots and scripts step game time exactly, whatever the machine's speed, so a script
      // plays the same game in a window as headless.
      dt = 1.0f / 60.0f;
    } else {
      const auto now = std::chrono::steady_clock::now();
      dt = std::chrono::duration<float>(now - last).count();
      // A slow frame of play is stretched no further than 0.1 s of game time; the loading scene
      // runs on the clock, so that the renderer's warm-up on its first frame does not delay play.
      if (session.inPlayScene()) dt = std::min(0.1f, dt);
      last = now;
    }
    session.Frame(dt);
    if (session.quitRequested()) {
      session.Quit();
      break;
    }
    const bool due =
        shooting && session.inPlayScene() && !session.sceneJustBuilt() && session.world().time + 1e-6 >= f.at;
    // Between shots the frame is simulated but not drawn, to reach the moment quickly.
    const bool drawn = (!shooting || due) && !session.sceneJustBuilt();
    if (drawn) display->Render(session.world());
    if (drawn && !shooting && !loadingFramePresented && !session.inPlayScene()) {
      loadingFramePresented = true;
      display->Present();  // Render may leave the frame to be shown by the next one
      StartupClock::Mark("first loading frame presented");
    }
    // The loading screen is up: what the first play frame draws is compiled now, within the loading
    // delay (fetched from the shader cache once the background threads have filled it); the rest in
    // the frames just after it, under the loading picture's fade.
    if (drawn && warmUpStep == 0 && !shooting && !session.inPlayScene() && warmUp.BackgroundDone(*display)) {
      if (warmingInBackground) StartupClock::Mark("background warm-up done");
      warmUp.FinishBackground(*display);
      RenderWarmUp::Draw(*display, warmUpStep++);
      StartupClock::Mark("renderer warmed up for the first play frame");
    } else if (drawn && warmUpStep < RenderWarmUp::kSteps && session.inPlayScene() && firstPlayFrameDrawn &&
               !shooting) {
      RenderWarmUp::Draw(*display, warmUpStep++);
      if (warmUpStep == RenderWarmUp::kSteps) {
        StartupClock::Mark("renderer warmed up");
        ReturnFreedMemory();
      }
    }
    if (drawn && session.inPlayScene()) firstPlayFrameDrawn = true;
    if (due) return display->SaveScreenshot(f.screenshot) ? 0 : 1;
    // Traced: the slow frames of the first seconds of play, where a shader compiled on first use
    // would show as a hitch.
    if (StartupClock::Tracing() && drawn && session.inPlayScene() && StartupClock::MsSinceProcessStart() < 10000.0) {
      const auto now = std::chrono::steady_clock::now();
      const double ms = std::chrono::duration<double, std::milli>(now - lastDrawn).count();
      if (lastDrawnInPlay && ms > 30.0) {
        char line[96];
        std::snprintf(line, sizeof line, "slow play frame: %.0f ms (warm-up step %d)", ms, warmUpStep);
        StartupClock::Mark(line);
      }
      lastDrawn = now;
      lastDrawnInPlay = true;
    }
    if (f.frames > 0 && drawn && session.inPlayScene()) {
      ++frames;
      const auto now = std::chrono::steady_clock::now();
      if (firstPlayFrameSeen) frameMs.push_back(std::chrono::duration<double, std::milli>(now - frameStart).count());
      frameStart = now;
      if (!firstPlayFrameSeen) {
        firstPlayFrameSeen = true;
        display->Present();
        StartupClock::Mark("first play frame presented");
        const double ms = StartupClock::MsSinceProcessStart();
        std::printf("first play frame after %.0f ms (%.0f ms beside the loading scene's %.0f ms)\n", ms,
                    ms - 1000.0 * LoadingScene::kLoadDelay, 1000.0 * LoadingScene::kLoadDelay);
        std::fflush(stdout);
      }
      if (frames >= f.frames) {
        PrintFrameRate(frameMs);
        session.Quit();
        break;
      }
    }
  }
  return 0;
}

/// --frames N --load NAME: the play scene under a fixed combat load in a window; ten seconds of game
/// time are simulated undrawn to reach the load's steady state, then N frames are drawn in real time.
int RunLoadInWindow(const Flags& f, const std::string& assets, int w, int h) {
  CombatLoad::Shape shape;
  if (!CombatLoad::ByName(f.load, shape)) {
    std::cerr << "mergelanes: --load wants mid, peak or oneshot\n";
    return 2;
  }
  auto display = OpenDisplay(w, h, "Merge Lanes", false);
  if (!display) {
    std::cerr << "mergelanes: no display could be opened (run under xvfb-run)\n";
    return 1;
  }
  display->SetVsync(false);
  const SceneData data = SceneData::Load(assets);
  CombatLoad game(data, shape, /*visual=*/true, display->screenWidth(), display->screenHeight());
  for (int i = 0; i < 600; ++i) game.Frame();
  for (int i = 0; i < 30; ++i) {  // shaders compiled, buffers grown: not part of the steady frame rate
    display->PumpEvents(game.world());
    game.Frame();
    display->Render(game.world());
  }
  const int frames = std::max(1, f.frames);
  std::vector<double> frameMs;
  frameMs.reserve(static_cast<size_t>(frames));
  auto last = std::chrono::steady_clock::now();
  float dt = CombatLoad::kFrame;
  for (int i = 0; i < frames; ++i) {
    if (!display->PumpEvents(game.world())) break;
    game.Frame(dt);
    display->Render(game.world());
    const auto now = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - last).count();
    last = now;
    frameMs.push_back(ms);
    // A screenshot shows the same game moment whatever the frame times were.
    if (f.screenshot.empty()) dt = std::min(0.1f, static_cast<float>(ms / 1000.0));
  }
  std::printf("load %s: %d bullets, %d money drops, %d enemies\n", f.load.c_str(), game.Bullets(), game.MoneyDrops(),
              game.Enemies());
  PrintFrameRate(frameMs);
  // The last frame drawn, for comparing the look of the load between builds.
  const bool shot = f.screenshot.empty() || display->SaveScreenshot(f.screenshot);
  game.world().SendQuit();
  return shot ? 0 : 1;
}

/// `replay FILE [--window [--speed N]]`.
int RunReplayCommand(const Flags& f, const std::string& assets) {
  ReplayRun run;
  run.path = f.replay;
  run.assetsDir = assets;
  std::unique_ptr<Display> display;
  auto start = std::chrono::steady_clock::now();
  double due = 0.0;
  if (f.replayWindow) {
    // The window only shows the replay: its own pointer and keys are not fed to the game.
    run.onSession = [&display, &start](GameSession& session) {
      PrepareDisplay();
      display =
          OpenDisplay(session.options().screenWidth, session.options().screenHeight, "Merge Lanes (replay)", false);
      start = std::chrono::steady_clock::now();
    };
    run.afterFrame = [&display, &start, &due, &f](GameSession& session, float dt) {
      if (!display || !display->PumpEvents(session.world())) return false;
      if (!session.sceneJustBuilt()) display->Render(session.world());
      due += static_cast<double>(dt) / f.replaySpeed;
      std::this_thread::sleep_until(
          start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(due)));
      return true;
    };
  } else {
    ParticleSimulator::SetVisualSimulation(false);
  }
  try {
    const int code = RunReplay(run, std::cout, std::cerr);
    if (f.replayWindow && !display) {
      std::cerr << "mergelanes: no display could be opened (run under xvfb-run, or drop --window)\n";
      return 1;
    }
    return code;
  } catch (const SceneDataError& e) {
    std::cerr << "mergelanes: bad scene data: " << e.what() << "\n";
    return 2;
  }
}

}  // namespace

int main(int argc, char** argv) {
  StartupClock::Mark("main");
  CLI::App app{"Merge Lanes: buy, merge and place towers; hold the eight lanes."};
  app.set_help_all_flag("--help-all", "Every subcommand's help");
  Flags f;
  auto common = [&f](CLI::App* a) {
    a->add_option("--save-dir", f.saveDir, "Folder of the save store and log (default: $XDG_DATA_HOME/mergelanes)");
    a->add_option("--seed", f.seed, "Seed of the game's random numbers");
    a->add_option("--network", f.network, "auto | online | offline")
        ->check(CLI::IsMember({"auto", "online", "offline"}));
    a->add_option("--ads", f.ads, "sim | always | never")->check(CLI::IsMember({"sim", "always", "never"}));
    a->add_option("--tables", f.tables, "Balance tables file (default: balance.json of the assets)");
  };
  common(&app);
  app.add_option("--record", f.record, "Record this play into a replay file (see `replay`)");
  // Headless runs see a screen of this size too, so the camera fit and touch positions match a window's.
  app.add_option("--size", f.size, "Screen size WxH, of the window or of a headless run (default 540x960)");
  app.add_flag("--headless", f.headless, "Run without a window, as fast as the CPU allows");
  app.add_option("--seconds", f.seconds, "Game seconds to run headless, then quit");
  app.add_option("--script", f.script, "Run a file of timed touches against the game");
  app.add_option("--screenshot", f.screenshot, "Write the frame at --at seconds of game time to this PNG");
  app.add_option("--at", f.at, "Game time of the screenshot, in seconds");
  app.add_flag("--bot", f.bot, "Let the bot play (screenshot mode)");
  app.add_option("--menu", f.menu, "Open the main menu on this tab once play has started: tower | user | settings")
      ->check(CLI::IsMember({"tower", "user", "settings"}));
  app.add_option("--gallery", f.gallery, "Render a review sheet: towers | enemies | effects | ui")
      ->check(CLI::IsMember({"towers", "enemies", "effects", "ui"}));
  app.add_option("--frames", f.frames,
                 "Quit after this many drawn play frames; print when the first one came and the frame rate");
  app.add_option("--load", f.load,
                 "With --frames: draw the play scene under a fixed combat load instead (with --screenshot: "
                 "its last frame, at fixed steps)")
      ->check(CLI::IsMember({"mid", "peak", "oneshot"}));

  app.set_version_flag("--version", std::string("mergelanes ") + ML_VERSION, "Print the version and quit");
  app.add_option("--icon", f.icon, "Write the application icon to this PNG and quit (no display needed)");
  app.add_option("--icon-size", f.iconSize, "Side of the icon in pixels (default 256)")->check(CLI::Range(16, 1024));

  CLI::App* sim = app.add_subcommand("sim", "Headless game played by the bot through touches");
  common(sim);
  sim->add_option("--seconds", f.seconds, "Game seconds to play")->required();
  sim->add_option("--report", f.report, "Write the JSON report here")->required();
  sim->add_option("--record", f.record, "Record this play into a replay file (see `replay`)");

  CLI::App* replay = app.add_subcommand("replay", "Play a recorded game again and check it matches the recording");
  replay->add_option("file", f.replay, "The replay file (see --record)")->required();
  replay->add_flag("--window", f.replayWindow, "Play it visibly, at the recorded pace");
  replay->add_option("--speed", f.replaySpeed, "With --window: this many times the recorded pace")
      ->check(CLI::Range(0.05, 1000.0));

  CLI::App* save = app.add_subcommand("save", "Inspect or wipe the save store");
  save->require_subcommand(1);
  CLI::App* show = save->add_subcommand("show", "Print every stored key as KEY TYPE VALUE");
  show->add_option("--save-dir", f.saveDir, "Folder of the save store");
  CLI::App* reset = save->add_subcommand("reset", "Delete the save store");
  reset->add_option("--save-dir", f.saveDir, "Folder of the save store");
  reset->add_flag("--yes", f.yes, "Do not ask for confirmation");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "mergelanes: " << e.what() << "\n\n" << app.help();
    return 2;
  }

  if (!f.icon.empty()) return WritePng(f.icon, f.iconSize, f.iconSize, AppIcon::Render(f.iconSize)) ? 0 : 1;
  const std::string saveDir = f.saveDir.empty() ? DefaultSaveDir() : f.saveDir;
  if (*show) return RunSaveShow(saveDir, std::cout, std::cerr);
  if (*reset) return RunSaveReset(saveDir, f.yes, std::cin, std::cout);
  if (*replay) return RunReplayCommand(f, AssetsOrDie(argv[0]));

  int w = 540, h = 960;
  if (!ParseSize(f.size, w, h)) {
    std::cerr << "mergelanes: --size wants WxH, e.g. 540x960\n\n" << app.help();
    return 2;
  }
  if (f.headless && !f.screenshot.empty()) {
    std::cerr << "mergelanes: --screenshot needs a display; drop --headless (Xvfb works)\n";
    return 2;
  }

  if (!f.load.empty() && (f.headless || f.frames <= 0)) {
    std::cerr << "mergelanes: --load draws frames in a window: give --frames N and drop --headless\n";
    return 2;
  }

  const std::string assets = AssetsOrDie(argv[0]);
  // Held until the process ends: a second game on the same folder would overwrite this one's progress.
  bool busy = false;
  const std::unique_ptr<SaveFolderLock> folderLock = HoldSaveFolder(saveDir, std::cerr, busy);
  if (busy) return 1;
  // Without a window nobody sees particles move: keep their births and lifetimes, skip their motion.
  if (f.headless || *sim) ParticleSimulator::SetVisualSimulation(false);
  try {
    if (*sim || f.headless) {
      GameSession::Options o = SessionOptions(f, assets, w, h);
      Recording recording(f, saveDir, false, o);
      GameSession session(o);
      if (!recording.Attach(session)) return 2;
      int code = 0;
      if (*sim) {
        session.Start();
        code = RunSim(session, static_cast<float>(f.seconds), f.report);
      } else {
        code = RunHeadless(session, f);
      }
      recording.Finish(session);
      return code;
    }
    if (!f.load.empty()) return RunLoadInWindow(f, assets, w, h);
    TightenHeapForWindow();
    GameSession::Options o = SessionOptions(f, assets, w, h);
    o.withLoadingScene = true;
    // Play in a window keeps its replay in the save folder; review sheets and screenshots are no play.
    const bool play = f.gallery.empty() && f.screenshot.empty() && f.frames <= 0;
    std::unique_ptr<Recording> recording;
    if (f.gallery.empty()) recording = std::make_unique<Recording>(f, saveDir, play, o);
    GameSession session(o);
    if (recording && !recording->Attach(session)) return 2;
    const int code = RunWindow(session, f, w, h);
    if (recording) recording->Finish(session);
    return code;
  } catch (const SceneDataError& e) {
    std::cerr << "mergelanes: bad scene data: " << e.what() << "\n";
    return 2;
  }
}
