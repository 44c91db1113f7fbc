#pragma once
// Script mode: runs a file of timed touches against the real input path of the play scene.
//
// One command a line ('#' starts a comment, blank lines are skipped):
//   wait SECONDS        let game time pass
//   tap TARGET          press and release on the target
//   drag TARGET TARGET  press on the first, move over several frames, release on the second
//   back                the device's back key
//   dump                one JSON line of game state on the output
//   quit                the quit notification (the save-all runs), then the run ends
// Targets are those of BoardTargets: buy, menu, bin, slot:N, base:N, bar:power, bar:speed, boxbutton,
// aim:X,Z, screen:X,Y, guide (the tutorial's buy button), and ui:NAME, the centre of a shown UI widget of that name (see core/UITarget.h;
// a hidden or covered widget is a bad line). A widget that its scrolling panel clips is first
// scrolled into view with real drags (a bounded number; still clipped after them is a bad line).
// Every touch lands at the target's on-screen position through the main camera.
// The end of the file ends the run at once with no notification, as a killed app would. A line that
// cannot be read stops the run with "FILE:LINE: problem" on the error stream and exit code 2; so does
// a file that is not a regular file or is over 4 MiB, and waits that add up to more than a week of
// game time (refused when the file is read), or a run that lasts longer than that.

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/DumpArena.h"
#include "engine/engine.h"

class GameSession;

/// Adds fields to every dump line (registered once, e.g. from a static registrar in an src/app file;
/// contributors run in registration order after the board's fields and may overwrite nothing of it).
using DumpContributor = std::function<void(GameSession&, DumpJson&)>;
void RegisterDumpContributor(const std::string& name, DumpContributor fn);

/// The board's dump fields: time, money, coins, chosen, price, slots, bases, unlockedMax, openUI,
/// camera; then every registered contributor's.
DumpJson DumpState(GameSession& session);

class ScriptRunner {
 public:
  enum class Status { Running, Finished, Failed };

  ScriptRunner(GameSession& session, std::ostream& out, std::ostream& err);
  /// Reads the script; false (and a message on the error stream) when the file cannot be read.
  bool Load(const std::string& path);
  /// Runs the commands that are due; call once before every frame. Running: call again after the
  /// next frame. Finished: the file ended or `quit` ran (the quit notification has been sent).
  /// Failed: a bad line was reported.
  Status Step();
  int exitCode() const { return exitCode_; }

 private:
  bool Execute(const std::string& line);
  bool Fail(const std::string& problem);
  bool Resolve(const std::string& target, Vector2& out);
  bool ResolveUI(const std::string& name, Vector2& out);
  /// Set by ResolveUI when it queued a scroll: the line runs again once the panel has settled.
  bool retry_ = false;
  int scrollDrags_ = 0;

  GameSession& session_;
  std::ostream& out_;
  std::ostream& err_;
  std::string path_;
  std::vector<std::string> lines_;
  size_t next_ = 0;
  enum class Wait { None, Time, Input, Scroll } wait_ = Wait::None;
  double waitUntil_ = 0.0;
  /// Game time when the commands began (the script's running time is bounded from there).
  double startTime_ = 0.0;
  int settleFrames_ = 0;
  bool started_ = false;
  Status status_ = Status::Running;
  int exitCode_ = 0;
};

/// Headless script mode: the session has been started. Returns the exit code.
int RunScript(GameSession& session, const std::string& path, std::ostream& out, std::ostream& err);
