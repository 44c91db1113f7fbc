// Every stored value is range-checked when play starts: a value outside its range is repaired to the
// nearest sound value with exactly one log line naming the key, and a narrower integer under a wider key
// is read as the wider type.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "core/PlayDatas.h"
#include "engine/engine.h"
#include "platform/headless/MemorySaveStore.h"
#include "save/MyDataManager.h"
#include "support/LogCapture.h"

namespace {

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kCap = 8223372036854775807LL;

class SaveRangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SaveStores::SetCurrent(&store);
    PlayDatas::lMaxLongValue = kCap;
  }
  void TearDown() override { SaveStores::SetCurrent(nullptr); }
  MyDataManager* Start() {
    world = std::make_unique<World>();
    MyDataManager* dm = world->CreateGameObject("data")->AddComponent<MyDataManager>();
    dm->InitAll();
    return dm;
  }
  int LinesNaming(const std::string& key) const {
    int n = 0;
    for (const std::string& l : log)
      if (l.find("\"" + key + "\"") != std::string::npos) ++n;
    return n;
  }
  MemorySaveStore store;
  std::unique_ptr<World> world;
  testsupport::LogCapture capture;
  std::vector<std::string>& log = capture.lines;
};

}  // namespace

// One stored value per row, what the game reads after start, and (for the keys written at once) what
// the store holds afterwards.
TEST_F(SaveRangeTest, OutOfRangeValuesAreRepairedWithOneLogLine) {
  struct Case {
    const char* key;
    SaveValue stored;
    std::function<int64_t(MyDataManager&)> read;
    int64_t expect;
    bool writtenBack;
  };
  const Case cases[] = {
      {"Money", SaveValue(int64_t{-7}), [](MyDataManager& d) { return d.lMoney; }, 0, false},
      {"Money", SaveValue(kMax), [](MyDataManager& d) { return d.GetSaveMoney(); }, kCap, false},
      {"Coin", SaveValue(kMin), [](MyDataManager& d) { return d.GetCoin(); }, 0, true},
      {"EnemyLevel", SaveValue(kMin), [](MyDataManager& d) { return d.GetEnemyLevel(); }, 0, true},
      {"EnemyLevel", SaveValue(int64_t{31}), [](MyDataManager& d) { return d.GetEnemyLevel(); }, 30, true},
      {"LevelUpCoin", SaveValue(int64_t{-100}), [](MyDataManager& d) { return d.GetLevelUpNeedCoin(); }, 2, true},
      {"LevelUpCoin", SaveValue(int64_t{1} << 40), [](MyDataManager& d) { return d.GetLevelUpNeedCoin(); }, 62, true},
      {"ChooseTowerIndex", SaveValue(int32_t{77}), [](MyDataManager& d) { return d.GetChooseTowerIndex(); }, 0, false},
      {"ChooseTowerIndex", SaveValue(int32_t{-1}), [](MyDataManager& d) { return d.nChooseTowerIndex; }, 0, false},
      // A full bar of 150 kills takes a discard's share of up to one more bar before it freezes.
      {"CoinPrg", SaveValue(kMax), [](MyDataManager& d) { return d.GetCoinPrg(); }, 299, false},
      {"CoinPrg", SaveValue(int64_t{300}), [](MyDataManager& d) { return d.lCoinPrg; }, 299, false},
      {"CoinPrg", SaveValue(int64_t{-1}), [](MyDataManager& d) { return d.lCoinPrg; }, 0, false},
      {"PowerUpgradeLevel", SaveValue(int32_t{26}), [](MyDataManager& d) { return d.nPowerUpgradeLevel; }, 25, false},
      {"SpeedUpgradeLevel", SaveValue(int32_t{-1}), [](MyDataManager& d) { return d.GetSpeedUpgradeLevel(); }, 0,
       false},
      {"OfferUpgradeLevel", SaveValue(int32_t{1000}), [](MyDataManager& d) { return d.GetOfferUpgradeLevel(); }, 25,
       false},
      // Health follows the level: 20 at level 1, then x 2.55 per level (51, 130 ...).
      {"EnemyHealt", SaveValue(int64_t{0}), [](MyDataManager& d) { return d.GetEnemyHealt(); }, 1, true},
      {"EnemyHealt", SaveValue(int64_t{-5}), [](MyDataManager& d) { return d.lEnemyHealt; }, 1, true},
      // Earnings while away: a departure before 1970 is none; one after 9999 is the end of 9999.
      {"AwayTime", SaveValue(int64_t{-1}), [](MyDataManager& d) { return d.GetAwayTime(); }, 0, false},
      {"AwayTime", SaveValue(kMax), [](MyDataManager& d) { return d.lAwayTime; }, 253402300799, false},
      {"AwayRate", SaveValue(int64_t{-5}), [](MyDataManager& d) { return d.GetAwayRate(); }, 0, false},
      {"AwayRate", SaveValue(kMax), [](MyDataManager& d) { return d.lAwayRate; }, kCap, false},
  };
  for (const Case& c : cases) {
    store.Clear();
    log.clear();
    store.SaveBool("Guide", true);
    store.Write(c.key, c.stored);
    MyDataManager* dm = Start();
    EXPECT_EQ(c.read(*dm), c.expect) << c.key << " " << FormatSaveValue(c.stored);
    EXPECT_EQ(LinesNaming(c.key), 1) << c.key << " " << FormatSaveValue(c.stored);
    if (c.writtenBack)
      EXPECT_EQ(store.Read(c.key), SaveValue(c.expect)) << c.key << ": written back, later operations build on it";
    else EXPECT_EQ(store.Read(c.key), c.stored) << c.key << ": the save-all or the getter carries the repair";
  }
}

