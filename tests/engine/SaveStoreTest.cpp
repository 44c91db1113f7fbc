// The save store on real SQLite files and in memory: typed values across a reopen, wrong types,
// damaged files, batches and a writer killed mid-write.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <fstream>
#include <limits>
#include <random>
#include <thread>

#include "engine/engine.h"
#include "platform/headless/MemorySaveStore.h"
#include "platform/sqlite/SqliteSaveStore.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Checks that a save store gives back exactly the value and type put into it, in whatever state
// its file was left. A shared set of samples goes in and out through the typed calls, and the
// loading helpers use defaults that cannot pass for stored values, so a silent miss shows. The
// tests on files work in a temporary directory and look at the result from outside the store:
// after a reopen, through a second connection, or through raw SQLite and file access. Damaged
// files go through one common test body, fed by a table of functions that spoil the directory
// before the store opens. Process-wide settings, such as environment variables and the file size
// limit, are put back by destructors.
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int64_t kLongMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kLongMax = std::numeric_limits<int64_t>::max();

using testsupport::LogCapture;
using testsupport::ReadFile;

// Replaces the whole file. The stream closes as the function returns, so the bytes are in place
// before the caller opens a store on them.
void WriteAll(const fs::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << bytes;
}

// Lists the main files that were set aside, without their -wal and -shm companions, so that one
// damaged store counts as one backup even when its journal moved with it. Directory order is
// unspecified, hence the sort.
std::vector<fs::path> Backups(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("save.db.corrupt-", 0) == 0 && name.find("-wal") == std::string::npos &&
        name.find("-shm") == std::string::npos)
      out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The type held inside the value picks the typed call used to save and load it.
struct Sample {
  std::string key;
  SaveValue value;
};

// Covers both ends of each integer range and an empty list of each list type, which must read back
// as empty and not as missing. 535112743929310000 lies above 2^53 and is no multiple of 64, so a
// trip through a double would change it. The keys are deliberately unsorted ("i.min" comes before
// "i.max"), so a listing in the order of saving fails the order check in ExpectAllSamples.
std::vector<Sample> Samples() {
  return {
      {"b.false", SaveValue(false)},
      {"b.true", SaveValue(true)},
      {"i.min", SaveValue(kIntMin)},
      {"i.neg", SaveValue(int32_t{-1})},
      {"i.max", SaveValue(kIntMax)},
      {"l.min", SaveValue(kLongMin)},
      {"l.max", SaveValue(kLongMax)},
      {"bl.mixed", SaveValue(std::vector<bool>{true, false, false, true})},
      {"bl.empty", SaveValue(std::vector<bool>{})},
      {"il.mixed", SaveValue(std::vector<int32_t>{-1, 0, kIntMax, kIntMin, 7})},
      {"il.empty", SaveValue(std::vector<int32_t>{})},
      {"ll.mixed", SaveValue(std::vector<int64_t>{kLongMin, 0, kLongMax, 535112743929310000})},
      {"ll.empty", SaveValue(std::vector<int64_t>{})},
  };
}

// Goes through the typed savers rather than Write, so that each of them is exercised. std::get
// throws if type() ever disagrees with the alternative the value really holds.
void SaveTyped(SaveStore& s, const Sample& x) {
  switch (x.value.type()) {
    case SaveType::Bool: s.SaveBool(x.key, std::get<bool>(x.value.value)); break;
    case SaveType::Int: s.SaveInt(x.key, std::get<int32_t>(x.value.value)); break;
    case SaveType::Long: s.SaveLong(x.key, std::get<int64_t>(x.value.value)); break;
    case SaveType::BoolList: s.SaveBoolList(x.key, std::get<std::vector<bool>>(x.value.value)); break;
    case SaveType::IntList: s.SaveIntList(x.key, std::get<std::vector<int32_t>>(x.value.value)); break;
    case SaveType::LongList: s.SaveLongList(x.key, std::get<std::vector<int64_t>>(x.value.value)); break;
  }
}

/// Loads through the typed loader with a default that no sample holds, so a miss shows.
SaveValue LoadTyped(const SaveStore& s, const std::string& key, SaveType type) {
  switch (type) {
    case SaveType::Bool: {
      // Bools have no spare value: ask twice with opposite defaults.
      const bool a = s.LoadBool(key, false), b = s.LoadBool(key, true);
      // A stored bool gives the same answer whatever the default is; a miss echoes the defaults,
      // false and then true, and fails here.
      EXPECT_EQ(a, b) << key << " fell back to the default";
      return SaveValue(a);
    }
    case SaveType::Int: return SaveValue(s.LoadInt(key, 12345));
    case SaveType::Long: return SaveValue(s.LoadLong(key, 12345));
    // Five elements, while the longest bool sample has four, so the default cannot equal a stored
    // list.
    case SaveType::BoolList: return SaveValue(s.LoadBoolList(key, {true, true, true, true, true}));
    case SaveType::IntList: return SaveValue(s.LoadIntList(key, {12345}));
    case SaveType::LongList: return SaveValue(s.LoadLongList(key, {12345}));
  }
  return {};
}

