// The progress store component: defaults of a first start, loading on later starts, the price rules,
// which operations write at once and which wait for the save-all, and damaged stored values.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>

#include "combat/Map.h"
#include "core/PlayDatas.h"
#include "engine/engine.h"
#include "platform/headless/MemorySaveStore.h"
#include "platform/sqlite/SqliteSaveStore.h"
#include "engine/text3d.h"
#include "save/MyDataManager.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "scene/GameWiring.h"

namespace fs = std::filesystem;

namespace {

// This is exactly 10^18 below the int64_t maximum, so a test can pass a value above the cap. A
// tenth added to the cap itself comes to about 9.05e18, which still fits in 64 bits.
constexpr int64_t kCap = 8223372036854775807LL;

using testsupport::LogCapture;

// Google Test builds a new fixture for each test, so each one begins with an empty store and no
// world. The PlayDatas values are statics that outlive the fixture, which is why SetUp puts them
// back.
class MyDataManagerTest : public ::testing::Test {
 protected:
  // The store has to be current before Start, because InitAll loads from it and writes to it.
  // Resetting fOffer matters too: the offer test leaves it at 0.5, which would halve prices read
  // by a later test.
  void SetUp() override {
    SaveStores::SetCurrent(&store);
    PlayDatas::fOffer = 1.0f;
    PlayDatas::lMaxLongValue = kCap;
    PlayDatas::lAllMoney = 0;
    PlayDatas::lDestoryEnemyNum = 0;
  }
  // The current store is a raw pointer to a fixture member, so it must be cleared before that
  // member dies. The fixture's world is destroyed after this, when no store is current.
  void TearDown() override { SaveStores::SetCurrent(nullptr); }

  /// A fresh scene holding only the data component; InitAll as the start-up sequence would call it.
  MyDataManager* Start() {
    // The old world goes first. Assignment alone would construct the new World while the previous
    // one, with its component, still exists.
    world.reset();
    world = std::make_unique<World>();
    WireGameCalls();  // the price label of the play field is reached through the scene's wiring
    GameObject* go = world->CreateGameObject("data");
    MyDataManager* dm = go->AddComponent<MyDataManager>();
    // The instance pointer is set by adding the component, before InitAll has run.
    EXPECT_EQ(MyDataManager::_instance, dm);
    dm->InitAll();
    return dm;
  }

  // The log keeps the key of each write in order, and the order checks and the slices of the log
  // taken below depend on it.
  MemorySaveStore store{/*keepWriteLog=*/true};
  // Declared after the store, so it is destroyed before it.
  std::unique_ptr<World> world;
};

// The default price for index k is the base price times (k+1) squared. For k = 1 that is 4 x 2976
// = 11904. The largest, at k = 49, is about 5.4e17 and stays well inside int64_t.
std::vector<int64_t> DefaultMoneyPrices() {
  std::vector<int64_t> v;
  for (int64_t k = 0; k < 50; ++k) v.push_back((k + 1) * (k + 1) * PlayDatas::lTowerNeedMoney[k]);
  return v;
}

}  // namespace

