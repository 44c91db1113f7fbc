// Seeded save damage: random bytes, truncations and bit flips of a real store file, values of the wrong
// type and values outside their range for every key. Every case must start a game that plays soundly;
// a file SQLite cannot read is set aside with a log line saying where it went, and every stored value
// that the game does not take as it is gets a log line naming its key.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/headless/MemorySaveStore.h"
#include "platform/sqlite/SqliteSaveStore.h"
#include "support/Invariants.h"
#include "support/Reliability.h"
#include "save/MyDataManager.h"
#include "support/PlayWorld.h"
#include "support/ScopedSwitch.h"

namespace fs = std::filesystem;

namespace {

using DataKey = MyDataManager::DataKey;
// Takes the key values to run from 0 to `kLastKey` without gaps, because the test casts any number
// below `kKeys` back to a `DataKey`.
constexpr int kKeys = static_cast<int>(MyDataManager::kLastKey) + 1;

/// The value the game holds for a key after its start, in the key's stored form.
SaveValue Held(const MyDataManager& d, DataKey key) {
  // Each key needs a case here. A key without one gets the default `SaveValue` after the switch,
  // and comparing that with the written value says nothing about what the game did.
  switch (key) {
    case DataKey::DizuoTowerIndex: return SaveValue(d.lstNDizuoTowerIndex);
    case DataKey::HebingTowerIndex: return SaveValue(d.lstNHebingTowerIndex);
    case DataKey::Money: return SaveValue(d.lMoney);
    case DataKey::Coin: return SaveValue(d.GetCoin());
    case DataKey::EnemyHealt: return SaveValue(d.GetEnemyHealt());
    case DataKey::LevelUpCoin: return SaveValue(d.GetLevelUpNeedCoin());
    case DataKey::BuyTowerMoney: return SaveValue(d.lstLBuyTowerMoney);
    case DataKey::EnemyLevel: return SaveValue(d.GetEnemyLevel());
    case DataKey::ChooseTowerIndex: return SaveValue(d.nChooseTowerIndex);
    case DataKey::CoinPrg: return SaveValue(d.lCoinPrg);
    case DataKey::TowerLockState: return SaveValue(d.lstBTowerLockState);
    case DataKey::PowerUpgradeLevel: return SaveValue(d.nPowerUpgradeLevel);
    case DataKey::SpeedUpgradeLevel: return SaveValue(d.nSpeedUpgradeLevel);
    case DataKey::OfferUpgradeLevel: return SaveValue(d.nOfferUpgradeLevel);
    case DataKey::Volume: return SaveValue(d.bVolume);
    case DataKey::Shadow: return SaveValue(d.bShadow);
    case DataKey::BuyTowerCoin: return SaveValue(d.lstNBuyTowerCoin);
    case DataKey::Guide: return SaveValue(d.bIsGuide);
    case DataKey::Away: return SaveValue(d.GetAway());
    case DataKey::AwayTime: return SaveValue(d.GetAwayTime());
    case DataKey::AwayRate: return SaveValue(d.GetAwayRate());
    case DataKey::HazardSeen: return SaveValue(d.bHazardSeen);
  }
  return {};
}

// Source of all damage, driven by a single generator. Each draw moves that generator on, so a case
// depends on the seed and on every draw before it; adding, removing or reordering draws changes
// the cases that follow.
class Damager {
 public:
  explicit Damager(uint64_t seed) : rng_(seed) {}
  // Half of the draws take a listed edge value, the other half a random number of random size.
  int64_t Int64() {
    static const int64_t kEdges[] = {std::numeric_limits<int64_t>::min(),
                                     std::numeric_limits<int64_t>::max(),
                                     -1,
                                     0,
                                     1,
                                     std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max(),
                                     30,
                                     31,
                                     49,
                                     50,
                                     8223372036854775807LL,
                                     8223372036854775807LL + 1};
    if (rng_() % 2) return kEdges[rng_() % std::size(kEdges)];
    // The shift spreads the magnitudes, where plain 64-bit draws would nearly all be huge. Shifted
    // by 0 the number keeps its full range, by 60 it lies between -8 and 7, and by 63 it is -1 or
    // 0.
    return static_cast<int64_t>(rng_()) >> (rng_() % 64);
  }
  // Keeps the low 32 bits, so the 64-bit edges turn into ordinary numbers: the largest int64
  // becomes -1 and the smallest becomes 0. The int32 limits pass through unchanged.
  int32_t Int32() { return static_cast<int32_t>(Int64()); }
  template <class T, class Gen>
  std::vector<T> List(Gen gen) {
    // 0 to 60 entries, so empty lists occur as well as lists longer than the 50 lock states
    // `FillProgress` stores.
    std::vector<T> v(rng_() % 61);
    // `auto&&` is needed for `std::vector<bool>`, whose iterator yields a temporary proxy that a
    // plain `auto&` cannot bind to.
    for (auto&& x : v) x = gen();
    return v;
  }
  /// A value of `type`, mostly at or beyond the edges of any sound range.
  SaveValue Of(SaveType type) {
    switch (type) {
      case SaveType::Bool: return SaveValue(rng_() % 2 == 0);
      case SaveType::Int: return SaveValue(Int32());
      case SaveType::Long: return SaveValue(Int64());
      case SaveType::BoolList: return SaveValue(List<bool>([this] { return rng_() % 2 == 0; }));
      case SaveType::IntList: return SaveValue(List<int32_t>([this] { return Int32(); }));
      case SaveType::LongList: return SaveValue(List<int64_t>([this] { return Int64(); }));
    }
    return {};
  }
  // Overwrites 1 to 64 bytes at random places. The file must not be empty, here and in the two
  // methods below, since the position is a remainder by its size. A place can be drawn twice, or
  // get the byte it already had.
  void Bytes(std::string& file) {
    const int n = 1 + static_cast<int>(rng_() % 64);
    for (int i = 0; i < n; ++i) file[rng_() % file.size()] = static_cast<char>(rng_());
  }
  // The new length is 0 to size - 1, so at least one byte is lost and an empty file is possible.
  void Truncate(std::string& file) { file.resize(rng_() % file.size()); }
  // Toggles 1 to 8 single bits, each through a mask with one bit set: a shift of 3 gives 8, which
  // turns 0x41 into 0x49. Drawing the same bit twice restores it.
  void Flip(std::string& file) {
    const int n = 1 + static_cast<int>(rng_() % 8);
    for (int i = 0; i < n; ++i) file[rng_() % file.size()] ^= static_cast<char>(1 << (rng_() % 8));
  }
  uint64_t Next() { return rng_(); }

