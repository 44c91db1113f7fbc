/*
 * Runs the in-play offers from opening to reward. Awake ties the buttons of each table entry to
 * their press functions, and a press then grants something at once, asks for a rewarded video
 * whose callback lands in a grant method later, or just closes the popup. The coin amount rolled
 * at opening is kept in a member and read again by the grant that follows. Popups are found by key
 * or by table entry. The unlock notice runs apart from these, as a chain of tween callbacks.
 */
#include "screens/PlayUI.h"

#include <string>

#include "ads/ADSManager.h"
#include "board/HebingParent.h"
#include "board/PickTower.h"
#include "boosts/BoostStats.h"
#include "boosts/DoublePowerPrg.h"
#include "boosts/DoubleSpeedPrg.h"
#include "combat/CombatStats.h"
#include "combat/EnemyCreater.h"
#include "combat/Map.h"
#include "core/ModalScreen.h"
#include "core/PlayDatas.h"
#include "engine/particles.h"
#include "engine/random.h"
#include "engine/ui.h"
#include "save/MyDataManager.h"
#include "screens/PopupRegistry.h"

namespace {
constexpr float kUnlockGrow = 0.5f;
constexpr float kUnlockStay = 1.5f;
constexpr float kUnlockShrink = 0.5f;

// Tower indexes run from 0 to 49: -4 becomes 0 and 60 becomes 49.
int32_t ClampIndex(int32_t v) { return v < 0 ? 0 : (v > 49 ? 49 : v); }

bool AdvertReady() { return ADSManager::_instance && ADSManager::_instance->GetVideoReady(); }

// The reward is recorded before the video is requested, because the outcome is matched to it.
// Without an advert manager, or with a key the table does not list, nothing is asked for.
void AskRewarded(const char* kind) {
  ADSManager* ads = ADSManager::_instance;
  const PopupKind* popup = PopupRegistry::Find(kind);
  if (!ads || !popup) return;
  ads->rewardtype = popup->reward;
  ads->ShowRewardedVideo();
}

void AskInterstitial() {
  if (ADSManager::_instance) ADSManager::_instance->ShowInterstitial();
}

// Looks at the whole hierarchy, so an active object under a hidden parent counts as not shown.
bool Shown(const GameObject* g) { return g && g->activeInHierarchy(); }
}  // namespace

void PlayUI::Awake() {
  _instance = this;
  // The scene must have filled the popup parts by now: a button that is still null here gets no
  // handler.
  for (const PopupKind& popup : PopupRegistry::All()) {
    const PopupParts& parts = Parts(popup);
    Bind(parts.advert, popup, popup.advert);
    Bind(parts.other, popup, popup.other);
  }
  // The name must match the one Start passes to InvokeRepeating, which finds the call by this
  // string.
  RegisterCall("OfferCoinPopup", [this] { OfferCoinPopup(); });
}

void PlayUI::Start() {
  // The first offer comes after one full interval, not at the start of play.
  if (fCoinPopupEvery > 0.0f) InvokeRepeating("OfferCoinPopup", fCoinPopupEvery, fCoinPopupEvery);
}

void PlayUI::OfferCoinPopup() {
  GameObject* coin = Root("coin");
  // An open coin popup is left alone; opening it again would roll a new amount under the player's
  // eyes.
  if (!coin || coin->activeSelf()) return;
  if (ModalScreen::AnyShown() || PlayDatas::bIsOpenUI || PlayDatas::bIsOpenCantBuyTowerUI ||
      PlayDatas::bIsShowRandomDel)
    return;
  // Its choices restart the speed bar, which would break a full bar or a running boost.
  if (DoubleSpeedPrg::_instance && DoubleSpeedPrg::_instance->state() != DoubleSpeedPrg::State::Filling) return;
  SetGetCoin();
}

void PlayUI::OnDestroy() {
  // Clears the pointer only when it is still this object, so an instance that has taken over since
  // stays registered.
  if (_instance == this) _instance = nullptr;
}

void PlayUI::Bind(GameObject* button, const PopupKind& popup, const PopupKind::Button& press) {
  if (!button || !press.press) return;
  // The handler keeps references to the entry and its button, not copies. Both must outlive the
  // button, which holds for entries of the static table.
  UIButton::Get(button)->AddOnClick([this, &popup, &press](GameObject*) { press.press(*this, popup); });
}

// The entry must be one of the table's own objects: IndexOf compares addresses and answers kCount
// for a copy, which is past the end of this array.
PlayUI::PopupParts& PlayUI::Parts(const PopupKind& popup) { return popups_[PopupRegistry::IndexOf(popup)]; }

const PlayUI::PopupParts* PlayUI::Parts(std::string_view kind) const {
  const PopupKind* p = PopupRegistry::Find(kind);
  return p ? &popups_[PopupRegistry::IndexOf(*p)] : nullptr;
}

