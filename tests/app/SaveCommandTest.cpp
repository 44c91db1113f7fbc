// `save show` and `save reset` as functions: exact listing, a missing or damaged store left untouched,
// and the confirmation of a reset.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/SaveCommand.h"
#include "platform/sqlite/SqliteSaveStore.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// The commands are called directly with string streams in place of the console. `dir` is only a
// path until MakeStore or a test creates it, so a test that does neither sees a missing store.
class SaveCommandTest : public ::testing::Test {
 protected:
  // The keys are saved out of alphabetical order, so a sorted listing cannot come from the order
  // of writing. The values include negatives and an empty list.
  void MakeStore() {
    auto store = SqliteSaveStore::Open(dir.string());
    ASSERT_NE(store, nullptr);
    store->SaveBool("Volume", true);
    store->SaveLong("Money", -5);
    store->SaveIntList("HebingTowerIndex", {-1, 7});
    store->SaveLongList("BuyTowerMoney", {});
    store->SaveInt("ChooseTowerIndex", 3);
    store->SaveBoolList("TowerLockState", {true, false});
    // The largest 64-bit value, which would lose its last digits if it passed through a double.
    store->SaveLong("Coin", 9223372036854775807LL);
  }
  testsupport::TempDir root{"savecmd"};
  // Members are initialised in the order they are declared, so `root` has to stand above `dir`.
  const fs::path dir = root / "mergelanes";
  testsupport::LogCapture log;  // the damaged-store cases log on purpose
};

}  // namespace

TEST_F(SaveCommandTest, ShowListsEveryKeySortedWithTypeAndValue) {
  MakeStore();
  std::ostringstream out, err;
  EXPECT_EQ(RunSaveShow(dir.string(), out, err), 0);
  // The whole text is compared, so an extra line, another order or a changed type name fails.
  EXPECT_EQ(out.str(),
            "BuyTowerMoney long[] []\n"
            "ChooseTowerIndex int 3\n"
            "Coin long 9223372036854775807\n"
            "HebingTowerIndex int[] [-1,7]\n"
            "Money long -5\n"
            "TowerLockState bool[] [true,false]\n"
            "Volume bool true\n");
  EXPECT_EQ(err.str(), "");
}

TEST_F(SaveCommandTest, ShowOfAMissingStoreSaysSoAndCreatesNothing) {
  std::ostringstream out, err;
  EXPECT_EQ(RunSaveShow(dir.string(), out, err), 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_NE(err.str().find((dir / "save.db").string()), std::string::npos) << err.str();
  EXPECT_FALSE(fs::exists(dir)) << "looking must not create the save dir";
}

TEST_F(SaveCommandTest, ShowOfADamagedStoreFailsAndLeavesItAsItIs) {
  fs::create_directories(dir);
  { std::ofstream(dir / "save.db", std::ios::binary) << std::string(5000, '#'); }
  std::ostringstream out, err;
  EXPECT_EQ(RunSaveShow(dir.string(), out, err), 1);
  EXPECT_FALSE(err.str().empty());
  // The folder must hold exactly this one name, so a backup or an SQLite side file left by the
  // look would fail too.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"save.db"}) << "nothing is moved aside by looking";
  EXPECT_EQ(fs::file_size(dir / "save.db"), 5000u);
}

TEST_F(SaveCommandTest, ResetAsksAndOnlyYesDeletes) {
  struct Case {
    const char* answer;
    bool deletes;
  };
  // An empty line, the end of the input and "nope" all keep the store. Upper case and surrounding
  // spaces do not spoil a yes.
  const Case cases[] = {{"n\n", false}, {"\n", false},   {"", false},    {"nope\n", false},
                        {"y\n", true},  {"YES\n", true}, {" y \n", true}};
  for (const Case& c : cases) {
    // Made again in each round, since a yes in the round before has deleted it.
    MakeStore();
    std::istringstream in(c.answer);
    std::ostringstream out;
    const int code = RunSaveReset(dir.string(), false, in, out);
    EXPECT_NE(out.str().find("[y/N]"), std::string::npos);
    // A declined reset returns 1, so a calling script can tell it from a finished one.
    EXPECT_EQ(code, c.deletes ? 0 : 1) << c.answer;
    EXPECT_EQ(fs::exists(dir / "save.db"), !c.deletes) << c.answer;
  }
}

TEST_F(SaveCommandTest, ResetWithYesDeletesTheStoreButKeepsBackups) {
  MakeStore();
  { std::ofstream(dir / "save.db.corrupt-20260101T000000Z") << "old"; }
  std::istringstream in;  // never read
  std::ostringstream out;
  // `true` skips the question. The input is empty, which would count as a no if it were read.
  EXPECT_EQ(RunSaveReset(dir.string(), true, in, out), 0);
  EXPECT_EQ(out.str().find("[y/N]"), std::string::npos);
  // SQLite keeps recent writes and shared state in the -wal and -shm files, so they have to go
  // with the database.
  for (const char* gone : {"save.db", "save.db-wal", "save.db-shm"}) EXPECT_FALSE(fs::exists(dir / gone)) << gone;
  EXPECT_TRUE(fs::exists(dir / "save.db.corrupt-20260101T000000Z"));

  // The next start is a first start.
  auto store = SqliteSaveStore::Open(dir.string());
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(store->Entries().empty());
}

TEST_F(SaveCommandTest, ResetOfNoStoreIsFine) {
  std::istringstream in;
  std::ostringstream out;
  // The empty input would decline a question and give 1, so the 0 shows that a missing store
  // counts as already reset.
  EXPECT_EQ(RunSaveReset(dir.string(), false, in, out), 0);
  EXPECT_FALSE(fs::exists(dir));
}
