#include "core/PlayDatas.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/audio.h"
#include "engine/physics.h"
#include "engine/random.h"

const int64_t PlayDatas::lTowerNeedMoney[51] = {100LL,
                                                2976LL,
                                                4731LL,
                                                7192LL,
                                                10788LL,
                                                21577LL,
                                                34091LL,
                                                64433LL,
                                                99228LL,
                                                163726LL,
                                                253775LL,
                                                408578LL,
                                                731356LL,
                                                1411517LL,
                                                2413695LL,
                                                3644680LL,
                                                7034232LL,
                                                11817510LL,
                                                23162321LL,
                                                38449453LL,
                                                75360928LL,
                                                119070267LL,
                                                189321725LL,
                                                293448674LL,
                                                513535181LL,
                                                837062345LL,
                                                1489970974LL,
                                                2652148334LL,
                                                4535173652LL,
                                                8979643832LL,
                                                17510305473LL,
                                                32394065125LL,
                                                49562919642LL,
                                                82274446606LL,
                                                134107347968LL,
                                                207866389350LL,
                                                315956911813LL,
                                                477094936838LL,
                                                782435696414LL,
                                                1377086825690LL,
                                                2162026316333LL,
                                                3372761053480LL,
                                                5868604233055LL,
                                                10446115534839LL,
                                                17758396409227LL,
                                                29301354075225LL,
                                                47468193601864LL,
                                                72151654274834LL,
                                                117607196467980LL,
                                                214045097571724LL,
                                                355314861969062LL};

const int64_t PlayDatas::lTowerPower[51] = {
    8LL,           15LL,           24LL,          33LL,          53LL,          107LL,
    158LL,         261LL,          386LL,         689LL,         996LL,         1623LL,
    2636LL,        5823LL,         8624LL,        14391LL,       26791LL,       39288LL,
    88216LL,       152334LL,       241148LL,      371892LL,      697785LL,      858088LL,
    1731359LL,     2291742LL,      4311300LL,     6984198LL,     12070754LL,    21285245LL,
    37899903LL,    75171605LL,     100037869LL,   171028331LL,   360838102LL,   468205434LL,
    697891503LL,   747112231LL,    1278142127LL,  2072195267LL,  2915723426LL,  6704723520LL,
    11277996675LL, 12464543245LL,  31788229708LL, 32331069461LL, 61188141836LL, 69952921234LL,
    78624077581LL, 318075151108LL, 394654004552LL};

const float PlayDatas::fTowerSpeed[50] = {0.50f, 0.48f, 0.43f, 0.50f, 0.50f, 0.48f, 0.45f, 0.47f, 0.46f, 0.45f,
                                          0.45f, 0.45f, 0.42f, 0.44f, 0.38f, 0.34f, 0.34f, 0.39f, 0.39f, 0.34f,
                                          0.32f, 0.37f, 0.32f, 0.34f, 0.29f, 0.29f, 0.31f, 0.32f, 0.23f, 0.25f,
                                          0.26f, 0.29f, 0.21f, 0.22f, 0.23f, 0.26f, 0.19f, 0.20f, 0.15f, 0.18f,
                                          0.16f, 0.16f, 0.21f, 0.19f, 0.17f, 0.11f, 0.11f, 0.10f, 0.09f, 0.08f};

const int32_t PlayDatas::nBuyTowerNeedCoin[50] = {5,  7,  9,  11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31, 33,  35, 37,
                                                  39, 41, 43, 45, 47, 49, 51, 53, 55, 57, 59, 61, 63, 65, 67,  69, 71,
                                                  73, 75, 77, 79, 81, 83, 85, 87, 89, 91, 93, 95, 97, 99, 101, 103};

const float PlayDatas::fTowerPowerUIUse[51] = {
    1.50f,  1.88f,  3.48f,  4.85f,  6.46f,  8.47f,  9.95f,  11.60f, 13.08f, 14.87f, 16.31f, 17.94f, 19.57f,
    21.78f, 23.26f, 24.93f, 26.79f, 28.25f, 30.50f, 32.23f, 33.81f, 35.35f, 37.23f, 38.46f, 40.47f, 41.80f,
    43.68f, 45.30f, 47.03f, 48.79f, 50.57f, 52.56f, 53.89f, 55.60f, 57.71f, 59.00f, 60.49f, 61.56f, 63.27f,
    64.90f, 66.30f, 68.60f, 70.28f, 71.39f, 73.94f, 74.96f, 76.85f, 77.99f, 79.12f, 83.16f, 84.40f};

