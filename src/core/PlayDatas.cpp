/*
 * Holds the state of a running game: the enemies of each lane, money, kill counts, upgrade levels
 * and settings. InitAll first resets the counters and flags, then fills in the saved values, and
 * has to run before play relies on them. It also draws the kill counts for the special enemies
 * from the current balance tables, so replaced tables must be in place by then. The remaining
 * methods update this state during play, test for nearby enemies or turn figures into short text.
 */
#include "core/PlayDatas.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/audio.h"
#include "engine/physics.h"
#include "engine/random.h"

void PlayDatas::Awake() {
  _instance = this;
  // Clearing a lane in InitAll keeps this capacity, so a lane of up to 64 enemies never
  // reallocates.
  for (auto& lane : lstTranLine) lane.reserve(64);
}

void PlayDatas::OnDestroy() {
  if (_instance == this) _instance = nullptr;
}

void PlayDatas::InitAll() {
  for (auto& lane : lstTranLine) lane.clear();
  fOffer = 1.0f;
  lMaxLongValue = 8223372036854775807LL;
  lDestoryEnemyNum = 0;
  lCoinKillEnemyCount = 0;
  lMoneyX5KillEnemyCount = 0;
  ResetCoinNeedKillEnemy();
  ResetMoneyX5NeedKillEnemy();
  bStopDestoryEnemyNumAdd = false;
  bIsDoublePower = false;
  bIsDoubleSpeed = false;
  bIsFiveMoney = false;
  bIsShootDirection = false;
  bIsOpenUI = false;
  bIsOpenCantBuyTowerUI = false;
  bIsShowRandomDel = false;

  Saved saved;
  // A failed read leaves the resets above in force and skips everything below, the sound and
  // shadow settings included.
  if (!readSaved(saved)) {
    Debug::LogError("PlayDatas::InitAll: the save store is not in the scene");
    return;
  }
  nChooseTowerIndex = saved.chooseTowerIndex;
  lAllMoney = saved.money;
  lDestoryEnemyNum = saved.coinPrg;

  // The top index stands if no lock is found. Otherwise the entry before the first locked one
  // counts: with 0 to 2 unlocked and 3 locked the result is 2, and with 0 locked it is -1.
  nUnlockMaxTowerIndex = 49;
  const auto& locks = saved.towerUnlocked;
  for (size_t i = 0; i < locks.size(); ++i) {
    if (!locks[i]) {
      nUnlockMaxTowerIndex = static_cast<int32_t>(i) - 1;
      break;
    }
  }

  lEnemyLevel = saved.enemyLevel;
  nPowerUpLevel = saved.powerUpLevel;
  nSpeedUpLevel = saved.speedUpLevel;
  nOfferUpLevel = saved.offerUpLevel;
  // Each level takes two hundredths off the factor: level 5 gives 5 * -0.02 + 1 = 0.9.
  fOffer = nOfferUpLevel < 1 ? 1.0f : static_cast<float>(nOfferUpLevel) * -0.02f + 1.0f;

  bIsVolume = saved.volume;
  AudioListener::volume = bIsVolume ? 1.0f : 0.0f;
  bIsShadow = saved.shadow;
  showSettings();

  fEnemyMoveSpeedTime = 1.0f;
}

// An index out of range or an enemy not in the lane is ignored. Erasing keeps the order of the
// others, which matters because front() is read as the lane's leading enemy.
void PlayDatas::DelForListEnemy(int nListIndex, GameObject* tranEnemy) {
  if (nListIndex < 0 || nListIndex >= kLaneCount) return;
  auto& lane = lstTranLine[static_cast<size_t>(nListIndex)];
  auto it = std::find(lane.begin(), lane.end(), tranEnemy);
  if (it != lane.end()) lane.erase(it);
}

// Picks the lane whose front enemy has the lowest z and derives the move time factor from that z.
// On equal z the lower lane index stays chosen.
void PlayDatas::GetFirstEnemyToEndPosResetMoveSpeed() {
  nGetFirstEnemyListIndex = 0;
  for (int k = 1; k < kLaneCount; ++k) {
    const auto& chosen = lstTranLine[static_cast<size_t>(nGetFirstEnemyListIndex)];
    const auto& lane = lstTranLine[static_cast<size_t>(k)];
    // An empty provisional lane is never replaced: the search only compares two living front enemies.
    if (!lane.empty() && !chosen.empty() &&
        chosen.front()->transform()->position().z > lane.front()->transform()->position().z)
      nGetFirstEnemyListIndex = k;
  }
  const auto& chosen = lstTranLine[static_cast<size_t>(nGetFirstEnemyListIndex)];
  // Maps z 61.5 to 1, 34.5 to 0.5 and 7.5 to 0; nothing clamps values outside that span. With an
  // empty chosen lane the earlier factor stays.
  if (!chosen.empty()) fEnemyMoveSpeedTime = (chosen.front()->transform()->position().z - 7.5f) / 54.0f;
}

void PlayDatas::ResetEnemyMoveSpeedTime() { fEnemyMoveSpeedTime = 1.0f; }