/// Whether the typed loader of `type` answers with its default, asked with two different defaults.
bool LoadFellBack(const SaveStore& s, const std::string& key, SaveType type) {
  switch (type) {
    // Only an echo of the default gives false and then true; a stored bool would answer both calls
    // alike and make one side fail.
    case SaveType::Bool: return !s.LoadBool(key, false) && s.LoadBool(key, true);
    case SaveType::Int: return s.LoadInt(key, 1) == 1 && s.LoadInt(key, 2) == 2;
    case SaveType::Long: return s.LoadLong(key, 1) == 1 && s.LoadLong(key, 2) == 2;
    // The list cases work the same way: a stored {1} would pass the first comparison but not the
    // second, where the default is empty.
    case SaveType::BoolList:
      return s.LoadBoolList(key, {true}) == std::vector<bool>{true} && s.LoadBoolList(key, {}).empty();
    case SaveType::IntList: return s.LoadIntList(key, {1}) == std::vector<int32_t>{1} && s.LoadIntList(key, {}).empty();
    case SaveType::LongList:
      return s.LoadLongList(key, {1}) == std::vector<int64_t>{1} && s.LoadLongList(key, {}).empty();
  }
  return false;
}

// Expects a store that holds the samples and nothing else. Strictly rising keys in the listing
// prove both that it is sorted and that no key appears twice.
void ExpectAllSamples(const SaveStore& s) {
  for (const Sample& x : Samples()) {
    EXPECT_TRUE(s.HasKey(x.key, x.value.type())) << x.key;
    EXPECT_EQ(LoadTyped(s, x.key, x.value.type()), x.value) << x.key;
  }
  const std::vector<SaveEntry> entries = s.Entries();
  ASSERT_EQ(entries.size(), Samples().size());
  for (size_t i = 1; i < entries.size(); ++i) EXPECT_LT(entries[i - 1].key, entries[i].key);
}

}  // namespace

TEST(SqliteSaveStore, EveryTypeSurvivesAReopen) {
  testsupport::TempDir dir{"savestore"};
  const std::string saveDir = (dir.path() / "nested" / "mergelanes").string();  // created on open
  {
    // The block destroys this store before the second Open, so the values checked below can only
    // come from the file.
    auto store = SqliteSaveStore::Open(saveDir);
    ASSERT_NE(store, nullptr);
    for (const Sample& x : Samples()) SaveTyped(*store, x);
  }
  EXPECT_TRUE(fs::exists(fs::path(saveDir) / "save.db"));
  auto store = SqliteSaveStore::Open(saveDir);
  ASSERT_NE(store, nullptr);
  ExpectAllSamples(*store);
}

TEST(MemorySaveStore, EveryTypeReadsBack) {
  MemorySaveStore store;
  for (const Sample& x : Samples()) SaveTyped(store, x);
  ExpectAllSamples(store);
}

TEST(SqliteSaveStore, OverwriteReplacesValueAndType) {
  testsupport::TempDir dir{"savestore"};
  auto store = SqliteSaveStore::Open(dir.str());
  ASSERT_NE(store, nullptr);
  store->SaveLong("Coin", 50);
  store->SaveLong("Coin", 55);
  EXPECT_EQ(store->LoadLong("Coin", 0), 55);
  // A save under another type takes over the same row: the single entry left shows that no long
  // stays behind beside the list.
  store->SaveIntList("Coin", {1, 2});
  EXPECT_EQ(store->Read("Coin"), SaveValue(std::vector<int32_t>{1, 2}));
  EXPECT_EQ(store->Entries().size(), 1u);
}

TEST(SaveStore, AbsentKeyGivesTheDefault) {
  MemorySaveStore store;
  LogCapture log;
  EXPECT_FALSE(store.HasKey("Money"));
  EXPECT_FALSE(store.HasKey("Money", SaveType::Long));
  EXPECT_EQ(store.LoadLong("Money", 5000), 5000);
  EXPECT_EQ(store.LoadIntList("Hebing", {-1, -1}), (std::vector<int32_t>{-1, -1}));
  EXPECT_TRUE(log.lines.empty()) << "an absent key is not an error";
}

