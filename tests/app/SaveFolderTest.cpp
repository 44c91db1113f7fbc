// The save folder as the executable uses it: one running game per folder, `save show` beside a running
// game, `save reset` refused while one runs, and a store that can be read but not written.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/SaveFolderLock.h"
#include "engine/engine.h"
#include "platform/sqlite/SqliteSaveStore.h"
#include "support/RunGame.h"
#include "support/LogCapture.h"
#include "support/ReadOnlyFolder.h"
#include "support/ScopedSwitch.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

namespace fs = std::filesystem;

namespace {

using Outcome = testsupport::GameRun;
using testsupport::ReadFile;

// Game commands run as child processes, so the tests judge them by exit code, output and what is
// left in the folder. Members are built in declaration order: root needs tmp, save needs root, and
// readOnly needs save.
class SaveFolderTest : public ::testing::Test {
 protected:
  // Runs before the members are destroyed, so the game is dead and the mount gone by the time the
  // temporary folder goes. It also runs after a skip or a failed assertion.
  void TearDown() override {
    // The guard matters: kill with -1 would signal every process this user may signal, and with 0
    // the test's own process group.
    if (background > 0) {
      ::kill(background, SIGKILL);
      ::waitpid(background, nullptr, 0);
    }
    // MNT_DETACH detaches the mount even while something still uses it. Unmounting comes first so
    // that the mode is set on the folder underneath.
    if (mounted) ::umount2(save.c_str(), MNT_DETACH);
    ::chmod(save.c_str(), 0755);
  }
  // The stderr file lies in root, outside save, so it can still be written when save is read-only
  // or full.
  Outcome Exec(const std::string& args) { return testsupport::RunGame(args, root / "stderr.txt"); }