GameObject* PlayUI::Root(std::string_view kind) const {
  const PopupParts* parts = Parts(kind);
  return parts ? parts->root : nullptr;
}

void PlayUI::Open(const PopupKind& kind) {
  GameObject* popup = Parts(kind).root;
  // Leaves before the board is blocked, so a popup without an object can neither lock the board
  // nor be counted as opened.
  if (!popup) return;
  // The board takes no release under a popup: a drag in progress ends here.
  if (PickTower::_instance) PickTower::_instance->CancelHold();
  ModalScreen::BlockBoard();
  ++BoostStats::popups[PopupRegistry::IndexOf(kind)];
  popup->SetActive(true);
  // Popups pop in: the panel's scale animation replays on every opening.
  if (TweenScale* tw = popup->GetComponentInChildren<TweenScale>()) {
    // A tween that has already run rests at its end, so it must be rewound before it can play
    // again.
    tw->ResetToBeginning();
    tw->PlayForward();
  }
}

void PlayUI::Close(const PopupKind& kind) {
  GameObject* popup = Parts(kind).root;
  if (popup) popup->SetActive(false);
  ModalScreen::ReleaseBoard(popup);
}

// Greys the advert button and switches off its collider when no video is ready. The other button
// is not touched, so the popup can still be answered. Openers call this before Open, so the popup
// appears in the right state.
void PlayUI::ShowAdvertLook(const PopupKind& popup, bool ready) {
  const PopupParts& p = Parts(popup);
  const Color back = ready ? ADSReady : ADSNotReady;
  const Color front = ready ? Color(1.0f) : ADSNotReady;
  if (p.advertBack) p.advertBack->color = back;
  if (p.advertFrame) p.advertFrame->color = back;
  if (p.advertIcon) p.advertIcon->color = front;
  if (p.advertCaption) p.advertCaption->color = front;
  if (p.advert)
    if (UIBoxCollider* c = p.advert->GetComponent<UIBoxCollider>()) c->SetEnabled(ready);
}

// --- the unlock notice ---------------------------------------------------------------------------

void PlayUI::CheckAndShowUnlockTower(int32_t nNewTowerLevel) {
  MyDataManager* d = MyDataManager::_instance;
  if (!d || nNewTowerLevel < 1 || nNewTowerLevel > PlayDatas::kTowerLevels) return;
  const auto& locks = d->lstBTowerLockState;
  // Shown levels count from 1 and indexes from 0: level 7 is index 6. A level already marked
  // unlocked brings no notice, so the caller must mark it only after this call.
  const size_t newIndex = static_cast<size_t>(nNewTowerLevel - 1);
  if (newIndex < locks.size() && locks[newIndex]) return;

  if (twScaleUnlockShow) {
    twScaleUnlockShow->from = Vector3(0.0f);
    twScaleUnlockShow->to = Vector3(1.0f);
    twScaleUnlockShow->duration = kUnlockGrow;
    twScaleUnlockShow->delay = 0.0f;
    // A notice still showing restarts from its growth: replacing every callback drops the phases of
    // the earlier run, so it cannot hide the new one early.
    twScaleUnlockShow->SetOnFinished("ScaleToZero", [this] { ScaleToZero(); });
    twScaleUnlockShow->ResetToBeginning();
    twScaleUnlockShow->PlayForward();
  }
  if (sprUnlockTowerShow) sprUnlockTowerShow->SetSpriteName(std::to_string(nNewTowerLevel));
  if (psUnlockShowEFX) psUnlockShowEFX->Clear(true);
  if (objUnlockTowerParent) {
    objUnlockTowerParent->SetActive(true);
    noticeLevel_ = nNewTowerLevel;
  }
  // Old particles were cleared above; the effect starts only once the notice's parent is active.
  if (psUnlockShowEFX) psUnlockShowEFX->Play(true);

  // Finds the end of the unbroken run of unlocked levels from index 0, counting the new one as
  // open although the save does not mark it yet. With 0 to 5 unlocked and 6 new, the result is 6;
  // if index 4 were still locked, it would be 3.
  int32_t last = -1;
  for (size_t i = 0; i < static_cast<size_t>(PlayDatas::kTowerLevels); ++i) {
    const bool open = i == newIndex || (i < locks.size() && locks[i]);
    if (!open) break;
    last = static_cast<int32_t>(i);
  }
  PlayDatas::nUnlockMaxTowerIndex = last;
  if (EnemyCreater::_instance) EnemyCreater::_instance->ResetCreateSPEnemyChance();
}