// A key read as another type than it was stored with is corrupt: logged, and read as absent.
TEST(SaveStore, WrongTypeIsLoggedAndReadsAsAbsent) {
  // The pairs include values that would convert without loss, such as a long 7 asked for as an int
  // or a list of one bool asked for as a bool. They must be refused all the same, for the stored
  // type decides and not the value.
  struct Case {
    SaveValue stored;
    SaveType askedFor;
  };
  const Case cases[] = {
      {SaveValue(int64_t{7}), SaveType::Int},
      {SaveValue(true), SaveType::Int},
      {SaveValue(std::vector<int64_t>{1}), SaveType::IntList},
      {SaveValue(true), SaveType::Long},
      {SaveValue(std::vector<bool>{true}), SaveType::Bool},
      {SaveValue(int64_t{1}), SaveType::BoolList},
  };
  testsupport::TempDir dir{"savestore"};
  auto sqlite = SqliteSaveStore::Open(dir.str());
  ASSERT_NE(sqlite, nullptr);
  MemorySaveStore memory;
  // The casts give both pointers one type, which the braced list needs. Both stores must pass the
  // same cases.
  for (SaveStore* store : {static_cast<SaveStore*>(sqlite.get()), static_cast<SaveStore*>(&memory)}) {
    for (const Case& c : cases) {
      store->Write("Key", c.stored);
      // A new capture for each case, made after the write, so the count below takes in only this
      // case's look-ups.
      LogCapture log;
      EXPECT_TRUE(store->HasKey("Key"));
      EXPECT_FALSE(store->HasKey("Key", c.askedFor));
      EXPECT_TRUE(LoadFellBack(*store, "Key", c.askedFor));
      // The three are the typed HasKey and the two loads inside LoadFellBack; the plain HasKey
      // above finds the key and has nothing to complain of.
      EXPECT_GE(log.Count("\"Key\""), 3) << "each wrong-typed look-up is logged";
      EXPECT_EQ(store->Read("Key"), c.stored) << "the stored value itself is left alone";
    }
  }
}

// Rows that were not written by the store (edited by hand, damaged) are unreadable, not misread.
TEST(SqliteSaveStore, UnreadableRowIsLoggedAndReadsAsAbsent) {
  testsupport::TempDir dir{"savestore"};
  {
    auto store = SqliteSaveStore::Open(dir.str());
    ASSERT_NE(store, nullptr);
    store->SaveLong("Money", 1);
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir.path() / "save.db").c_str(), &db), SQLITE_OK);
  // Each row breaks one rule of its declared type: 4294967296 is 2^32 and does not fit an int,
  // '12' is text where a number belongs, five bytes are no whole number of 4-byte ints, 2 is
  // neither false nor true, alone or as a list byte, and "float" is not a type the store has. The
  // raw connection gets past the checks that saving through the store would apply.
  ASSERT_EQ(sqlite3_exec(db,
                         "INSERT INTO save_keys VALUES('BigInt','int',4294967296);"
                         "INSERT INTO save_keys VALUES('Text','long','12');"
                         "INSERT INTO save_keys VALUES('OddBlob','int[]',x'0102030405');"
                         "INSERT INTO save_keys VALUES('BadBool','bool',2);"
                         "INSERT INTO save_keys VALUES('BadBools','bool[]',x'0102');"
                         "INSERT INTO save_keys VALUES('NoType','float',1);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  auto store = SqliteSaveStore::Open(dir.str());
  ASSERT_NE(store, nullptr);
  LogCapture log;
  EXPECT_EQ(store->LoadInt("BigInt", -9), -9);
  EXPECT_EQ(store->LoadLong("Text", -9), -9);
  EXPECT_EQ(store->LoadIntList("OddBlob", {-9}), (std::vector<int32_t>{-9}));
  // Asked with both defaults, so that a 2 read as true, or as false, would fail one of the two
  // lines.
  EXPECT_EQ(store->LoadBool("BadBool", true), true);
  EXPECT_EQ(store->LoadBool("BadBool", false), false);
  EXPECT_EQ(store->LoadBoolList("BadBools", {}), (std::vector<bool>{}));
  EXPECT_FALSE(store->HasKey("NoType"));
  // Seven look-ups of the six bad rows come before this line, BadBool being asked for twice.
  EXPECT_GE(log.Count("unreadable"), 6);
  const auto entries = store->Entries();
  ASSERT_EQ(entries.size(), 1u) << "unreadable rows are left out of the listing";
  EXPECT_EQ(entries[0].key, "Money");
}

namespace {

// One way to spoil a save directory. The name becomes the suffix of the test's name, so it must be
// unique and made of letters, digits or underscores. The function gets an empty directory and must
// leave a save.db that the store cannot accept.
struct Damage {
  const char* name;
  std::function<void(const fs::path& dir)> apply;
};

// Writes 400 lists of 20 numbers so that the table spreads over many pages, and overwriting one
// page then hits data in use. The store is closed on return, before the callers edit its file.
void MakeValidStoreWithManyKeys(const fs::path& dir) {
  auto store = SqliteSaveStore::Open(dir.string());
  ASSERT_NE(store, nullptr);
  for (int i = 0; i < 400; ++i) store->SaveLongList(std::to_string(i + 1000), std::vector<int64_t>(20, i));
}

}  // namespace

class SqliteDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(SqliteDamage, IsSetAsideWithOneLogLineAndAFreshStoreStarts) {
  testsupport::TempDir dir{"savestore"};
  GetParam().apply(dir.path());
  // The bytes are read before Open, which moves the files away; afterwards there would be nothing
  // to compare the backup with.
  const std::string before = ReadFile(dir.path() / "save.db");
  const bool hadWal = fs::exists(dir.path() / "save.db-wal");
  const std::string walBefore = hadWal ? ReadFile(dir.path() / "save.db-wal") : "";

  LogCapture log;
  auto store = SqliteSaveStore::Open(dir.str());
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(store->Entries().empty()) << "the fresh store holds nothing of the damaged one";

  const auto backups = Backups(dir.path());
  ASSERT_EQ(backups.size(), 1u);
  const std::string name = backups[0].filename().string();
  // save.db.corrupt-YYYYMMDDTHHMMSSZ
  ASSERT_EQ(name.size(), std::string("save.db.corrupt-").size() + 16) << name;
  // The prefix is 16 characters and the date takes 8 digits, so the T stands at index 24 of a name
  // 32 long.
  EXPECT_EQ(name[16 + 8], 'T');
  EXPECT_EQ(name.back(), 'Z');
  // Compared inside EXPECT_TRUE so that a mismatch does not print the whole binary file, as
  // EXPECT_EQ would.
  EXPECT_TRUE(ReadFile(backups[0]) == before) << "the damaged file is kept as it was";
  if (hadWal) {
    // The journal takes the backup's name plus "-wal", the name under which SQLite looks for it,
    // so the two files still belong together.
    EXPECT_TRUE(ReadFile(backups[0].string() + "-wal") == walBefore) << "and so is its journal";
  }

  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find(backups[0].string()), std::string::npos) << log.lines[0];
  EXPECT_NE(log.lines[0].find("fresh"), std::string::npos) << log.lines[0];

  // The fresh store is a real, durable store.
  store->SaveLong("Money", 77);
  // Closes the store first, so that the 77 must come from disk and the second Open meets a file
  // that is not in use.
  store.reset();
  auto again = SqliteSaveStore::Open(dir.str());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->LoadLong("Money", 0), 77);
  EXPECT_EQ(Backups(dir.path()).size(), 1u) << "a healthy store is not set aside";
}

