#pragma once
// The player's progress between runs: layout of the firing bases and the merge board, money, coins,
// enemy level and health, the price lists of every tower level, the unlocked levels, the upgrade levels,
// sound and shadow settings, the tutorial flag and the double-speed bar fill.
//
// Two kinds of writes: "at once" operations save to the store before they return (coins, upgrade
// levels, enemy level and health, level-up price, chosen tower, tutorial flag); "memory" operations
// change only the fields below, which the save-all writes as one transaction when the application is
// paused, loses focus or quits. The scalar fields lMoney ... nChooseTowerIndex and bIsGuide mirror the
// store as of InitAll only; later reads go to the store itself.
//
// Nothing read from the store is trusted: every key has a valid range, kept in one table beside its
// type and default (MyDataManager.cpp), and a value outside it is repaired to the nearest sound value
// with one log line at InitAll: layout lists hold at least 5 and 10 places of known levels or empty,
// price and lock lists at least 50 levels (a longer list is kept as it is), level 1 is always unlocked, money lies in 0 .. lMaxLongValue,
// coins are at least 0, the enemy level lies in 0 .. 30 and its health near what that level gives,
// the level-up price in 2 .. 62, the chosen tower in 0 .. 49 (else level 1), the bar fill in 0 .. its
// target, the upgrade levels in 0 .. 25, the departure time in 0 .. the end of year 9999 and the
// pace of play in 0 .. lMaxLongValue. A 32-bit integer stored under a 64-bit key is read as the
// wider type. Repairs of the memory keys reach the store with the next save-all; those of coins, enemy
// level and health and the level-up price are written back at once; the getters of the chosen tower,
// the upgrade levels, money and bar fill apply the same ranges to what they read. Indexes out of range passed to the list
// operations are logged and ignored (getters then return a price nobody can pay).

#include <cstdint>
#include <vector>

#include "core/Hook.h"
#include "engine/engine.h"

#include "engine/savestore.h"

class MyDataManager final : public Component {
 public:
  /// Store keys; the key text is the enumerator's name.
  enum class DataKey {
    DizuoTowerIndex,
    HebingTowerIndex,
    Money,
    Coin,
    EnemyHealt,
    LevelUpCoin,
    BuyTowerMoney,
    EnemyLevel,
    ChooseTowerIndex,
    CoinPrg,
    TowerLockState,
    PowerUpgradeLevel,
    SpeedUpgradeLevel,
    OfferUpgradeLevel,
    Volume,
    Shadow,
    BuyTowerCoin,
    Guide,
    Away,
    AwayTime,
    AwayRate,
    /// Whether the player has been told once what sets the hazard off (shown on its first strike).
    HazardSeen,
  };
  static constexpr DataKey kLastKey = DataKey::HazardSeen;
  static const char* KeyName(DataKey key);
  /// The type a key is stored as.
  static SaveType KeyType(DataKey key);

  static constexpr int kDizuoCount = 5;
  static constexpr int kHebingCount = 10;
  static constexpr int kTowerLevels = 50;
  static constexpr int kMaxUpgradeLevel = 25;
  /// The double-speed bar's target when the scene has no bar, in destroyed enemies.
  static constexpr int64_t kDefaultPrgTarget = 150;

  static inline MyDataManager* _instance = nullptr;
  /// Shows the raised price of the chosen level on the play field after `UpgradeBuyTowerMoney`.
  static inline Hook<> showBuyTowerMoney;

  /// Tower level index on each firing base / merge slot, -1 for empty.
  std::vector<int32_t> lstNDizuoTowerIndex;
  std::vector<int32_t> lstNHebingTowerIndex;
  /// Coin price of each tower level index.
  std::vector<int32_t> lstNBuyTowerCoin;
  /// Money price of each tower level index, before the offer factor.
  std::vector<int64_t> lstLBuyTowerMoney;
  /// true: the tower level index is unlocked.
  std::vector<bool> lstBTowerLockState;
  int64_t lMoney = 0;
  int64_t lCoin = 0;
  int64_t lEnemyHealt = 0;
  int64_t lLevelUpCoin = 0;
  int64_t lEnemyLevel = 0;
  /// Double-speed bar fill in destroyed enemies (stored under "CoinPrg").
  int64_t lCoinPrg = 0;
  int32_t nChooseTowerIndex = 0;
  int32_t nPowerUpgradeLevel = 0;
  int32_t nSpeedUpgradeLevel = 0;
  int32_t nOfferUpgradeLevel = 0;
  bool bIsGuide = false;
  bool bHazardSeen = false;
  bool bVolume = true;
  bool bShadow = true;
  /// Earnings while away (an option, off by default): the switch, the UTC second of the last
  /// departure (0: none to pay for) and the money per minute of the play before it.
  bool bAway = false;
  int64_t lAwayTime = 0;
  int64_t lAwayRate = 0;
  /// The double-speed bar's target (destroyed enemies to fill it), the top of the stored bar fill; the
  /// scene sets it to the bar's own target.
  int64_t lCoinPrgMax = kDefaultPrgTarget;