void PlayUI::ScaleToZero() {
  if (!twScaleUnlockShow) return;
  // Without this removal the end of the shrink would call this method again and the notice would
  // never close.
  twScaleUnlockShow->RemoveOnFinished("ScaleToZero");
  twScaleUnlockShow->from = Vector3(1.0f);
  twScaleUnlockShow->to = Vector3(0.0f);
  twScaleUnlockShow->duration = kUnlockShrink;
  // The stay is the delay before the shrink, so no separate timer is needed.
  twScaleUnlockShow->delay = kUnlockStay;
  twScaleUnlockShow->ResetToBeginning();
  twScaleUnlockShow->PlayForward();
  twScaleUnlockShow->AddOnFinished("CloseUnlockTowerObj", [this] { CloseUnlockTowerObj(); });
}

void PlayUI::CloseUnlockTowerObj() {
  if (twScaleUnlockShow) twScaleUnlockShow->RemoveOnFinished("CloseUnlockTowerObj");
  if (objUnlockTowerParent) objUnlockTowerParent->SetActive(false);
  noticeLevel_ = 0;
  if (psUnlockShowEFX) {
    psUnlockShowEFX->Stop(true);
    psUnlockShowEFX->Clear(true);
  }
}

// The stored level counts only while the notice is visible, so hiding its parent by other means
// also gives 0.
int32_t PlayUI::noticeLevel() const { return Shown(objUnlockTowerParent) ? noticeLevel_ : 0; }

// --- random towers -----------------------------------------------------------------------------------

PlayUI::Range PlayUI::SmallBoxRange(int32_t u) { return {ClampIndex(u - 12), ClampIndex(u - 6)}; }
// With highest index 20 a small box draws from 8 to 13 and the advert box from 12 to 14, since the
// upper bound is excluded. Early in play both bounds clamp to 0: at index 5 either box gives {0,
// 0}.
PlayUI::Range PlayUI::AdvertBoxRange(int32_t u) { return {ClampIndex(u - 8), ClampIndex(u - 5)}; }

void PlayUI::PlaceRandomTowers(Range r, int count) {
  for (int i = 0; i < count; ++i) {
    // Equal bounds would leave an empty range, so the lower one is used as it is. The level is
    // rolled anew for each tower.
    const int32_t level = r.lo == r.hi ? r.lo : Random::Range(r.lo, r.hi);
    if (HebingParent::_instance) HebingParent::_instance->CreateRandomTower(level);
  }
}

void PlayUI::Create1RndTower() { PlaceRandomTowers(SmallBoxRange(PlayDatas::nUnlockMaxTowerIndex), 1); }

// --- the box popup -------------------------------------------------------------------------------

void PlayUI::SetRandomBox() {
  const PopupKind& box = *PopupRegistry::Find("box");
  // With no popup to choose in, the free content is given straight away.
  if (!Parts(box).root) {
    OnGetBox1();
    return;
  }
  ShowAdvertLook(box, AdvertReady());
  Open(box);
}

void PlayUI::OnGetBox1() {
  // Also reached from SetRandomBox when the popup has no object, and then there is nothing to
  // close.
  if (Root("box")) Close(*PopupRegistry::Find("box"));
  PlaceRandomTowers(SmallBoxRange(PlayDatas::nUnlockMaxTowerIndex), 2);
}

// Does not close the popup: the advert press has closed it before the video starts.
void PlayUI::GetRandomBox4() { PlaceRandomTowers(AdvertBoxRange(PlayDatas::nUnlockMaxTowerIndex), 4); }

// --- the coin popup ------------------------------------------------------------------------------

void PlayUI::SetGetCoin() {
  const PopupKind& coin = *PopupRegistry::Find("coin");
  if (!Parts(coin).root) return;
  // The upper bound is excluded, so the offer is 1 or 2 coins. A roll of 2 shows 2 and 4 on the
  // labels, and the grants read the same member, so they pay what was shown.
  lCoin = Random::Range(1, 3);
  if (lblCoin1) lblCoin1->SetText(std::to_string(lCoin));
  if (lblCoinx2) lblCoinx2->SetText(std::to_string(2 * lCoin));
  ShowAdvertLook(coin, AdvertReady());
  Open(coin);
}

void PlayUI::OnGet1Coin() {
  if (MyDataManager::_instance) MyDataManager::_instance->AddCoin(lCoin);
  CombatStats::EarnCoins(CombatStats::CoinSource::Popup, lCoin);
  CloseCoinPopup();
}

void PlayUI::OnGetX2Coin() {
  if (!AdvertReady()) return;  // the popup stays open
  // The popup is not closed here, since GetX2Coin pays only while it is active. After a skipped
  // video the single offer can still be taken.
  AskRewarded("coin");
}

void PlayUI::GetX2Coin() {
  // The reward belongs to the open popup; once it has been taken there is nothing left to double.
  if (GameObject* coin = Root("coin"); coin && !coin->activeSelf()) return;
  if (MyDataManager::_instance) MyDataManager::_instance->AddCoin(2 * lCoin);
  CombatStats::EarnCoins(CombatStats::CoinSource::Advert, 2 * lCoin);
  CloseCoinPopup();
}