namespace {
// Formats x (>= 1) with one decimal the way a "0.0" number pattern does: 15 significant digits first,
// then the last kept digit rounded half away from zero.
std::string OneDecimal(double x) {
  char buf[64];
  // The output is one digit, the point and 14 more digits, so the copy below skips index 1. For
  // 12.35 the digits start 1235 and the exponent is 1: two integral digits, 123 kept, and the 5
  // that follows rounds it to 12.4.
  std::snprintf(buf, sizeof buf, "%.14e", x);
  std::string digits;
  digits += buf[0];
  digits.append(buf + 2, 14);
  const int exp = std::atoi(std::strchr(buf, 'e') + 1);
  int intDigits = exp + 1;
  if (intDigits < 1) {
    // Below 1: pad with leading zeros so the same rounding applies.
    digits.insert(0, static_cast<size_t>(1 - intDigits), '0');
    intDigits = 1;
  }
  const size_t keep = static_cast<size_t>(intDigits) + 1;
  std::string kept = digits.substr(0, keep);
  if (keep < digits.size() && digits[keep] >= '5') {
    int i = static_cast<int>(kept.size()) - 1;
    for (; i >= 0; --i) {
      if (kept[static_cast<size_t>(i)] == '9') {
        kept[static_cast<size_t>(i)] = '0';
      } else {
        ++kept[static_cast<size_t>(i)];
        break;
      }
    }
    // The carry ran through nines only, so the number gains a digit: 999.96 keeps 9999, which
    // turns into 0000 and then 10000, read as 1000.0.
    if (i < 0) {
      kept.insert(0, "1");
      ++intDigits;
    }
  }
  // Drop leading zeros of the integral part, keeping at least one digit.
  std::string whole = kept.substr(0, static_cast<size_t>(intDigits));
  const size_t nz = whole.find_first_not_of('0');
  whole = nz == std::string::npos ? "0" : whole.substr(nz);
  return whole + "." + kept.substr(static_cast<size_t>(intDigits), 1);
}
}  // namespace

// The rows run from the largest limit down, so the first match gives the largest fitting unit:
// 1500 becomes "1.5 K" and 2000000 becomes "2.0 M". Values below 1000, negative ones included, are
// written in full.
std::string PlayDatas::MinifyLong(int64_t value) {
  struct Row {
    int64_t limit;
    const char* suffix;
  };
  static constexpr Row rows[] = {{1000000000000000000LL, " BB"}, {1000000000000000LL, " MB"}, {1000000000000LL, " KB"},
                                 {1000000000LL, " B"},           {1000000LL, " M"},           {1000LL, " K"}};
  for (const Row& r : rows)
    if (value >= r.limit) return OneDecimal(static_cast<double>(value) / static_cast<double>(r.limit)) + r.suffix;
  return std::to_string(value);
}

std::string PlayDatas::MoneyText(int64_t value) {
  std::string out(1, '$');
  out += MinifyLong(value);
  return out;
}

void PlayDatas::AddDestoryEnemyNum() { AddDestoryEnemyNumOfPrg(1); }

void PlayDatas::AddDestoryEnemyNumOfPrg(int64_t lPrgNum) {
  // Progress made while the count is stopped is dropped, not saved up for later.
  if (bStopDestoryEnemyNumAdd) return;
  // Saturates instead of wrapping: the fill only has to reach the bar's target, and a count near the
  // 64-bit limit (a damaged save) must not overflow.
  if (__builtin_add_overflow(lDestoryEnemyNum, lPrgNum, &lDestoryEnemyNum))
    lDestoryEnemyNum = lPrgNum > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

void PlayDatas::StopAddDestoryEnemyNum() { bStopDestoryEnemyNumAdd = true; }

// Resetting here rather than on stopping keeps the last count readable in between.
void PlayDatas::StartAddDestoryEnemyNum() {
  lDestoryEnemyNum = 0;
  bStopDestoryEnemyNumAdd = false;
}

// A negative amount lowers the balance, and nothing here holds it at zero, so the caller has to
// check that the money suffices.
void PlayDatas::AddAllMoney(int64_t lInMoney) {
  // Saturating add: the cap sits 10^18 below the 64-bit limit, but a huge amount must not wrap either.
  if (lInMoney > 0 && lAllMoney > INT64_MAX - lInMoney) lAllMoney = lMaxLongValue;
  else lAllMoney += lInMoney;
  if (lAllMoney >= lMaxLongValue) lAllMoney = lMaxLongValue;
  showMoney();
}

bool PlayDatas::CheckGrowEnemyRoundHaveBigEnemy(const Vector3& vecPos) const {
  const int layer = LayerMask::NameToLayer("BigEnemy");
  // An unknown layer counts as no enemy near; a shift by a negative number would be undefined.
  if (layer < 0) return false;
  return Physics::CheckBox(vecPos, Vector3(0.5f), Quat::Identity(), 1 << layer);
}

// The counterpart of the check above, with a much larger box: 3.2 against 0.5 on each axis.
bool PlayDatas::CheckBigEnemyRoundHaveGrowEnemy(const Vector3& vecPos) const {
  const int layer = LayerMask::NameToLayer("GrowEnemy");
  if (layer < 0) return false;
  return Physics::CheckBox(vecPos, Vector3(3.2f), Quat::Identity(), 1 << layer);
}

// Reads the limits at the moment of the draw, so tables replaced later only affect the next draw.
void PlayDatas::ResetCoinNeedKillEnemy() {
  const BalanceTables& t = BalanceTables::Current();
  lCoinNeedKillEnemy = Random::Range(t.coinEnemyKillsMin, t.coinEnemyKillsMax);
}

void PlayDatas::ResetMoneyX5NeedKillEnemy() {
  const BalanceTables& t = BalanceTables::Current();
  lMoneyX5NeedKillEnemy = Random::Range(t.fiveMoneyEnemyKillsMin, t.fiveMoneyEnemyKillsMax);
}
