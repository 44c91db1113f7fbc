// The advert manager in the play scene, against the test advertising service: the order of the two
// networks, the routing of every reward (completed and skipped), its set-up timing, the banner, and a
// second manager that must do nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ads/ADSManager.h"
#include "board/HebingParent.h"
#include "core/PlayDatas.h"
#include "core/UIManager.h"
#include "platform/headless/MemorySaveStore.h"
#include "platform/headless/TestAdService.h"
#include "screens/MenuUI.h"
#include "support/PlayWorld.h"
#include "support/LogCapture.h"

namespace {

using RT = ADSManager::rewardType;
// The tests count whole log lines that equal these strings, so a change of even one character in
// the manager's wording turns the counts to zero.
constexpr const char* kCompletedLine = "Rewarded ad has completed. The user should be rewarded now.";
constexpr const char* kSkippedLine = "Rewarded ad was skipped. The user should NOT be rewarded.";

// The test service is a member and becomes current before the scene is built, so the manager finds
// it from its first frame. Outcomes are fired by hand on that service, and the tests read what
// came of them from three places: the recorded grant names, the captured log and the tower levels
// on the board.
class ADSManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Ads::SetCurrent(&ads);
    store.SaveBool("Guide", true);
    play = std::make_unique<testsupport::PlayWorld>(store);
    // Set after the scene is built, so nothing granted during construction is recorded. The lambda
    // holds this fixture's address, which is why TearDown has to clear it.
    ADSManager::grantWatcher = [this](std::string_view op) { grants.emplace_back(op); };
  }
  void TearDown() override {
    ADSManager::grantWatcher = nullptr;
    // The scene ends while the service is still current, because the manager's own end
    // unsubscribes from it and destroys the banner there.
    play.reset();
    Ads::SetCurrent(nullptr);
  }
  ADSManager& manager() { return *ADSManager::_instance; }
  // Counts the slots from 0 to 9 whose level is above zero; each comparison adds 0 or 1.
  int Towers() const {
    int n = 0;
    for (int i = 0; i < 10; ++i) n += play->SlotLevel(i) > 0;
    return n;
  }
  int Lines(const std::string& text) const { return static_cast<int>(std::count(log.begin(), log.end(), text)); }

  TestAdService ads;
  MemorySaveStore store;
  std::unique_ptr<testsupport::PlayWorld> play;
  std::vector<std::string> grants;
  testsupport::LogCapture capture;
  // Another name for the captured lines, not a copy: clearing log empties the capture itself.
  std::vector<std::string>& log = capture.lines;
};

TEST_F(ADSManagerTest, SubscribesAndTurnsOnLoadingATenthOfASecondAfterItsFirstFrame) {
  ASSERT_NE(ADSManager::_instance, nullptr);
  // The scene has run two frames (1/30 s); the first frame set up.
  play->Run(0.06f);
  // About 0.033 + 0.06 = 0.093 s have passed, still short of the tenth of a second; the next 0.04
  // s bring the clock to about 0.133 s and past it.
  EXPECT_EQ(ads.subscriberCount(), 0);
  EXPECT_FALSE(ads.autoLoad);
  play->Run(0.04f);
  EXPECT_EQ(ads.subscriberCount(), 2);
  EXPECT_TRUE(ads.autoLoad);
  EXPECT_TRUE(manager().subscribed());
}