void PlayUI::CloseCoinPopup() {
  Close(*PopupRegistry::Find("coin"));
  if (PlayDatas::_instance) PlayDatas::_instance->StartAddDestoryEnemyNum();
  // The bar may have filled behind the popup: its button closes before the bar starts again, or the
  // bar would be left ready at an empty fill. The bar shows the restart at once, not at the next kill.
  if (DoubleSpeedPrg* s = DoubleSpeedPrg::_instance) s->RestartFromEmpty();
}

// --- the chance level-up popup ---------------------------------------------------------------------

void PlayUI::SetChanceLevelUI(int32_t nNowIndex) {
  const PopupKind& chance = *PopupRegistry::Find("chance");
  if (!Parts(chance).root) {
    if (HebingParent::_instance) HebingParent::_instance->ChanceLevelUpTowerADSFailed();
    return;
  }
  // Picture names are level numbers counted from 1: index 4 shows "5" now and "6" as the level
  // offered.
  if (sprNowTower) sprNowTower->SetSpriteName(std::to_string(nNowIndex + 1));
  if (sprUpLevelTower) sprUpLevelTower->SetSpriteName(std::to_string(nNowIndex + 2));
  Open(chance);
}

void PlayUI::OnChanceLevelUpTower() {
  Close(*PopupRegistry::Find("chance"));
  // The tower is paid for: when no advert can be shown at this moment it is placed at once, as a
  // skipped advert would place it.
  if (!AdvertReady()) {
    if (HebingParent::_instance) HebingParent::_instance->ChanceLevelUpTowerADSFailed();
    return;
  }
  AskRewarded("chance");
}

void PlayUI::OnChanceLevelUpBack() {
  // Declining resolves the purchase as a skipped advert does, so the tower paid for is still
  // placed.
  if (HebingParent::_instance) HebingParent::_instance->ChanceLevelUpTowerADSFailed();
  Close(*PopupRegistry::Find("chance"));
}

// --- the boost offers ----------------------------------------------------------------------------

void PlayUI::ShowDoublePowerParentADSUI() { Open(*PopupRegistry::Find("power")); }

void PlayUI::ShowDoubleSpeedParentADSUI() { Open(*PopupRegistry::Find("speed")); }

void PlayUI::ShowMoneyFiveX5UI() {
  if (Root("five") && AdvertReady()) Open(*PopupRegistry::Find("five"));
}

void PlayUI::OnAdsDoublePowerShowADS() {
  Close(*PopupRegistry::Find("power"));
  // The boost is granted before the advert is requested and does not depend on its outcome; the
  // speed and money offers follow the same order.
  if (DoublePowerPrg::_instance) DoublePowerPrg::_instance->ResetDoublePowerPrg();
  AskInterstitial();
}

void PlayUI::CloseOfferIfOpen(std::string_view kind) {
  GameObject* offer = Root(kind);
  // The check keeps the end of a boost from releasing the board when its offer is not open.
  if (offer && offer->activeSelf()) Close(*PopupRegistry::Find(kind));
}

void PlayUI::OnAdsDoubleSpeedShowADS() {
  Close(*PopupRegistry::Find("speed"));
  if (DoubleSpeedPrg::_instance) DoubleSpeedPrg::_instance->ResetDoubleSpeedPrg();
  AskInterstitial();
}

void PlayUI::OnMoneyFiveX5ADS() {
  Close(*PopupRegistry::Find("five"));
  if (Map::_instance) Map::_instance->ResetMoneyX5Time();
  AskInterstitial();
}

void PlayUI::PlayMoneyX5EFX() {
  if (psMoneyX5) psMoneyX5->Play(true);
}

void PlayUI::StopMoneyX5EFX() {
  if (psMoneyX5) psMoneyX5->Stop(true);
  // Five-fold money has ended: its offer has nothing left to lengthen.
  CloseOfferIfOpen("five");
}

void PlayUI::ShowBuyTowerMoney() {
  if (!lblBuyTowerMoney || !MyDataManager::_instance) return;
  // The price is read for the level chosen at this moment, so call this again whenever the choice
  // or the price changes.
  lblBuyTowerMoney->SetText(
      PlayDatas::MoneyText(MyDataManager::_instance->GetLstBuyTowerMoney(PlayDatas::nChooseTowerIndex)));
}

GameObject* PlayUI::PopupObject(std::string_view kind) const { return Root(kind); }

const char* PlayUI::OpenPopup() const {
  const PopupKind* p = PopupRegistry::OpenOn(*this);
  // The returned key is the table's own string; the caller must not free it.
  return p ? p->kind : nullptr;
}
