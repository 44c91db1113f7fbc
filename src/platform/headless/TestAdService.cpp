/*
 * Records each show and banner call in one ordered list for tests to inspect, ignoring the
 * placement argument. Banner calls also keep a visibility flag per network, which hiding and
 * destroying both clear; only the recorded name tells those two apart.
 */
#include "platform/headless/TestAdService.h"

void TestAdService::ShowRewarded(AdNetwork n, std::string_view) { calls.push_back({"rewarded", n}); }

void TestAdService::ShowInterstitial(AdNetwork n, std::string_view) { calls.push_back({"interstitial", n}); }

void TestAdService::ShowBanner(AdNetwork n, BannerPosition pos, std::string_view) {
  calls.push_back({"banner.show", n});
  lastBannerPosition = pos;
  banner_[static_cast<size_t>(AdNetworkIndex(n))] = true;
}

void TestAdService::HideBanner(AdNetwork n, std::string_view) {
  calls.push_back({"banner.hide", n});
  banner_[static_cast<size_t>(AdNetworkIndex(n))] = false;
}

void TestAdService::DestroyBanner(AdNetwork n, std::string_view) {
  calls.push_back({"banner.destroy", n});
  banner_[static_cast<size_t>(AdNetworkIndex(n))] = false;
}

int TestAdService::Count(const std::string& what, AdNetwork n) const {
  int c = 0;
  // Each comparison adds 0 or 1.
  for (const Call& k : calls) c += k.what == what && k.network == n;
  return c;
}
