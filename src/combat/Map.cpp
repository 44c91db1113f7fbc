/*
 * Writes money and prices to labels, runs the timed five-fold boost and takes the random hazard's
 * cut. The labels change only when ShowMoney or ShowBuyTowerMoney is called, so code that changes
 * the total must call them. PlayFiveMoneyEFX sets the shared PlayDatas flag and schedules
 * StopFiveMoney, which clears it. Awake has to run first, because it registers the name under
 * which that stop is scheduled.
 */
#include "combat/Map.h"

#include <string>

#include "core/CappedMath.h"
#include "combat/CombatStats.h"
#include "core/PlayDatas.h"
#include "engine/particles.h"
#include "engine/text3d.h"
#include "engine/tween.h"
#include "save/MyDataManager.h"

namespace {
void SetLabel(TextMesh* label, const char* prefix, int64_t value) {
  if (!label) return;
  label->text.assign(prefix);
  label->text += PlayDatas::MinifyLong(value);
}
}  // namespace

void Map::Awake() {
  _instance = this;
  if (tranRandomDelChoose) tranRandomDelChoose->gameObject->SetActive(false);
  vecDelRandomStartPos = Vector3(0.0f, 0.0f, -0.6f);
  RegisterCall("StopFiveMoney", [this] { StopFiveMoney(); });
}

void Map::OnDestroy() {
  // Only the current instance clears the pointer, so a late destroy cannot wipe out a newer Map.
  if (_instance == this) _instance = nullptr;
}

void Map::InitAll() {
  ShowBuyTowerMoney();
  ShowMoney();
}

void Map::ShowMoney() { SetLabel(textMoney, "$", PlayDatas::lAllMoney); }

void Map::ShowBuyTowerMoney() {
  if (!MyDataManager::_instance) return;
  SetLabel(textBuyTowerMoney, "$", MyDataManager::_instance->GetLstBuyTowerMoney(PlayDatas::nChooseTowerIndex));
}

void Map::PlayNoMoneyAudioEFX() { playNoMoneyCue(); }

void Map::PlayFiveMoneyEFX() {
  PlayDatas::bIsFiveMoney = true;
  ++CombatStats::fiveMoneyStarts;
  if (psFiveMoney) {
    psFiveMoney->Stop();
    psFiveMoney->Clear();
    psFiveMoney->Play();
  }
  playFiveMoneyScreenEFX();
  // A stop still pending from an earlier boost would cut this one short.
  CancelInvoke("StopFiveMoney");
  Invoke("StopFiveMoney", fFiveMoneyTime);
  fiveMoneyEndsAt_ = Time::time() + fFiveMoneyTime;
  showFiveMoneyOffer();
}

// Replaces the pending stop; the time left is not added. With 10 seconds left and fADSMoneyX5Time
// at 45, the boost ends 45 seconds from now.
void Map::ResetMoneyX5Time() {
  CancelInvoke("StopFiveMoney");
  Invoke("StopFiveMoney", fADSMoneyX5Time);
  fiveMoneyEndsAt_ = Time::time() + fADSMoneyX5Time;
}

float Map::fiveMoneyRemaining() const {
  if (!PlayDatas::bIsFiveMoney) return 0.0f;
  const float left = fiveMoneyEndsAt_ - Time::time();
  return left > 0.0f ? left : 0.0f;
}

void Map::StopFiveMoney() {
  PlayDatas::bIsFiveMoney = false;
  if (psFiveMoney) {
    psFiveMoney->Stop();
    psFiveMoney->Clear();
  }
  stopFiveMoneyScreenEFX();
}

Vector3 Map::GetRandomDelMoneyPos() const {
  return textMoney ? textMoney->transform->position() : transform->position();
}

void Map::RndChooseDelMoney() {
  if (tranRandomDelChoose) tranRandomDelChoose->gameObject->SetActive(true);
  // Takes a fifth, cut to a whole number: 1003 loses 200 and leaves 803.
  const int64_t loss = capped::TruncToLong(static_cast<float>(PlayDatas::lAllMoney) * 0.2f);
  PlayDatas::lAllMoney -= loss;
  if (PlayDatas::lAllMoney < 0) PlayDatas::lAllMoney = 0;
  if (tranRandomDelChoose) tranRandomDelChoose->SetLocalPosition(vecDelRandomStartPos);
  SetLabel(textRandomDelChoose, "-", loss);
  if (tranRandomDelChoose)
    DOLocalMoveZ(tranRandomDelChoose, -2.0f, 1.2f).OnComplete([this] { DisableRandomDelChoose(); });
  ShowMoney();
}

void Map::DisableRandomDelChoose() {
  if (tranRandomDelChoose) tranRandomDelChoose->gameObject->SetActive(false);
}