INSTANTIATE_TEST_SUITE_P(
    Damages, SqliteDamage,
    ::testing::Values(Damage{"Garbage",
                             [](const fs::path& dir) {
                               std::string junk(8192, '\0');
                               // A fixed seed gives the same junk on every run, so a failure can
                               // be repeated.
                               std::mt19937 rng(7);
                               for (char& c : junk) c = static_cast<char>(rng());
                               WriteAll(dir / "save.db", "not a save file\n" + junk);
                               // A journal lies beside the junk file, which makes this the case
                               // that runs the check on the -wal backup.
                               WriteAll(dir / "save.db-wal", junk.substr(0, 1000));
                             }},
                      Damage{"ForeignDatabase",
                             [](const fs::path& dir) {
                               sqlite3* db = nullptr;
                               sqlite3_open((dir / "save.db").c_str(), &db);
                               // A sound SQLite file that lacks the store's table: being readable
                               // is not enough to be taken for a save.
                               sqlite3_exec(db, "CREATE TABLE notes(t TEXT); INSERT INTO notes VALUES('hello');",
                                            nullptr, nullptr, nullptr);
                               sqlite3_close(db);
                             }},
                      Damage{"MissingTable",
                             [](const fs::path& dir) {
                               MakeValidStoreWithManyKeys(dir);
                               sqlite3* db = nullptr;
                               sqlite3_open((dir / "save.db").c_str(), &db);
                               // The table's name is right but its columns are not, in a file that
                               // the store itself made, so finding the name alone must not be
                               // enough either.
                               sqlite3_exec(db, "DROP TABLE save_keys; CREATE TABLE save_keys(k TEXT);", nullptr,
                                            nullptr, nullptr);
                               sqlite3_close(db);
                             }},
                      Damage{"DamagedPage",
                             [](const fs::path& dir) {
                               MakeValidStoreWithManyKeys(dir);
                               // Overwrite the third page (4096-byte pages) with junk: the header stays valid, the tree
                               // does not.
                               std::fstream f(dir / "save.db", std::ios::in | std::ios::out | std::ios::binary);
                               // SQLite numbers pages from 1, so page 3 starts at byte 2 * 4096 =
                               // 8192. Opening for both reading and writing keeps the rest of the
                               // file, where writing alone would empty it.
                               f.seekp(2 * 4096);
                               f << std::string(4096, '\x5a');
                             }},
                      Damage{"UnknownFileFormat",
                             [](const fs::path& dir) {
                               MakeValidStoreWithManyKeys(dir);
                               // Bytes 18 and 19 of the header are the file format versions; a read version no SQLite
                               // knows makes it refuse the file with a plain error rather than a damage code.
                               std::fstream f(dir / "save.db", std::ios::in | std::ios::out | std::ios::binary);
                               f.seekp(18);
                               f << '\x03' << '\x03';
                             }}),
    [](const ::testing::TestParamInfo<Damage>& p) { return std::string(p.param.name); });