TEST_F(MyDataManagerTest, FirstStartWritesEveryKeyWithItsDefaultInTableOrder) {
  MyDataManager* dm = Start();

  const std::vector<std::string> tableOrder = {"Guide",
                                               "DizuoTowerIndex",
                                               "HebingTowerIndex",
                                               "Money",
                                               "Coin",
                                               "EnemyHealt",
                                               "LevelUpCoin",
                                               "BuyTowerMoney",
                                               "BuyTowerCoin",
                                               "EnemyLevel",
                                               "ChooseTowerIndex",
                                               "CoinPrg",
                                               "TowerLockState",
                                               "PowerUpgradeLevel",
                                               "SpeedUpgradeLevel",
                                               "OfferUpgradeLevel",
                                               "Volume",
                                               "Shadow"};
  // Comparing the whole log proves both the order and that each key is written exactly once.
  EXPECT_EQ(store.writtenKeys(), tableOrder);
  EXPECT_EQ(store.batchCount(), 1u) << "the defaults go in as one transaction";

  // Only the first tower starts unlocked.
  std::vector<bool> locks(50, false);
  locks[0] = true;
  std::vector<int32_t> coins;
  // Coin prices rise by 2 per index, from 5 at index 0 to 103 at index 49.
  for (int k = 0; k < 50; ++k) coins.push_back(5 + 2 * k);
  // The integer widths are spelled out because a stored value carries its type: Money is 64 bits,
  // ChooseTowerIndex 32.
  const std::pair<const char*, SaveValue> expected[] = {
      {"Guide", SaveValue(false)},
      {"DizuoTowerIndex", SaveValue(std::vector<int32_t>(5, -1))},
      {"HebingTowerIndex", SaveValue(std::vector<int32_t>(10, -1))},
      {"Money", SaveValue(int64_t{5000})},
      {"Coin", SaveValue(int64_t{50})},
      {"EnemyHealt", SaveValue(int64_t{1})},
      {"LevelUpCoin", SaveValue(int64_t{2})},
      {"BuyTowerMoney", SaveValue(DefaultMoneyPrices())},
      {"BuyTowerCoin", SaveValue(coins)},
      {"EnemyLevel", SaveValue(int64_t{0})},
      {"ChooseTowerIndex", SaveValue(int32_t{0})},
      {"CoinPrg", SaveValue(int64_t{0})},
      {"TowerLockState", SaveValue(locks)},
      {"PowerUpgradeLevel", SaveValue(int32_t{0})},
      {"SpeedUpgradeLevel", SaveValue(int32_t{0})},
      {"OfferUpgradeLevel", SaveValue(int32_t{0})},
      {"Volume", SaveValue(true)},
      {"Shadow", SaveValue(true)},
  };
  // The loop below looks up expected keys only, so this count is what catches an extra key.
  EXPECT_EQ(store.Entries().size(), 18u);
  for (const auto& [key, value] : expected) EXPECT_EQ(store.Read(key), value) << key;

  // Spot values of the price list, worked out by hand from the balance table.
  const auto prices = store.LoadLongList("BuyTowerMoney");
  // An assertion rather than an expectation, since the indexing below would run past a shorter
  // list.
  ASSERT_EQ(prices.size(), 50u);
  EXPECT_EQ(prices[0], 100);
  EXPECT_EQ(prices[1], 11904);
  EXPECT_EQ(prices[49], 535112743929310000LL);

  EXPECT_EQ(dm->GetSaveMoney(), 5000);
  EXPECT_EQ(dm->GetCoin(), 50);
  EXPECT_EQ(dm->GetLstBuyTowerCoin(0), 5);
  EXPECT_EQ(dm->GetLstBuyTowerMoney(0), 100);
  EXPECT_EQ(dm->lstNHebingTowerIndex, std::vector<int32_t>(10, -1));
  EXPECT_TRUE(dm->bVolume);
  EXPECT_FALSE(dm->bIsGuide);
}

// The first Start fills the store with defaults, a few are then overwritten, and the second Start
// builds a new component over the same store.
TEST_F(MyDataManagerTest, LaterStartLoadsWhatIsStoredAndWritesNothing) {
  Start();
  store.SaveLong("Money", 1234);
  store.SaveInt("OfferUpgradeLevel", 3);
  store.SaveBool("Guide", true);
  store.SaveIntList("HebingTowerIndex", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});  // longer than needed
  // Taken after the test's own saves, so that only writes made by the second start would show.
  const size_t writesBefore = store.writeCount();

  MyDataManager* dm = Start();
  EXPECT_EQ(store.writeCount(), writesBefore) << "no default replaces a stored key";
  EXPECT_EQ(dm->lMoney, 1234);
  EXPECT_EQ(dm->GetSaveMoney(), 1234);
  EXPECT_EQ(dm->nOfferUpgradeLevel, 3);
  EXPECT_TRUE(dm->bIsGuide);
  EXPECT_EQ(dm->lstNHebingTowerIndex, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}))
      << "a longer stored list keeps the entries that are read; the save-all writes it back at its length";
}