TEST_F(ADSManagerTest, EveryRewardIsRoutedByTheValueAtStakeWhenTheOutcomeArrives) {
  struct Route {
    RT type;
    std::vector<std::string> completed;
    std::vector<std::string> skipped;
  };
  // An empty list means that the outcome calls no grant operation. ChanceLevelUpTower is the one
  // type with an operation for a skipped advert, since a tower has to be placed either way.
  const std::vector<Route> table = {
      {RT::BuyTower, {"CreateHebingTower"}, {}},
      {RT::DoubleCoin, {"GetX2Coin"}, {}},
      {RT::DoublePower, {}, {}},
      {RT::GetRandomBox, {"GetRandomBox4"}, {}},
      {RT::DowngradeEnemy, {"DowngradeLevel"}, {}},
      {RT::ChanceLevelUpTower, {"ChanceLevelupTowerADSOK"}, {"ChanceLevelUpTowerADSFailed"}},
      {RT::DoubleSpeed, {}, {}},
      {RT::MoneyFiveX5Time, {}, {}},
  };
  // Past the delayed subscription; an outcome fired before it would reach nobody.
  play->Run(0.2f);
  for (const Route& r : table) {
    const char* name = ADSManager::RewardTypeName(r.type);
    // An earlier offer's value is replaced by the later one before the outcome: the later one counts.
    manager().rewardtype = r.type == RT::BuyTower ? RT::DoubleCoin : RT::BuyTower;
    manager().rewardtype = r.type;
    grants.clear();
    log.clear();
    // Completion comes from the second network and the skip from the first, so the manager has to
    // be listening to both. The exact count of one line also shows that an outcome is not handled
    // twice.
    ads.Complete(AdNetwork::Second);
    EXPECT_EQ(grants, r.completed) << name;
    // Logged for types that grant nothing too, such as DoublePower.
    EXPECT_EQ(Lines(kCompletedLine), 1) << name;
    grants.clear();
    log.clear();
    ads.Skip(AdNetwork::First);
    EXPECT_EQ(grants, r.skipped) << name;
    EXPECT_EQ(Lines(kSkippedLine), 1) << name;
    EXPECT_EQ(Lines(kCompletedLine), 0) << name;
  }
}

TEST_F(ADSManagerTest, RewardsChangeTheBoardOnlyWhenWatchedToTheEnd) {
  play->Run(0.2f);
  struct Case {
    RT type;
    bool completed;
    int towers;  // on the board afterwards
  };
  // The cases share one board, so the expected towers are running totals: 0 after the skip, 1
  // after the bought tower, still 1 after the skipped box, then 1 + 4 = 5.
  for (const Case& c : {Case{RT::BuyTower, false, 0}, Case{RT::BuyTower, true, 1}, Case{RT::GetRandomBox, false, 1},
                        Case{RT::GetRandomBox, true, 5}}) {
    MenuUI::_instance->nADSBuyTowerIndex = 6;
    manager().rewardtype = c.type;
    if (c.completed) ads.Complete();
    else ads.Skip();
    play->Frames(30);
    EXPECT_EQ(Towers(), c.towers) << ADSManager::RewardTypeName(c.type) << (c.completed ? " completed" : " skipped");
  }
  // The index counts from zero, so 6 gives level 7.
  EXPECT_EQ(play->SlotLevel(0), 7) << "the advert-bought tower is the level of nADSBuyTowerIndex";
}

TEST_F(ADSManagerTest, ChanceLevelUpPlacesTheHigherTowerWhenWatchedAndThePaidOneWhenSkipped) {
  play->Run(0.2f);
  for (bool completed : {true, false}) {
    // Each outcome gets its own slot, 3 for watched and 4 for skipped, so both towers are still
    // there to compare at the end.
    HebingParent::_instance->nChanceLevelHebingIndex = completed ? 3 : 4;
    // Index 2 stands for a level 3 tower: skipping places that one, watching places level 4.
    PlayDatas::nChooseTowerIndex = 2;
    // Set as an open popup would leave it, so that finding it false afterwards shows that either
    // outcome frees the board.
    PlayDatas::bIsOpenUI = true;
    manager().rewardtype = RT::ChanceLevelUpTower;
    if (completed) ads.Complete();
    else ads.Skip();
    play->Frames(30);
    EXPECT_FALSE(PlayDatas::bIsOpenUI);
  }
  EXPECT_EQ(play->SlotLevel(3), 4);
  EXPECT_EQ(play->SlotLevel(4), 3);
  EXPECT_EQ(Towers(), 2);
}

