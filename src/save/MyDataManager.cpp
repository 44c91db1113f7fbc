#include "save/MyDataManager.h"

#include <algorithm>
#include <limits>
#include <string>

#include "combat/Map.h"
#include "core/PlayDatas.h"
#include "platform/savestore.h"

namespace {

using DataKey = MyDataManager::DataKey;

constexpr const char* kKeyNames[] = {
    "DizuoTowerIndex", "HebingTowerIndex", "Money",           "Coin",           "EnemyHealt",        "LevelUpCoin",
    "BuyTowerMoney",   "EnemyLevel",       "ChooseTowerIndex", "CoinPrg",        "TowerLockState",    "PowerUpgradeLevel",
    "SpeedUpgradeLevel", "OfferUpgradeLevel", "Volume",       "Shadow",         "BuyTowerCoin",      "Guide",
};
static_assert(std::size(kKeyNames) == static_cast<size_t>(DataKey::Guide) + 1);

const char* K(DataKey key) { return kKeyNames[static_cast<size_t>(key)]; }

constexpr int64_t kDefaultMoney = 5000;
constexpr int64_t kDefaultCoin = 50;
constexpr int64_t kDefaultEnemyHealt = 1;
constexpr int64_t kDefaultLevelUpCoin = 2;

int64_t SaturatingAdd(int64_t a, int64_t b) {
  int64_t r;
  if (!__builtin_add_overflow(a, b, &r)) return r;
  return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

int64_t SaturatingSub(int64_t a, int64_t b) {
  int64_t r;
  if (!__builtin_sub_overflow(a, b, &r)) return r;
  return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

int64_t DefaultBuyTowerMoney(int k) {
  const int64_t n = k + 1;
  return n * n * PlayDatas::lTowerNeedMoney[k];
}

std::vector<int64_t> DefaultBuyTowerMoneyList() {
  std::vector<int64_t> v(MyDataManager::kTowerLevels);
  for (int k = 0; k < MyDataManager::kTowerLevels; ++k) v[static_cast<size_t>(k)] = DefaultBuyTowerMoney(k);
  return v;
}

std::vector<int32_t> DefaultBuyTowerCoinList() {
  return std::vector<int32_t>(PlayDatas::nBuyTowerNeedCoin, PlayDatas::nBuyTowerNeedCoin + MyDataManager::kTowerLevels);
}

std::vector<bool> DefaultLockStateList() {
  std::vector<bool> v(MyDataManager::kTowerLevels, false);
  v[0] = true;
  return v;
}

template <class T>
bool InRange(int32_t index, const std::vector<T>& list) {
  return index >= 0 && static_cast<size_t>(index) < list.size();
}

void LogBadIndex(const char* op, int32_t index, size_t size) {
  Debug::LogError(std::string("MyDataManager::") + op + ": index " + std::to_string(index) + " outside 0.." +
                  std::to_string(static_cast<int64_t>(size) - 1) + "; ignored");
}

void LogRepair(DataKey key, const std::string& what) {
  Debug::LogWarning(std::string("Saved data: \"") + K(key) + "\" " + what);
}

/// Pads a layout list to `count` entries with -1 and empties entries that name no tower level.
void RepairLayout(std::vector<int32_t>& list, size_t count, DataKey key) {
  if (list.size() < count) {
    LogRepair(key, "has " + std::to_string(list.size()) + " entries where " + std::to_string(count) +
                       " are needed; the missing places start empty");
    list.resize(count, -1);
  }
  int bad = 0;
  for (int32_t& v : list)
    if (v < -1 || v >= MyDataManager::kTowerLevels) {
      v = -1;
      ++bad;
    }
  if (bad) LogRepair(key, "names " + std::to_string(bad) + " unknown tower level(s); those places start empty");
}

}  // namespace

const char* MyDataManager::KeyName(DataKey key) { return K(key); }

SaveStore& MyDataManager::Store() { return SaveStores::Current(); }

void MyDataManager::Awake() { _instance = this; }

void MyDataManager::OnDestroy() {
  if (_instance == this) _instance = nullptr;
}

void MyDataManager::OnApplicationPause(bool pause) {
  if (pause) SaveAll();
}

void MyDataManager::OnApplicationFocus(bool focus) {
  if (!focus) SaveAll();
}

void MyDataManager::OnApplicationQuit() { SaveAll(); }

void MyDataManager::InitAll() {
  SaveStore& s = Store();
  // The defaults of a first start go in as one transaction: a crash half-way leaves no half-new store.
  SaveBatch batch(s);

  if (!s.HasKey(K(DataKey::Guide), SaveType::Bool)) s.SaveBool(K(DataKey::Guide), false);
  bIsGuide = s.LoadBool(K(DataKey::Guide), false);

  if (!s.HasKey(K(DataKey::DizuoTowerIndex), SaveType::IntList))
    s.SaveIntList(K(DataKey::DizuoTowerIndex), std::vector<int32_t>(kDizuoCount, -1));
  lstNDizuoTowerIndex = s.LoadIntList(K(DataKey::DizuoTowerIndex), std::vector<int32_t>(kDizuoCount, -1));

  if (!s.HasKey(K(DataKey::HebingTowerIndex), SaveType::IntList))
    s.SaveIntList(K(DataKey::HebingTowerIndex), std::vector<int32_t>(kHebingCount, -1));
  lstNHebingTowerIndex = s.LoadIntList(K(DataKey::HebingTowerIndex), std::vector<int32_t>(kHebingCount, -1));

  if (!s.HasKey(K(DataKey::Money), SaveType::Long)) s.SaveLong(K(DataKey::Money), kDefaultMoney);
  lMoney = s.LoadLong(K(DataKey::Money), kDefaultMoney);

  if (!s.HasKey(K(DataKey::Coin), SaveType::Long)) s.SaveLong(K(DataKey::Coin), kDefaultCoin);
  lCoin = s.LoadLong(K(DataKey::Coin), kDefaultCoin);

  if (!s.HasKey(K(DataKey::EnemyHealt), SaveType::Long)) s.SaveLong(K(DataKey::EnemyHealt), kDefaultEnemyHealt);
  lEnemyHealt = s.LoadLong(K(DataKey::EnemyHealt), kDefaultEnemyHealt);

  if (!s.HasKey(K(DataKey::LevelUpCoin), SaveType::Long)) s.SaveLong(K(DataKey::LevelUpCoin), kDefaultLevelUpCoin);
  lLevelUpCoin = s.LoadLong(K(DataKey::LevelUpCoin), kDefaultLevelUpCoin);

  if (!s.HasKey(K(DataKey::BuyTowerMoney), SaveType::LongList))
    s.SaveLongList(K(DataKey::BuyTowerMoney), DefaultBuyTowerMoneyList());
  lstLBuyTowerMoney = s.LoadLongList(K(DataKey::BuyTowerMoney), DefaultBuyTowerMoneyList());

  if (!s.HasKey(K(DataKey::BuyTowerCoin), SaveType::IntList))
    s.SaveIntList(K(DataKey::BuyTowerCoin), DefaultBuyTowerCoinList());
  lstNBuyTowerCoin = s.LoadIntList(K(DataKey::BuyTowerCoin), DefaultBuyTowerCoinList());

  if (!s.HasKey(K(DataKey::EnemyLevel), SaveType::Long)) s.SaveLong(K(DataKey::EnemyLevel), 0);
  lEnemyLevel = s.LoadLong(K(DataKey::EnemyLevel), 0);

  if (!s.HasKey(K(DataKey::ChooseTowerIndex), SaveType::Int)) s.SaveInt(K(DataKey::ChooseTowerIndex), 0);
  nChooseTowerIndex = s.LoadInt(K(DataKey::ChooseTowerIndex), 0);

  if (!s.HasKey(K(DataKey::CoinPrg), SaveType::Long)) s.SaveLong(K(DataKey::CoinPrg), 0);
  lCoinPrg = s.LoadLong(K(DataKey::CoinPrg), 0);

  if (!s.HasKey(K(DataKey::TowerLockState), SaveType::BoolList))
    s.SaveBoolList(K(DataKey::TowerLockState), DefaultLockStateList());
  lstBTowerLockState = s.LoadBoolList(K(DataKey::TowerLockState), DefaultLockStateList());

  if (!s.HasKey(K(DataKey::PowerUpgradeLevel), SaveType::Int)) s.SaveInt(K(DataKey::PowerUpgradeLevel), 0);
  nPowerUpgradeLevel = s.LoadInt(K(DataKey::PowerUpgradeLevel), 0);

  if (!s.HasKey(K(DataKey::SpeedUpgradeLevel), SaveType::Int)) s.SaveInt(K(DataKey::SpeedUpgradeLevel), 0);
  nSpeedUpgradeLevel = s.LoadInt(K(DataKey::SpeedUpgradeLevel), 0);

  if (!s.HasKey(K(DataKey::OfferUpgradeLevel), SaveType::Int)) s.SaveInt(K(DataKey::OfferUpgradeLevel), 0);
  nOfferUpgradeLevel = s.LoadInt(K(DataKey::OfferUpgradeLevel), 0);

  if (!s.HasKey(K(DataKey::Volume), SaveType::Bool)) s.SaveBool(K(DataKey::Volume), true);
  bVolume = s.LoadBool(K(DataKey::Volume), true);

  if (!s.HasKey(K(DataKey::Shadow), SaveType::Bool)) s.SaveBool(K(DataKey::Shadow), true);
  bShadow = s.LoadBool(K(DataKey::Shadow), true);

  RepairLoaded();
  bLoaded_ = true;
}

void MyDataManager::RepairLoaded() {
  RepairLayout(lstNDizuoTowerIndex, kDizuoCount, DataKey::DizuoTowerIndex);
  RepairLayout(lstNHebingTowerIndex, kHebingCount, DataKey::HebingTowerIndex);

  if (lstLBuyTowerMoney.size() < static_cast<size_t>(kTowerLevels)) {
    LogRepair(DataKey::BuyTowerMoney, "has " + std::to_string(lstLBuyTowerMoney.size()) +
                                          " prices; the missing ones start at their first price");
    for (size_t k = lstLBuyTowerMoney.size(); k < static_cast<size_t>(kTowerLevels); ++k)
      lstLBuyTowerMoney.push_back(DefaultBuyTowerMoney(static_cast<int>(k)));
  }
  for (size_t k = 0; k < lstLBuyTowerMoney.size(); ++k) {
    int64_t& p = lstLBuyTowerMoney[k];
    if (p < 0) {
      LogRepair(DataKey::BuyTowerMoney, "holds a negative price at " + std::to_string(k) + "; reset to its first price");
      p = k < static_cast<size_t>(kTowerLevels) ? DefaultBuyTowerMoney(static_cast<int>(k)) : PlayDatas::lMaxLongValue;
    } else if (p > PlayDatas::lMaxLongValue) {
      p = PlayDatas::lMaxLongValue;
    }
  }

  if (lstNBuyTowerCoin.size() < static_cast<size_t>(kTowerLevels)) {
    LogRepair(DataKey::BuyTowerCoin, "has " + std::to_string(lstNBuyTowerCoin.size()) +
                                         " prices; the missing ones start at their first price");
    for (size_t k = lstNBuyTowerCoin.size(); k < static_cast<size_t>(kTowerLevels); ++k)
      lstNBuyTowerCoin.push_back(PlayDatas::nBuyTowerNeedCoin[k]);
  }
  for (size_t k = 0; k < lstNBuyTowerCoin.size(); ++k) {
    int32_t& c = lstNBuyTowerCoin[k];
    if (c < 0) {
      LogRepair(DataKey::BuyTowerCoin, "holds a negative price at " + std::to_string(k) + "; reset to its first price");
      c = k < static_cast<size_t>(kTowerLevels) ? PlayDatas::nBuyTowerNeedCoin[k] : std::numeric_limits<int32_t>::max();
    }
  }

  if (lstBTowerLockState.size() < static_cast<size_t>(kTowerLevels)) {
    LogRepair(DataKey::TowerLockState, "has " + std::to_string(lstBTowerLockState.size()) +
                                           " entries; the missing levels start locked");
    lstBTowerLockState.resize(kTowerLevels, false);
  }

  auto clampInt = [](int32_t& v, int32_t lo, int32_t hi, DataKey key) {
    if (v >= lo && v <= hi) return;
    LogRepair(key, "is " + std::to_string(v) + ", outside " + std::to_string(lo) + ".." + std::to_string(hi) +
                       "; using " + std::to_string(std::clamp(v, lo, hi)));
    v = std::clamp(v, lo, hi);
  };
  clampInt(nChooseTowerIndex, 0, kTowerLevels - 1, DataKey::ChooseTowerIndex);
  clampInt(nPowerUpgradeLevel, 0, kMaxUpgradeLevel, DataKey::PowerUpgradeLevel);
  clampInt(nSpeedUpgradeLevel, 0, kMaxUpgradeLevel, DataKey::SpeedUpgradeLevel);
  clampInt(nOfferUpgradeLevel, 0, kMaxUpgradeLevel, DataKey::OfferUpgradeLevel);
  lMoney = std::clamp<int64_t>(lMoney, 0, PlayDatas::lMaxLongValue);
  lCoinPrg = std::max<int64_t>(lCoinPrg, 0);
}

// --- at-once operations -------------------------------------------------------------------------

void MyDataManager::SaveGuide() { Store().SaveBool(K(DataKey::Guide), true); }

int64_t MyDataManager::GetSaveMoney() const {
  return std::clamp<int64_t>(Store().LoadLong(K(DataKey::Money), kDefaultMoney), 0, PlayDatas::lMaxLongValue);
}

void MyDataManager::AddCoin(int64_t lNum) {
  Store().SaveLong(K(DataKey::Coin), SaturatingAdd(GetCoin(), lNum));
}

void MyDataManager::MinusCoin(int64_t lNum) {
  Store().SaveLong(K(DataKey::Coin), SaturatingSub(GetCoin(), lNum));
}

int64_t MyDataManager::GetCoin() const { return Store().LoadLong(K(DataKey::Coin), kDefaultCoin); }

int64_t MyDataManager::GetEnemyHealt() const { return Store().LoadLong(K(DataKey::EnemyHealt), kDefaultEnemyHealt); }

void MyDataManager::SetEnemyHeatl(int64_t lEnemyBlood) { Store().SaveLong(K(DataKey::EnemyHealt), lEnemyBlood); }

int64_t MyDataManager::GetLevelUpNeedCoin() const {
  return Store().LoadLong(K(DataKey::LevelUpCoin), kDefaultLevelUpCoin);
}

void MyDataManager::SetLevelUpNeedCoin(int64_t lLevelUpNeedCoin) {
  Store().SaveLong(K(DataKey::LevelUpCoin), lLevelUpNeedCoin);
}

int64_t MyDataManager::GetEnemyLevel() const { return Store().LoadLong(K(DataKey::EnemyLevel), 0); }

void MyDataManager::SetEnemyLevel(int64_t lLevel) { Store().SaveLong(K(DataKey::EnemyLevel), lLevel); }

void MyDataManager::AddEnemyLevel(int64_t lNum) { SetEnemyLevel(SaturatingAdd(GetEnemyLevel(), lNum)); }

void MyDataManager::MinusEnemyLevel(int64_t lNum) { SetEnemyLevel(SaturatingSub(GetEnemyLevel(), lNum)); }

int32_t MyDataManager::GetChooseTowerIndex() const {
  return std::clamp(Store().LoadInt(K(DataKey::ChooseTowerIndex), 0), 0, kTowerLevels - 1);
}

void MyDataManager::SetChooseTowerIndex(int32_t nIndex) { Store().SaveInt(K(DataKey::ChooseTowerIndex), nIndex); }

int64_t MyDataManager::GetCoinPrg() const { return std::max<int64_t>(Store().LoadLong(K(DataKey::CoinPrg), 0), 0); }

int32_t MyDataManager::LoadUpgradeLevel(DataKey key) const {
  return std::clamp(Store().LoadInt(K(key), 0), 0, kMaxUpgradeLevel);
}

int32_t MyDataManager::AddUpgradeLevel(DataKey key, int32_t nNum) {
  const int64_t v = std::clamp<int64_t>(int64_t{LoadUpgradeLevel(key)} + nNum, 0, kMaxUpgradeLevel);
  Store().SaveInt(K(key), static_cast<int32_t>(v));
  return static_cast<int32_t>(v);
}

int32_t MyDataManager::GetPowerUpgradeLevel() { return nPowerUpgradeLevel = LoadUpgradeLevel(DataKey::PowerUpgradeLevel); }
int32_t MyDataManager::GetSpeedUpgradeLevel() { return nSpeedUpgradeLevel = LoadUpgradeLevel(DataKey::SpeedUpgradeLevel); }
int32_t MyDataManager::GetOfferUpgradeLevel() { return nOfferUpgradeLevel = LoadUpgradeLevel(DataKey::OfferUpgradeLevel); }

void MyDataManager::AddPowerUpgradeLevel(int32_t nNum) {
  nPowerUpgradeLevel = AddUpgradeLevel(DataKey::PowerUpgradeLevel, nNum);
}
void MyDataManager::AddSpeedUpgradeLevel(int32_t nNum) {
  nSpeedUpgradeLevel = AddUpgradeLevel(DataKey::SpeedUpgradeLevel, nNum);
}
void MyDataManager::AddOfferUpgradeLevel(int32_t nNum) {
  nOfferUpgradeLevel = AddUpgradeLevel(DataKey::OfferUpgradeLevel, nNum);
}

// --- memory operations --------------------------------------------------------------------------

void MyDataManager::SetDizuoTowerData(int32_t nDizuoIndex, int32_t nTowerIndex) {
  if (!InRange(nDizuoIndex, lstNDizuoTowerIndex)) return LogBadIndex("SetDizuoTowerData", nDizuoIndex, lstNDizuoTowerIndex.size());
  lstNDizuoTowerIndex[static_cast<size_t>(nDizuoIndex)] = nTowerIndex;
}

void MyDataManager::SetHebingTowerData(int32_t nHebingIndex, int32_t nTowerIndex) {
  if (!InRange(nHebingIndex, lstNHebingTowerIndex))
    return LogBadIndex("SetHebingTowerData", nHebingIndex, lstNHebingTowerIndex.size());
  lstNHebingTowerIndex[static_cast<size_t>(nHebingIndex)] = nTowerIndex;
}

void MyDataManager::SetLstBuyTowerMoney(int32_t nIndex, int64_t lPrice) {
  if (!InRange(nIndex, lstLBuyTowerMoney)) return LogBadIndex("SetLstBuyTowerMoney", nIndex, lstLBuyTowerMoney.size());
  lstLBuyTowerMoney[static_cast<size_t>(nIndex)] = std::min(lPrice, PlayDatas::lMaxLongValue);
}

int64_t MyDataManager::GetLstBuyTowerMoney(int32_t nIndex) const {
  if (!InRange(nIndex, lstLBuyTowerMoney)) {
    LogBadIndex("GetLstBuyTowerMoney", nIndex, lstLBuyTowerMoney.size());
    return PlayDatas::lMaxLongValue;
  }
  const int64_t p = lstLBuyTowerMoney[static_cast<size_t>(nIndex)];
  const float q = PlayDatas::fOffer * static_cast<float>(p);
  // 2^63 is the first float beyond int64; converting it or anything larger (or NaN) is undefined.
  constexpr float kTwo63 = 9223372036854775808.0f;
  if (!(q < kTwo63)) return PlayDatas::lMaxLongValue;
  if (q < -kTwo63) return std::numeric_limits<int64_t>::min();
  const auto price = static_cast<int64_t>(q);
  return price < PlayDatas::lMaxLongValue ? price : PlayDatas::lMaxLongValue;
}

void MyDataManager::UpgradeBuyTowerMoney(int32_t nIndex) {
  if (!InRange(nIndex, lstLBuyTowerMoney)) return LogBadIndex("UpgradeBuyTowerMoney", nIndex, lstLBuyTowerMoney.size());
  int64_t& p = lstLBuyTowerMoney[static_cast<size_t>(nIndex)];
  p = std::min(SaturatingAdd(p, p / 10), PlayDatas::lMaxLongValue);
  if (Map::_instance) Map::_instance->ShowBuyTowerMoney();
}

void MyDataManager::SetLstBuyTowerCoin(int32_t nIndex, int32_t nCoin) {
  if (!InRange(nIndex, lstNBuyTowerCoin)) return LogBadIndex("SetLstBuyTowerCoin", nIndex, lstNBuyTowerCoin.size());
  lstNBuyTowerCoin[static_cast<size_t>(nIndex)] = nCoin;
}

int32_t MyDataManager::GetLstBuyTowerCoin(int32_t nIndex) const {
  if (!InRange(nIndex, lstNBuyTowerCoin)) {
    LogBadIndex("GetLstBuyTowerCoin", nIndex, lstNBuyTowerCoin.size());
    return std::numeric_limits<int32_t>::max();
  }
  return lstNBuyTowerCoin[static_cast<size_t>(nIndex)];
}

void MyDataManager::UpgradeBuyTowerCoin(int32_t nIndex) {
  if (!InRange(nIndex, lstNBuyTowerCoin)) return LogBadIndex("UpgradeBuyTowerCoin", nIndex, lstNBuyTowerCoin.size());
  int32_t& c = lstNBuyTowerCoin[static_cast<size_t>(nIndex)];
  if (c <= std::numeric_limits<int32_t>::max() - 2) c += 2;
}

void MyDataManager::SetTowerLockState(int32_t nIndex, bool bState) {
  if (!InRange(nIndex, lstBTowerLockState)) return LogBadIndex("SetTowerLockState", nIndex, lstBTowerLockState.size());
  lstBTowerLockState[static_cast<size_t>(nIndex)] = bState;
}

void MyDataManager::SetVolume(bool bOnOrOff) { bVolume = bOnOrOff; }

void MyDataManager::SetShadow(bool bOnOrOff) { bShadow = bOnOrOff; }

// --- save-all -----------------------------------------------------------------------------------

void MyDataManager::SaveAll() {
  if (!bLoaded_) return;
  SaveBatch batch(Store());
  SaveCoinPrg(PlayDatas::lDestoryEnemyNum);
  SaveMoney(PlayDatas::lAllMoney);
  SaveHebingTowerData();
  SaveDizuoTowerData();
  SaveBuyTowerMoney();
  SaveBuyTowerCoin();
  SaveTowerLockState();
  SaveVolumeAndShadow();
}

void MyDataManager::SaveDizuoTowerData() { Store().SaveIntList(K(DataKey::DizuoTowerIndex), lstNDizuoTowerIndex); }

void MyDataManager::SaveHebingTowerData() { Store().SaveIntList(K(DataKey::HebingTowerIndex), lstNHebingTowerIndex); }

void MyDataManager::SaveMoney(int64_t lAmount) { Store().SaveLong(K(DataKey::Money), lAmount); }

void MyDataManager::SaveBuyTowerMoney() { Store().SaveLongList(K(DataKey::BuyTowerMoney), lstLBuyTowerMoney); }

void MyDataManager::SaveBuyTowerCoin() { Store().SaveIntList(K(DataKey::BuyTowerCoin), lstNBuyTowerCoin); }

void MyDataManager::SaveTowerLockState() { Store().SaveBoolList(K(DataKey::TowerLockState), lstBTowerLockState); }

void MyDataManager::SaveCoinPrg(int64_t lPrg) { Store().SaveLong(K(DataKey::CoinPrg), lPrg); }

void MyDataManager::SaveVolumeAndShadow() {
  Store().SaveBool(K(DataKey::Volume), bVolume);
  Store().SaveBool(K(DataKey::Shadow), bShadow);
}