void PlayDatas::Awake() {
  _instance = this;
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
  if (!readSaved(saved)) {
    Debug::LogError("PlayDatas::InitAll: the save store is not in the scene");
    return;
  }
  nChooseTowerIndex = saved.chooseTowerIndex;
  lAllMoney = saved.money;
  lDestoryEnemyNum = saved.coinPrg;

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
  fOffer = nOfferUpLevel < 1 ? 1.0f : static_cast<float>(nOfferUpLevel) * -0.02f + 1.0f;

  bIsVolume = saved.volume;
  AudioListener::volume = bIsVolume ? 1.0f : 0.0f;
  bIsShadow = saved.shadow;
  showSettings();

  fEnemyMoveSpeedTime = 1.0f;
}

void PlayDatas::DelForListEnemy(int nListIndex, GameObject* tranEnemy) {
  if (nListIndex < 0 || nListIndex >= kLaneCount) return;
  auto& lane = lstTranLine[static_cast<size_t>(nListIndex)];
  auto it = std::find(lane.begin(), lane.end(), tranEnemy);
  if (it != lane.end()) lane.erase(it);
}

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
  if (!chosen.empty()) fEnemyMoveSpeedTime = (chosen.front()->transform()->position().z - 7.5f) / 54.0f;
}

void PlayDatas::ResetEnemyMoveSpeedTime() { fEnemyMoveSpeedTime = 1.0f; }

namespace {
// Formats x (>= 1) with one decimal the way a "0.0" number pattern does: 15 significant digits first,
// then the last kept digit rounded half away from zero.
std::string OneDecimal(double x) {
  char buf[64];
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
  if (bStopDestoryEnemyNumAdd) return;
  // Saturates instead of wrapping: the fill only has to reach the bar's target, and a count near the
  // 64-bit limit (a damaged save) must not overflow.
  if (__builtin_add_overflow(lDestoryEnemyNum, lPrgNum, &lDestoryEnemyNum))
    lDestoryEnemyNum = lPrgNum > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

void PlayDatas::StopAddDestoryEnemyNum() { bStopDestoryEnemyNumAdd = true; }

void PlayDatas::StartAddDestoryEnemyNum() {
  lDestoryEnemyNum = 0;
  bStopDestoryEnemyNumAdd = false;
}

void PlayDatas::AddAllMoney(int64_t lInMoney) {
  // Saturating add: the cap sits 10^18 below the 64-bit limit, but a huge amount must not wrap either.
  if (lInMoney > 0 && lAllMoney > INT64_MAX - lInMoney) lAllMoney = lMaxLongValue;
  else lAllMoney += lInMoney;
  if (lAllMoney >= lMaxLongValue) lAllMoney = lMaxLongValue;
  showMoney();
}

bool PlayDatas::CheckGrowEnemyRoundHaveBigEnemy(const Vector3& vecPos) const {
  const int layer = LayerMask::NameToLayer("BigEnemy");
  if (layer < 0) return false;
  return Physics::CheckBox(vecPos, Vector3(0.5f), Quat::Identity(), 1 << layer);
}

bool PlayDatas::CheckBigEnemyRoundHaveGrowEnemy(const Vector3& vecPos) const {
  const int layer = LayerMask::NameToLayer("GrowEnemy");
  if (layer < 0) return false;
  return Physics::CheckBox(vecPos, Vector3(3.2f), Quat::Identity(), 1 << layer);
}

void PlayDatas::ResetCoinNeedKillEnemy() { lCoinNeedKillEnemy = Random::Range(300, 700); }

void PlayDatas::ResetMoneyX5NeedKillEnemy() { lMoneyX5NeedKillEnemy = Random::Range(1500, 2300); }
