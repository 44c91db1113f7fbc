// Durability of the real executable on one save folder, killed at random moments: during start-up
// (the first start's defaults), play and the save-all of the quit. After every kill the store must open
// and pass its integrity check without being set aside, hold every key with lists of the board's
// lengths, and hold either the save-all of the killed run or none of it: the keys the save-all writes
// equal, all together, those before the run or those of the same run played to its end (the game is
// deterministic, so a copy of the folder played without a kill shows what the end would have been).

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "engine/engine.h"
#include "platform/sqlite/SqliteSaveStore.h"
#include "support/Reliability.h"
#include "support/SaveFolder.h"
#include "support/ScopedSwitch.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

const char* const kSaveAllKeys[] = {"CoinPrg",         "Money",         "HebingTowerIndex",
                                    "DizuoTowerIndex", "BuyTowerMoney", "BuyTowerCoin",
                                    "TowerLockState",  "Volume",        "Shadow"};

using Snapshot = std::map<std::string, std::string>;

/// Every key as `save show` would print it; `ok` false when the store does not open as it is.
Snapshot Read(const fs::path& dir, bool& ok, std::string& why) {
  Snapshot s;
  auto store = SqliteSaveStore::OpenExisting(dir.string(), &why);
  ok = store != nullptr;
  if (store)
    for (const SaveEntry& e : store->Entries())
      s[e.key] = std::string(SaveTypeName(e.value.type())) + " " + FormatSaveValue(e.value);
  return s;
}

Snapshot SaveAllPart(const Snapshot& s) {
  Snapshot out;
  for (const char* k : kSaveAllKeys)
    if (auto it = s.find(k); it != s.end()) out[k] = it->second;
  return out;
}

/// Entries of a list shown as "TYPE [v1,v2,...]".
size_t ListLength(const std::string& shown) {
  const std::string value = shown.substr(shown.find(' ') + 1);
  if (value == "[]") return 0;
  size_t n = 1;
  for (char c : value) n += c == ',' ? 1 : 0;
  return n;
}

pid_t Launch(const fs::path& saveDir, const fs::path& script) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::freopen("/dev/null", "w", stdout);
    ::freopen("/dev/null", "w", stderr);
    ::execl(ML_MERGELANES_EXE, ML_MERGELANES_EXE, "--headless", "--network", "online", "--ads", "never", "--seed", "3",
            "--script", script.c_str(), "--save-dir", saveDir.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

/// Runs to the end; the wall time it took.
double RunToEnd(const fs::path& saveDir, const fs::path& script) {
  const auto t0 = Clock::now();
  const pid_t pid = Launch(saveDir, script);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the unkilled run failed: " << status;
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

/// Kills the run `after` seconds in; false when it had ended before.
bool RunAndKill(const fs::path& saveDir, const fs::path& script, double after) {
  const pid_t pid = Launch(saveDir, script);
  std::this_thread::sleep_for(std::chrono::duration<double>(after));
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFSIGNALED(status);
}

void CopyFolder(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  fs::create_directories(to);
  for (const auto& e : fs::directory_iterator(from))
    if (e.path().filename() != "save.lock") fs::copy(e.path(), to / e.path().filename());
}

bool SetAsideAny(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".corrupt-") != std::string::npos) return true;
  return false;
}

}  // namespace

TEST(Reliability, KilledGamesLeaveAnIntactStoreAndWholeSaveAlls) {
  const reliability::Plan plan = reliability::PlanFor("ML_KILLS", 12, 1000);
  const fs::path root = reliability::TempFolder("kills");
  const fs::path save = root / "save", ref = root / "ref", fresh = root / "fresh";
  const fs::path script = root / "s.txt";
  std::mt19937_64 rng(plan.seed);
  std::optional<testsupport::QuietStderr> quiet(std::in_place);

  testsupport::SeedFinishedTutorial(save);
  std::ofstream(script) << "wait 0.2\nquit\n";
  RunToEnd(save, script);

  int64_t whole = 0, none = 0, killed = 0, firstStarts = 0;
  for (int64_t c = 0; c < plan.count; ++c) {
    // A run that buys, merges, places and earns, then quits (the save-all).
    {
      std::ofstream s(script);
      s << "wait " << 0.1 + static_cast<double>(rng() % 20) / 10.0 << "\n";
      s << "tap buy\ntap buy\n";
      s << "drag slot:" << rng() % 10 << " slot:" << rng() % 10 << "\n";
      s << "drag slot:" << rng() % 10 << " base:" << rng() % 5 << "\n";
      if (rng() % 4 == 0) s << "drag slot:" << rng() % 10 << " bin\n";
      s << "wait " << static_cast<double>(rng() % 30) / 10.0 << "\nquit\n";
    }
    bool ok = false;
    std::string why;
    const Snapshot before = Read(save, ok, why);
    ASSERT_TRUE(ok) << plan.Describe(c) << ": " << why;
    CopyFolder(save, ref);
    const double wall = RunToEnd(ref, script);
    const Snapshot after = Read(ref, ok, why);
    ASSERT_TRUE(ok) << plan.Describe(c) << ": " << why;

    // Half the kills anywhere in the run, half near its end, where the save-all is.
    const double at = rng() % 2 ? wall * static_cast<double>(rng() % 1100) / 1000.0
                                : wall * (0.8 + static_cast<double>(rng() % 250) / 1000.0);
    killed += RunAndKill(save, script, at) ? 1 : 0;

    const Snapshot now = Read(save, ok, why);
    ASSERT_TRUE(ok) << plan.Describe(c) << ": the store does not open after a kill: " << why;
    ASSERT_FALSE(SetAsideAny(save)) << plan.Describe(c) << ": a kill damaged the store";
    ASSERT_EQ(now.size(), 18u) << plan.Describe(c);
    EXPECT_EQ(ListLength(now.at("DizuoTowerIndex")), 5u) << plan.Describe(c);
    EXPECT_EQ(ListLength(now.at("HebingTowerIndex")), 10u) << plan.Describe(c);
    for (const char* k : {"BuyTowerMoney", "BuyTowerCoin", "TowerLockState"})
      EXPECT_EQ(ListLength(now.at(k)), 50u) << plan.Describe(c) << " " << k;
    const Snapshot part = SaveAllPart(now);
    if (part == SaveAllPart(after)) {
      ++whole;
    } else {
      ++none;
      ASSERT_EQ(part, SaveAllPart(before)) << plan.Describe(c) << ": killed " << at << " s into a " << wall
                                           << " s run, the store holds part of a save-all";
    }

    // Every few kills, a first start too: its defaults go in whole or not at all.
    if (c % 4 == 0) {
      ++firstStarts;
      fs::remove_all(fresh);
      testsupport::SeedFinishedTutorial(fresh);
      RunAndKill(fresh, script, wall * static_cast<double>(rng() % 400) / 1000.0);
      const Snapshot first = Read(fresh, ok, why);
      ASSERT_TRUE(ok) << plan.Describe(c) << ": " << why;
      EXPECT_TRUE(first.size() == 1 || first.size() == 18) << plan.Describe(c) << ": " << first.size() << " keys";
    }
  }
  quiet.reset();  // the summary below is for the reader
  std::cout << "[ kills    ] " << plan.count << " runs, " << killed << " killed before their end: " << whole
            << " with the save-all whole, " << none << " with none of it, 0 damaged; " << firstStarts
            << " first starts killed" << std::endl;
  fs::remove_all(root);
}
