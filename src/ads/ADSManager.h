#pragma once
// The game's only contact with the advertising service: the banner, interstitials and rewarded videos
// of two ad networks, always tried in the same order (first, then second). An offer records the reward
// at stake in `rewardtype` and asks for a rewarded video; the outcome, delivered later on the main
// thread, grants that reward (read when the outcome arrives) or, when skipped, grants nothing except
// the chance level-up's failure path.

#include "platform/engine.h"

class ADSManager : public Component {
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

  static inline ADSManager* _instance = nullptr;
  /// Set by the offer just before it asks for a video; never cleared.
  rewardType rewardtype = rewardType::BuyTower;

  void Awake() override { _instance = this; }
  void OnDestroy() override {
    if (_instance == this) _instance = nullptr;
  }

  /// True when a rewarded advert can be shown now on either network.
  bool GetVideoReady() const { return false; }
  /// Shows a rewarded video on the first network that has one ready; nothing otherwise.
  void ShowRewardedVideo() {}
  /// Shows an interstitial on the first network that has one ready; nothing otherwise.
  void ShowInterstitial() {}
  /// Shows / hides the second network's banner at the top of the screen.
  void ShowBanner() {}
  void HidBanner() {}
};