TEST(SqliteSaveStore, RepeatedDamageKeepsEveryBackup) {
  testsupport::TempDir dir{"savestore"};
  LogCapture log;
  for (int i = 0; i < 3; ++i) {
    WriteAll(dir.path() / "save.db", "garbage number " + std::to_string(i) + std::string(5000, 'x'));
    // The store returned here is a temporary and closes at the end of the statement, before the
    // next pass overwrites save.db.
    ASSERT_NE(SqliteSaveStore::Open(dir.str()), nullptr);
  }
  const auto backups = Backups(dir.path());
  ASSERT_EQ(backups.size(), 3u) << "backups made within one second must not overwrite each other";
  std::set<std::string> contents;
  // "garbage number 0" is 16 characters long, so the part kept just takes in the digit that tells
  // the three files apart.
  for (const auto& b : backups) contents.insert(ReadFile(b).substr(0, 16));
  EXPECT_EQ(contents.size(), 3u);
}

TEST(SqliteSaveStore, EmptyFileIsAFreshStoreNotDamage) {
  testsupport::TempDir dir{"savestore"};
  // SQLite takes a file of zero bytes for a new, empty database, so there is nothing here worth
  // setting aside.
  WriteAll(dir.path() / "save.db", "");
  LogCapture log;
  auto store = SqliteSaveStore::Open(dir.str());
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(Backups(dir.path()).empty());
  store->SaveBool("Guide", true);
  EXPECT_TRUE(store->LoadBool("Guide", false));
}

TEST(SqliteSaveStore, OpenExistingNeverCreatesOrMovesAnything) {
  testsupport::TempDir dir{"savestore"};
  std::string why;
  EXPECT_EQ(SqliteSaveStore::OpenExisting(dir.str(), &why), nullptr);
  EXPECT_NE(why.find("save.db"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir.path() / "save.db"));

  // Open would move this file away and start afresh; OpenExisting must refuse it, give a reason
  // and leave each byte where it was.
  WriteAll(dir.path() / "save.db", std::string(3000, 'q'));
  why.clear();
  EXPECT_EQ(SqliteSaveStore::OpenExisting(dir.str(), &why), nullptr);
  EXPECT_FALSE(why.empty());
  EXPECT_TRUE(ReadFile(dir.path() / "save.db") == std::string(3000, 'q'));
  EXPECT_TRUE(Backups(dir.path()).empty());
}

// A batch becomes visible to other readers only when its outermost commit returns.
TEST(SqliteSaveStore, BatchIsOneTransactionAndNests) {
  testsupport::TempDir dir{"savestore"};
  auto writer = SqliteSaveStore::Open(dir.str());
  ASSERT_NE(writer, nullptr);
  writer->SaveLong("Money", 1);
  // A second connection sees only what has been committed, while the writer also sees its own open
  // transaction. In WAL mode it can read during that transaction without waiting for it.
  auto reader = SqliteSaveStore::OpenExisting(dir.str());
  ASSERT_NE(reader, nullptr);
  {
    SaveBatch outer(*writer);
    writer->SaveLong("Money", 2);
    {
      // The end of this block closes only the inner level; the commit comes when the outer batch
      // goes out of scope.
      SaveBatch inner(*writer);
      writer->SaveLong("Coin", 9);
    }
    EXPECT_EQ(writer->LoadLong("Money", 0), 2) << "the writer sees its own batch";
    EXPECT_EQ(reader->LoadLong("Money", 0), 1) << "an inner commit must not commit";
    EXPECT_FALSE(reader->HasKey("Coin"));
  }
  EXPECT_EQ(reader->LoadLong("Money", 0), 2);
  EXPECT_EQ(reader->LoadLong("Coin", 0), 9);
}

