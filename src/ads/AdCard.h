#pragma once
// The game's drawing of an advert that the advertising service cannot draw itself (the simulated
// networks): a full-screen card clearly marked as sponsored, with the advertiser's picture and text,
// a countdown and a close button. The card is a modal screen: the board takes no touch under it,
// while the game keeps running behind it.
//
// A rewarded advert shows its close button from the start; the countdown runs to the reward, after
// which the card says the reward is earned. An interstitial shows its close button once the service
// lets it be closed. The close button hands the close to the service, which decides the outcome.

#include <array>
#include <string>
#include <vector>

#include "engine/ads.h"
#include "engine/engine.h"

class UILabel;
class UISprite;

class AdCard final : public Component {
 public:
  /// One advertiser's content; the service's creative number picks one, in turn.
  struct Creative {
    std::string headline;
    std::string body;
    std::string action;
    std::string picture;
    Color color{1.0f};
    Color accent{1.0f};
  };

  /// The modal screen (starts hidden).
  GameObject* objCard = nullptr;
  GameObject* btnClose = nullptr;
  UISprite* sprPanel = nullptr;
  UISprite* sprPicture = nullptr;
  /// The disc behind the picture, in the advertiser's accent colour.
  UISprite* sprDisc = nullptr;
  UISprite* sprAction = nullptr;
  /// Sliced bar, pivot at its left end: its width is the part of the countdown that has run, out of
  /// progressWidth.
  UISprite* sprProgress = nullptr;
  float progressWidth = 800.0f;
  UILabel* lblSponsor = nullptr;
  UILabel* lblHeadline = nullptr;
  UILabel* lblBody = nullptr;
  UILabel* lblAction = nullptr;
  UILabel* lblCountdown = nullptr;

  std::vector<Creative> creatives;
  std::array<std::string, kAdNetworkCount> networkNames;
  /// Texts; "{network}" becomes the network's name, "{s}" the whole seconds left.
  std::string textSponsor = "Sponsored · {network}";
  std::string textRewardIn = "Reward in {s} s";
  std::string textRewardEarned = "Reward earned! Close to collect it.";
  std::string textCloseIn = "You can close this in {s} s";
  std::string textClosable = "Thanks for watching";

  void Awake() override;
  /// Follows the service: opens, counts down and hides the card.
  void Update() override;
  bool shown() const { return open_; }

 private:
  void Open(const AdPresentation& p);
  void Hide();
  void Refresh(const AdPresentation& p);
  void OnClose();
  bool open_ = false;
  /// What the countdown text shows, so it is set only when it changes.
  int shownSeconds_ = -1;
  int shownState_ = -1;
  /// The last text made from a template with a value filled in.
  std::string filled_;
};
