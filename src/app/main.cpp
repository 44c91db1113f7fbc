// mergelanes: the game and its tools. See README.md for every mode and flag.

#include <CLI/CLI.hpp>

#include <spawn.h>
#include <sys/wait.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <vector>

#include "app/BalanceCommand.h"
#include "app/BalanceTrace.h"
#include "app/GameSession.h"
#include "app/SaveCommand.h"
#include "engine/display.h"
#include "engine/particles.h"
#include "engine/savestore.h"
#include "scene/SceneData.h"

#include "app/Bot.h"
#include "app/ReplayPlayer.h"
#include "app/ReplayRecorder.h"
#include "app/CombatLoad.h"
#include "app/QuitSignals.h"
#include "app/ScriptRunner.h"
#include "app/WindowRun.h"
#include "app/StartupClock.h"
#include "effects/art/AppIcon.h"
#include "engine/png.h"

extern char** environ;

namespace {

struct Flags {
  std::string icon;
  int iconSize = 256;
  std::string saveDir;
  uint64_t seed = 1;
  std::string network = "auto";
  std::string ads = "sim";
  /// Seconds to play as if away since the last departure; negative: the clock decides.
  double away = -1;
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
  BalanceCommand balance;
  BalanceTraceRun trace;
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

/// A run's length in game seconds: a number from 0 up to 1e8 (over three years of play). NaN, a
/// negative and an infinite length are mistakes, never a default or an endless run.
CLI::Validator GameSeconds() {
  return CLI::Validator(
      [](std::string& s) -> std::string {
        char* end = nullptr;
        const double v = std::strtod(s.c_str(), &end);
        if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(v) || v < 0.0 || v > 1e8)
          return "game seconds must be a number from 0 to 100000000, got \"" + s + "\"";
        return {};
      },
      "SECONDS");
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
  if (f.away >= 0) o.awaySeconds = f.away;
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
  WindowRun::Options o;
  o.screenshot = f.screenshot;
  o.at = f.at;
  o.gallery = f.gallery;
  o.script = f.script;
  o.menu = f.menu;
  o.bot = f.bot;
  o.frames = f.frames;
  WindowRun run(session, std::move(o));
  return run.Run(w, h);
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

/// `balance`: the runs, then the pictures from their files (scripts/balance_report.py beside the assets).
int RunBalance(Flags& f, const std::string& assets) {
  f.balance.assetsDir = assets;
  f.balance.executable = std::filesystem::read_symlink("/proc/self/exe").string();
  const int code = RunBalanceCommand(f.balance, std::cout, std::cerr);
  if (code != 0) return code;
  const std::filesystem::path script = std::filesystem::path(assets) / ".." / "scripts" / "balance_report.py";
  const std::string tables =
      f.balance.tables.empty() ? (std::filesystem::path(assets) / "balance.json").string() : f.balance.tables;
  // Debian's own interpreter first: that is where Debian's matplotlib is installed.
  const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  std::vector<std::string> args = {python, script.string(), f.balance.out, tables};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  int status = 0;
  if (!std::filesystem::exists(script) ||
      posix_spawnp(&pid, python.c_str(), nullptr, nullptr, argv.data(), environ) != 0 || waitpid(pid, &status, 0) < 0 ||
      !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::cerr << "mergelanes: the pictures could not be drawn (" << script.string()
              << " needs python3 with matplotlib: scripts/balance.sh installs it); the CSV files are written\n";
    return 1;
  }
  std::cout << "balance: report in " << (std::filesystem::path(f.balance.out) / "index.html").string() << "\n";
  return 0;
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

/// The subcommands of the command line, set once it is parsed.
struct Commands {
  CLI::App* sim = nullptr;
  CLI::App* replay = nullptr;
  CLI::App* balance = nullptr;
  CLI::App* balanceRun = nullptr;
  CLI::App* save = nullptr;
  CLI::App* show = nullptr;
  CLI::App* reset = nullptr;
};

/// Every flag and subcommand of the command line, written into `f` when parsed.
Commands DefineCommands(CLI::App& app, Flags& f) {
  Commands c;
  app.set_help_all_flag("--help-all", "Every subcommand's help");
  auto common = [&f](CLI::App* a) {
    a->add_option("--save-dir", f.saveDir, "Folder of the save store and log (default: $XDG_DATA_HOME/mergelanes)");
    a->add_option("--seed", f.seed, "Seed of the game's random numbers");
    a->add_option("--network", f.network, "auto | online | offline")
        ->check(CLI::IsMember({"auto", "online", "offline"}));
    a->add_option("--ads", f.ads, "sim | always | never")->check(CLI::IsMember({"sim", "always", "never"}));
    a->add_option("--tables", f.tables, "Balance tables file (default: balance.json of the assets)");
    a->add_option("--away", f.away,
                  "With earnings while away switched on: start as if SECONDS had passed since the last quit")
        ->check(CLI::Range(0.0, 31.0 * 86400.0));
  };
  common(&app);
  app.add_option("--record", f.record, "Record this play into a replay file (see `replay`)");
  // Headless runs see a screen of this size too, so the camera fit and touch positions match a window's.
  app.add_option("--size", f.size, "Screen size WxH, of the window or of a headless run (default 540x960)");
  app.add_flag("--headless", f.headless, "Run without a window, as fast as the CPU allows");
  app.add_option("--seconds", f.seconds, "Game seconds to run headless, then quit")->check(GameSeconds());
  app.add_option("--script", f.script, "Run a file of timed touches against the game");
  app.add_option("--screenshot", f.screenshot, "Write the frame at --at seconds of game time to this PNG");
  app.add_option("--at", f.at, "Game time of the screenshot, in seconds")->check(GameSeconds());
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

  c.sim = app.add_subcommand("sim", "Headless game played by the bot through touches");
  common(c.sim);
  c.sim->add_option("--seconds", f.seconds, "Game seconds to play")->required()->check(GameSeconds());
  c.sim->add_option("--report", f.report, "Write the JSON report here")->required();
  c.sim->add_option("--record", f.record, "Record this play into a replay file (see `replay`)");

  c.replay = app.add_subcommand("replay", "Play a recorded game again and check it matches the recording");
  c.replay->add_option("file", f.replay, "The replay file (see --record)")->required();
  c.replay->add_flag("--window", f.replayWindow, "Play it visibly, at the recorded pace");
  c.replay->add_option("--speed", f.replaySpeed, "With --window: this many times the recorded pace")
      ->check(CLI::Range(0.05, 1000.0));

  c.balance = app.add_subcommand("balance", "The bot on several seeds in parallel: curves, milestones, pictures");
  c.balance->add_option("--seeds", f.balance.seeds, "Seeds, e.g. 1-6 or 1,3,5 (default 1-6)");
  c.balance->add_option("--hours", f.balance.hours, "Game hours a run (default 10)");
  c.balance->add_option("--out", f.balance.out, "Folder of the report")->required();
  c.balance->add_option("--players", f.balance.players, "Player profiles, comma-separated: steady, ads, noads, idle");
  c.balance->add_option("--tables", f.balance.tables, "Balance tables file (default: balance.json of the assets)");
  c.balance->add_option("--jobs", f.balance.jobs, "Parallel runs (default: the cores this process may use)")
      ->check(CLI::Range(1, 256));
  // One run of `balance`, in a process of its own.
  c.balanceRun = app.add_subcommand("balance-run", "");
  c.balanceRun->group("");
  common(c.balanceRun);
  c.balanceRun->add_option("--hours", f.trace.hours)->required();
  c.balanceRun->add_option("--player", f.trace.player)->required();
  c.balanceRun->add_option("--curves", f.trace.curvesPath)->required();
  c.balanceRun->add_option("--milestones", f.trace.milestonesPath)->required();

  c.save = app.add_subcommand("save", "Inspect or wipe the save store");
  c.save->require_subcommand(1);
  c.show = c.save->add_subcommand("show", "Print every stored key as KEY TYPE VALUE");
  c.show->add_option("--save-dir", f.saveDir, "Folder of the save store");
  c.reset = c.save->add_subcommand("reset", "Delete the save store");
  c.reset->add_option("--save-dir", f.saveDir, "Folder of the save store");
  c.reset->add_flag("--yes", f.yes, "Do not ask for confirmation");
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  StartupClock::Mark("main");
  CLI::App app{"Merge Lanes: buy, merge and place towers; hold the eight lanes."};
  Flags f;
  const Commands cmd = DefineCommands(app, f);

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
  if (*cmd.show) return RunSaveShow(saveDir, std::cout, std::cerr);
  if (*cmd.reset) return RunSaveReset(saveDir, f.yes, std::cin, std::cout);
  if (*cmd.replay) return RunReplayCommand(f, AssetsOrDie(argv[0]));
  if (*cmd.balance) return RunBalance(f, AssetsOrDie(argv[0]));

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
  // The drawing benchmark has no session to quit: there the window system's own handling stays.
  if (f.load.empty()) InstallQuitSignals();
  // Without a window nobody sees particles move: keep their births and lifetimes, skip their motion.
  if (f.headless || *cmd.sim || *cmd.balanceRun) ParticleSimulator::SetVisualSimulation(false);
  try {
    if (*cmd.balanceRun) {
      f.trace.seed = f.seed;
      GameSession session(SessionOptions(f, assets, w, h));
      session.Start();
      return RunBalanceTrace(session, f.trace, std::cerr);
    }
    if (*cmd.sim || f.headless) {
      GameSession::Options o = SessionOptions(f, assets, w, h);
      Recording recording(f, saveDir, false, o);
      GameSession session(o);
      if (!recording.Attach(session)) return 2;
      int code = 0;
      if (*cmd.sim) {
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
