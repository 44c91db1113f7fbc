/*
 * Fills the menu from the save store and the play state when it opens, and turns button taps into
 * changes of both. SetMenuUIAll writes the widgets while the menu may still be hidden, so OnEnable
 * finishes the scroll that needs a visible list. Handlers check that the action is possible,
 * change the store, then refresh the play copies, the board or enemy objects and the labels they
 * touched. Advert handlers only record what the reward is and start the video. Prices and face
 * colours cached at opening are used by later taps, so the loading step has to come first.
 */
#include "screens/MenuUI.h"

#include <algorithm>

#include "ads/ADSManager.h"
#include "audio/MyAudioManager.h"
#include "board/BuyTowerPosTowerManager.h"
#include "board/DizuoParent.h"
#include "board/HebingParent.h"
#include "combat/EnemyCreater.h"
#include "combat/Map.h"
#include "core/ModalScreen.h"
#include "core/PlayDatas.h"
#include "core/PoolNames.h"
#include "core/UIManager.h"
#include "effects/BGLight.h"
#include "engine/audio.h"
#include "engine/particles.h"
#include "engine/ui.h"
#include "save/MyDataManager.h"

namespace {

// Indexed by BandOf, in step with colLevelBG and sprLevel, so all three need one entry per band.
constexpr const char* kBandSprites[5] = {"Lv1-9", "Lv10-19", "Lv20-29", "Lv30-39", "Lv40-50"};
constexpr int kMaxTrackLevel = MyDataManager::kMaxUpgradeLevel;

// These helpers skip null widgets, so a scene that lacks one loses only that part of the display.
void Show(GameObject* g, bool on) {
  if (g) g->SetActive(on);
}

void SetText(UILabel* l, const std::string& s) {
  if (l) l->SetText(s);
}

// Keeps the widget's own alpha: the alpha of the colour passed in is ignored, so tinting never
// disturbs a fade.
void SetColor(UIWidget* w, const Color& c) {
  if (w) w->color = Color(c.r, c.g, c.b, w->color.a);
}

void SetCollider(GameObject* g, bool on) {
  if (!g) return;
  if (auto* c = g->GetComponent<UIBoxCollider>()) c->SetEnabled(on);
}

/// The level index carried in a button's name ("1" .. "50"), or -1.
int LevelIndexOf(const GameObject* obj) {
  if (!obj) return -1;
  const std::string& n = obj->name;
  // The length limit and the digits-only test keep std::stoi from throwing on an odd name.
  if (n.empty() || n.size() > 3 || !std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return -1;
  // "1" gives 0 and "50" gives 49; "0" or "51" passes the digit test but falls outside the range
  // and gives -1.
  const int k = std::stoi(n) - 1;
  return k >= 0 && k < MenuUI::kLevels ? k : -1;
}

// Six levels to a band: 6 gives 5 / 6 = 0, 7 gives 6 / 6 = 1, and 30 gives 29 / 6 = 4. Anything
// above 30 is held in band 4, which keeps the five-entry tables in bounds; below 1 there is no
// band and callers must handle -1.
int BandOf(int64_t level) { return level < 1 ? -1 : static_cast<int>(std::min<int64_t>(level, 30) - 1) / 6; }

/// Price of the next level of a track at level n.
int32_t TrackPrice(int32_t n) { return 5 * n + 5; }

}  // namespace

// With h = 10, rows 0 to 5 can be chosen, 6 is bought by advert, 7 and 8 by coins, and 9 upwards
// show the lock, including the unlocked 9 and 10. The first test keeps index 0 choosable when h is
// small: h = 3 gives choose for 0, coins for 1 and locks from 2 on.
MenuUI::Row MenuUI::RowFor(int k, int h) {
  if (k == 0) return Row::Choose;
  if (k < h - 4) return Row::Choose;
  if (k == h - 2 || k == h - 3) return Row::Coin;
  if (k == h - 4) return Row::Ads;
  return Row::Lock;
}

const char* MenuUI::RowName(Row r) {
  switch (r) {
    case Row::Choose: return "choose";
    case Row::Coin: return "coin";
    case Row::Ads: return "ads";
    case Row::Lock: return "lock";
  }
  return "lock";
}

const char* MenuUI::TabName(Tab t) {
  switch (t) {
    case Tab::Tower: return "tower";
    case Tab::User: return "user";
    case Tab::Setting: return "settings";
    case Tab::None: return "none";
  }
  return "none";
}

void MenuUI::Awake() {
  _instance = this;
  rowsShown_.fill(Row::Lock);
  // The same rows RowFor gives for h = 0, so rowsShown() makes sense before the first opening.
  rowsShown_[0] = Row::Choose;
  auto on = [](GameObject* b, auto fn) {
    if (b) UIButton::Get(b)->AddOnClick(fn);
  };
  on(btnBack, [this](GameObject* o) { OnBack(o); });
  on(btnTower, [this](GameObject* o) { OnTower(o); });
  on(btnUser, [this](GameObject* o) { OnUser(o); });
  on(btnSetting, [this](GameObject* o) { OnSetting(o); });
  // The choose array sets the length; the coin and advert arrays may be shorter. These handlers
  // find their level through the button's name, so renaming a button breaks it.
  for (size_t i = 0; i < btnChooseTower.size(); ++i) {
    on(btnChooseTower[i], [this](GameObject* o) { OnChooseTower(o); });
    if (i < btnCoinBuyTower.size()) on(btnCoinBuyTower[i], [this](GameObject* o) { OnCoinBuyTower(o); });
    if (i < btnADSBuyTower.size()) on(btnADSBuyTower[i], [this](GameObject* o) { OnADSBuyTower(o); });
  }
  // Locks take their level from the captured index, not from a name, and only those that already
  // carry a UIButton react to taps.
  for (size_t i = 0; i < objLock.size(); ++i)
    if (objLock[i] && objLock[i]->GetComponent<UIButton>())
      on(objLock[i], [this, i](GameObject*) { OnLockedRow(static_cast<int>(i)); });
  on(btnUpgrade, [this](GameObject* o) { OnUpgrade(o); });
  on(btnDowngrade, [this](GameObject* o) { OnDowngrade(o); });
  on(btnPowerUp, [this](GameObject* o) { OnPowerUpgrade(o); });
  on(btnSpeedUp, [this](GameObject* o) { OnSpeedUpgrade(o); });
  on(btnOfferUp, [this](GameObject* o) { OnOfferUpgrade(o); });
  on(btnVolume, [this](GameObject* o) { OnVolume(o); });
  on(btnShadow, [this](GameObject* o) { OnShadow(o); });
  on(btnAway, [this](GameObject* o) { OnAway(o); });
  // The string has to match the one PlayLevelUpEffect passes to Invoke and CancelInvoke.
  RegisterCall("CloseUpgradedAllObjs", [this] { CloseUpgradedAllObjs(); });
  // Done last, once every handler is wired; the menu stays hidden until it is opened.
  gameObject->SetActive(false);
}

void MenuUI::OnDestroy() {
  // A newer menu may already have taken the slot, so only this object's own registration is
  // cleared.
  if (_instance == this) _instance = nullptr;
}

void MenuUI::Click() {
  if (MyAudioManager* a = MyAudioManager::_instance) a->Spawn2DAudioNoloop(PoolNames::AudioNoLoop, a->audioUIClick);
}

MenuUI::Tab MenuUI::tabShown() const {
  // The tables keep their own active flags while the menu is hidden, so the menu's flag has to be
  // tested first.
  if (!gameObject->activeSelf()) return Tab::None;
  if (uiTowerTable && uiTowerTable->activeSelf()) return Tab::Tower;
  if (uiUserTable && uiUserTable->activeSelf()) return Tab::User;
  if (uiSettingTable && uiSettingTable->activeSelf()) return Tab::Setting;
  return Tab::None;
}

// --------------------------------------------------------------------------------------------------
// Opening, tabs, back

void MenuUI::SetMenuUIAll() {
  // LoadIconState comes before LoadAdsButtonState, which writes the price labels of the choosable
  // rows again, and it also puts the menu back on the tower tab at each opening.
  ShowCoin();
  LoadIconState();
  LoadUpgradeUIData();
  LoadAdsButtonState();
  LoadUpgradeData();
  ShowAwaySetting();
  // Removes a notice left over from the last time the menu was open.
  if (objBoardFull) objBoardFull->SetActive(false);
  // The list's extent is only known while it is shown: a menu about to open scrolls as it opens.
  if (gameObject->activeInHierarchy()) ScrollToChosen();
  else scrollPending_ = true;
}

void MenuUI::OnEnable() {
  // Only an opening prepared by SetMenuUIAll scrolls; being enabled again for another reason
  // leaves the list where it is.
  if (!scrollPending_) return;
  scrollPending_ = false;
  ScrollToChosen();
}

void MenuUI::ScrollToChosen() {
  // A pitch of zero, the default, means the list has not been laid out for scrolling.
  if (!pnlTowerList || fRowPitch <= 0.0f) return;
  // The distance below is measured from the top of the list, so the panel must be back there
  // first.
  pnlTowerList->ResetScroll();
  const MyDataManager* data = MyDataManager::_instance;
  // The stored index is clamped, so an out-of-range value still leads to a real row.
  const int k = std::clamp(data ? data->GetChooseTowerIndex() : 0, 0, kLevels - 1);
  const float window = pnlTowerList->baseClipRegion.w;
  // A row that shows whole from the top stays there; a lower one is brought to the middle (the
  // panel stops at the end of the list).
  const float rowBottom = fRowPitch * static_cast<float>(k + 1);
  // With a pitch of 100 and a window of 600, row 5 ends at 600 and needs no scroll; row 9 ends at
  // 1000, so its centre at 950 is moved to the middle by scrolling 950 - 300 = 650.
  if (rowBottom > window) pnlTowerList->Scroll({0.0f, fRowPitch * (static_cast<float>(k) + 0.5f) - window * 0.5f});
}

void MenuUI::ShowMoney() { SetText(lblMoney, PlayDatas::MoneyText(PlayDatas::lAllMoney)); }

void MenuUI::ShowCoin() {
  const MyDataManager* data = MyDataManager::_instance;
  SetText(lblCoin, std::to_string(data ? data->GetCoin() : 0));
}

void MenuUI::CloseAllTable() {
  Show(uiTowerTable, false);
  Show(uiUserTable, false);
  Show(uiSettingTable, false);
}

void MenuUI::OnTower(GameObject*) {
  CloseAllTable();
  Show(uiTowerTable, true);
}

void MenuUI::OnUser(GameObject*) {
  CloseAllTable();
  Show(uiUserTable, true);
}

void MenuUI::OnSetting(GameObject*) {
  CloseAllTable();
  Show(uiSettingTable, true);
}

void MenuUI::OnBack(GameObject*) {
  // Ends a level-up effect still running, so no particles are left over when the menu goes.
  if (psLevelUp) {
    psLevelUp->Stop(true);
    psLevelUp->Clear(true);
  }
  if (UIManager::_instance) UIManager::_instance->CloseAllUI();
}

// --------------------------------------------------------------------------------------------------
// Tower tab

void MenuUI::LoadIconState() {
  MyDataManager* data = MyDataManager::_instance;
  if (!data) return;
  for (size_t i = 0; i < sldPower.size() && i < static_cast<size_t>(kLevels); ++i) {
    // The bar is full at a value of 86.
    if (sldPower[i]) sldPower[i]->SetValue(PlayDatas::fTowerPowerUIUse[i] / 86.0f);
    // A smaller fTowerSpeed makes a longer bar: 0.52 gives 0, 0.26 gives 0.5 and 0 gives 1.
    if (i < sldSpeed.size() && sldSpeed[i]) sldSpeed[i]->SetValue((0.52f - PlayDatas::fTowerSpeed[i]) / 0.52f);
  }
  for (size_t k = 0; k < sprTowerIcon.size() && k < static_cast<size_t>(kLevels); ++k) {
    // A level past the end of the stored list counts as locked.
    const bool unlocked = k < data->lstBTowerLockState.size() && data->lstBTowerLockState[k];
    // A locked tower is tinted black, which leaves just its outline visible.
    if (sprTowerIcon[k]) SetColor(sprTowerIcon[k], unlocked ? Color(1.0f) : Color(0.0f, 0.0f, 0.0f, 1.0f));
    if (k < lblNeedMoney.size())
      SetText(lblNeedMoney[k],
              unlocked ? PlayDatas::MoneyText(data->GetLstBuyTowerMoney(static_cast<int32_t>(k))) : "None");
  }
  ReToggleChoose();
  RewriteCoinPrices();
  // Opens the table directly; the handler ignores its argument. The toggles below are set
  // separately and must point to the same tab.
  OnTower(nullptr);
  for (UIToggle* t : togTab)
    if (t) t->Set(false);
  if (!togTab.empty() && togTab[0]) togTab[0]->Set(true);
  ShowMoney();
}

void MenuUI::ReToggleChoose() {
  // All toggles go off before one goes on, so an earlier choice cannot stay lit beside the new
  // one.
  for (UIToggle* t : togChoose)
    if (t) t->Set(false);
  const MyDataManager* data = MyDataManager::_instance;
  const int k = data ? data->GetChooseTowerIndex() : 0;
  if (k >= 0 && static_cast<size_t>(k) < togChoose.size() && togChoose[static_cast<size_t>(k)])
    togChoose[static_cast<size_t>(k)]->Set(true);
  for (size_t i = 0; i < lblChoose.size(); ++i)
    SetText(lblChoose[i], static_cast<int>(i) == k ? textChosen : textChoose);
}

void MenuUI::RewriteCoinPrices() {
  const MyDataManager* data = MyDataManager::_instance;
  if (!data) return;
  // Rewrites every price from the store, so a caller need not know which one a purchase changed.
  for (size_t i = 0; i < lblBuyTowerNeedCoin.size() && i < data->lstNBuyTowerCoin.size(); ++i)
    SetText(lblBuyTowerNeedCoin[i], std::to_string(data->lstNBuyTowerCoin[i]));
}

void MenuUI::LoadAdsButtonState() {
  MyDataManager* data = MyDataManager::_instance;
  if (!data) return;
  // Ends as the highest unlocked index, not a count: with 0, 1 and 3 unlocked it is 3. Gaps are
  // passed over, and with nothing unlocked it stays 0.
  int h = 0;
  for (int k = 0; k < kLevels && static_cast<size_t>(k) < data->lstBTowerLockState.size(); ++k)
    if (data->lstBTowerLockState[static_cast<size_t>(k)]) h = k;
  // Only rows present in all four arrays are handled, so the loops can index these arrays without
  // further checks.
  const size_t n = std::min({btnChooseTower.size(), btnCoinBuyTower.size(), btnADSBuyTower.size(), objLock.size(),
                             static_cast<size_t>(kLevels)});
  // Every row starts as a plain lock, so the second pass only has to open the others and no button
  // survives from the previous opening.
  for (size_t k = 0; k < n; ++k) {
    Show(btnChooseTower[k], false);
    Show(btnCoinBuyTower[k], false);
    Show(btnADSBuyTower[k], false);
    Show(objLock[k], true);
  }
  const bool ready = ADSManager::_instance && ADSManager::_instance->GetVideoReady();
  for (size_t k = 0; k < n; ++k) {
    const int ki = static_cast<int>(k);
    const Row row = RowFor(ki, h);
    rowsShown_[k] = row;
    // Written for every row, though only locked ones show it. With h = 10, rows 9 and 10 get the
    // merge-only caption and 11 onwards the locked one.
    if (k < lblLock.size()) SetText(lblLock[k], ki <= h ? textMergeOnlyCaption : textLockCaption);
    if (row == Row::Lock) continue;
    Show(objLock[k], false);
    switch (row) {
      case Row::Choose:
        Show(btnChooseTower[k], true);
        // Row 0 keeps the text LoadIconState gave it.
        if (k > 0 && k < lblNeedMoney.size())
          SetText(lblNeedMoney[k], PlayDatas::MoneyText(data->GetLstBuyTowerMoney(ki)));
        break;
      case Row::Coin:
        Show(btnCoinBuyTower[k], true);
        if (k < lblBuyTowerNeedCoin.size())
          SetText(lblBuyTowerNeedCoin[k], std::to_string(data->GetLstBuyTowerCoin(ki)));
        break;
      case Row::Ads: {
        Show(btnADSBuyTower[k], true);
        const Color look = ready ? colorADSReadyBG : colorADSNotReadyBG;
        if (k < sprADSBG.size()) SetColor(sprADSBG[k], look);
        if (k < sprADSIcon.size()) SetColor(sprADSIcon[k], ready ? Color(1.0f) : colorADSNotReadyBG);
        if (k < lblADS.size()) SetColor(lblADS[k], ready ? Color(1.0f) : colorADSNotReadyBG);
        // The look and the collider change together, so a grey advert button takes no taps.
        SetCollider(btnADSBuyTower[k], ready);
        break;
      }
      case Row::Lock: break;
    }
  }
}

void MenuUI::OnChooseTower(GameObject* obj) {
  const int k = LevelIndexOf(obj);
  if (k < 0) return;
  // Both the play state and the store get the new index before the map's price and the tower on
  // the buy position are refreshed.
  PlayDatas::nChooseTowerIndex = k;
  if (MyDataManager* data = MyDataManager::_instance) data->SetChooseTowerIndex(k);
  ReToggleChoose();
  if (Map::_instance) Map::_instance->ShowBuyTowerMoney();
  if (BuyTowerPosTowerManager::_instance) BuyTowerPosTowerManager::_instance->CreateTowerInPos();
  Click();
}

// No board counts as no room, so a true result also means HebingParent::_instance can be used
// without another check.
bool MenuUI::BoardHasRoom() const { return HebingParent::_instance && HebingParent::_instance->HaveHebingPlace(); }

void MenuUI::OnCoinBuyTower(GameObject* obj) {
  MyDataManager* data = MyDataManager::_instance;
  const int k = LevelIndexOf(obj);
  if (!data || k < 0) return;
  // Read before UpgradeBuyTowerCoin runs, so the amount checked against the coins is the one
  // handed to SavePurchase.
  const int32_t price = data->GetLstBuyTowerCoin(k);
  if (data->GetCoin() < price) {
    CoinFlash();
    return;
  }
  // Paying for a tower that cannot be placed would only lose the coins.
  if (!BoardHasRoom()) {
    ShowBoardFull();
    return;
  }
  // The tower is placed before the price step and the save; the labels come last, so they show the
  // stored result.
  HebingParent::_instance->CoinBuyHebingTower(k);
  data->UpgradeBuyTowerCoin(k);
  data->SavePurchase(price);
  RewriteCoinPrices();
  ShowCoin();
  if (MyAudioManager* a = MyAudioManager::_instance)
    a->Spawn2DAudioNoloop(PoolNames::AudioNoLoop, a->audioCoinBuyTower);
}

void MenuUI::OnADSBuyTower(GameObject* obj) {
  ADSManager* ads = ADSManager::_instance;
  const int k = LevelIndexOf(obj);
  if (!ads || !ads->GetVideoReady() || k < 0) return;
  // The reward places a tower on the first free slot: with none free the advert would be for nothing.
  if (!BoardHasRoom()) {
    ShowBoardFull();
    return;
  }
  // The reward type and the level are set before the video starts, so they are in place whenever
  // the reward is given. Nothing is granted here.
  ads->rewardtype = ADSManager::rewardType::BuyTower;
  nADSBuyTowerIndex = k;
  ads->ShowRewardedVideo();
  Click();
}

void MenuUI::CoinFlash() {
  if (!lblCoin || !twCoinColor) return;
  // Jumps to the tween's start colour at once; the restart makes repeated taps flash again.
  lblCoin->color = twCoinColor->from;
  twCoinColor->ResetToBeginning();
  twCoinColor->PlayForward();
}

void MenuUI::OnLockedRow(int k) {
  const MyDataManager* data = MyDataManager::_instance;
  // Index 0 is left out because the first level has no lower level to merge from.
  if (k < 1 || k >= kLevels) return;
  const bool unlocked = data && static_cast<size_t>(k) < data->lstBTowerLockState.size() &&
                        data->lstBTowerLockState[static_cast<size_t>(k)];
  std::string text = unlocked ? textMergeOnly : textLocked;
  const std::string key = "{n}";
  // The index doubles as the number of the level below: k = 4 is level 5, so the text asks for two
  // level 4 towers. Only the first "{n}" is replaced, and a text without it is shown unchanged.
  if (const size_t at = text.find(key); at != std::string::npos) text.replace(at, key.size(), std::to_string(k));
  ShowNotice(text);
}

void MenuUI::ShowBoardFull() { ShowNotice(textBoardFull); }

std::string MenuUI::noticeShown() const {
  return boardFullShown() && lblBoardFull ? lblBoardFull->text() : std::string();
}

void MenuUI::ShowNotice(const std::string& text) {
  if (!objBoardFull) return;
  // An empty text leaves the label as it stands.
  if (lblBoardFull && !text.empty()) lblBoardFull->SetText(text);
  objBoardFull->SetActive(true);
  if (twBoardFull) {
    // Restarts the fade, so a second tap during a notice shows the new one at full length.
    twBoardFull->ResetToBeginning();
    twBoardFull->PlayForward();
  }
  if (MyAudioManager* a = MyAudioManager::_instance) a->Spawn2DAudioNoloop(PoolNames::AudioNoLoop, a->audioUIClick);
}

bool MenuUI::boardFullShown() const { return objBoardFull && objBoardFull->activeInHierarchy(); }

// --------------------------------------------------------------------------------------------------
// User tab: enemy level

void MenuUI::Greyed(GameObject* button, std::initializer_list<UISprite*> sprites, UILabel* caption, bool greyed) {
  const Color c = greyed ? colorADSNotReadyBG : Color(1.0f);
  for (UISprite* s : sprites) SetColor(s, c);
  SetColor(caption, c);
  // Disabling the collider is what blocks the button; the grey colours only show it.
  SetCollider(button, !greyed);
  // The button's own face turns grey with its contents and gets its scene colour back after.
  UIWidget* face = button ? button->GetComponent<UIWidget>() : nullptr;
  if (!face) return;
  // The scene colour is recorded the first time a face is seen, before the assignment below can
  // change it. Recording it any later would store the grey as the colour to return to.
  auto it = std::find_if(faceColors_.begin(), faceColors_.end(), [face](const auto& e) { return e.first == face; });
  if (it == faceColors_.end()) it = faceColors_.insert(faceColors_.end(), {face, face->color});
  // The face is made darker than the sprites and caption, red 0.55 * 0.55 being about 0.30, so
  // these still stand out against it.
  face->color = greyed ? Color(colorADSNotReadyBG.r * 0.55f, colorADSNotReadyBG.g * 0.55f, colorADSNotReadyBG.b * 0.55f,
                               it->second.a)
                       : it->second;
}

void MenuUI::ApplyBand(int64_t level, bool withEffectPicture) {
  const int band = BandOf(level);
  // At level 0 there is no band, so the emblem keeps the picture it had.
  if (band < 0) return;
  SetColor(sprLevelIconBG, colLevelBG[static_cast<size_t>(band)]);
  if (sprLevelIcon) sprLevelIcon->SetSpriteName(kBandSprites[band]);
  // psTxt is null until LoadUpgradeUIData has run with a particle system present.
  if (withEffectPicture && psTxt) psTxt->SetSprite(0, sprLevel[static_cast<size_t>(band)]);
}

void MenuUI::LoadUpgradeUIData() {
  MyDataManager* data = MyDataManager::_instance;
  if (!data) return;
  const int64_t level = data->GetEnemyLevel();
  ApplyBand(level, false);
  SetText(lblLevel, std::to_string(level));
  // OnUpgrade charges this cached price rather than asking the store, so it has to be loaded
  // before the first tap.
  lLevelUpgradeNeedCoin = data->GetLevelUpNeedCoin();
  SetText(lblNeedCoin, std::to_string(lLevelUpgradeNeedCoin));
  if (psLevelUp) {
    psLevelUp->gameObject->SetActive(false);
    psTxt = &psLevelUp->textureSheetAnimation;
  }
  Greyed(btnUpgrade, {sprUpgrade}, lblUpgrade, level > kMaxEnemyLevel - 1);
  const bool ready = ADSManager::_instance && ADSManager::_instance->GetVideoReady();
  // Lowering needs both an advert ready and a level above 0.
  Greyed(btnDowngrade, {sprDowngrade}, lblDowngrade, !(ready && level > 0));
}

void MenuUI::PlayLevelUpEffect() {
  if (psLevelUp) {
    psLevelUp->gameObject->SetActive(true);
    psLevelUp->Stop(true);
    psLevelUp->Clear(true);
    psLevelUp->Play(true);
  }
  // Drops the hide still pending from an earlier change. Without this, a second change 1 second
  // after the first would lose its effect after 0.55 seconds instead of 1.55.
  CancelInvoke("CloseUpgradedAllObjs");
  Invoke("CloseUpgradedAllObjs", kLevelUpEffectSeconds);
}

void MenuUI::CloseUpgradedAllObjs() {
  if (!psLevelUp) return;
  psLevelUp->Stop(true);
  psLevelUp->gameObject->SetActive(false);
}

void MenuUI::OnUpgrade(GameObject*) {
  MyDataManager* data = MyDataManager::_instance;
  // The level is tested again here, so the cap of 30 holds even if the button was not greyed.
  if (!data || data->GetEnemyLevel() > kMaxEnemyLevel - 1) return;
  if (data->GetCoin() < lLevelUpgradeNeedCoin) return;
  data->MinusCoin(lLevelUpgradeNeedCoin);
  data->SetEnemyLevel(data->GetEnemyLevel() + 1);
  // Each upgrade costs 2 coins more than the last: from 2, three in a row cost 2 + 4 + 6 = 12. The
  // new price is stored, so it carries over to the next opening.
  lLevelUpgradeNeedCoin += 2;
  SetText(lblNeedCoin, std::to_string(lLevelUpgradeNeedCoin));
  data->SetLevelUpNeedCoin(lLevelUpgradeNeedCoin);
  const int64_t level = data->GetEnemyLevel();
  ApplyBand(level, true);
  if (EnemyCreater::_instance) EnemyCreater::_instance->LevelUpEnemy();
  SetText(lblLevel, std::to_string(level));
  PlayLevelUpEffect();
  // Replaces the plain number and price written above once level 30 is reached.
  if (level > kMaxEnemyLevel - 1) {
    Greyed(btnUpgrade, {sprUpgrade}, lblUpgrade, true);
    SetText(lblLevel, std::to_string(level) + " (Max)");
    SetText(lblNeedCoin, "none");
  } else {
    Greyed(btnUpgrade, {sprUpgrade}, lblUpgrade, false);
  }
  // Looks at the level alone; OnDowngrade asks for itself whether an advert is ready.
  Greyed(btnDowngrade, {sprDowngrade}, lblDowngrade, level < 1);
  ShowCoin();
}

void MenuUI::OnDowngrade(GameObject*) {
  ADSManager* ads = ADSManager::_instance;
  if (!ads || !ads->GetVideoReady()) return;
  // The level does not change here; DowngradeLevel does that as the reward.
  ads->rewardtype = ADSManager::rewardType::DowngradeEnemy;
  ads->ShowRewardedVideo();
}

void MenuUI::DowngradeLevel() {
  MyDataManager* data = MyDataManager::_instance;
  if (!data) return;
  // From level 0 this stores -1 for a moment, which is why the level is read again after the
  // spawner has run and is held at 0 for display.
  data->SetEnemyLevel(data->GetEnemyLevel() - 1);
  ApplyBand(data->GetEnemyLevel(), true);
  if (EnemyCreater::_instance) EnemyCreater::_instance->LevelDownEnemy();
  // The spawner writes 0 back when the stored level went below it.
  const int64_t level = std::max<int64_t>(data->GetEnemyLevel(), 0);
  SetText(lblLevel, std::to_string(level));
  PlayLevelUpEffect();
  if (level <= kMaxEnemyLevel - 1) {
    Greyed(btnUpgrade, {sprUpgrade}, lblUpgrade, false);
    // Takes back one price step but never goes under 2: a price of 4 becomes 2, and another
    // downgrade leaves it at 2.
    lLevelUpgradeNeedCoin = std::max<int64_t>(lLevelUpgradeNeedCoin - 2, 2);
    SetText(lblNeedCoin, std::to_string(lLevelUpgradeNeedCoin));
    data->SetLevelUpNeedCoin(lLevelUpgradeNeedCoin);
  }
  if (MyAudioManager* a = MyAudioManager::_instance) a->Spawn2DAudioNoloop(PoolNames::AudioNoLoop, a->audioDowngrade);
  Greyed(btnDowngrade, {sprDowngrade}, lblDowngrade, level < 1);
}

// --------------------------------------------------------------------------------------------------
// User tab: the three upgrade tracks

namespace {

// Local to this source file, so BuyTrack takes an int; the values must stay 0, 1 and 2 in this
// order to agree with its declaration.
enum class Track { Power, Speed, Offer };

// At level 3 the labels read +60%, +6% and -6%. The offer's 2% per level has to agree with the
// 0.02 BuyTrack uses for fOffer.
std::string TrackLabel(Track t, int32_t n) {
  switch (t) {
    case Track::Power: return "Power +" + std::to_string(20 * n) + "%";
    case Track::Speed: return "Speed +" + std::to_string(2 * n) + "%";
    case Track::Offer: return "Offer -" + std::to_string(2 * n) + "%";
  }
  return "";
}

/// One track's level copies and widgets.
struct TrackView {
  Track track;
  int32_t& playLevel;    // the play state's copy, used for the price and the label
  int32_t& storedLevel;  // the save store's field, used for the cap
  int32_t& price;
  UILabel* add;
  UILabel* need;
  UILabel* show;
  UISprite* b1;
  UISprite* b2;
  GameObject* btn;
  GameObject* badge;
};

// Binds references to the live fields, so writing through a view, even a const one, changes the
// menu, the play state or the store. A view must not outlive the menu or the store.
TrackView ViewOf(MenuUI& m, MyDataManager& d, Track t) {
  switch (t) {
    case Track::Power:
      return {t,
              PlayDatas::nPowerUpLevel,
              d.nPowerUpgradeLevel,
              m.nPowerNeedCoin,
              m.lblPowerAdd,
              m.lblPowerNeedCoin,
              m.lblPowerShow,
              m.sprPowerB1,
              m.sprPowerB2,
              m.btnPowerUp,
              m.objPowerNeedCoin};
    case Track::Speed:
      return {t,
              PlayDatas::nSpeedUpLevel,
              d.nSpeedUpgradeLevel,
              m.nSpeedNeedCoin,
              m.lblSpeedAdd,
              m.lblSpeedNeedCoin,
              m.lblSpeedShow,
              m.sprSpeedB1,
              m.sprSpeedB2,
              m.btnSpeedUp,
              m.objSpeedNeedCoin};
    // Offer leaves the switch for the final return, which gives the function a result on every
    // path.
    case Track::Offer: break;
  }
  return {t,
          PlayDatas::nOfferUpLevel,
          d.nOfferUpgradeLevel,
          m.nOfferNeedCoin,
          m.lblOfferMinus,
          m.lblOfferNeedCoin,
          m.lblOfferShow,
          m.sprOfferB1,
          m.sprOfferB2,
          m.btnOfferUp,
          m.objOfferNeedCoin};
}

/// The save store's level of a track, read back from the store.
int32_t StoredLevel(MyDataManager& d, Track t) {
  switch (t) {
    case Track::Power: return d.GetPowerUpgradeLevel();
    case Track::Speed: return d.GetSpeedUpgradeLevel();
    case Track::Offer: break;
  }
  return d.GetOfferUpgradeLevel();
}

void AddLevel(MyDataManager& d, Track t) {
  switch (t) {
    case Track::Power: return d.AddPowerUpgradeLevel(1);
    case Track::Speed: return d.AddSpeedUpgradeLevel(1);
    case Track::Offer: return d.AddOfferUpgradeLevel(1);
  }
}

}  // namespace

void MenuUI::LoadUpgradeData() {
  MyDataManager* data = MyDataManager::_instance;
  if (!data) return;
  for (Track t : {Track::Power, Track::Speed, Track::Offer}) {
    const TrackView v = ViewOf(*this, *data, t);
    // Price and label follow the play copy, while the cap test below reads the store.
    v.price = TrackPrice(v.playLevel);
    SetText(v.add, TrackLabel(t, v.playLevel));
    const bool open = StoredLevel(*data, t) < kMaxTrackLevel;
    SetText(v.need, open ? std::to_string(v.price) : "Max");
    Greyed(v.btn, {v.b1, v.b2}, v.show, !open);
    Show(v.badge, open);
  }
}

void MenuUI::BuyTrack(int which) {
  MyDataManager* data = MyDataManager::_instance;
  if (!data) return;
  const Track t = static_cast<Track>(which);
  const TrackView v = ViewOf(*this, *data, t);
  // A track at its cap is refused before any coins are taken.
  if (StoredLevel(*data, t) > kMaxTrackLevel - 1) return;
  const int32_t price = TrackPrice(v.playLevel);
  if (data->GetCoin() < price) return CoinFlash();
  data->MinusCoin(price);
  AddLevel(*data, t);
  // The play copy is brought level with the store before the price, the label and the towers use
  // it. Buying at level 3 costs 20, and the next price shown is 5 * 4 + 5 = 25.
  v.playLevel = v.storedLevel;
  v.price = TrackPrice(v.playLevel);
  SetText(v.add, TrackLabel(t, v.playLevel));
  // Each track passes its new level on: power and speed to the towers already standing, the offer
  // to the buy price on the map.
  switch (t) {
    case Track::Power:
      if (DizuoParent::_instance) DizuoParent::_instance->ResetPower();
      break;
    case Track::Speed:
      if (DizuoParent::_instance) DizuoParent::_instance->ResetSpeed();
      break;
    case Track::Offer:
      // The factor falls by 0.02 a level, so level 5 gives 0.9.
      PlayDatas::fOffer = v.playLevel <= 0 ? 1.0f : 1.0f - 0.02f * static_cast<float>(v.playLevel);
      if (Map::_instance) Map::_instance->ShowBuyTowerMoney();
      break;
  }
  // Tested after the level was added, so the purchase that reaches the cap closes the track at
  // once.
  if (v.storedLevel < kMaxTrackLevel) {
    SetText(v.need, std::to_string(v.price));
  } else {
    SetText(v.need, "Max");
    Greyed(v.btn, {v.b1, v.b2}, v.show, true);
    Show(v.badge, false);
  }
  ShowCoin();
}

void MenuUI::OnPowerUpgrade(GameObject*) { BuyTrack(static_cast<int>(Track::Power)); }
void MenuUI::OnSpeedUpgrade(GameObject*) { BuyTrack(static_cast<int>(Track::Speed)); }
void MenuUI::OnOfferUpgrade(GameObject*) { BuyTrack(static_cast<int>(Track::Offer)); }

// --------------------------------------------------------------------------------------------------
// Settings tab

void MenuUI::OnVolume(GameObject*) {
  MyDataManager* data = MyDataManager::_instance;
  const bool on = !PlayDatas::bIsVolume;
  // Without a store the switch still works for this run; it is just not saved.
  if (data) data->SetVolume(on);
  PlayDatas::bIsVolume = on;
  AudioListener::volume = on ? 1.0f : 0.0f;
  ShowVolumeSetting();
  // Played only when sound comes on, and after the listener's volume is back up, so the click can
  // be heard.
  if (on) Click();
}

void MenuUI::OnShadow(GameObject*) {
  MyDataManager* data = MyDataManager::_instance;
  const bool on = !PlayDatas::bIsShadow;
  if (data) data->SetShadow(on);
  PlayDatas::bIsShadow = on;
  // The light is changed at once, so the play field follows without waiting for the menu to close.
  if (BGLight* light = BGLight::_instance) {
    if (on) light->OpenShadow();
    else light->CloseShadow();
  }
  ShowShadowSetting();
}

void MenuUI::ShowVolumeSetting() {
  Show(objVOn, PlayDatas::bIsVolume);
  Show(objVOff, !PlayDatas::bIsVolume);
}

void MenuUI::ShowShadowSetting() {
  Show(objSOn, PlayDatas::bIsShadow);
  Show(objSOff, !PlayDatas::bIsShadow);
}

void MenuUI::OnAway(GameObject*) {
  MyDataManager* data = MyDataManager::_instance;
  // This switch has no play-state copy, so without a store there is nothing to flip.
  if (!data) return;
  data->SetAway(!data->GetAway());
  ShowAwaySetting();
  Click();
}

void MenuUI::ShowAwaySetting() {
  const MyDataManager* data = MyDataManager::_instance;
  // A missing store shows the option as off.
  const bool on = data && data->GetAway();
  Show(objAOn, on);
  Show(objAOff, !on);
}