TEST_F(SaveRangeTest, EnemyHealthIsRecomputedFromTheEnemyLevel) {
  struct Case {
    int64_t level, stored, expect;
  } cases[] = {
      {3, 0, 130},  // the soft-lock of a flipped byte: no health at all
      {3, -5, 130},  {3, int64_t{1} << 50, 130},
      {3, 130, 130},  // sound values stay
      {3, 51, 51},    // a level-down to 1 and back up gives less than the level-up chain
      {3, 12, 12},    // tuned saves start lower still
      {3, 5, 130},    // but not at a tenth of the lowest way there
      {5, 1, 844},   {3, 520, 520},
      {3, 521, 130}, {2, 20, 20},
      {40, 0, 0},  // the level itself is repaired first (to 30), then the health from it
      {0, 2, 2},     {0, 81, 1},
  };
  for (const Case& c : cases) {
    store.Clear();
    store.SaveLong("EnemyLevel", c.level);
    store.SaveLong("EnemyHealt", c.stored);
    MyDataManager* dm = Start();
    if (c.level == 40) {
      int64_t h = 20;
      for (int l = 2; l <= 30; ++l) h = static_cast<int64_t>(static_cast<float>(h) * 2.55f);
      EXPECT_EQ(dm->GetEnemyHealt(), h);
      continue;
    }
    EXPECT_EQ(dm->GetEnemyHealt(), c.expect) << "level " << c.level << " health " << c.stored;
  }
}

TEST_F(SaveRangeTest, ListsArePaddedAndTheirEntriesRepairedInOneLineEach) {
  store.SaveIntList("DizuoTowerIndex", {49, 50, -2});
  store.SaveIntList("HebingTowerIndex", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});  // longer than the board
  store.SaveLongList("BuyTowerMoney", {0, kMax, 5});
  store.SaveIntList("BuyTowerCoin", {0, -9});
  store.SaveBoolList("TowerLockState", {false, true});
  MyDataManager* dm = Start();
  EXPECT_EQ(dm->lstNDizuoTowerIndex, (std::vector<int32_t>{49, -1, -1, -1, -1}));
  EXPECT_EQ(dm->lstNHebingTowerIndex, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  ASSERT_EQ(dm->lstLBuyTowerMoney.size(), 50u);
  EXPECT_EQ(dm->lstLBuyTowerMoney[0], 100) << "a free tower is no sound price";
  EXPECT_EQ(dm->lstLBuyTowerMoney[1], kCap);
  EXPECT_EQ(dm->lstLBuyTowerMoney[2], 5);
  ASSERT_EQ(dm->lstNBuyTowerCoin.size(), 50u);
  EXPECT_EQ(dm->lstNBuyTowerCoin[0], 5);
  EXPECT_EQ(dm->lstNBuyTowerCoin[1], 7);
  ASSERT_EQ(dm->lstBTowerLockState.size(), 50u);
  EXPECT_TRUE(dm->lstBTowerLockState[0]) << "level 1 is always unlocked";
  EXPECT_TRUE(dm->lstBTowerLockState[1]);
  EXPECT_FALSE(dm->lstBTowerLockState[2]);
  for (const char* key : {"DizuoTowerIndex", "HebingTowerIndex", "BuyTowerMoney", "BuyTowerCoin", "TowerLockState"})
    EXPECT_EQ(LinesNaming(key), 1) << key;
}

