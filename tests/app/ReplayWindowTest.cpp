// Play in a window keeps its replay in the save folder: a session driven by real pointer events of the
// X server (xdotool) is recorded there, and replays headless to the same states. The session runs on an
// X server of its own (Xvfb), so that no other window sees its pointer; skipped without Xvfb or xdotool.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/RunGame.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

bool Have(const char* tool) {
  return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

/// Starts the game in a window on the save folder, waits for its window, runs `input` (xdotool
/// commands on the window $W), then ends the game as a window manager would (SIGTERM, the quit path).
int PlayInWindow(const testsupport::TempDir& dir, const std::string& input) {
  const fs::path script = dir / "play.sh";
  const std::string displayFile = testsupport::Quoted(dir / "display.txt");
  // Xvfb picks a free display itself and writes its number: no race with other servers being started.
  std::ofstream(script) << "set -e\n"
                        << "rm -f " << displayFile << "\n"
                        << "Xvfb -displayfd 3 -screen 0 1280x2100x24 -nolisten tcp 3>" << displayFile << " &\n"
                        << "xpid=$!\n"
                        << "trap 'kill $xpid 2>/dev/null' EXIT\n"
                        << "for i in $(seq 100); do [ -s " << displayFile << " ] && break; sleep 0.1; done\n"
                        << "export DISPLAY=:$(head -1 " << displayFile << ")\n"
                        << "'" ML_MERGELANES_EXE "' --save-dir " << testsupport::Quoted(dir / "save")
                        << " --network offline --seed 5 2>" << testsupport::Quoted(dir / "game-err.txt") << " &\n"
                        << "pid=$!\n"
                        << "W=$(timeout 60 xdotool search --sync --onlyvisible --pid $pid | head -1)\n"
                        << "[ -n \"$W\" ]\n"
                        << input << "\n"
                        << "kill -TERM $pid\n"
                        << "wait $pid\n";
  return std::system(
      ("bash " + testsupport::Quoted(script) + " >" + testsupport::Quoted(dir / "play-out.txt") + " 2>&1").c_str());
}

TEST(ReplayWindow, RealPointerEventsAreRecordedAndReplayHeadless) {
  if (!Have("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  if (!Have("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  testsupport::TempDir dir{"ml-replay-window"};
  // The loading screen first; then the tutorial's button twice (bottom middle of a 540x960 window) and a
  // drag across the board.
  const std::string input =
      "sleep 4\n"
      "xdotool mousemove --window $W 270 740 click 1\nsleep 0.7\n"
      "xdotool mousemove --window $W 270 740 click 1\nsleep 1.5\n"
      "xdotool mousemove --window $W 150 850 mousedown 1 mousemove --window $W 200 850 sleep 0.1 "
      "mousemove --window $W 300 850 sleep 0.1 mouseup 1\nsleep 2\n";
  ASSERT_EQ(PlayInWindow(dir, input), 0) << testsupport::ReadFile(dir / "play-out.txt")
                                         << testsupport::ReadFile(dir / "game-err.txt");
  const fs::path replay = dir / "save" / "last-play.replay";
  const std::string text = testsupport::ReadFile(replay);
  ASSERT_FALSE(text.empty());
  // The clicks reached the game through the window: presses at the tutorial's button, in game-screen
  // pixels (origin bottom left).
  EXPECT_NE(text.find("\"p\",270.0,220.0"), std::string::npos);
  EXPECT_NE(text.find("\"end\":true"), std::string::npos);
  const testsupport::GameRun r = testsupport::RunGame("replay " + testsupport::Quoted(replay), dir / "replay-err.txt");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("replay matches"), std::string::npos) << r.out;

  // The next play keeps this one beside its own.
  ASSERT_EQ(PlayInWindow(dir, "sleep 1"), 0) << testsupport::ReadFile(dir / "play-out.txt");
  EXPECT_EQ(testsupport::ReadFile(dir / "save" / "previous-play.replay"), text);
  EXPECT_NE(testsupport::ReadFile(replay), text);
}

}  // namespace
