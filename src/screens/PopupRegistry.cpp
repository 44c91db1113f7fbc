#include "screens/PopupRegistry.h"

#include "board/HebingParent.h"

namespace {

using Bot = PopupKind::BotChoice;
using Reward = ADSManager::rewardType;

void GrantRandomBox4() {
  if (PlayUI::_instance) PlayUI::_instance->GetRandomBox4();
}
void GrantX2Coin() {
  if (PlayUI::_instance) PlayUI::_instance->GetX2Coin();
}
void GrantChanceLevelUp() {
  if (HebingParent::_instance) HebingParent::_instance->ChanceLevelupTowerADSOK();
}
void FailChanceLevelUp() {
  if (HebingParent::_instance) HebingParent::_instance->ChanceLevelUpTowerADSFailed();
}

const std::array<PopupKind, PopupRegistry::kCount> kPopups = {{
    {"box",
     "BoxPopup",
     true,
     false,
     &PlayUI::objGetBoxUIParent,
     {"ads", &PlayUI::btnBoxX4},
     {"free", &PlayUI::btnBox1},
     Bot::AdvertWhenTouchable,
     Reward::GetRandomBox,
     {"GetRandomBox4", GrantRandomBox4},
     {}},
    {"chance",
     "ChanceLevelPopup",
     true,
     false,
     &PlayUI::objChanceLevelParent,
     {"ads", &PlayUI::btnAdsTowerLevelup},
     {"back", &PlayUI::btnChanceLevelUpBack},
     Bot::AdvertWhenVideoReady,
     Reward::ChanceLevelUpTower,
     {"ChanceLevelupTowerADSOK", GrantChanceLevelUp},
     {"ChanceLevelUpTowerADSFailed", FailChanceLevelUp}},
    {"power",
     "DoublePowerPopup",
     true,
     false,
     &PlayUI::objAdsDoublePowerParent,
     {"ads", &PlayUI::btnAdsDoublePowerShowADS},
     {"close", &PlayUI::btnAdsDoublePowerClose},
     Bot::Advert,
     Reward::DoublePower,
     {},
     {}},
    {"speed",
     "DoubleSpeedPopup",
     true,
     false,
     &PlayUI::objAdsDoubleSpeedParent,
     {"ads", &PlayUI::btnAdsDoubleSpeedShowADS},
     {"close", &PlayUI::btnAdsDoubleSpeedClose},
     Bot::Advert,
     Reward::DoubleSpeed,
     {},
     {}},
    {"five",
     "MoneyFivePopup",
     true,
     true,
     &PlayUI::objMoneyFiveX5Parent,
     {"ads", &PlayUI::btnMoneyFiveX5ADS},
     {"close", &PlayUI::btnMoneyFiveX5Close},
     Bot::Advert,
     Reward::MoneyFiveX5Time,
     {},
     {}},
    {"coin",
     "CoinPopup",
     true,
     false,
     &PlayUI::objGetCoinUIParent,
     {"two", &PlayUI::btnCoinX2},
     {"one", &PlayUI::btnCoin1},
     Bot::AdvertWhenTouchable,
     Reward::DoubleCoin,
     {"GetX2Coin", GrantX2Coin},
     {}},
}};

bool Shown(const GameObject* g) { return g && g->activeInHierarchy(); }

}  // namespace

const std::array<PopupKind, PopupRegistry::kCount>& PopupRegistry::All() { return kPopups; }

const PopupKind* PopupRegistry::Find(std::string_view kind) {
  for (const PopupKind& p : kPopups)
    if (kind == p.kind) return &p;
  return nullptr;
}

size_t PopupRegistry::IndexOf(const PopupKind& popup) {
  for (size_t i = 0; i < kPopups.size(); ++i)
    if (&kPopups[i] == &popup) return i;
  return kCount;
}

std::string PopupRegistry::UIName(const PopupKind& popup, const PopupKind::Button& button) {
  return std::string("popup/") + popup.kind + "/" + button.name;
}

const PopupKind* PopupRegistry::OpenOn(const PlayUI& ui) {
  for (const PopupKind& p : kPopups)
    if (p.overOthers && Shown(ui.*p.root)) return &p;
  for (const PopupKind& p : kPopups)
    if (!p.overOthers && Shown(ui.*p.root)) return &p;
  return nullptr;
}
