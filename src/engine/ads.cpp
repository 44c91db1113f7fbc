/*
 * Keeps the subscribers to rewarded-advert outcomes, calls them when a backend reports one, and
 * holds the pointer to the current service. Both events share one list, told apart by a flag. The
 * list belongs to each service object, so handlers subscribed to one service hear nothing from
 * another set later.
 */
#include "engine/ads.h"

#include <algorithm>

const char* AdFormatName(AdFormat f) { return f == AdFormat::Rewarded ? "rewarded" : "interstitial"; }

int AdService::SubscribeRewardedCompleted(OutcomeHandler h) {
  // The entry takes the current id and the return line then advances it, so handles start at 1 and
  // are not reused within a service.
  subs_.push_back({nextId_, true, std::move(h)});
  return nextId_++;
}

int AdService::SubscribeRewardedSkipped(OutcomeHandler h) {
  subs_.push_back({nextId_, false, std::move(h)});
  return nextId_++;
}

void AdService::Unsubscribe(int handle) {
  // An unknown or already removed handle matches nothing and leaves the list as it was.
  subs_.erase(std::remove_if(subs_.begin(), subs_.end(), [handle](const Subscription& s) { return s.id == handle; }),
              subs_.end());
}

int AdService::subscriberCount() const { return static_cast<int>(subs_.size()); }

void AdService::NotifyCompleted(AdNetwork n, const std::string& placement) { Notify(true, n, placement); }

void AdService::NotifySkipped(AdNetwork n, const std::string& placement) { Notify(false, n, placement); }

void AdService::Notify(bool completed, AdNetwork n, const std::string& placement) {
  // A snapshot of the handles: a handler may unsubscribe anyone; one that is gone is not called.
  std::vector<int> ids;
  for (const Subscription& s : subs_)
    if (s.completed == completed) ids.push_back(s.id);
  for (int id : ids) {
    // Looked up afresh for each id, because a handler that subscribes or unsubscribes can move the
    // entries. One added during delivery is not in `ids` and waits for the next event.
    auto it = std::find_if(subs_.begin(), subs_.end(), [id](const Subscription& s) { return s.id == id; });
    if (it == subs_.end()) continue;
    OutcomeHandler fn = it->fn;  // the handler may erase its own entry
    fn(n, placement);
  }
}

namespace {

/// The service of a device without adverts: nothing ever loads.
class NoAdService : public AdService {
 public:
  void SetAutoLoadAll(bool) override {}
  bool IsRewardedReady(AdNetwork, std::string_view) const override { return false; }
  void ShowRewarded(AdNetwork, std::string_view) override {}
  bool IsInterstitialReady(AdNetwork, std::string_view) const override { return false; }
  void ShowInterstitial(AdNetwork, std::string_view) override {}
  void ShowBanner(AdNetwork, BannerPosition, std::string_view) override {}
  void HideBanner(AdNetwork, std::string_view) override {}
  void DestroyBanner(AdNetwork, std::string_view) override {}
  bool bannerVisible() const override { return false; }
  bool advertShowing(AdFormat*) const override { return false; }
};

AdService* g_current = nullptr;

}  // namespace

AdService& Ads::Current() {
  // Static, so the returned reference stays valid after the call.
  static NoAdService none;
  return g_current ? *g_current : none;
}

// Only the pointer is kept: the service must live until another, or null, is set.
void Ads::SetCurrent(AdService* service) { g_current = service; }