TEST(SqliteSaveStore, EachSaveIsVisibleToAnotherConnectionWhenItReturns) {
  testsupport::TempDir dir{"savestore"};
  auto writer = SqliteSaveStore::Open(dir.str());
  ASSERT_NE(writer, nullptr);
  // Opened before the save, so the 55 has to reach a connection that is already live and not just
  // one that starts later.
  auto reader = SqliteSaveStore::OpenExisting(dir.str());
  ASSERT_NE(reader, nullptr);
  writer->SaveLong("Coin", 55);
  EXPECT_EQ(reader->LoadLong("Coin", 0), 55);
}

TEST(SqliteSaveStore, UsesWalWithFullSync) {
  testsupport::TempDir dir{"savestore"};
  auto store = SqliteSaveStore::Open(dir.str());
  ASSERT_NE(store, nullptr);
  store->SaveLong("Money", 5);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir.path() / "save.db").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  // The journal mode is kept in the file, so this separate connection reads what the store has
  // set. The sync level belongs to a single connection and is asked of the store itself in
  // BatchesSyncToTheDeviceAndSingleSavesDoNot.
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
  sqlite3_finalize(st);
  sqlite3_close(db);
}

// Keys and values go to SQL only as bound parameters: text that looks like SQL is stored as text.
TEST(SqliteSaveStore, KeysAreDataNotSql) {
  testsupport::TempDir dir{"savestore"};
  auto store = SqliteSaveStore::Open(dir.str());
  ASSERT_NE(store, nullptr);
  // Pasted into a quoted SQL literal, this key would close the quote, drop the table and comment
  // out the rest; the saves and the count of two below would then fail.
  const std::string evil = "x'); DROP TABLE save_keys; --";
  store->SaveLong(evil, 3);
  store->SaveLong("Money", 4);
  EXPECT_EQ(store->LoadLong(evil, 0), 3);
  EXPECT_EQ(store->LoadLong("Money", 0), 4);
  EXPECT_EQ(store->Entries().size(), 2u);
}

// A child process saves batches (or single saves, which are not synced on their own) in a loop and is
// killed at an arbitrary moment. The store must reopen without damage, hold every save that was
// acknowledged, and no half of any batch.
TEST(SqliteSaveStore, WriterKilledMidWriteLeavesAnIntactStore) {
  testsupport::TempDir dir{"savestore"};
  std::mt19937 rng(12345);
  int64_t lastSeen = 0;
  // All rounds share one directory, so each child carries on from the counter that the last one
  // left. Even rounds write batches and odd rounds single saves.
  for (int round = 0; round < 6; ++round) {
    const bool singles = round % 2 == 1;
    int pipefd[2];
    ASSERT_EQ(pipe(pipefd), 0);
    // No store is open in the parent at this point, as each round's store ends with the loop body;
    // a SQLite connection must not be carried across a fork. The child leaves only through _exit,
    // so it never runs the test program's own exit handlers.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(pipefd[0]);
      Debug::SetEchoToStderr(false);
      auto store = SqliteSaveStore::Open(dir.str());
      if (!store) _exit(3);
      for (int64_t i = store->LoadLong("Counter", 0) + 1; i < 10'000'000; ++i) {
        if (singles) {
          // One by one, the last key first: Counter = i vouches for the three before it.
          store->SaveIntList("HebingTowerIndex", std::vector<int32_t>(10, static_cast<int32_t>(i)));
          store->SaveLongList("BuyTowerMoney", std::vector<int64_t>(50, i * 3));
          store->SaveBool("Odd", i % 2 == 1);
          store->SaveLong("Counter", i);
        } else {
          SaveBatch batch(*store);
          store->SaveLong("Counter", i);
          store->SaveIntList("HebingTowerIndex", std::vector<int32_t>(10, static_cast<int32_t>(i)));
          store->SaveLongList("BuyTowerMoney", std::vector<int64_t>(50, i * 3));
          store->SaveBool("Odd", i % 2 == 1);
        }
        // The number is sent only once its saves have returned, and in a batch round only after
        // the batch's block has ended. Each number in the pipe is thus a promise that the reopened
        // store must keep. Eight bytes go into a pipe in one piece, so the parent never reads half
        // a number.
        if (write(pipefd[1], &i, sizeof i) != sizeof i) _exit(4);
      }
      _exit(0);
    }
    // With the parent's copy of the write end closed, the child's death ends the stream. Were it
    // left open, the reading loop after the kill would wait for ever.
    close(pipefd[1]);
    // Let it run a little, then kill it wherever it is.
    int64_t acked = 0, v = 0;
    while (acked < 5 && read(pipefd[0], &v, sizeof v) == sizeof v) acked = v;
    // The random pause of up to 20 ms moves the kill to different points of the child's loop.
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(rng)));
    kill(pid, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, and its file locks with it, before the store is opened
    // here.
    waitpid(pid, &status, 0);
    // A child that ended by itself tells why: 3 means its store did not open, 4 that the pipe
    // could not be written.
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended early with " << WEXITSTATUS(status);
    while (read(pipefd[0], &v, sizeof v) == sizeof v) acked = v;
    close(pipefd[0]);

    LogCapture log;
    auto store = SqliteSaveStore::Open(dir.str());
    ASSERT_NE(store, nullptr);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    EXPECT_TRUE(Backups(dir.path()).empty());
    const int64_t counter = store->LoadLong("Counter", -1);
    EXPECT_GE(counter, acked) << (singles ? "an acknowledged save was lost" : "an acknowledged batch was lost");
    // The kill can fall between a save and its number, but only once: with 40 the last number
    // read, the counter may be 40 or 41.
    EXPECT_LE(counter, acked + 1);
    // The parent has read at least one new number before the kill, so every round must get further
    // than the one before.
    EXPECT_GT(counter, lastSeen);
    if (singles) {
      // The saves of the next round may have gone in before the kill, one by one.
      const int64_t listed = store->LoadIntList("HebingTowerIndex", {0}).front();
      // The list is saved first and the counter last. A kill between them, during pass 42, leaves
      // the list at 42 and the counter at 41.
      EXPECT_TRUE(listed == counter || listed == counter + 1) << listed << " after counter " << counter;
    } else {
      EXPECT_EQ(store->LoadIntList("HebingTowerIndex", {}), std::vector<int32_t>(10, static_cast<int32_t>(counter)));
      EXPECT_EQ(store->LoadLongList("BuyTowerMoney", {}), std::vector<int64_t>(50, counter * 3));
      // The default is the opposite of the expected answer, so a missing key fails instead of
      // passing by luck.
      EXPECT_EQ(store->LoadBool("Odd", counter % 2 == 0), counter % 2 == 1);
    }
    lastSeen = counter;
  }
}