// Values no play can produce are repaired from the stored values that agree with each other, one log
// line per repaired key, so that a damaged store never faces the board with enemies it cannot beat.
TEST_F(SaveRangeTest, ValuesNoPlayProducesAreRepairedFromTheValuesThatAgree) {
  struct Case {
    const char* what;
    std::function<void(MemorySaveStore&)> put;
    std::function<int64_t(MyDataManager&)> read;
    int64_t expect;
    const char* repairedKey;  // the one key a line names; null: no line at all
  };
  const std::vector<bool> nineUnlocked = [] {
    std::vector<bool> v(50, false);
    for (int k = 0; k < 9; ++k) v[static_cast<size_t>(k)] = true;
    return v;
  }();
  const Case cases[] = {
      {"enemy level above 30 beside a level-5 price",
       [](MemorySaveStore& s) {
         s.SaveLong("EnemyLevel", 31);
         s.SaveLong("LevelUpCoin", 12);
         s.SaveLong("EnemyHealt", 841);
       },
       [](MyDataManager& d) { return d.GetEnemyLevel(); }, 5, "EnemyLevel"},
      {"its health is kept for that level",
       [](MemorySaveStore& s) {
         s.SaveLong("EnemyLevel", 31);
         s.SaveLong("LevelUpCoin", 12);
         s.SaveLong("EnemyHealt", 841);
       },
       [](MyDataManager& d) { return d.GetEnemyHealt(); }, 841, "EnemyLevel"},
      {"enemy level below 0 beside a level-3 price",
       [](MemorySaveStore& s) {
         s.SaveLong("EnemyLevel", -4);
         s.SaveLong("LevelUpCoin", 8);
         s.SaveLong("EnemyHealt", 130);
       },
       [](MyDataManager& d) { return d.lEnemyLevel; }, 3, "EnemyLevel"},
      {"a price no level has leaves the clamp",
       [](MemorySaveStore& s) {
         s.SaveLong("EnemyLevel", 31);
         s.SaveLong("LevelUpCoin", 13);
         s.SaveLong("EnemyHealt", int64_t{1} << 40);  // within the level-30 range
       },
       [](MyDataManager& d) { return d.GetEnemyLevel(); }, 30, "EnemyLevel"},
      {"a chosen level above the unlocked ones",
       [&](MemorySaveStore& s) {
         s.SaveInt("ChooseTowerIndex", 49);
         s.SaveBoolList("TowerLockState", nineUnlocked);
       },
       [](MyDataManager& d) { return d.GetChooseTowerIndex(); }, 8, "ChooseTowerIndex"},
      {"the highest unlocked level may be chosen",
       [&](MemorySaveStore& s) {
         s.SaveInt("ChooseTowerIndex", 8);
         s.SaveBoolList("TowerLockState", nineUnlocked);
       },
       [](MyDataManager& d) { return d.nChooseTowerIndex; }, 8, nullptr},
      {"a board list of 100000 entries",
       [](MemorySaveStore& s) { s.SaveIntList("HebingTowerIndex", std::vector<int32_t>(100000, 3)); },
       [](MyDataManager& d) { return static_cast<int64_t>(d.lstNHebingTowerIndex.size()); }, 10, "HebingTowerIndex"},
      {"a base list of 7 entries",
       [](MemorySaveStore& s) {
         s.SaveIntList("DizuoTowerIndex", {1, 2, 3, 4, 5, 6, 7});
       },
       [](MyDataManager& d) { return static_cast<int64_t>(d.lstNDizuoTowerIndex.size()); }, 5, "DizuoTowerIndex"},
      {"a coin price off the steps of 2 from its first price",
       [](MemorySaveStore& s) {
         std::vector<int32_t> v(PlayDatas::nBuyTowerNeedCoin.begin(), PlayDatas::nBuyTowerNeedCoin.end());
         v[0] = 2139095040;
         s.SaveIntList("BuyTowerCoin", v);
       },
       [](MyDataManager& d) { return d.GetLstBuyTowerCoin(0); }, 5, "BuyTowerCoin"},
      {"a coin price after two purchases",
       [](MemorySaveStore& s) {
         std::vector<int32_t> v(PlayDatas::nBuyTowerNeedCoin.begin(), PlayDatas::nBuyTowerNeedCoin.end());
         v[0] = 9;
         s.SaveIntList("BuyTowerCoin", v);
       },
       [](MyDataManager& d) { return d.GetLstBuyTowerCoin(0); }, 9, nullptr},
  };
  for (const Case& c : cases) {
    store.Clear();
    log.clear();
    store.SaveBool("Guide", true);
    c.put(store);
    MyDataManager* dm = Start();
    EXPECT_EQ(c.read(*dm), c.expect) << c.what;
    if (c.repairedKey) {
      EXPECT_EQ(LinesNaming(c.repairedKey), 1) << c.what;
      EXPECT_EQ(log.size(), 1u) << c.what << ": " << (log.empty() ? "" : log.front());
    } else {
      EXPECT_TRUE(log.empty()) << c.what << ": " << log.front();
    }
  }
}