 private:
  std::mt19937_64 rng_;
};

bool LogNames(const std::vector<std::string>& log, const std::string& what) {
  for (const std::string& l : log)
    if (l.find(what) != std::string::npos) return true;
  return false;
}

/// A store of some progress: towers on the board and bases, prices raised, a level or two.
void FillProgress(SaveStore& s) {
  s.SaveBool("Guide", true);
  s.SaveIntList("HebingTowerIndex", {0, 0, 1, -1, 2, -1, -1, 3, -1, -1});
  s.SaveIntList("DizuoTowerIndex", {4, -1, 2, -1, 0});
  s.SaveLong("Money", 123456);
  s.SaveLong("Coin", 321);
  s.SaveLong("EnemyLevel", 2);
  s.SaveLong("EnemyHealt", 51);
  s.SaveLong("LevelUpCoin", 6);
  // Indices 0 to 4 are true, which covers every tower index in the two lists above; their highest
  // is 4.
  std::vector<bool> locks(50, false);
  for (int i = 0; i < 5; ++i) locks[static_cast<size_t>(i)] = true;
  s.SaveBoolList("TowerLockState", locks);
}

// A file that cannot be opened reads as an empty string, which the test checks for before using
// the bytes.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(Reliability, DamagedSavesStartCleanlyAndSayWhatTheyRepaired) {
  const reliability::Plan plan = reliability::PlanFor("ML_DAMAGED_SAVES", 200, 10000);
  const fs::path root = reliability::TempFolder("damage");
  const fs::path base = root / "base";
  {
    // The inner scope destroys this store before its file is read, so the copied bytes are what a
    // finished store leaves on disk.
    auto store = SqliteSaveStore::Open(base.string());
    ASSERT_NE(store, nullptr);
    FillProgress(*store);
  }
  const std::string baseFile = ReadFile(base / "save.db");
  ASSERT_FALSE(baseFile.empty());

