// The game's drawing of the simulated adverts in the play scene: the sponsored card with its close
// button, what closing it early or late grants, the interstitial's late close, the game running on
// behind the card, and the banner strip that the camera leaves free.

#include <gtest/gtest.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ads/ADSManager.h"
#include "ads/AdCard.h"
#include "combat/CombatStats.h"
#include "core/PlayDatas.h"
#include "core/UITarget.h"
#include "platform/headless/MemorySaveStore.h"
#include "engine/render.h"
#include "platform/sim/SimAdService.h"
#include "engine/ui.h"
#include "support/HeapCount.h"
#include "support/PlayWorld.h"

namespace {

class AdScreensTest : public ::testing::Test {
 protected:
  void Start(SimAdService::Fill fill, bool online = true, float rewardedSeconds = 6.0f) {
    SimAdService::Config c;
    c.readyDelay = {30.0f, 12.0f};
    c.rewardedSeconds = rewardedSeconds;
    c.interstitialSeconds = 3.0f;
    ads = std::make_unique<SimAdService>(fill, c);
    Ads::SetCurrent(ads.get());
    store.SaveBool("Guide", true);
    play = std::make_unique<testsupport::PlayWorld>(store, 1, online);
    ADSManager::grantWatcher = [this](std::string_view op) { grants.emplace_back(op); };
  }
  void TearDown() override {
    ADSManager::grantWatcher = nullptr;
    play.reset();
    Ads::SetCurrent(nullptr);
  }
  /// Frames as the session runs them: the service's clock, then the world.
  void Run(float seconds) {
    World& w = play->world();
    const double end = w.time() + seconds;
    while (w.time() + 1e-6 < end) {
      ads->Pump(1.0f / 60.0f);
      w.Tick(1.0f / 60.0f);
    }
  }
  UITarget::Where Close() const { return UITarget::Locate("ad/close").where; }
  void TapClose() {
    const UITarget::Place p = UITarget::Locate("ad/close");
    ASSERT_EQ(p.where, UITarget::Where::Visible);
    play->input().Tap(p.screen);
    while (!play->input().idle()) Run(1.0f / 60.0f);
    Run(2.0f / 60.0f);
  }

