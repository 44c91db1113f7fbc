// SIGTERM and SIGINT end every mode without a window as the window's close does: the quit notification
// saves the game, and the process exits 0.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/savestore.h"
#include "support/RunGame.h"
#include "support/SaveFolder.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

class QuitSignalTest : public ::testing::Test {
 protected:
  // Towers on every base: the game earns money from the first seconds, and only a save-all keeps it.
  void SetUp() override {
    testsupport::SeedFinishedTutorial(save);
    testsupport::WriteSaveFolder(save, [](SaveStore& st) {
      st.SaveIntList("DizuoTowerIndex", std::vector<int32_t>(5, 0));
      st.SaveLong("Money", 5000);
    });
    std::ofstream(dir / "endless.txt") << "wait 86400\nwait 86400\n";
  }
  /// Starts the game with `args`, lets it play for a while, sends `sig`; the exit status.
  int RunAndSignal(const std::string& args, int sig) {
    const std::string cmd = "exec '" ML_MERGELANES_EXE "' " + args + " --save-dir " + testsupport::Quoted(save) + " >" +
                            testsupport::Quoted(dir / "out.txt") + " 2>" + testsupport::Quoted(dir / "err.txt");
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ::kill(pid, sig);
    // A game that ignored the signal is ended after a while, to fail here rather than hang.
    int status = 0;
    for (int i = 0; i < 300 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (::waitpid(pid, &status, WNOHANG) == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
    }
    return status;
  }
  int64_t SavedMoney() {
    const auto keys = testsupport::SaveShowKeys(
        testsupport::RunGame("save show --save-dir " + testsupport::Quoted(save), dir / "show.txt").out);
    const auto it = keys.find("Money");
    return it == keys.end() ? -1 : std::stoll(it->second.substr(it->second.find(' ') + 1));
  }
  testsupport::TempDir dir{"ml-signal"};
  const fs::path save = dir / "save";
};

}  // namespace

TEST_F(QuitSignalTest, TermAndIntSaveAndExitCleanlyInEveryModeWithoutAWindow) {
  const std::string script = " --script " + testsupport::Quoted(dir / "endless.txt");
  const struct {
    const char* mode;
    std::string args;
    int sig;
  } cases[] = {
      {"headless, SIGTERM", "--headless --network online --seconds 1000000", SIGTERM},
      {"headless, SIGINT", "--headless --network online --seconds 1000000", SIGINT},
      {"script, SIGTERM", "--headless --network online" + script, SIGTERM},
      {"script, SIGINT", "--headless --network online" + script, SIGINT},
      {"sim, SIGTERM", "sim --network online --seconds 1000000 --report " + testsupport::Quoted(dir / "r.json"),
       SIGTERM},
  };
  for (const auto& c : cases) {
    const int64_t before = SavedMoney();
    ASSERT_GE(before, 0) << c.mode;
    const int status = RunAndSignal(c.args, c.sig);
    ASSERT_TRUE(WIFEXITED(status)) << c.mode << ": ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0)
                                   << "; " << testsupport::ReadFile(dir / "err.txt");
    EXPECT_EQ(WEXITSTATUS(status), 0) << c.mode << ": " << testsupport::ReadFile(dir / "err.txt");
    // Money is kept only by the save-all (the bot of the sim also spends it).
    EXPECT_NE(SavedMoney(), before) << c.mode << ": the money of the run was not saved";
  }
  // The sim's report is written as at the end of its time.
  const std::string report = testsupport::ReadFile(dir / "r.json");
  EXPECT_NE(report.find("\"merges\""), std::string::npos) << report;
}
