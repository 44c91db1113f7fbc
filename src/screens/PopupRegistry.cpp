/*
 * Holds the fixed table of offer popups and the lookups over it. Small adapter functions turn the
 * table's plain function pointers into calls on PlayUI or the merge board, so data alone decides
 * what a button press or a video's outcome does. Entries are identified by address and by
 * position, so callers pass references to them and do not copy them.
 */
#include "screens/PopupRegistry.h"

#include "board/HebingParent.h"
#include "screens/PlayUI.h"

namespace {

using Bot = PopupKind::BotChoice;
using Reward = ADSManager::rewardType;

// Grants take no arguments, so they reach their target through its instance pointer and do nothing
// when the target is gone.
void GrantRandomBox4() {
  if (PlayUI::_instance) PlayUI::_instance->GetRandomBox4();
}
void GrantX2Coin() {
  if (PlayUI::_instance) PlayUI::_instance->GetX2Coin();
}
void GrantChanceLevelUp() {
  if (HebingParent::_instance) HebingParent::_instance->ChanceLevelupTowerADSOK();
}
// A skipped video still has to place the tower already paid for, so this entry alone has a call
// for that outcome.
void FailChanceLevelUp() {
  if (HebingParent::_instance) HebingParent::_instance->ChanceLevelUpTowerADSFailed();
}

// The presses that do more than close or ask for a video are PlayUI's own operations.
void BoxFree(PlayUI& ui, const PopupKind&) { ui.OnGetBox1(); }
void ChanceAdvert(PlayUI& ui, const PopupKind&) { ui.OnChanceLevelUpTower(); }
void ChanceBack(PlayUI& ui, const PopupKind&) { ui.OnChanceLevelUpBack(); }
void PowerAdvert(PlayUI& ui, const PopupKind&) { ui.OnAdsDoublePowerShowADS(); }
void SpeedAdvert(PlayUI& ui, const PopupKind&) { ui.OnAdsDoubleSpeedShowADS(); }
void FiveAdvert(PlayUI& ui, const PopupKind&) { ui.OnMoneyFiveX5ADS(); }
void CoinTwo(PlayUI& ui, const PopupKind&) { ui.OnGetX2Coin(); }
void CoinOne(PlayUI& ui, const PopupKind&) { ui.OnGet1Coin(); }

// The position of an entry is also its index in PlayUI's parts and in the opening tallies, so
// reordering shifts both. PlayUI looks up these keys and uses the result unchecked: renaming one
// here means changing it there too.
const std::array<PopupKind, PopupRegistry::kCount> kPopups = {{
    {"box",
     "BoxPopup",
     true,
     false,
     {"ads", PopupRegistry::CloseAndAskRewarded},
     {"free", BoxFree},
     Bot::AdvertWhenTouchable,
     Reward::GetRandomBox,
     {"GetRandomBox4", GrantRandomBox4},
     {}},
    {"chance",
     "ChanceLevelPopup",
     true,
     false,
     {"ads", ChanceAdvert},
     {"back", ChanceBack},
     Bot::AdvertWhenVideoReady,
     Reward::ChanceLevelUpTower,
     {"ChanceLevelupTowerADSOK", GrantChanceLevelUp},
     {"ChanceLevelUpTowerADSFailed", FailChanceLevelUp}},
    {"power",
     "DoublePowerPopup",
     true,
     false,
     {"ads", PowerAdvert},
     {"close", PopupRegistry::Close},
     Bot::Advert,
     Reward::DoublePower,
     {},
     {}},
    {"speed",
     "DoubleSpeedPopup",
     true,
     false,
     {"ads", SpeedAdvert},
     {"close", PopupRegistry::Close},
     Bot::Advert,
     Reward::DoubleSpeed,
     {},
     {}},
    {"five",
     "MoneyFivePopup",
     true,
     true,
     {"ads", FiveAdvert},
     {"close", PopupRegistry::Close},
     Bot::Advert,
     Reward::MoneyFiveX5Time,
     {},
     {}},
    {"coin",
     "CoinPopup",
     true,
     false,
     {"two", CoinTwo},
     {"one", CoinOne},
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

// Compares addresses, not contents, so a copy of an entry gives kCount.
size_t PopupRegistry::IndexOf(const PopupKind& popup) {
  for (size_t i = 0; i < kPopups.size(); ++i)
    if (&kPopups[i] == &popup) return i;
  return kCount;
}

// The advert button of the coin popup gives "popup/coin/two".
std::string PopupRegistry::UIName(const PopupKind& popup, const PopupKind::Button& button) {
  return std::string("popup/") + popup.kind + "/" + button.name;
}

const PopupKind* PopupRegistry::OpenOn(const PlayUI& ui) {
  auto shown = [&ui](const PopupKind& p) {
    const PlayUI::PopupParts* parts = ui.Parts(p.kind);
    return parts && Shown(parts->root);
  };
  // Two passes put the popup that opens over others first: with "box" and "five" both shown the
  // answer is "five", although "box" comes earlier in the table.
  for (const PopupKind& p : kPopups)
    if (p.overOthers && shown(p)) return &p;
  for (const PopupKind& p : kPopups)
    if (!p.overOthers && shown(p)) return &p;
  return nullptr;
}

void PopupRegistry::Close(PlayUI& ui, const PopupKind& popup) { ui.Close(popup); }

void PopupRegistry::CloseAndAskRewarded(PlayUI& ui, const PopupKind& popup) {
  ADSManager* ads = ADSManager::_instance;
  // Without an advert to show at this moment the popup stays open, its advert button greyed, so
  // what it offers is not lost: the other button still gives it.
  if (!ads || !ads->GetVideoReady()) {
    // This also switches off the button's collider, so it takes no further presses.
    ui.ShowAdvertLook(popup, false);
    return;
  }
  // The popup is gone before the video starts, so a reward used with this press must not depend on
  // it being open.
  ui.Close(popup);
  ads->rewardtype = popup.reward;
  ads->ShowRewardedVideo();
}
