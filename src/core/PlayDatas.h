#pragma once
// The play state of the running game and the balance tables. Nearly everything is class-wide: the
// other subsystems read and write these values directly. InitAll fills them at each start of play.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/BalanceTables.h"
#include "core/Hook.h"
#include "engine/engine.h"

class PlayDatas final : public Component {
 public:
  static constexpr int kLaneCount = 8;
  static constexpr int kTowerLevels = 50;

  // Per-object state.
  /// Living enemies of each lane in spawn order; element 0 is the front enemy (nearest the end).
  std::array<std::vector<GameObject*>, kLaneCount> lstTranLine;

  // Class-wide state, in declaration order.
  static inline PlayDatas* _instance = nullptr;
  static inline Vector3 vecShootDirection{0.0f};
  static inline bool bIsShootDirection = false;
  static inline bool bIsOpenUI = false;
  static inline bool bIsDoublePower = false;
  static inline bool bIsOpenCantBuyTowerUI = false;
  static inline bool bIsDoubleSpeed = false;
  static inline bool bIsFiveMoney = false;
  static inline bool bIsVolume = true;
  static inline bool bIsShadow = true;
  static inline bool bIsShowRandomDel = false;
  static inline int32_t nChooseTowerIndex = 0;
  static inline int32_t nUnlockMaxTowerIndex = 0;
  static inline int32_t nPowerUpLevel = 0;
  static inline int32_t nSpeedUpLevel = 0;
  static inline int32_t nOfferUpLevel = 0;
  static inline int64_t lAllMoney = 0;
  static inline int64_t lEnemyLevel = 0;
  static inline int64_t lDestoryEnemyNum = 0;
  static inline int64_t lCoinKillEnemyCount = 0;
  static inline int64_t lMoneyX5KillEnemyCount = 0;
  static inline int64_t lCoinNeedKillEnemy = 0;
  static inline int64_t lMoneyX5NeedKillEnemy = 0;
  static inline bool bStopDestoryEnemyNumAdd = false;
  /// 2^63 - 1 - 10^18: leaves head-room so that a price plus a tenth never overflows.
  static inline int64_t lMaxLongValue = 8223372036854775807LL;
  static inline float fOffer = 1.0f;
  static inline float fEnemyMoveSpeedTime = 1.0f;

  // Balance tables, by tower level index (level shown = index + 1): views of BalanceTables::Current().
  static inline const std::array<int64_t, 51>& lTowerNeedMoney = BalanceTables::Current().towerPrice;
  static inline const std::array<int64_t, 51>& lTowerPower = BalanceTables::Current().towerPower;
  static inline const std::array<float, 50>& fTowerSpeed = BalanceTables::Current().towerSpeed;
  static inline const std::array<int32_t, 50>& nBuyTowerNeedCoin = BalanceTables::Current().towerCoinPrice;
  static inline const std::array<float, 51>& fTowerPowerUIUse = BalanceTables::Current().towerPowerBar;

  /// What a start of play takes from the save store.
  struct Saved {
    int32_t chooseTowerIndex = 0;
    int64_t money = 0;
    int64_t coinPrg = 0;
    std::vector<bool> towerUnlocked;  ///< by tower level index
    int64_t enemyLevel = 0;
    int32_t powerUpLevel = 0;
    int32_t speedUpLevel = 0;
    int32_t offerUpLevel = 0;
    bool volume = true;
    bool shadow = true;
  };
  /// Fills `Saved` from the save store; answers false when the scene has no save store.
  static inline Query<bool, Saved&> readSaved{false};
  /// Refresh every money label after the money changed.
  static inline Hook<> showMoney;
  /// Shows the loaded sound and shadow settings: the menu's switches and the scene light.
  static inline Hook<> showSettings;

  void Awake() override;
  void OnDestroy() override;

  void InitAll();
  void DelForListEnemy(int nListIndex, GameObject* tranEnemy);
  void GetFirstEnemyToEndPosResetMoveSpeed();
  void ResetEnemyMoveSpeedTime();
  static std::string MinifyLong(int64_t value);
  /// The one way money and money prices read on screen: "$" and the `MinifyLong` figure ("$26.9 K").
  static std::string MoneyText(int64_t value);
  void AddDestoryEnemyNum();
  void AddDestoryEnemyNumOfPrg(int64_t lPrgNum);
  void StopAddDestoryEnemyNum();
  void StartAddDestoryEnemyNum();
  void AddAllMoney(int64_t lInMoney);
  bool CheckGrowEnemyRoundHaveBigEnemy(const Vector3& vecPos) const;
  bool CheckBigEnemyRoundHaveGrowEnemy(const Vector3& vecPos) const;
  void ResetCoinNeedKillEnemy();
  void ResetMoneyX5NeedKillEnemy();

  /// Lane chosen by the last front-enemy search.
  int firstEnemyLane() const { return nGetFirstEnemyListIndex; }

 private:
  int nGetFirstEnemyListIndex = 0;
};
