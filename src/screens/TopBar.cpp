/*
 * Shows the player's coins and money, comparing each value with the last one drawn so that text is
 * built only on a change. Money is compared on every visible frame, coins when the poll timer runs
 * out.
 */
#include "screens/TopBar.h"

#include <string>

#include "core/PlayDatas.h"
#include "engine/particles.h"
#include "engine/tween.h"
#include "engine/ui.h"
#include "save/MyDataManager.h"

void TopBar::Awake() { _instance = this; }

void TopBar::OnDestroy() {
  if (_instance == this) _instance = nullptr;
}

void TopBar::CoinText(int64_t coins, std::string& out) { out = std::to_string(coins < 0 ? 0 : coins); }

void TopBar::MoneyText(int64_t money, std::string& out) { out = PlayDatas::MoneyText(money); }

void TopBar::Update() {
  if (!ParticleSimulator::visualSimulation()) return;
  ShowMoney();
  // Unscaled time keeps the poll going while the game's time scale is zero.
  sinceCoinPoll_ += Time::unscaledDeltaTime();
  if (sinceCoinPoll_ >= fCoinPoll) Refresh();
}

void TopBar::Refresh() {
  sinceCoinPoll_ = 0.0f;
  const int64_t coins = MyDataManager::_instance ? MyDataManager::_instance->GetCoin() : 0;
  // The shown value starts at -1, so a first reading of 0 is drawn too.
  if (lblCoin && coins != shownCoin_) {
    shownCoin_ = coins;
    CoinText(coins, scratch_);
    lblCoin->SetText(scratch_);
  }
  ShowMoney();
}

void TopBar::ShowMoney() {
  if (lblMoney && PlayDatas::lAllMoney != shownMoney_) {
    shownMoney_ = PlayDatas::lAllMoney;
    MoneyText(shownMoney_, scratch_);
    lblMoney->SetText(scratch_);
  }
}

void TopBar::PulseMoney() {
  if (!tranMoneyPulse) return;
  // Ends a running swell and resets the scale, so quick pick-ups do not add up.
  Tweens::Kill(tranMoneyPulse);
  tranMoneyPulse->SetLocalScale(Vector3(1.0f));
  DOScale(tranMoneyPulse, fPulseScale, fPulseTime * 0.5f).SetEase(Ease::OutQuad).SetLoops(2, LoopType::Yoyo);
}