  MemorySaveStore store;
  std::unique_ptr<SimAdService> ads;
  std::unique_ptr<testsupport::PlayWorld> play;
  std::vector<std::string> grants;
};

TEST_F(AdScreensTest, RewardedCardClosedEarlyIsSkippedAndClosedLateCompletes) {
  Start(SimAdService::Fill::Always);
  Run(0.2f);
  // The two rounds differ only in the wait: closed after a few frames the card counts as skipped,
  // and after the full 6 s of rewardedSeconds as completed.
  for (bool watchToEnd : {false, true}) {
    grants.clear();
    ADSManager::_instance->rewardtype = ADSManager::rewardType::ChanceLevelUpTower;
    EXPECT_EQ(Close(), UITarget::Where::Hidden);
    ADSManager::_instance->ShowRewardedVideo();
    Run(1.0f / 60.0f);
    EXPECT_EQ(Close(), UITarget::Where::Visible) << "the close button is there from the start";
    EXPECT_TRUE(PlayDatas::bIsOpenUI) << "the card is modal";
    if (watchToEnd) Run(6.0f);
    TapClose();
    EXPECT_EQ(Close(), UITarget::Where::Hidden);
    EXPECT_EQ(grants, std::vector<std::string>{watchToEnd ? "ChanceLevelupTowerADSOK" : "ChanceLevelUpTowerADSFailed"});
    EXPECT_FALSE(PlayDatas::bIsOpenUI) << "closing frees the board";
  }
}

TEST_F(AdScreensTest, TheCardCountsDownWithoutAllocating) {
  Start(SimAdService::Fill::Always);
  Run(0.2f);
  AdCard* card = nullptr;
  play->world().ForEachObject([&](GameObject* g) {
    if (AdCard* c = g->GetComponent<AdCard>()) card = c;
  });
  ASSERT_NE(card, nullptr);
  ASSERT_NE(card->lblCountdown, nullptr);
  // The card's own work each frame, apart from the game's, through each format's countdown; the first
  // advert of a format lets the labels grow to its texts, the second is counted.
  for (const bool rewarded : {true, false}) {
    for (int advert = 0; advert < 2; ++advert) {
      if (rewarded) ADSManager::_instance->ShowRewardedVideo();
      else ADSManager::_instance->ShowInterstitial();
      Run(0.5f);
      std::set<std::string> shown;
      uint64_t heap = 0;
      for (int frame = 0; frame < 60 * 6; ++frame) {
        ads->Pump(1.0f / 60.0f);
        const testsupport::HeapCount count;
        card->Update();
        heap += count.count();
        shown.insert(card->lblCountdown->text());
      }
      EXPECT_GE(shown.size(), rewarded ? 5u : 3u) << "the countdown changed every second";
      EXPECT_TRUE(shown.count(rewarded ? card->textRewardEarned : card->textClosable));
      if (advert == 1) EXPECT_EQ(heap, 0u) << (rewarded ? "rewarded" : "interstitial");
      TapClose();
      ASSERT_EQ(ads->presentation(), nullptr);
    }
  }
}

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
TEST_F(AdScreensTest, AThousandAdvertsHoldNoMemory) {
  // Each advert watched to its reward and closed, as the bot does; what stays in use of the heap
  // after the first hundred (the card's labels and the services' buffers grown by then) is what
  // every further advert holds. The game first runs on its own until its lanes are full and its
  // pools have grown to them, so that the adverts' own memory is all that changes.
  Start(SimAdService::Fill::Always, true, 1.0f);
  const auto inUse = [] { return mallinfo2().uordblks; };
  Run(1200.0f);
  const size_t settled = inUse();
  Run(120.0f);
  ASSERT_EQ(inUse(), settled) << "the game on its own holds no more";
  size_t rewards = 0;
  const auto watch = [&](int adverts) {
    for (int i = 0; i < adverts; ++i) {
      ADSManager::_instance->rewardtype = ADSManager::rewardType::DoubleCoin;
      ADSManager::_instance->ShowRewardedVideo();
      Run(1.1f);
      ASSERT_NE(ads->presentation(), nullptr);
      ads->ClosePresentation();
      Run(0.1f);
      rewards += grants.size();
      grants.clear();  // the test's own record of them holds nothing
    }
  };
  watch(100);
  const size_t before = inUse();
  const size_t rewardsBefore = rewards;
  watch(900);
  const double perAdvert = (static_cast<double>(inUse()) - static_cast<double>(before)) / 900.0;
  EXPECT_EQ(rewards, rewardsBefore + 900) << "every advert was watched to its reward";
  EXPECT_LE(perAdvert, 50.0) << "bytes held per advert";
}
#endif

TEST_F(AdScreensTest, TheGameKeepsRunningBehindTheCard) {
  Start(SimAdService::Fill::Always);
  Run(0.2f);
  ADSManager::_instance->ShowRewardedVideo();
  const int64_t waves = CombatStats::waves;
  const double t = play->world().time();
  Run(5.0f);
  EXPECT_GT(CombatStats::waves, waves);
  EXPECT_NEAR(play->world().time() - t, 5.0, 0.02);
  EXPECT_NE(ads->presentation(), nullptr);
}

TEST_F(AdScreensTest, InterstitialOffersItsCloseOnlyAfterItsTime) {
  Start(SimAdService::Fill::Always);
  Run(0.2f);
  ADSManager::_instance->ShowInterstitial();
  // The interstitial lasts 3 s, so the button is looked for at 2.9 s and again at 3.1 s.
  Run(2.9f);
  EXPECT_EQ(Close(), UITarget::Where::Hidden);
  EXPECT_TRUE(PlayDatas::bIsOpenUI);
  Run(0.2f);
  TapClose();
  EXPECT_EQ(ads->presentation(), nullptr);
  EXPECT_TRUE(grants.empty());
  EXPECT_FALSE(PlayDatas::bIsOpenUI);
}

TEST_F(AdScreensTest, OnlyTheSecondNetworkIsReadyAtFirstAndTheCardSaysSo) {
  Start(SimAdService::Fill::Sim);
  // The service has run 11.5 s here and 12.5 s at the next check: past the second network's 12 s,
  // long before the first network's 30 s.
  Run(11.5f);
  EXPECT_FALSE(ADSManager::_instance->GetVideoReady());
  Run(1.0f);
  ASSERT_TRUE(ADSManager::_instance->GetVideoReady());
  ADSManager::_instance->ShowRewardedVideo();
  ASSERT_NE(ads->presentation(), nullptr);
  EXPECT_EQ(ads->presentation()->network, AdNetwork::Second);
  Run(1.0f / 60.0f);
  bool named = false;
  // The search takes in every label but counts only those active in the hierarchy, so a hidden
  // card bearing the name would not pass.
  play->world().ForEachObject([&](GameObject* g) {
    if (auto* l = g->GetComponent<UILabel>(); l && g->activeInHierarchy())
      named = named || l->text().find("Tidewater Media") != std::string::npos;
  });
  EXPECT_TRUE(named) << "the card names the network it came from";
}

TEST_F(AdScreensTest, NothingIsReadyOffline) {
  Start(SimAdService::Fill::Sim, false);
  // A minute is longer than both readiness delays and the banner's ten seconds, so only the
  // missing network can explain the result.
  Run(60.0f);
  EXPECT_FALSE(ADSManager::_instance->GetVideoReady());
  EXPECT_FALSE(ads->bannerVisible());
}

TEST_F(AdScreensTest, BannerStripAppearsAtTenSecondsAndCoversNoneOfTheField) {
  Start(SimAdService::Fill::Always);
  GameObject* strip = play->world().Find("UI Root/AdBanner");
  ASSERT_NE(strip, nullptr);
  Run(9.9f);
  EXPECT_FALSE(strip->activeInHierarchy());
  Run(0.2f);
  ASSERT_TRUE(strip->activeInHierarchy());
  play->Frames(1);
  const UIRect r = strip->GetComponent<UIWidget>()->uiRect();
  const UIRoot* root = UIRoot::Find(strip);
  const Vector2 canvas = root->virtualSize();
  // UI coordinates have their origin at the canvas centre, so the top edge lies at half the
  // height.
  EXPECT_NEAR(r.yMax, canvas.y * 0.5f, 0.5f) << "along the top edge";
  EXPECT_NEAR(r.width(), canvas.x, 0.5f) << "full width";
  // The far end of the lanes and walls lies below the strip; the merge board stays on screen.
  const Camera* cam = play->camera();
  // The strip's lower edge is brought into screen space, where y grows upwards, to be comparable
  // with the camera's points. A far point must come out smaller than this edge.
  const float stripBottom = root->UIToScreen({0.0f, r.yMin}).y;
  for (float x : {-8.5f, 0.0f, 8.5f}) {
    const Vector3 far = cam->WorldToScreenPoint({x, 0.0f, 66.0f});
    EXPECT_LT(far.y, stripBottom) << x;
    // The near points are drawn inwards: 8.5 * 0.6 = 5.1 units to each side, at z = -7.
    EXPECT_GT(cam->WorldToScreenPoint({x * 0.6f, 0.0f, -7.0f}).y, 0.0f) << x;
  }
  ADSManager::_instance->HidBanner();
  play->Frames(1);
  EXPECT_FALSE(strip->activeInHierarchy());
}

}  // namespace
