#pragma once
// An advertising service for tests: readiness is set per network and kind by the test, every call is
// recorded, and outcomes fire when the test says so (at once, on the calling thread, as the main
// thread is in tests).

#include <array>
#include <string>
#include <vector>

#include "engine/ads.h"

class TestAdService : public AdService {
 public:
  struct Call {
    std::string what;  // "rewarded", "interstitial", "banner.show", "banner.hide", "banner.destroy"
    AdNetwork network;
  };

  void SetReady(AdNetwork n, AdFormat f, bool ready) { ready_[Slot(n, f)] = ready; }

  /// The player watched the shown rewarded advert to the end / closed it early.
  void Complete(AdNetwork n = AdNetwork::First) { NotifyCompleted(n, std::string(kDefaultAdPlacement)); }
  void Skip(AdNetwork n = AdNetwork::First) { NotifySkipped(n, std::string(kDefaultAdPlacement)); }

  void SetAutoLoadAll(bool on) override { autoLoad = on; }
  bool IsRewardedReady(AdNetwork n, std::string_view) const override { return ready_[Slot(n, AdFormat::Rewarded)]; }
  void ShowRewarded(AdNetwork n, std::string_view) override;
  bool IsInterstitialReady(AdNetwork n, std::string_view) const override {
    return ready_[Slot(n, AdFormat::Interstitial)];
  }
  void ShowInterstitial(AdNetwork n, std::string_view) override;
  void ShowBanner(AdNetwork n, BannerPosition pos, std::string_view) override;
  void HideBanner(AdNetwork n, std::string_view) override;
  void DestroyBanner(AdNetwork n, std::string_view) override;
  bool bannerVisible() const override { return banner_[0] || banner_[1]; }
  bool bannerVisible(AdNetwork n) const { return banner_[static_cast<size_t>(AdNetworkIndex(n))]; }
  bool advertShowing(AdFormat*) const override { return false; }

  /// Every show and banner call, in order.
  std::vector<Call> calls;
  bool autoLoad = false;
  BannerPosition lastBannerPosition = BannerPosition::Bottom;
  /// Calls of `what` on network n.
  int Count(const std::string& what, AdNetwork n) const;

 private:
  static size_t Slot(AdNetwork n, AdFormat f) {
    return static_cast<size_t>(AdNetworkIndex(n) * 2 + (f == AdFormat::Rewarded ? 0 : 1));
  }
  std::array<bool, 4> ready_{};
  std::array<bool, 2> banner_{};
};
