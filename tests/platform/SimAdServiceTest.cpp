// The simulated ad networks: when adverts are ready, how a shown advert counts down and ends, which
// outcome it delivers and when, and when the banner is up.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/SimAdService.h"

namespace {

// A quarter second is exact in binary, so repeated steps add up without rounding error: 40 of them
// make exactly 10 s. The times the tests run for are multiples of it.
constexpr float kStep = 0.25f;
constexpr std::string_view P = kDefaultAdPlacement;

struct Fixture {
  explicit Fixture(SimAdService::Fill fill = SimAdService::Fill::Sim, SimAdService::Config c = Config())
      : ads(fill, c) {
    ads.networkUp = [this] { return online; };
    ads.SubscribeRewardedCompleted(
        [this](AdNetwork n, const std::string&) { outcomes.push_back(Name("completed", n)); });
    ads.SubscribeRewardedSkipped([this](AdNetwork n, const std::string&) { outcomes.push_back(Name("skipped", n)); });
  }
  static SimAdService::Config Config() {
    SimAdService::Config c;
    c.readyDelay = {20.0f, 8.0f};
    c.rewardedSeconds = 10.0f;
    c.interstitialSeconds = 4.0f;
    return c;
  }
  static std::string Name(const char* what, AdNetwork n) {
    return std::string(what) + (n == AdNetwork::First ? "@first" : "@second");
  }
  void Run(float seconds) {
    for (float t = 0; t + 1e-4f < seconds; t += kStep) ads.Pump(kStep);
  }
  bool Ready(AdNetwork n) const { return ads.IsRewardedReady(n, P) && ads.IsInterstitialReady(n, P); }

  bool online = true;
  SimAdService ads;
  std::vector<std::string> outcomes;
};

TEST(SimAdService, EachNetworkIsReadyAfterItsOwnDelayOnceLoadingIsOn) {
  Fixture f;
  // Half a minute exceeds both delays, so this shows that time before loading is switched on does
  // not count.
  f.Run(30.0f);
  EXPECT_FALSE(f.Ready(AdNetwork::First)) << "nothing loads before automatic loading is on";
  EXPECT_FALSE(f.Ready(AdNetwork::Second));
  f.ads.SetAutoLoadAll(true);
  f.Run(7.5f);
  EXPECT_FALSE(f.Ready(AdNetwork::Second));
  f.Run(0.5f);
  EXPECT_TRUE(f.Ready(AdNetwork::Second));
  EXPECT_FALSE(f.Ready(AdNetwork::First)) << "only the second network has filled at 8 s";
  f.Run(12.0f);
  EXPECT_TRUE(f.Ready(AdNetwork::First));
}

TEST(SimAdService, NothingIsReadyOrLoadsWhileTheNetworkIsUnreachable) {
  Fixture f;
  f.ads.SetAutoLoadAll(true);
  // After 10 s the second network is past its 8 s and the first is halfway through its 20 s.
  f.Run(10.0f);
  ASSERT_TRUE(f.Ready(AdNetwork::Second));
  f.online = false;
  EXPECT_FALSE(f.Ready(AdNetwork::Second)) << "a loaded advert cannot be shown offline";
  f.Run(30.0f);
  EXPECT_FALSE(f.Ready(AdNetwork::First));
  f.online = true;
  // The loaded advert was kept through the outage, so it is ready again without a new wait.
  EXPECT_TRUE(f.Ready(AdNetwork::Second));
  EXPECT_FALSE(f.Ready(AdNetwork::First)) << "the offline half minute did not count towards the first network";
  // The 10 s from before the outage still count: with these 10 s they make the 20 s the first
  // network needs.
  f.Run(10.0f);
  EXPECT_TRUE(f.Ready(AdNetwork::First));
}

TEST(SimAdService, AlwaysAndNeverIgnoreDelaysAndTheNetwork) {
  Fixture always(SimAdService::Fill::Always);
  // Neither loading nor a pump has taken place and the network is down, yet both networks must be
  // ready.
  always.online = false;
  EXPECT_TRUE(always.Ready(AdNetwork::First));
  EXPECT_TRUE(always.Ready(AdNetwork::Second));
  Fixture never(SimAdService::Fill::Never);
  never.ads.SetAutoLoadAll(true);
  never.Run(600.0f);
  EXPECT_FALSE(never.Ready(AdNetwork::First));
  EXPECT_FALSE(never.Ready(AdNetwork::Second));
  never.ads.ShowRewarded(AdNetwork::First, P);
  EXPECT_EQ(never.ads.presentation(), nullptr);
}

TEST(SimAdService, RewardedOutcomeDependsOnWhenTheCardIsClosed) {
  struct Case {
    float watched;
    const char* expected;
  };
  // The cases surround the 10 s limit: 9.5 s is too short, while exactly 10 s already earns the
  // reward.
  for (const Case& c : {Case{0.0f, "skipped@second"}, Case{9.5f, "skipped@second"}, Case{10.0f, "completed@second"},
                        Case{14.0f, "completed@second"}}) {
    Fixture f;
    f.ads.SetAutoLoadAll(true);
    f.Run(8.0f);
    f.ads.ShowRewarded(AdNetwork::Second, P);
    const AdPresentation* p = f.ads.presentation();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->format, AdFormat::Rewarded);
    EXPECT_EQ(p->network, AdNetwork::Second);
    EXPECT_TRUE(p->closable) << "the close button is there from the start";
    f.Run(c.watched);
    EXPECT_EQ(f.ads.presentation()->rewardEarned, c.watched >= 10.0f) << c.watched;
    f.ads.ClosePresentation();
    EXPECT_EQ(f.ads.presentation(), nullptr);
    EXPECT_TRUE(f.outcomes.empty()) << "outcomes arrive with the next pump, not inside the close";
    // A pump of zero seconds delivers waiting outcomes without moving any countdown.
    f.ads.Pump(0.0f);
    EXPECT_EQ(f.outcomes, std::vector<std::string>{c.expected}) << c.watched;
    f.ads.Pump(1.0f);
    EXPECT_EQ(f.outcomes.size(), 1u) << "an outcome is delivered once";
  }
}