// The whole path on a real file: play, quit, start again.
TEST_F(MyDataManagerTest, ProgressSurvivesAQuitAndRestartOnDisk) {
  // Declared before either store, so the directory outlives both of them.
  const testsupport::TempDir tmp("mdm");
  const fs::path& dir = tmp.path();
  {
    // The inner scope closes this store before the same directory is opened again, so the second
    // start can only see what reached the disk.
    auto disk = SqliteSaveStore::Open(dir.string());
    ASSERT_NE(disk, nullptr);
    SaveStores::SetCurrent(disk.get());
    MyDataManager* dm = Start();
    // The running money and the kill count live in PlayDatas, not in the component. The save-all
    // on quit stores them as Money and CoinPrg.
    PlayDatas::lAllMoney = 1234;
    PlayDatas::lDestoryEnemyNum = 17;
    dm->SetHebingTowerData(3, 7);
    dm->SetDizuoTowerData(4, 12);
    dm->UpgradeBuyTowerMoney(0);
    dm->SetTowerLockState(1, true);
    dm->SetVolume(false);
    // Unlike the changes above, this one is written at once: 50 + 5 = 55.
    dm->AddCoin(5);
    // Quit has to come before the world is destroyed, as it triggers the save-all that carries the
    // waiting changes to disk.
    world->SendQuit();
    world.reset();
  }
  auto disk = SqliteSaveStore::Open(dir.string());
  ASSERT_NE(disk, nullptr);
  SaveStores::SetCurrent(disk.get());
  MyDataManager* dm = Start();
  EXPECT_EQ(dm->lMoney, 1234);
  EXPECT_EQ(dm->lCoinPrg, 17);
  EXPECT_EQ(dm->lCoin, 55);
  EXPECT_EQ(dm->lstNHebingTowerIndex[3], 7);
  EXPECT_EQ(dm->lstNDizuoTowerIndex[4], 12);
  // The default of 100 raised once by a tenth.
  EXPECT_EQ(dm->lstLBuyTowerMoney[0], 110);
  EXPECT_TRUE(dm->lstBTowerLockState[1]);
  EXPECT_FALSE(dm->bVolume);
  // Order matters here: the current pointer leaves the disk store first, then the component goes,
  // and only then is the store closed.
  SaveStores::SetCurrent(&store);
  world.reset();
  disk.reset();
}

// The getter multiplies the stored price by PlayDatas::fOffer in float, drops the fraction and
// holds the result at the cap.
TEST_F(MyDataManagerTest, OfferPriceIsSinglePrecisionTruncatedAndCapped) {
  MyDataManager* dm = Start();
  struct Case {
    float offer;
    int index;
    int64_t price;  // as stored before the offer
    int64_t expected;
  };
  // Near 5.35e17 neighbouring floats are 2^35 apart, so that price moves up by 14618137808 even at
  // an offer of 1. The cap rounds up to 8223372258706456576, and half of that is
  // 4111686129353228288, slightly more than half the cap.
  const Case cases[] = {
      {1.0f, 0, 100, 100},
      {0.98f, 1, 11904, 11665},  // 0.98f x 11904 = 11665.92..., truncated
      {0.5f, 1, 11904, 5952},
      // A price beyond 2^24 loses digits in single precision: the charged price is the float's value.
      {1.0f, 49, 535112743929310000LL, 535112758547447808LL},
      // The cap itself rounds up in single precision; the result is held at the cap.
      {1.0f, 2, kCap, kCap},
      {0.5f, 2, kCap, 4111686129353228288LL},
  };
  for (const Case& c : cases) {
    PlayDatas::fOffer = c.offer;
    // Written straight into the field, so no setter changes the price before the getter sees it.
    dm->lstLBuyTowerMoney[static_cast<size_t>(c.index)] = c.price;
    EXPECT_EQ(dm->GetLstBuyTowerMoney(c.index), c.expected) << c.offer << " x " << c.price;
  }
}