TEST_F(SaveRangeTest, SoundStoreLoadsWithoutALogLine) {
  Start();
  log.clear();
  store.SaveLong("EnemyLevel", 5);
  store.SaveLong("EnemyHealt", 845);
  store.SaveLong("LevelUpCoin", 12);
  store.SaveLong("CoinPrg", 150);
  Start();
  EXPECT_TRUE(log.empty()) << log.front();
}

// What the bar itself may save is kept as it is: kills up to one short of full, then a discard's
// share of up to a whole bar (2 % of the bar per tower level).
TEST_F(SaveRangeTest, EveryBarFillThePlayCanSaveLoadsWithoutARepair) {
  for (int64_t fill : {int64_t{0}, int64_t{149}, int64_t{150}, int64_t{149 + 19}, int64_t{149 + 150}}) {
    store.Clear();
    log.clear();
    store.SaveLong("CoinPrg", fill);
    MyDataManager* dm = Start();
    EXPECT_EQ(dm->lCoinPrg, fill);
    EXPECT_EQ(dm->GetCoinPrg(), fill);
    EXPECT_EQ(LinesNaming("CoinPrg"), 0) << "fill " << fill;
  }
}

// A 32-bit integer under a 64-bit key is read as the wider type, not replaced by the default.
TEST_F(SaveRangeTest, NarrowIntegersUnderWideKeysAreReadWidened) {
  store.SaveInt("Money", 1234);
  store.SaveInt("Coin", 77);
  store.SaveIntList("BuyTowerMoney", std::vector<int32_t>(50, 300));
  MyDataManager* dm = Start();
  EXPECT_EQ(dm->lMoney, 1234);
  EXPECT_EQ(dm->GetCoin(), 77);
  EXPECT_EQ(dm->lstLBuyTowerMoney, std::vector<int64_t>(50, 300));
  EXPECT_EQ(LinesNaming("Money"), 1);
  EXPECT_EQ(LinesNaming("Coin"), 1);
  dm->AddCoin(3);
  EXPECT_EQ(store.Read("Coin"), SaveValue(int64_t{80})) << "the next save stores the wider type";
}

// The bar fill near the 64-bit limit saturates instead of overflowing on the next kill.
TEST_F(SaveRangeTest, BarFillSaturatesAtTheLimit) {
  world = std::make_unique<World>();
  PlayDatas* pd = world->CreateGameObject("play")->AddComponent<PlayDatas>();
  PlayDatas::bStopDestoryEnemyNumAdd = false;
  PlayDatas::lDestoryEnemyNum = kMax;
  pd->AddDestoryEnemyNum();
  EXPECT_EQ(PlayDatas::lDestoryEnemyNum, kMax);
  pd->AddDestoryEnemyNumOfPrg(kMax);
  EXPECT_EQ(PlayDatas::lDestoryEnemyNum, kMax);
  PlayDatas::lDestoryEnemyNum = kMin + 1;
  pd->AddDestoryEnemyNumOfPrg(-5);
  EXPECT_EQ(PlayDatas::lDestoryEnemyNum, kMin);
  PlayDatas::lDestoryEnemyNum = 0;
}
