#pragma once
// The game in a window: opens it, then runs one of its modes (a review sheet, a screenshot at a game
// time, a counted number of frames, or plain play; a script or the bot may drive the last three) until
// the mode ends or the window closes.

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "app/RenderWarmUp.h"

class AudioBackend;
class Bot;
class Display;
class GameSession;
class ScriptRunner;

/// The frame-rate line of a --frames run: frames over the wall time they took, and the median frame.
/// Sorts `frameMs` (milliseconds a frame).
void PrintFrameRate(std::vector<double>& frameMs);

class WindowRun {
 public:
  struct Options {
    std::string screenshot;  // PNG to write at game time `at`; empty: no screenshot
    double at = 3.0;         // seconds of game time
    std::string gallery;     // review sheet: towers, enemies, effects or ui; empty: play
    std::string script;      // file of timed touches; empty: none
    std::string menu;        // tab the main menu opens on once play has started; empty: none
    bool bot = false;
    int frames = 0;  // quit after this many drawn play frames; 0: no limit
  };

  WindowRun(GameSession& session, Options options);
  ~WindowRun();
  WindowRun(const WindowRun&) = delete;
  WindowRun& operator=(const WindowRun&) = delete;

  /// Opens a window of w x h pixels and runs the mode; returns the process's exit code.
  int Run(int w, int h);

 private:
  /// The start-up of an interactive window, advanced once per drawn frame: the first loading frame is
  /// shown at once, the renderer is warmed for the first play frame while the loading screen is up,
  /// and the rest of the warm-up follows one step a frame once play has drawn its first frame.
  enum class Startup {
    Loading,         // nothing shown yet
    LoadingShown,    // the first loading frame is on screen; waiting for the background warm-up
    FirstFrameWarm,  // what the first play frame draws is compiled; waiting for play
    Playing,         // play has drawn a frame; later warm-up steps run one a frame
    Done,
  };

  /// Atlases, the window and its icon; false (with a line on stderr) when no display opens.
  bool OpenWindow(int w, int h);
  int ShowGallery();
  /// Starts the sound device and the background warm-up beside the loading scene, then the session.
  void StartSession();
  int PlayScreenshot();
  int PlayFrames();
  int Play();

  /// The work of a frame before the game steps: window events, screen size, the bot, the menu of a
  /// screenshot and the script. False when the run ends here; `exitCode` then says how.
  bool BeforeStep(int& exitCode);
  /// Steps the game by `dt` seconds; false when it asked to quit (it has then saved).
  bool Step(float dt);
  /// The frame's duration: exact 1/60 s steps for screenshots and scripts, else the wall clock.
  float FrameSeconds();
  /// Draws an interactive frame (none right after a scene was built) and advances the start-up.
  bool DrawFrame();
  void AdvanceStartup();
  /// Traced runs: the slow frames of the first seconds of play.
  void TraceSlowFrame();

  GameSession& session_;
  const Options options_;
  // Members are destroyed in reverse: the bot and the script, the warm-up, the sound device, the
  // window's link to the session's input, then the window.
  std::unique_ptr<Display> display_;
  struct InputLink {
    GameSession* session = nullptr;
    ~InputLink();
  } inputLink_;
  struct AudioOpening {
    std::future<std::unique_ptr<AudioBackend>> opening;
    std::string error;
    /// Installs the device once it is open (or logs why there is no sound).
    void Join();
    ~AudioOpening();
  } audio_;
  RenderWarmUp warmUp_;
  bool warmingInBackground_ = false;
  std::unique_ptr<ScriptRunner> script_;
  std::unique_ptr<Bot> bot_;
  bool menuOpened_ = true;
  Startup startup_ = Startup::Loading;
  int warmUpStep_ = 0;  // next step of RenderWarmUp
  std::chrono::steady_clock::time_point last_;
  std::chrono::steady_clock::time_point lastDrawn_;
  bool lastDrawnInPlay_ = false;
};