TEST(SimAdService, InterstitialClosesOnlyAfterItsTimeAndRewardsNothing) {
  Fixture f(SimAdService::Fill::Always);
  f.ads.ShowInterstitial(AdNetwork::First, P);
  ASSERT_NE(f.ads.presentation(), nullptr);
  EXPECT_FALSE(f.ads.presentation()->closable);
  // Fifteen steps leave 0.25 s of the 4 s, so the close that follows comes one step too early.
  f.Run(3.75f);
  f.ads.ClosePresentation();
  ASSERT_NE(f.ads.presentation(), nullptr) << "a close before 4 s is ignored";
  EXPECT_NEAR(f.ads.presentation()->secondsLeft, 0.25f, 1e-4f);
  f.Run(0.25f);
  EXPECT_TRUE(f.ads.presentation()->closable);
  f.ads.ClosePresentation();
  // Outcomes arrive with a pump, so the list is checked only after this run has given one the
  // chance to appear.
  f.Run(1.0f);
  EXPECT_EQ(f.ads.presentation(), nullptr);
  EXPECT_TRUE(f.outcomes.empty());
}

TEST(SimAdService, AShownAdvertBlocksOthersAndItsNetworkLoadsAnewAfterIt) {
  Fixture f;
  f.ads.SetAutoLoadAll(true);
  // Twenty seconds fill both networks, so only the shown advert can make the second one unready
  // below.
  f.Run(20.0f);
  f.ads.ShowRewarded(AdNetwork::First, P);
  ASSERT_NE(f.ads.presentation(), nullptr);
  EXPECT_FALSE(f.Ready(AdNetwork::Second)) << "nothing is ready while an advert covers the screen";
  f.ads.ShowInterstitial(AdNetwork::Second, P);
  EXPECT_EQ(f.ads.presentation()->format, AdFormat::Rewarded) << "the second show is ignored";
  // These 30 s would cover the first network's whole delay, so the zero after the close shows that
  // loading did not go on behind the advert.
  f.Run(30.0f);
  f.ads.ClosePresentation();
  EXPECT_FLOAT_EQ(f.ads.loaded(AdNetwork::First), 0.0f) << "its next advert starts loading at the close";
  EXPECT_TRUE(f.Ready(AdNetwork::Second));
  EXPECT_FALSE(f.Ready(AdNetwork::First));
  f.Run(19.75f);
  EXPECT_FALSE(f.Ready(AdNetwork::First));
  f.Run(0.25f);
  EXPECT_TRUE(f.Ready(AdNetwork::First));
}