TEST_F(MyDataManagerTest, UpgradeRaisesTheMoneyPriceByATenthUpToTheCap) {
  MyDataManager* dm = Start();
  // The tenth is rounded down: 9 gains nothing, 10 gains 1, and 11904 gains 1190. A price 5 below
  // the cap would overshoot and lands on it.
  const std::pair<int64_t, int64_t> cases[] = {
      {100, 110}, {9, 9}, {10, 11}, {kCap, kCap}, {kCap - 5, kCap}, {11904, 13094},
  };
  for (const auto& [before, after] : cases) {
    dm->lstLBuyTowerMoney[5] = before;
    dm->UpgradeBuyTowerMoney(5);
    EXPECT_EQ(dm->lstLBuyTowerMoney[5], after) << before;
  }
}

TEST_F(MyDataManagerTest, UpgradeRefreshesThePriceLabelOfThePlayField) {
  MyDataManager* dm = Start();
  Map* map = world->CreateGameObject("map")->AddComponent<Map>();
  map->textBuyTowerMoney = world->CreateGameObject("price")->AddComponent<TextMesh>();
  // The chosen tower and the upgraded one are both index 0, and the offer is 1, so the label shows
  // the raised price unreduced. Other tests upgrade with no Map in the scene, so the call must
  // also work without a label.
  PlayDatas::nChooseTowerIndex = 0;
  dm->UpgradeBuyTowerMoney(0);
  EXPECT_EQ(map->textBuyTowerMoney->text, "$110");
}

TEST_F(MyDataManagerTest, SetMoneyPriceIsCappedAndCoinPriceRisesByTwo) {
  MyDataManager* dm = Start();
  // The largest int64_t lies above the cap and is cut down to it. The second call shows that a
  // setter may also lower a price.
  dm->SetLstBuyTowerMoney(3, std::numeric_limits<int64_t>::max());
  EXPECT_EQ(dm->lstLBuyTowerMoney[3], kCap);
  dm->SetLstBuyTowerMoney(3, 777);
  EXPECT_EQ(dm->lstLBuyTowerMoney[3], 777);
  dm->UpgradeBuyTowerCoin(0);
  dm->UpgradeBuyTowerCoin(0);
  // 5 + 2 + 2, from two upgrades.
  EXPECT_EQ(dm->GetLstBuyTowerCoin(0), 9);
  dm->SetLstBuyTowerCoin(4, 40);
  EXPECT_EQ(dm->GetLstBuyTowerCoin(4), 40);
}

