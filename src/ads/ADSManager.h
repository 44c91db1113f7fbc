#pragma once
// The game's only contact with the advertising service: the banner, interstitials and rewarded videos
// of two ad networks, always tried in the same order (first, then second). An offer records the reward
// at stake in `rewardtype` and asks for a rewarded video; the outcome, delivered later on the main
// thread, grants that reward (read when the outcome arrives) or, when skipped, grants nothing except
// the chance level-up's failure path.
//
// Set-up: on its first frame the first manager becomes `_instance` and schedules the subscription to
// the outcome events (0.1 s later) and the banner (10 s later); a manager that finds `_instance` taken
// does nothing at all. The play scene is the last scene the game loads, so the manager set up there
// lives until the program ends; the service itself (platform/ads.h) is process-wide.

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "core/Hook.h"
#include "engine/ads.h"
#include "engine/engine.h"

class ADSManager final : public Component {
 public:
  /// The reward at stake in a rewarded video.
  enum class rewardType {
    BuyTower = 0,
    DoubleCoin = 1,
    DoublePower = 2,
    GetRandomBox = 3,
    DowngradeEnemy = 4,
    ChanceLevelUpTower = 5,
    DoubleSpeed = 6,
    MoneyFiveX5Time = 7,
  };
  static constexpr int kRewardTypeCount = 8;
  /// "BuyTower" ... "MoneyFiveX5Time".
  static const char* RewardTypeName(rewardType t);

  /// Seconds from set-up to the subscription, and to the first banner.
  static constexpr float kDelaySetADS = 0.1f;
  static constexpr float kFirstBannerDelay = 10.0f;

  static inline ADSManager* _instance = nullptr;
  /// A reward's granting operation: its name, told to `grantWatcher`, and the call into the screen or
  /// board that grants it. Wired by the scene builders; a reward without one grants nothing here.
  struct Grant {
    std::string_view operation;
    Hook<> grant;
  };
  /// What a watched video grants, and what a skipped one still does, by reward type.
  static inline std::array<Grant, kRewardTypeCount> completedGrants;
  static inline std::array<Grant, kRewardTypeCount> skippedGrants;
  /// Set by the offer just before it asks for a video; never cleared.
  rewardType rewardtype = rewardType::BuyTower;

  /// Starts the service's runtime if nobody has yet.
  void Awake() override;
  /// First frame: set up as the one manager, or do nothing when there is one already.
  void Start() override;
  /// The manager that set up destroys the banner and drops both subscriptions.
  void OnDestroy() override;

  /// True when a rewarded advert can be shown now on either network.
  bool GetVideoReady() const;
  /// Shows a rewarded video on the first network that has one ready; nothing otherwise.
  void ShowRewardedVideo();
  /// Shows an interstitial on the first network that has one ready; nothing otherwise.
  void ShowInterstitial();
  /// Shows / hides the second network's banner at the top of the screen.
  void ShowBanner();
  void HidBanner();

  /// The outcome events of the service (the network and placement are not looked at).
  void RewardedAdCompletedHandler(AdNetwork network, const std::string& location);
  void RewardedAdSkippedHandler(AdNetwork network, const std::string& location);

  /// Whether this manager is subscribed to the outcome events.
  bool subscribed() const { return completedSub_ != 0; }
  /// Told the name of every granting operation ("CreateHebingTower", "GetX2Coin", "GetRandomBox4",
  /// "DowngradeLevel", "ChanceLevelupTowerADSOK", "ChanceLevelUpTowerADSFailed") just before it runs,
  /// so tests and tools can watch the routing.
  static inline std::function<void(std::string_view)> grantWatcher;

 private:
  void InitAll();
  void DelaySetADS();
  /// The banner's first appearance; it waits for the menu to close when the menu is open.
  void FirstBanner();
  static void Granting(std::string_view operation);
  bool setUp_ = false;
  int completedSub_ = 0;
  int skippedSub_ = 0;
};