  void Awake() override;
  void OnDestroy() override;
  void OnApplicationPause(bool pause) override;
  void OnApplicationFocus(bool focus) override;
  void OnApplicationQuit() override;

  /// Writes the default of every missing key, then loads every key into the fields.
  void InitAll();

  void SaveGuide();
  /// Records at once that the hazard has been explained, so that the explanation never shows again.
  void SaveHazardSeen();
  void SetDizuoTowerData(int32_t nDizuoIndex, int32_t nTowerIndex);
  void SetHebingTowerData(int32_t nHebingIndex, int32_t nTowerIndex);
  int64_t GetSaveMoney() const;
  void AddCoin(int64_t lNum);
  /// No lower bound: callers check the balance first.
  void MinusCoin(int64_t lNum);
  int64_t GetCoin() const;
  int64_t GetEnemyHealt() const;
  void SetEnemyHeatl(int64_t lEnemyBlood);
  int64_t GetLevelUpNeedCoin() const;
  void SetLevelUpNeedCoin(int64_t lLevelUpNeedCoin);
  void SetLstBuyTowerMoney(int32_t nIndex, int64_t lPrice);
  /// The money price charged and shown: the stored price times fOffer in single precision, truncated,
  /// capped at lMaxLongValue.
  int64_t GetLstBuyTowerMoney(int32_t nIndex) const;
  /// Raises the stored price by a tenth (integer division, so prices below 10 stay), capped.
  void UpgradeBuyTowerMoney(int32_t nIndex);
  void SetLstBuyTowerCoin(int32_t nIndex, int32_t nCoin);
  int32_t GetLstBuyTowerCoin(int32_t nIndex) const;
  void UpgradeBuyTowerCoin(int32_t nIndex);
  void SetTowerLockState(int32_t nIndex, bool bState);
  int64_t GetEnemyLevel() const;
  void SetEnemyLevel(int64_t lLevel);
  void AddEnemyLevel(int64_t lNum);
  void MinusEnemyLevel(int64_t lNum);
  int32_t GetChooseTowerIndex() const;
  void SetChooseTowerIndex(int32_t nIndex);
  int64_t GetCoinPrg() const;
  int32_t GetPowerUpgradeLevel();
  int32_t GetSpeedUpgradeLevel();
  int32_t GetOfferUpgradeLevel();
  void AddPowerUpgradeLevel(int32_t nNum);
  void AddSpeedUpgradeLevel(int32_t nNum);
  void AddOfferUpgradeLevel(int32_t nNum);
  void SetVolume(bool bOnOrOff);
  void SetShadow(bool bOnOrOff);
  /// The earnings-while-away switch, written at once.
  bool GetAway() const;
  void SetAway(bool bOn);
  int64_t GetAwayTime() const;
  int64_t GetAwayRate() const;
  /// Records a departure and the pace of the play before it, written at once and together.
  void SetAwayDeparture(int64_t lUtcSeconds, int64_t lMoneyPerMinute);
  /// Ends a purchase paid with coins (`coinsPaid`, taken here) or with an advert (0), once its tower
  /// is on the board and its price raised in memory: the coins and the whole save-all set (the
  /// tower's slot, the base layout and the prices, which must agree with it) go to the store in one
  /// batch, so a crash keeps the purchase whole or not at all.
  void SavePurchase(int64_t coinsPaid);

 private:
  static SaveStore& Store();
  void SaveAll();
  void SaveDizuoTowerData();
  void SaveHebingTowerData();
  void SaveMoney(int64_t lAmount);
  void SaveBuyTowerMoney();
  void SaveBuyTowerCoin();
  void SaveTowerLockState();
  void SaveCoinPrg(int64_t lPrg);
  void SaveVolumeAndShadow();
  /// The stored value of an at-once key, in its valid range (see the file comment).
  template <class T>
  T LoadSound(DataKey key) const;
  int32_t LoadUpgradeLevel(DataKey key) const;
  int32_t AddUpgradeLevel(DataKey key, int32_t nNum);

  /// Set by InitAll: before it the fields hold no progress, and a save-all would overwrite the store
  /// with empty lists.
  bool bLoaded_ = false;
};