TEST(SaveStores, CurrentFallsBackToAMemoryStore) {
  MemorySaveStore mine;
  SaveStores::SetCurrent(&mine);
  EXPECT_EQ(&SaveStores::Current(), &mine);
  // Also needed because mine is a local: the current store must not go on pointing at it after the
  // test ends.
  SaveStores::SetCurrent(nullptr);
  SaveStore& fallback = SaveStores::Current();
  EXPECT_NE(&fallback, &mine);
  fallback.SaveLong("x", 1);
  EXPECT_EQ(fallback.LoadLong("x", 0), 1);
  EXPECT_FALSE(mine.HasKey("x"));
}

TEST(SaveStores, DefaultSaveDirFollowsXdgThenHome) {
  // Remembers one environment variable and puts it back when the test ends, however it ends, since
  // the whole process shares the environment. The optional keeps a variable that was unset apart
  // from one that was empty.
  struct Env {
    const char* name;
    std::optional<std::string> old;
    explicit Env(const char* n) : name(n) {
      if (const char* v = std::getenv(n)) old = v;
    }
    ~Env() {
      if (old) setenv(name, old->c_str(), 1);
      else unsetenv(name);
    }
  } xdg("XDG_DATA_HOME"), home("HOME");

  setenv("HOME", "/home/player", 1);
  setenv("XDG_DATA_HOME", "/data/xdg", 1);
  EXPECT_EQ(DefaultSaveDir(), "/data/xdg/mergelanes");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(DefaultSaveDir(), "/home/player/.local/share/mergelanes");
  // An empty value counts as unset; otherwise the result would be a path at the root,
  // "/mergelanes".
  setenv("XDG_DATA_HOME", "", 1);
  EXPECT_EQ(DefaultSaveDir(), "/home/player/.local/share/mergelanes");
  setenv("XDG_DATA_HOME", "relative/dir", 1);  // not absolute: ignored, as the base-dir rules say
  EXPECT_EQ(DefaultSaveDir(), "/home/player/.local/share/mergelanes");
}