TEST_F(MyDataManagerTest, AtOnceOperationsAreStoredBeforeTheyReturn) {
  MyDataManager* dm = Start();
  dm->SetTowerLockState(12, true);  // only an unlocked level can be chosen
  struct Case {
    const char* name;
    std::function<void()> op;
    const char* key;
    SaveValue stored;
  };
  // The rows run in order on one component and build on each other: coins go 50, 55, -5 and the
  // enemy level goes 4, 7, -3. Moving a row changes the values expected after it.
  const Case cases[] = {
      {"AddCoin", [&] { dm->AddCoin(5); }, "Coin", SaveValue(int64_t{55})},
      {"MinusCoin", [&] { dm->MinusCoin(60); }, "Coin", SaveValue(int64_t{-5})},  // no lower bound
      {"SetEnemyHeatl", [&] { dm->SetEnemyHeatl(900); }, "EnemyHealt", SaveValue(int64_t{900})},
      {"SetLevelUpNeedCoin", [&] { dm->SetLevelUpNeedCoin(6); }, "LevelUpCoin", SaveValue(int64_t{6})},
      {"SetEnemyLevel", [&] { dm->SetEnemyLevel(4); }, "EnemyLevel", SaveValue(int64_t{4})},
      {"AddEnemyLevel", [&] { dm->AddEnemyLevel(3); }, "EnemyLevel", SaveValue(int64_t{7})},
      {"MinusEnemyLevel", [&] { dm->MinusEnemyLevel(10); }, "EnemyLevel", SaveValue(int64_t{-3})},
      {"SetChooseTowerIndex", [&] { dm->SetChooseTowerIndex(12); }, "ChooseTowerIndex", SaveValue(int32_t{12})},
      {"SaveGuide", [&] { dm->SaveGuide(); }, "Guide", SaveValue(true)},
      {"AddPowerUpgradeLevel", [&] { dm->AddPowerUpgradeLevel(2); }, "PowerUpgradeLevel", SaveValue(int32_t{2})},
      {"AddSpeedUpgradeLevel", [&] { dm->AddSpeedUpgradeLevel(1); }, "SpeedUpgradeLevel", SaveValue(int32_t{1})},
      {"AddOfferUpgradeLevel", [&] { dm->AddOfferUpgradeLevel(1); }, "OfferUpgradeLevel", SaveValue(int32_t{1})},
  };
  for (const Case& c : cases) {
    const size_t before = store.writeCount();
    c.op();
    // Exactly one write per call: none would mean the change waits, and two would mean that
    // something else was saved along with it.
    EXPECT_EQ(store.writeCount(), before + 1) << c.name;
    EXPECT_EQ(store.Read(c.key), c.stored) << c.name;
  }
  // The getters read the store, not the fields of the start.
  EXPECT_EQ(dm->GetCoin(), -5);
  // The field keeps the 50 loaded at the start while the store already holds -5, so code that
  // needs the current count must use the getter.
  EXPECT_EQ(dm->lCoin, 50);
  EXPECT_EQ(dm->GetEnemyLevel(), -3);
  EXPECT_EQ(dm->GetChooseTowerIndex(), 12);
  EXPECT_EQ(dm->nChooseTowerIndex, 0);
  // The upgrade fields follow their adds.
  EXPECT_EQ(dm->nPowerUpgradeLevel, 2);
  EXPECT_EQ(dm->nOfferUpgradeLevel, 1);
  // Changing the store behind the component shows that the getter reads it again and copies the
  // result into the field, which held 1 until then. The field check must therefore follow the
  // getter call.
  store.SaveInt("SpeedUpgradeLevel", 9);
  EXPECT_EQ(dm->GetSpeedUpgradeLevel(), 9);
  EXPECT_EQ(dm->nSpeedUpgradeLevel, 9);
}

TEST_F(MyDataManagerTest, MemoryOperationsWaitForTheSaveAll) {
  MyDataManager* dm = Start();
  const size_t before = store.writeCount();
  dm->SetHebingTowerData(3, 7);
  dm->SetDizuoTowerData(0, 2);
  dm->SetLstBuyTowerMoney(0, 500);
  dm->UpgradeBuyTowerMoney(1);
  dm->SetLstBuyTowerCoin(0, 8);
  dm->UpgradeBuyTowerCoin(1);
  dm->SetTowerLockState(2, true);
  dm->SetVolume(false);
  dm->SetShadow(false);
  PlayDatas::lAllMoney = 4321;
  // Nothing has been written so far, and the stored list still holds the -1 of the first start.
  EXPECT_EQ(store.writeCount(), before);
  EXPECT_EQ(store.LoadIntList("HebingTowerIndex")[3], -1);

  world->SendQuit();
  EXPECT_EQ(store.LoadIntList("HebingTowerIndex")[3], 7);
  EXPECT_EQ(store.LoadIntList("DizuoTowerIndex")[0], 2);
  EXPECT_EQ(store.LoadLongList("BuyTowerMoney")[0], 500);
  EXPECT_EQ(store.LoadLongList("BuyTowerMoney")[1], 13094);
  EXPECT_EQ(store.LoadIntList("BuyTowerCoin")[0], 8);
  EXPECT_EQ(store.LoadIntList("BuyTowerCoin")[1], 9);
  EXPECT_TRUE(store.LoadBoolList("TowerLockState")[2]);
  // The fallback is true, so a missing key would fail here rather than pass for a saved false.
  EXPECT_FALSE(store.LoadBool("Volume", true));
  EXPECT_FALSE(store.LoadBool("Shadow", true));
  // The amount comes from PlayDatas::lAllMoney, which the test set without any call on the
  // component.
  EXPECT_EQ(store.LoadLong("Money"), 4321);
}