TEST_F(ADSManagerTest, ShowsOnTheFirstReadyNetworkInOrder) {
  struct Case {
    bool first, second;
    int onFirst, onSecond;
  };
  for (AdFormat f : {AdFormat::Rewarded, AdFormat::Interstitial}) {
    for (const Case& c :
         {Case{true, true, 1, 0}, Case{false, true, 0, 1}, Case{true, false, 1, 0}, Case{false, false, 0, 0}}) {
      ads.calls.clear();
      // Everything is switched off first, so that only the format under test can be ready and the
      // call for the other format must leave no trace.
      ads.SetReady(AdNetwork::First, AdFormat::Rewarded, false);
      ads.SetReady(AdNetwork::Second, AdFormat::Rewarded, false);
      ads.SetReady(AdNetwork::First, AdFormat::Interstitial, false);
      ads.SetReady(AdNetwork::Second, AdFormat::Interstitial, false);
      ads.SetReady(AdNetwork::First, f, c.first);
      ads.SetReady(AdNetwork::Second, f, c.second);
      const char* what = AdFormatName(f);
      if (f == AdFormat::Rewarded) {
        EXPECT_EQ(manager().GetVideoReady(), c.first || c.second);
        manager().ShowRewardedVideo();
        manager().ShowInterstitial();  // no interstitial is ready: nothing
      } else {
        EXPECT_FALSE(manager().GetVideoReady()) << "readiness is about rewarded adverts only";
        manager().ShowInterstitial();
        manager().ShowRewardedVideo();
      }
      EXPECT_EQ(ads.Count(what, AdNetwork::First), c.onFirst) << what << " " << c.first << c.second;
      EXPECT_EQ(ads.Count(what, AdNetwork::Second), c.onSecond) << what << " " << c.first << c.second;
      // The total catches any call that the two counts by name and network would miss.
      EXPECT_EQ(ads.calls.size(), static_cast<size_t>(c.onFirst + c.onSecond));
    }
  }
}

TEST_F(ADSManagerTest, BannerComesFromTheSecondNetworkAtTheTopTenSecondsAfterSetUp) {
  // Run takes a duration, so the time already played is subtracted to stop at 9.95 s; the next
  // step ends at 10.05 s.
  play->Run(9.95f - static_cast<float>(play->world().time()));
  EXPECT_EQ(ads.Count("banner.show", AdNetwork::Second), 0);
  play->Run(0.1f);
  EXPECT_EQ(ads.Count("banner.show", AdNetwork::Second), 1);
  EXPECT_EQ(ads.Count("banner.show", AdNetwork::First), 0);
  EXPECT_EQ(ads.lastBannerPosition, BannerPosition::Top);
  EXPECT_TRUE(ads.bannerVisible(AdNetwork::Second));
  manager().HidBanner();
  EXPECT_FALSE(ads.bannerVisible());
  manager().ShowBanner();
  EXPECT_TRUE(ads.bannerVisible(AdNetwork::Second));
}

TEST_F(ADSManagerTest, BannerWaitsForAnOpenMenuToClose) {
  GameObject* menu = play->world().CreateGameObject("Menu");
  UIManager::_instance->uiMenu = menu;
  // Runs well past the ten-second mark, so the banner's moment comes while the menu is open.
  play->Run(12.0f);
  EXPECT_EQ(ads.Count("banner.show", AdNetwork::Second), 0) << "not over the open menu";
  menu->SetActive(false);
  manager().ShowBanner();  // the menu's close
  EXPECT_TRUE(ads.bannerVisible(AdNetwork::Second));
}

TEST_F(ADSManagerTest, ASecondManagerDoesNothingAndTheFirstCleansUpWhenDestroyed) {
  play->Run(0.2f);
  ADSManager* first = ADSManager::_instance;
  {
    // A later scene with its own manager, while the first lives on.
    World later;
    later.CreateGameObject("ADSManager")->AddComponent<ADSManager>();
    // Only the later world advances here; the first one's clock stays near 0.2 s. A banner within
    // these 11 s could therefore come only from the second manager.
    later.RunFor(11.0f);
    EXPECT_EQ(ADSManager::_instance, first);
    EXPECT_EQ(ads.subscriberCount(), 2);
    EXPECT_EQ(ads.Count("banner.show", AdNetwork::Second), 0) << "the later manager scheduled nothing";
  }
  EXPECT_EQ(ADSManager::_instance, first) << "the later manager's end leaves the first alone";
  EXPECT_EQ(ads.subscriberCount(), 2);
  EXPECT_EQ(ads.Count("banner.destroy", AdNetwork::Second), 0);
  // Takes effect at once, so the checks below need no further frame.
  play->world().DestroyImmediate(first->gameObject);
  EXPECT_EQ(ADSManager::_instance, nullptr);
  EXPECT_EQ(ads.subscriberCount(), 0);
  EXPECT_EQ(ads.Count("banner.destroy", AdNetwork::Second), 1);
  ads.Complete();
  EXPECT_EQ(Lines(kCompletedLine), 0) << "nobody listens any more";
}

}  // namespace
