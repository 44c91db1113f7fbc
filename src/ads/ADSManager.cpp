/*
 * Passes the game's advert requests to the advertising service and turns its outcomes into grants.
 * `Awake` registers two named calls, `Start` claims `_instance` and schedules them, and the
 * delayed subscription lets the service call the two handlers. The handlers take the reward from
 * `rewardtype` at the time the outcome arrives, so an offer must set it before asking for the
 * video and leave it alone until then.
 */
#include "ads/ADSManager.h"

#include "ads/AdStats.h"
#include "core/UIManager.h"

namespace {

// Both show methods walk this list and stop at the first ready network, so `Second` is used only
// when `First` has nothing ready.
constexpr AdNetwork kOrder[] = {AdNetwork::First, AdNetwork::Second};
constexpr AdNetwork kBannerNetwork = AdNetwork::Second;

}  // namespace

const char* ADSManager::RewardTypeName(rewardType t) {
  switch (t) {
    case rewardType::BuyTower: return "BuyTower";
    case rewardType::DoubleCoin: return "DoubleCoin";
    case rewardType::DoublePower: return "DoublePower";
    case rewardType::GetRandomBox: return "GetRandomBox";
    case rewardType::DowngradeEnemy: return "DowngradeEnemy";
    case rewardType::ChanceLevelUpTower: return "ChanceLevelUpTower";
    case rewardType::DoubleSpeed: return "DoubleSpeed";
    case rewardType::MoneyFiveX5Time: return "MoneyFiveX5Time";
  }
  return "Unknown";
}

void ADSManager::Awake() {
  AdService& ads = Ads::Current();
  if (!ads.IsInitialized()) ads.Initialize();
  // `InitAll` schedules by these same strings, so the two places must change together.
  // "ShowBanner" leads to `FirstBanner`, which checks the menu, and not directly to `ShowBanner`.
  RegisterCall("DelaySetADS", [this] { DelaySetADS(); });
  RegisterCall("ShowBanner", [this] { FirstBanner(); });
}

void ADSManager::Start() {
  if (_instance) return;
  _instance = this;
  // Tells `OnDestroy` that this manager has something to undo. A surplus manager keeps it false
  // and so leaves the first one's banner alone.
  setUp_ = true;
  AdStats::Reset();
  InitAll();
}

void ADSManager::OnDestroy() {
  if (!setUp_) return;
  AdService& ads = Ads::Current();
  ads.DestroyBanner(kBannerNetwork, kDefaultAdPlacement);
  if (completedSub_) ads.Unsubscribe(completedSub_);
  if (skippedSub_) ads.Unsubscribe(skippedSub_);
  completedSub_ = skippedSub_ = 0;
  if (_instance == this) _instance = nullptr;
}

void ADSManager::InitAll() {
  Invoke("DelaySetADS", kDelaySetADS);
  Invoke("ShowBanner", kFirstBannerDelay);
}

void ADSManager::DelaySetADS() {
  AdService& ads = Ads::Current();
  ads.SetAutoLoadAll(true);
  // 0 means not subscribed. Without the test a second call would subscribe again, and one finished
  // video would grant its reward twice.
  if (completedSub_ == 0)
    completedSub_ = ads.SubscribeRewardedCompleted(
        [this](AdNetwork n, const std::string& where) { RewardedAdCompletedHandler(n, where); });
  if (skippedSub_ == 0)
    skippedSub_ = ads.SubscribeRewardedSkipped(
        [this](AdNetwork n, const std::string& where) { RewardedAdSkippedHandler(n, where); });
}

bool ADSManager::GetVideoReady() const {
  const AdService& ads = Ads::Current();
  return ads.IsRewardedReady(AdNetwork::First, kDefaultAdPlacement) ||
         ads.IsRewardedReady(AdNetwork::Second, kDefaultAdPlacement);
}

void ADSManager::ShowRewardedVideo() {
  AdService& ads = Ads::Current();
  for (AdNetwork n : kOrder)
    if (ads.IsRewardedReady(n, kDefaultAdPlacement)) {
      ++AdStats::shown;
      ads.ShowRewarded(n, kDefaultAdPlacement);
      return;
    }
}

void ADSManager::ShowInterstitial() {
  AdService& ads = Ads::Current();
  for (AdNetwork n : kOrder)
    if (ads.IsInterstitialReady(n, kDefaultAdPlacement)) {
      ++AdStats::shown;
      ads.ShowInterstitial(n, kDefaultAdPlacement);
      return;
    }
}

void ADSManager::ShowBanner() { Ads::Current().ShowBanner(kBannerNetwork, BannerPosition::Top, kDefaultAdPlacement); }

void ADSManager::HidBanner() { Ads::Current().HideBanner(kBannerNetwork, kDefaultAdPlacement); }

void ADSManager::FirstBanner() {
  // The menu hides the banner while it is open and shows it when it closes; appearing over the open
  // menu would break that promise.
  const UIManager* ui = UIManager::_instance;
  if (ui && ui->uiMenu && ui->uiMenu->activeInHierarchy()) return;
  ShowBanner();
}

void ADSManager::Granting(std::string_view operation) {
  if (grantWatcher) grantWatcher(operation);
}

void ADSManager::RewardedAdCompletedHandler(AdNetwork, const std::string&) {
  const rewardType type = rewardtype;
  ++AdStats::completed;
  // The enum value is the index: `DoublePower` raises `rewards[2]`. The count goes up even when no
  // grant is wired for that type.
  if (const auto i = static_cast<size_t>(type); i < AdStats::rewards.size()) ++AdStats::rewards[i];
  if (const auto i = static_cast<size_t>(type); i < completedGrants.size() && completedGrants[i].grant) {
    Granting(completedGrants[i].operation);
    completedGrants[i].grant();
  }
  Debug::Log("Rewarded ad has completed. The user should be rewarded now.");
}

void ADSManager::RewardedAdSkippedHandler(AdNetwork, const std::string&) {
  ++AdStats::skipped;
  // An empty entry is the normal case here, since most rewards do nothing on a skip; `rewards` is
  // left unchanged either way.
  if (const auto i = static_cast<size_t>(rewardtype); i < skippedGrants.size() && skippedGrants[i].grant) {
    Granting(skippedGrants[i].operation);
    skippedGrants[i].grant();
  }
  Debug::Log("Rewarded ad was skipped. The user should NOT be rewarded.");
}