TEST_F(MyDataManagerTest, PauseFocusLossAndQuitEachRunOneSaveAllInOrder) {
  // Keys of operations that write at once, such as Coin and EnemyLevel, are absent because they
  // are already stored.
  const std::vector<std::string> saveAllOrder = {"CoinPrg",         "Money",         "HebingTowerIndex",
                                                 "DizuoTowerIndex", "BuyTowerMoney", "BuyTowerCoin",
                                                 "TowerLockState",  "Volume",        "Shadow"};
  struct Case {
    const char* name;
    std::function<void(World&)> send;
    bool saves;
  };
  // Only the events that leave the game save. Their opposites are sent as well, to show that the
  // flag is looked at and not just the event.
  const Case cases[] = {
      {"pause", [](World& w) { w.SendPause(true); }, true},
      {"resume", [](World& w) { w.SendPause(false); }, false},
      {"focus lost", [](World& w) { w.SendFocus(false); }, true},
      {"focus gained", [](World& w) { w.SendFocus(true); }, false},
      {"quit", [](World& w) { w.SendQuit(); }, true},
  };
  Start();
  for (const Case& c : cases) {
    // Both counts are taken again for each case, because the same store and world serve all five
    // and the log keeps growing.
    const size_t writes = store.writeCount(), batches = store.batchCount();
    PlayDatas::lDestoryEnemyNum = 33;
    c.send(*world);
    if (!c.saves) {
      EXPECT_EQ(store.writeCount(), writes) << c.name;
      continue;
    }
    EXPECT_EQ(store.batchCount(), batches + 1) << c.name << ": one transaction";
    const auto& keys = store.writtenKeys();
    // The part of the log after the earlier writes is this case's own save.
    EXPECT_EQ(std::vector<std::string>(keys.begin() + static_cast<long>(writes), keys.end()), saveAllOrder) << c.name;
    EXPECT_EQ(store.LoadLong("CoinPrg"), 33);
  }
}

// Before InitAll the component holds no progress; a pause then must not overwrite the store.
TEST_F(MyDataManagerTest, SaveAllBeforeInitAllWritesNothing) {
  store.SaveIntList("HebingTowerIndex", {4, 4, 4, 4, 4, 4, 4, 4, 4, 4});
  world = std::make_unique<World>();
  // Built without Start, so the component exists and receives events but InitAll never ran.
  world->CreateGameObject("data")->AddComponent<MyDataManager>();
  const size_t before = store.writeCount();
  world->SendPause(true);
  world->SendQuit();
  EXPECT_EQ(store.writeCount(), before);
  // A save from the unloaded component would have replaced these entries.
  EXPECT_EQ(store.LoadIntList("HebingTowerIndex"), std::vector<int32_t>(10, 4));
}

TEST_F(MyDataManagerTest, DestroyClearsTheInstance) {
  Start();
  // Destroying the world destroys the component. Without the clearing, the static pointer would
  // dangle.
  world.reset();
  EXPECT_EQ(MyDataManager::_instance, nullptr);
}