TEST(SaveStore, FormatsValuesAsTheListingPrintsThem) {
  const std::pair<SaveValue, const char*> cases[] = {
      {SaveValue(true), "true"},
      {SaveValue(false), "false"},
      {SaveValue(int32_t{-7}), "-7"},
      {SaveValue(kLongMax), "9223372036854775807"},
      {SaveValue(std::vector<bool>{true, false}), "[true,false]"},
      {SaveValue(std::vector<int32_t>{-1, 0, 12}), "[-1,0,12]"},
      {SaveValue(std::vector<int64_t>{}), "[]"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatSaveValue(value), text);
}

// Single saves during play are committed but left for the next batch or checkpoint to sync; a batch
// (the save-all of a pause or quit) is synced, and with it everything before it.
TEST(SqliteSaveStore, BatchesSyncToTheDeviceAndSingleSavesDoNot) {
  testsupport::TempDir dir{"savestore"};
  auto store = SqliteSaveStore::Open(dir.str());
  ASSERT_NE(store, nullptr);
  // SQLite's own numbers for its synchronous setting. In WAL mode, NORMAL leaves a commit unsynced
  // until a checkpoint, and FULL syncs the journal at each commit.
  constexpr int kNormal = 1, kFull = 2;
  EXPECT_EQ(store->SynchronousSetting(), kNormal);
  store->SaveLong("Coin", 3);
  EXPECT_EQ(store->SynchronousSetting(), kNormal);
  store->BeginBatch();
  EXPECT_EQ(store->SynchronousSetting(), kFull);
  store->BeginBatch();  // nested: the outer one decides
  store->SaveLong("Money", 9);
  store->CommitBatch();
  // Were the inner commit to lower the level, the outer one, which does the real commit, would go
  // through without a sync.
  EXPECT_EQ(store->SynchronousSetting(), kFull);
  store->CommitBatch();
  EXPECT_EQ(store->SynchronousSetting(), kNormal);
  store.reset();
  auto again = SqliteSaveStore::Open(dir.str());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->LoadLong("Coin", 0), 3);
  EXPECT_EQ(again->LoadLong("Money", 0), 9);
}

namespace {

/// Caps the size of any file this process writes (as a full disk would refuse to grow one) and makes
/// an overlong write fail with an error instead of a signal; lifted again on destruction.
class FileSizeCap {
 public:
  explicit FileSizeCap(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // By default SIGXFSZ kills the process. Once it is ignored, the write returns an error, which
    // the store can handle like that of a full disk.
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit cap = saved_;
    // Only the soft limit is lowered. The hard limit stays as it was, which lets an ordinary
    // process raise the soft one again in the destructor.
    cap.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &cap);
  }
  ~FileSizeCap() {
    // The limit goes first: with the old handler back while the cap still held, one long write
    // could end the process.
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, oldHandler_);
  }
  // A copy would lift the cap as soon as it was destroyed, while the original still counted on it.
  FileSizeCap(const FileSizeCap&) = delete;
  FileSizeCap& operator=(const FileSizeCap&) = delete;

 private:
  rlimit saved_{};
  sighandler_t oldHandler_ = SIG_DFL;
};

}  // namespace

// A disk that fills during play: the saves that fail stay readable for the run, the store says it is
// failing, and the next batch that can write stores them all.
TEST(SqliteSaveStore, SavesThatFailOnAFullDiskAreKeptAndWrittenByTheNextBatch) {
  testsupport::TempDir dir{"savestore"};
  testsupport::LogCapture log;
  const std::vector<int32_t> big(20000, 7);  // far more than the cap lets the journal grow by
  {
    auto store = SqliteSaveStore::Open(dir.str());
    ASSERT_TRUE(store);
    store->SaveLong("Coin", 10);
    {
      // 20000 values of 4 bytes make 80000 bytes, more than the cap of 65536, so the big list
      // cannot fit whatever the journal already holds.
      FileSizeCap cap(64 * 1024);
      store->SaveIntList("HebingTowerIndex", big);
      store->SaveLong("Coin", 11);
      // Only a lower bound, because the small Coin save that follows may or may not find room.
      EXPECT_GE(store->failures(), 1);
      EXPECT_TRUE(store->Failing());
      EXPECT_FALSE(store->ReadOnly());
      EXPECT_EQ(store->LoadIntList("HebingTowerIndex"), big) << "a failed save is still what the run reads";
      {
        SaveBatch batch(*store);
        // Saved as false and loaded with a default of true, so that a lost value cannot look like
        // a kept one.
        store->SaveBool("Volume", false);
      }
      EXPECT_TRUE(store->Failing()) << "a batch on the full disk fails as well";
      EXPECT_FALSE(store->LoadBool("Volume", true));
    }
    // Taken after the cap is lifted, to show below that the count only adds up and is not reset on
    // recovery, while Failing() tells the present state.
    const int64_t failed = store->failures();
    {
      // Nothing is saved inside this batch, so whatever it writes are the values kept from the
      // earlier failures. The reopened store below must find them all.
      SaveBatch batch(*store);  // the disk has room again
    }
    EXPECT_FALSE(store->Failing());
    EXPECT_EQ(store->failures(), failed) << "a batch that commits adds no failure";
  }
  auto again = SqliteSaveStore::Open(dir.str());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->LoadIntList("HebingTowerIndex"), big);
  EXPECT_EQ(again->LoadLong("Coin"), 11);
  EXPECT_FALSE(again->LoadBool("Volume", true));
}
