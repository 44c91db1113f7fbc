#pragma once
// The game's own two ad networks, for every machine that has no real one (`--ads sim|always|never`).
//
// Fill::Sim: once automatic loading is on, each network loads an advert in `readyDelay` seconds of
// real time with the network reachable; its next one starts loading when the last one it showed is
// closed. Nothing is ready while the network is unreachable, and nothing while an advert is on screen.
// Fill::Always: an advert is ready on both networks whenever none is on screen. Fill::Never: none ever.
//
// Shown adverts are drawn by the game (presentation()): a rewarded advert may be closed at once; closed
// before `rewardedSeconds` it is skipped, after that the reward is earned and closing completes it.
// An interstitial may be closed after `interstitialSeconds`. The outcome is delivered by the next Pump.
// The banner is up while it is asked for and the network can fill it (never with Fill::Never).

#include <array>
#include <functional>
#include <optional>

#include "engine/ads.h"

class SimAdService : public AdService {
 public:
  enum class Fill { Sim, Always, Never };
  using Config = SimAdTimings;
  static constexpr float kMaxRewardedSeconds = SimAdTimings::kMaxRewardedSeconds;

  SimAdService(Fill fill, Config config);
  /// New timings (the adverts already loading keep what they have loaded).
  void SetConfig(Config config);
  /// "sim", "always", "never"; empty for anything else.
  static std::optional<Fill> FillFromName(std::string_view name);

  /// Whether the network can be reached now (default: the platform's report for the current world).
  std::function<bool()> networkUp;

  void SetAutoLoadAll(bool on) override { autoLoad_ = on; }
  bool IsRewardedReady(AdNetwork n, std::string_view placement) const override;
  void ShowRewarded(AdNetwork n, std::string_view placement) override;
  bool IsInterstitialReady(AdNetwork n, std::string_view placement) const override;
  void ShowInterstitial(AdNetwork n, std::string_view placement) override;
  void ShowBanner(AdNetwork n, BannerPosition pos, std::string_view placement) override;
  void HideBanner(AdNetwork n, std::string_view placement) override;
  void DestroyBanner(AdNetwork n, std::string_view placement) override;
  bool bannerVisible() const override;
  bool advertShowing(AdFormat* format) const override;
  void Pump(float realDt) override;
  const AdPresentation* presentation() const override { return showing_ ? &*showing_ : nullptr; }
  bool presentsBanner() const override { return bannerVisible(); }
  void ClosePresentation() override;

  const Config& config() const { return config_; }
  Fill fill() const { return fill_; }
  /// Seconds network n has loaded towards its next advert.
  float loaded(AdNetwork n) const { return loaded_[static_cast<size_t>(AdNetworkIndex(n))]; }

 private:
  bool Ready(AdNetwork n) const;
  bool NetworkUp() const;
  void Show(AdFormat f, AdNetwork n, std::string_view placement);
  void UpdateCountdown();

  Fill fill_;
  Config config_;
  bool autoLoad_ = false;
  std::array<float, kAdNetworkCount> loaded_{};
  std::array<bool, kAdNetworkCount> bannerAsked_{};
  std::optional<AdPresentation> showing_;
  std::string showingPlacement_;
  int shownCount_ = 0;
  struct Outcome {
    bool completed;
    AdNetwork network;
    std::string placement;
  };
  std::vector<Outcome> due_;
};