// Stored values the game could not have written are repaired on load, in memory only.
TEST_F(MyDataManagerTest, DamagedStoredValuesAreRepairedConservatively) {
  // Valid tower indexes here run from 0 to 49, with -1 for an empty place. This list has one good
  // entry, one too low, one too high, and is two entries short.
  store.SaveIntList("DizuoTowerIndex", {3, -7, 50});
  store.SaveIntList("HebingTowerIndex", {1, 2});
  store.SaveLongList("BuyTowerMoney", {-100, 200, std::numeric_limits<int64_t>::max()});
  store.SaveIntList("BuyTowerCoin", {-1});
  store.SaveBoolList("TowerLockState", {true, true});
  store.SaveInt("ChooseTowerIndex", 99);
  store.SaveInt("PowerUpgradeLevel", -4);
  store.SaveInt("SpeedUpgradeLevel", 400);
  store.SaveInt("OfferUpgradeLevel", 60);
  store.SaveLong("Money", -20);
  store.SaveLong("CoinPrg", -3);
  const size_t writes = store.writeCount();

  // Must exist before Start, as the messages checked below are logged during loading.
  LogCapture log;
  MyDataManager* dm = Start();
  const std::vector<std::string> startWrites(store.writtenKeys().begin() + static_cast<long>(writes),
                                             store.writtenKeys().end());
  // Eleven keys were stored above, which leaves seven of the eighteen to be filled in.
  EXPECT_EQ(startWrites.size(), 18u - 11u) << "only the missing keys get their defaults";
  for (const char* damaged : {"DizuoTowerIndex", "HebingTowerIndex", "BuyTowerMoney", "ChooseTowerIndex", "Money"})
    EXPECT_EQ(std::count(startWrites.begin(), startWrites.end(), damaged), 0)
        << damaged << ": repairs wait for the save-all";
  // The good entry stays, each bad one becomes -1, and the list is filled up to its five places.
  EXPECT_EQ(dm->lstNDizuoTowerIndex, (std::vector<int32_t>{3, -1, -1, -1, -1}));
  EXPECT_EQ(dm->lstNHebingTowerIndex, (std::vector<int32_t>{1, 2, -1, -1, -1, -1, -1, -1, -1, -1}));
  ASSERT_EQ(dm->lstLBuyTowerMoney.size(), 50u);
  EXPECT_EQ(dm->lstLBuyTowerMoney[0], 100) << "a negative price goes back to the first price";
  EXPECT_EQ(dm->lstLBuyTowerMoney[1], 200);
  // Too high a price is cut to the cap, not reset to its default like the negative one.
  EXPECT_EQ(dm->lstLBuyTowerMoney[2], kCap);
  EXPECT_EQ(dm->lstLBuyTowerMoney[49], 535112743929310000LL);
  ASSERT_EQ(dm->lstNBuyTowerCoin.size(), 50u);
  EXPECT_EQ(dm->lstNBuyTowerCoin[0], 5);
  EXPECT_EQ(dm->lstNBuyTowerCoin[49], 103);
  ASSERT_EQ(dm->lstBTowerLockState.size(), 50u);
  EXPECT_TRUE(dm->lstBTowerLockState[1]);
  EXPECT_FALSE(dm->lstBTowerLockState[2]) << "missing levels start locked";
  EXPECT_EQ(dm->nChooseTowerIndex, 0) << "level 1, always unlocked, not a locked level 50";
  // The store still holds 99 at this point, so the getter has to apply the same repair as the
  // load. The same goes for the offer level and the money below.
  EXPECT_EQ(dm->GetChooseTowerIndex(), 0);
  EXPECT_EQ(dm->nPowerUpgradeLevel, 0);
  // Upgrade levels are moved to the nearest end of 0 to 25, so 400 becomes 25 and -4 became 0.
  EXPECT_EQ(dm->nSpeedUpgradeLevel, 25);
  EXPECT_EQ(dm->nOfferUpgradeLevel, 25);
  EXPECT_EQ(dm->GetOfferUpgradeLevel(), 25);
  EXPECT_EQ(dm->lMoney, 0);
  EXPECT_EQ(dm->GetSaveMoney(), 0);
  EXPECT_EQ(dm->GetCoinPrg(), 0);
  EXPECT_TRUE(log.Has("DizuoTowerIndex"));
  EXPECT_TRUE(log.Has("HebingTowerIndex"));
  EXPECT_TRUE(log.Has("ChooseTowerIndex"));

  // The repaired lists are what the next save-all writes.
  world->SendQuit();
  EXPECT_EQ(store.LoadIntList("HebingTowerIndex").size(), 10u);
  EXPECT_EQ(store.LoadIntList("DizuoTowerIndex")[2], -1);
}