  Damager damage(plan.seed);
  int64_t setAside = 0, repaired = 0, clean = 0;
  std::vector<std::string> log;
  Debug::SetCapture(&log);
  std::optional<testsupport::QuietStderr> quiet(std::in_place);
  for (int64_t c = 0; c < plan.count; ++c) {
    log.clear();
    MemorySaveStore memory;
    // Kinds 0 to 2 damage the file, 3 and 4 a single value. The key moves on once every five
    // cases, so each key meets both value kinds: case 18 is kind 3 with key 3, case 19 is kind 4
    // with key 3.
    const int kind = static_cast<int>(c % 5);
    const auto key = static_cast<DataKey>((c / 5) % kKeys);
    const std::string keyName = MyDataManager::KeyName(key);
    // Stays empty for file damage, where no single expected value exists; the comparison with the
    // held value is then skipped.
    std::optional<SaveValue> written;
    if (kind < 3) {
      // The file itself: bytes, truncation, bit flips. What opens is read back through SQLite.
      const fs::path dir = root / ("c" + std::to_string(c));
      fs::create_directories(dir);
      std::string file = baseFile;
      if (kind == 0) damage.Bytes(file);
      if (kind == 1) damage.Truncate(file);
      if (kind == 2) damage.Flip(file);
      // The temporary stream is destroyed at the end of the statement, so the bytes are flushed
      // and the file closed before SQLite opens it.
      std::ofstream(dir / "save.db", std::ios::binary) << file;
      auto store = SqliteSaveStore::Open(dir.string());
      ASSERT_NE(store, nullptr) << plan.Describe(c) << ": " << (log.empty() ? std::string("no log line") : log.back());
      bool moved = false;
      // A file set aside is recognised by a name that starts with the prefix; `rfind` with
      // position 0 tests only the start of the name.
      for (const auto& e : fs::directory_iterator(dir))
        moved |= e.path().filename().string().rfind("save.db.corrupt-", 0) == 0;
      if (moved) {
        ++setAside;
        EXPECT_TRUE(LogNames(log, "moved it to")) << plan.Describe(c);
      }
      // The game plays on a memory copy of whatever entries survived. Nothing fills in lost keys,
      // so the start must cope with their absence.
      for (const SaveEntry& e : store->Entries()) memory.Write(e.key, e.value);
      store.reset();
      fs::remove_all(dir);
    } else {
      // One key: a value of another type, or of its own type out of any sound range.
      FillProgress(memory);
      SaveType type = MyDataManager::KeyType(key);
      // The cast relies on `SaveType` values 0 to 5, the six that `Of` handles. The draw can also
      // hit the key's own type.
      if (kind == 3) type = static_cast<SaveType>(damage.Next() % 6);
      written = damage.Of(type);
      // Comes after `FillProgress`, which may write the same key and would put a sound value back
      // over the damage.
      memory.Write(keyName, *written);
    }
    const size_t logBefore = log.size();
    {
      testsupport::PlayWorld play(memory, damage.Next());
      play.Frames(10);
      const std::string bad = reliability::CheckPlayState();
      ASSERT_EQ(bad, "") << plan.Describe(c) << " (" << keyName << " " << (written ? FormatSaveValue(*written) : "")
                         << ")";
      if (written && MyDataManager::_instance) {
        const SaveValue held = Held(*MyDataManager::_instance, key);
        // Equal means the game took the damaged value as it was. Otherwise it was repaired or
        // replaced, and a line logged since `logBefore` must name the key.
        if (!(held == *written)) {
          ++repaired;
          std::vector<std::string> startLines(log.begin() + static_cast<long>(logBefore), log.end());
          // The quotes are part of the search, so that a line about "CoinPrg" or "LevelUpCoin"
          // does not pass for one about "Coin".
          EXPECT_TRUE(LogNames(startLines, "\"" + keyName + "\""))
              << plan.Describe(c) << ": " << keyName << " stored as " << SaveTypeName(written->type()) << " "
              << FormatSaveValue(*written) << " was taken as " << FormatSaveValue(held) << " without a log line";
        } else {
          ++clean;
        }
      }
    }
  }
  Debug::SetCapture(nullptr);
  quiet.reset();  // the summary below is for the reader
  std::cout << "[ damage   ] " << plan.count << " damaged saves: " << setAside << " files set aside, " << repaired
            << " values repaired or replaced with a log line, " << clean << " damaged values that were sound"
            << std::endl;
  fs::remove_all(root);
}
