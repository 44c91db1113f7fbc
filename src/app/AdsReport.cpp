// The adverts' and rating prompt's fields in script dumps and sim reports.

#include <nlohmann/json.hpp>

#include "ads/ADSManager.h"
#include "ads/AdStats.h"
#include "app/Bot.h"
#include "app/GameSession.h"
#include "app/ScriptRunner.h"
#include "engine/ads.h"
#include "engine/rating.h"

namespace {

// Adds the "ads" object and the "rating" flag to a dump. `format` is only meaningful when
// `advertShowing` returns true, so "showing" is null otherwise.
void AddDump(GameSession&, DumpJson& j) {
  const AdService& ads = Ads::Current();
  AdFormat format = AdFormat::Rewarded;
  const bool showing = ads.advertShowing(&format);
  DumpJson a;
  // Before a manager has set up, the same two networks are asked directly, so "ready" means the
  // same in either case.
  a["ready"] = ADSManager::_instance ? ADSManager::_instance->GetVideoReady()
                                     : ads.IsRewardedReady(AdNetwork::First, kDefaultAdPlacement) ||
                                           ads.IsRewardedReady(AdNetwork::Second, kDefaultAdPlacement);
  a["showing"] = showing ? DumpJson(AdFormatName(format)) : DumpJson(nullptr);
  a["banner"] = ads.bannerVisible();
  j["ads"] = std::move(a);
  j["rating"] = Rating::Current().promptShowing();
}

void AddReport(GameSession&, nlohmann::ordered_json& j) {
  j["ads_shown"] = AdStats::shown;
  j["ads_completed"] = AdStats::completed;
  j["ads_skipped"] = AdStats::skipped;
  nlohmann::ordered_json rewards = nlohmann::ordered_json::object();
  // Every type gets an entry, even at zero, in enum order, because `ordered_json` keeps the order
  // of insertion.
  for (int t = 0; t < ADSManager::kRewardTypeCount; ++t)
    rewards[ADSManager::RewardTypeName(static_cast<ADSManager::rewardType>(t))] =
        AdStats::rewards[static_cast<size_t>(t)];
  j["rewards"] = rewards;
}

// The initializer runs for its side effect: it registers both functions during static
// initialization, so no other code has to call into here.
const bool kRegistered = [] {
  RegisterDumpContributor("ads", AddDump);
  RegisterReportContributor("ads", AddReport);
  return true;
}();

}  // namespace