// A value of the wrong type counts as missing. Unlike an out-of-range value, it is overwritten in
// the store during the start itself.
TEST_F(MyDataManagerTest, WrongTypedKeyIsReplacedByItsDefault) {
  store.SaveBool("Money", true);
  store.SaveLong("HebingTowerIndex", 3);
  LogCapture log;
  MyDataManager* dm = Start();
  EXPECT_EQ(dm->lMoney, 5000);
  EXPECT_EQ(store.Read("Money"), SaveValue(int64_t{5000}));
  EXPECT_EQ(dm->lstNHebingTowerIndex, std::vector<int32_t>(10, -1));
  EXPECT_TRUE(log.Has("\"Money\""));
}

TEST_F(MyDataManagerTest, IndexesOutsideTheListsAreIgnored) {
  MyDataManager* dm = Start();
  LogCapture log;
  // These are copies, not references, so later changes to the lists would show in the comparison
  // at the end.
  const auto hebing = dm->lstNHebingTowerIndex;
  const auto dizuo = dm->lstNDizuoTowerIndex;
  const auto money = dm->lstLBuyTowerMoney;
  const auto coin = dm->lstNBuyTowerCoin;
  const auto locks = dm->lstBTowerLockState;
  // 10 is the first index past the merge list. For the other lists, 10 and 1000 are swapped for 5
  // or 50, the first index past their own ends, while the negative values go through unchanged.
  for (int bad : {-1, 10, 1000, std::numeric_limits<int32_t>::min()}) {
    dm->SetHebingTowerData(bad, 3);
    dm->SetDizuoTowerData(bad < 10 ? bad : 5, 3);
    dm->SetLstBuyTowerMoney(bad < 10 ? bad : 50, 1);
    dm->UpgradeBuyTowerMoney(bad < 10 ? bad : 50);
    dm->SetLstBuyTowerCoin(bad < 10 ? bad : 50, 1);
    dm->UpgradeBuyTowerCoin(bad < 10 ? bad : 50);
    dm->SetTowerLockState(bad < 10 ? bad : 50, true);
    EXPECT_EQ(dm->GetLstBuyTowerMoney(bad < 10 ? bad : 50), kCap) << "a price nobody can pay";
    // The coin getter answers with the largest int32_t, so a bad index never looks cheap.
    EXPECT_EQ(dm->GetLstBuyTowerCoin(bad < 10 ? bad : 50), std::numeric_limits<int32_t>::max());
  }
  EXPECT_EQ(dm->lstNHebingTowerIndex, hebing);
  EXPECT_EQ(dm->lstNDizuoTowerIndex, dizuo);
  EXPECT_EQ(dm->lstLBuyTowerMoney, money);
  EXPECT_EQ(dm->lstNBuyTowerCoin, coin);
  EXPECT_EQ(dm->lstBTowerLockState, locks);
  EXPECT_FALSE(log.lines.empty());
}

TEST_F(MyDataManagerTest, UpgradeLevelsStayWithinTheirRange) {
  MyDataManager* dm = Start();
  dm->AddPowerUpgradeLevel(24);
  // 24 + 5 would be 29. The sum is held at 25, and the limited value is the one that reaches the
  // store.
  dm->AddPowerUpgradeLevel(5);
  EXPECT_EQ(dm->nPowerUpgradeLevel, 25);
  EXPECT_EQ(store.LoadInt("PowerUpgradeLevel"), 25);
}