TEST(SimAdService, CreativesCountUpWithEveryAdvert) {
  Fixture f(SimAdService::Fill::Always);
  for (int i = 0; i < 3; ++i) {
    f.ads.ShowRewarded(AdNetwork::First, P);
    ASSERT_NE(f.ads.presentation(), nullptr);
    EXPECT_EQ(f.ads.presentation()->creative, i);
    // Closing frees the screen at once, so the next advert can be shown without a pump in between.
    f.ads.ClosePresentation();
  }
}

TEST(SimAdService, BannerIsUpWhileAskedForAndFilled) {
  struct Case {
    SimAdService::Fill fill;
    bool online;
    bool up;
  };
  // Sim follows the network, Always ignores its loss, and Never stays empty even online. No
  // loading is switched on, so a banner does not wait for the advert delays.
  for (const Case& c : {Case{SimAdService::Fill::Sim, true, true}, Case{SimAdService::Fill::Sim, false, false},
                        Case{SimAdService::Fill::Always, false, true}, Case{SimAdService::Fill::Never, true, false}}) {
    Fixture f(c.fill);
    f.online = c.online;
    EXPECT_FALSE(f.ads.bannerVisible());
    f.ads.ShowBanner(AdNetwork::Second, BannerPosition::Top, P);
    EXPECT_EQ(f.ads.bannerVisible(), c.up);
    EXPECT_EQ(f.ads.presentsBanner(), c.up);
    f.ads.HideBanner(AdNetwork::Second, P);
    EXPECT_FALSE(f.ads.bannerVisible());
    // The banner is asked for again so that DestroyBanner has one to take down in the cases where
    // it can be up.
    f.ads.ShowBanner(AdNetwork::Second, BannerPosition::Top, P);
    f.ads.DestroyBanner(AdNetwork::Second, P);
    EXPECT_FALSE(f.ads.bannerVisible());
  }
}

TEST(SimAdService, RewardedLengthIsCappedAtFifteenSeconds) {
  SimAdService::Config c = Fixture::Config();
  // The configured 40 s lie above the limit, so the countdown must start at the cap instead.
  c.rewardedSeconds = 40.0f;
  Fixture f(SimAdService::Fill::Always, c);
  f.ads.ShowRewarded(AdNetwork::First, P);
  EXPECT_FLOAT_EQ(f.ads.presentation()->secondsLeft, SimAdService::kMaxRewardedSeconds);
}

TEST(AdServiceEvents, HandlersMayUnsubscribeWhileAnEventIsDelivered) {
  Fixture f(SimAdService::Fill::Always);
  int a = 0, b = 0;
  int hb = 0;
  // The lambda captures hb by reference because the second subscription, which sets it, comes
  // later; by the time the event is delivered it holds the real handle.
  const int ha = f.ads.SubscribeRewardedCompleted([&](AdNetwork, const std::string&) {
    ++a;
    f.ads.Unsubscribe(hb);  // the later handler is not called for this event
  });
  hb = f.ads.SubscribeRewardedCompleted([&](AdNetwork, const std::string&) { ++b; });
  f.ads.ShowRewarded(AdNetwork::First, P);
  // Ten seconds earn the reward, so the close queues the completed event both handlers subscribed
  // to.
  f.Run(10.0f);
  f.ads.ClosePresentation();
  f.ads.Pump(0.0f);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  f.ads.Unsubscribe(ha);
  EXPECT_EQ(f.ads.subscriberCount(), 2) << "the fixture's two handlers remain";
}

}  // namespace