  std::string Dir() const { return "--save-dir '" + save.string() + "'"; }
  /// A store that has been played: the tutorial done and some money.
  void MakeStore(int64_t money) {
    // The store is local, so this connection is closed before the caller starts a game or changes
    // the folder's permissions.
    auto store = SqliteSaveStore::Open(save.string());
    ASSERT_NE(store, nullptr);
    store->SaveBool("Guide", true);
    store->SaveLong("Money", money);
  }
  /// A headless game that runs until killed; returns once it holds the folder.
  void StartBackgroundGame() {
    // The child ends with _exit if exec fails, so it never goes on to run the test program's own
    // code and exit handlers.
    background = ::fork();
    if (background == 0) {
      ::freopen("/dev/null", "w", stderr);
      ::execl(ML_MERGELANES_EXE, ML_MERGELANES_EXE, "--headless", "--seconds", "1000000", "--save-dir", save.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    bool exited = false;
    // Each poll tries the lock itself: Busy means the game has it. A probe that gets the lock
    // gives it back when the lambda returns. waitpid with WNOHANG returns 0 while the child runs
    // and its pid once it has ended, which stops the wait early.
    const bool holds = testsupport::WaitUntil([&] {
      SaveFolderLock::Outcome o{};
      auto probe = SaveFolderLock::TryAcquire(save.string(), o);
      if (o == SaveFolderLock::Outcome::Busy) return true;
      exited = ::waitpid(background, nullptr, WNOHANG) == background;
      return exited;
    });
    // The child has been reaped here, so its pid may be reused and TearDown must not signal it.
    if (exited) background = -1;
    ASSERT_TRUE(holds && !exited) << (exited ? "the background game ended before it took the folder"
                                             : "the background game never took the folder");
  }
  /// Makes the save folder readable but not writable (see testsupport::ReadOnlyFolder).
  bool MakeReadOnly() { return readOnly.Make(); }
  const testsupport::QuietStderr quiet;
  testsupport::TempDir tmp{"ml-folder"};
  const fs::path root = tmp.path();
  const fs::path save = root / "save";
  pid_t background = -1;
  bool mounted = false;
  testsupport::ReadOnlyFolder readOnly{save};
};

}  // namespace

TEST_F(SaveFolderTest, SecondGameOnOneFolderExitsOneNamingTheFolder) {
  MakeStore(4321);
  StartBackgroundGame();
  // One second of play lets this run end by itself even if the lock did not stop it.
  const Outcome second = Exec("--headless --seconds 1 " + Dir());
  EXPECT_EQ(second.code, 1);
  EXPECT_NE(second.err.find(save.string()), std::string::npos) << second.err;
  EXPECT_NE(second.err.find("in use"), std::string::npos) << second.err;

  // Looking only reads, so it works beside the running game.
  const Outcome show = Exec("save show " + Dir());
  EXPECT_EQ(show.code, 0) << show.err;
  EXPECT_NE(show.out.find("Money long 4321"), std::string::npos) << show.out;

  const Outcome reset = Exec("save reset --yes " + Dir());
  EXPECT_EQ(reset.code, 1);
  EXPECT_TRUE(fs::exists(save / "save.db")) << "a running game's store is never deleted under it";

  // The kernel drops the lock with the process, however it ends.
  ::kill(background, SIGKILL);
  ::waitpid(background, nullptr, 0);
  // Already reaped, so TearDown has nothing left to kill.
  background = -1;
  // waitpid has returned, so the process and its lock are gone and no polling is needed.
  EXPECT_EQ(Exec("save reset --yes " + Dir()).code, 0);
  EXPECT_FALSE(fs::exists(save / "save.db"));
}

TEST_F(SaveFolderTest, ResetOnAReadOnlyStoreSaysSoAndDeletesNothing) {
  MakeStore(4321);
  // A journal beside the store, as a game that was killed leaves it.
  std::ofstream(save / "save.db-wal") << "";
  std::ofstream(save / "save.db-shm") << "";
  // Comes after the store and both journal files are made, since none could be created afterwards.
  if (!MakeReadOnly()) GTEST_SKIP() << "this machine lets the test write through any read-only setting";
  const Outcome reset = Exec("save reset --yes " + Dir());
  EXPECT_EQ(reset.code, 1);
  EXPECT_NE(reset.out.find("read-only"), std::string::npos) << reset.out;
  EXPECT_NE(reset.out.find(save.string()), std::string::npos) << reset.out;
  // The refusal must not mention the -shm file, although one lies in the folder.
  EXPECT_EQ(reset.out.find("-shm"), std::string::npos) << reset.out;
  for (const char* f : {"save.db", "save.db-wal", "save.db-shm"}) EXPECT_TRUE(fs::exists(save / f)) << f;
  const Outcome show = Exec("save show " + Dir());
  EXPECT_NE(show.out.find("Money long 4321"), std::string::npos) << show.out;
}

TEST(SaveFolderLockTest, OneHolderAtATime) {
  const testsupport::TempDir dir("ml-lock");
  SaveFolderLock::Outcome o{};
  auto first = SaveFolderLock::TryAcquire(dir.str(), o);
  ASSERT_EQ(o, SaveFolderLock::Outcome::Held);
  std::string why;
  // The second attempt comes from the same process and is still refused, so the lock belongs to
  // the holder object, not to the process.
  EXPECT_EQ(SaveFolderLock::TryAcquire(dir.str(), o, &why), nullptr);
  EXPECT_EQ(o, SaveFolderLock::Outcome::Busy);
  EXPECT_NE(why.find("save.lock"), std::string::npos) << why;
  first.reset();
  // The returned lock is a temporary, released at the end of this statement; o keeps the result.
  EXPECT_NE(SaveFolderLock::TryAcquire(dir.str(), o), nullptr);
  EXPECT_EQ(o, SaveFolderLock::Outcome::Held);
}

TEST_F(SaveFolderTest, ReadOnlyStoreIsPlayedWithItsProgressAndSaysSo) {
  MakeStore(1234);
  // The file's bytes are compared again at the end, to show that neither the run nor `save show`
  // changed it.
  const std::string before = ReadFile(save / "save.db");
  if (!MakeReadOnly()) GTEST_SKIP() << "this machine lets the test write through any read-only setting";
  std::ofstream(root / "s.txt") << "dump\nquit\n";
  const Outcome run = Exec("--headless --network online --script '" + (root / "s.txt").string() + "' " + Dir());
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find("\"money\":1234"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("progress will not be saved"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("read-only"), std::string::npos) << run.err;

  const Outcome show = Exec("save show " + Dir());
  EXPECT_EQ(show.code, 0) << show.err;
  EXPECT_NE(show.out.find("Money long 1234"), std::string::npos) << show.out;
  EXPECT_EQ(ReadFile(save / "save.db"), before);
}

TEST_F(SaveFolderTest, ReadOnlyStoreKeepsLaterSavesInMemory) {
  MakeStore(1234);
  if (!MakeReadOnly()) GTEST_SKIP() << "this machine lets the test write through any read-only setting";
  testsupport::LogCapture log(/*echoToStderr=*/true);  // the fixture keeps stderr quiet
  auto store = SqliteSaveStore::Open(save.string());
  // Stopped right after Open, so the count below covers the lines logged while opening: exactly
  // one.
  log.Stop();
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(store->ReadOnly());
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("read-only"), std::string::npos) << log.lines[0];
  EXPECT_EQ(store->LoadLong("Money"), 1234);
  {
    // The batch ends with this block, before the values are read back.
    SaveBatch batch(*store);
    store->SaveLong("Money", 99);
    store->SaveBool("Shadow", false);
  }
  EXPECT_EQ(store->LoadLong("Money"), 99) << "the run goes on with what it saved";
  // Guide and Money from MakeStore plus the new Shadow; saving Money again replaces its entry.
  EXPECT_EQ(store->Entries().size(), 3u);
  // A second store opened on the same folder reads the file, not the first store's memory.
  auto reader = SqliteSaveStore::OpenExisting(save.string());
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->LoadLong("Money"), 1234) << "nothing reached the file";
}

// The disk fills during play (48 KB left on a 128 KB mount): the run goes on with its progress in
// memory, says so on stderr and on screen, and the report counts the saves that failed.
TEST_F(SaveFolderTest, ADiskThatFillsDuringPlayIsShownAndCounted) {
  if (::geteuid() != 0) GTEST_SKIP() << "filling a disk needs a small mount";
  fs::create_directories(save);
  // Mounted before MakeStore, because a mount hides whatever the folder held before.
  if (::mount("tmpfs", save.c_str(), "tmpfs", 0, "size=128k") != 0) GTEST_SKIP() << "cannot mount here";
  mounted = true;
  MakeStore(777);
  {
    const fs::space_info room = fs::space(save);
    // Also keeps the unsigned subtraction below from wrapping.
    ASSERT_GT(room.available, 48u * 1024u);
    std::ofstream fill(save / "fill", std::ios::binary);
    const std::string block(1024, 'x');
    // With 100 KB available, left starts at 52 KB and 52 blocks are written, leaving about 48 KB.
    // The stream closes with the block, which flushes it before the game starts.
    for (uintmax_t left = room.available - 48u * 1024u; left >= block.size(); left -= block.size())
      fill.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  const fs::path report = root / "report.json";
  // The report goes to root, off the full mount.
  const Outcome run = Exec("sim --seconds 1200 --seed 1 --network online --report '" + report.string() + "' " + Dir());
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.err.find("saves are failing"), std::string::npos) << run.err;
  const std::string text = ReadFile(report);
  const size_t at = text.find("\"save_failures\": ");
  ASSERT_NE(at, std::string::npos) << text;
  // The searched text is 17 characters long, so the number starts at + 17; stoll stops at the
  // first character after its digits.
  EXPECT_GT(std::stoll(text.substr(at + 17)), 0) << text.substr(at, 40);
}

TEST_F(SaveFolderTest, FullDiskAtStartLoadsTheProgressReadOnly) {
  if (::geteuid() != 0) GTEST_SKIP() << "filling a disk needs a small mount";
  fs::create_directories(save);
  if (::mount("tmpfs", save.c_str(), "tmpfs", 0, "size=256k") != 0) GTEST_SKIP() << "cannot mount here";
  mounted = true;
  // The store must exist before the disk is filled, or there would be no progress to load.
  MakeStore(777);
  {
    std::ofstream fill(save / "fill", std::ios::binary);
    const std::string block(4096, 'x');
    // Writes until one fails, which turns the stream false and ends the loop.
    while (fill.write(block.data(), static_cast<std::streamsize>(block.size()))) {}
  }
  std::ofstream(root / "s.txt") << "dump\nquit\n";
  const Outcome run = Exec("--headless --network online --script '" + (root / "s.txt").string() + "' " + Dir());
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find("\"money\":777"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("progress will not be saved"), std::string::npos) << run.err;
}
