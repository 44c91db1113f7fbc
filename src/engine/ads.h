#pragma once
// The advertising service: two ad networks, each with rewarded and interstitial adverts that load on
// their own once automatic loading is on, and a banner. The outcome of a rewarded advert (watched to
// the end, or closed early) arrives later as an event, always on the main thread, from Pump.
//
// Backends: SimAdService (platform/sim: the game's own simulated networks, `--ads sim|always|never`)
// and TestAdService (platform/headless: tests set readiness and fire outcomes by hand). A phone build
// adds one that speaks to its SDKs. Until one is set, Ads::Current() is a service that never has an
// advert, so the game always runs with one.
//
// A backend that cannot draw (the simulated one) asks the game to draw for it: presentation() is the
// advert on screen, presentsBanner() tells whether the banner strip is up, and ClosePresentation() is
// the player's close. Backends that draw their own adverts keep the defaults (nothing to present).

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class AdNetwork : uint8_t { First = 0, Second = 1 };
inline constexpr int kAdNetworkCount = 2;
inline constexpr int AdNetworkIndex(AdNetwork n) { return static_cast<int>(n); }

enum class AdFormat : uint8_t { Rewarded, Interstitial };

/// The timings a simulated network plays its adverts with (seconds of real time), read from the scene
/// data so that the game tunes them without knowing which backend runs.
struct SimAdTimings {
  /// Upper bound of rewardedSeconds: a longer advert is not one a player sits through.
  static constexpr float kMaxRewardedSeconds = 15.0f;
  /// Seconds of loading per network, first then second.
  std::array<float, kAdNetworkCount> readyDelay{30.0f, 12.0f};
  float rewardedSeconds = 15.0f;
  float interstitialSeconds = 5.0f;
};
/// "rewarded" / "interstitial".
const char* AdFormatName(AdFormat f);

/// The placement the game uses for every advert and the banner.
inline constexpr std::string_view kDefaultAdPlacement = "DefaultPlacement";

enum class BannerPosition : uint8_t { Top, Bottom };

/// The advert on screen, for the game to draw when the backend cannot.
struct AdPresentation {
  AdFormat format = AdFormat::Rewarded;
  AdNetwork network = AdNetwork::First;
  /// Which of the game's advert contents to show; counts up by one with every advert shown.
  int creative = 0;
  /// Real seconds the advert has been on screen.
  float elapsed = 0.0f;
  /// Rewarded: seconds until the reward is earned. Interstitial: seconds until it may be closed.
  float secondsLeft = 0.0f;
  /// The close button may be offered now.
  bool closable = false;
  /// Rewarded: watched long enough; closing now completes it.
  bool rewardEarned = false;
};

class AdService {
 public:
  /// network and placement of the advert whose outcome this is.
  using OutcomeHandler = std::function<void(AdNetwork, const std::string&)>;

  AdService() = default;
  virtual ~AdService() = default;
  AdService(const AdService&) = delete;
  AdService& operator=(const AdService&) = delete;

  /// Whether the service has been started (the platform's mobile-services runtime).
  virtual bool IsInitialized() const { return initialized_; }
  virtual void Initialize() { initialized_ = true; }

  /// Automatic loading of every defined placement: adverts load (and reload after each show) on their own.
  virtual void SetAutoLoadAll(bool on) = 0;

  virtual bool IsRewardedReady(AdNetwork n, std::string_view placement) const = 0;
  /// Shows a rewarded advert when one is ready there; nothing otherwise.
  virtual void ShowRewarded(AdNetwork n, std::string_view placement) = 0;
  virtual bool IsInterstitialReady(AdNetwork n, std::string_view placement) const = 0;
  virtual void ShowInterstitial(AdNetwork n, std::string_view placement) = 0;

  virtual void ShowBanner(AdNetwork n, BannerPosition pos, std::string_view placement) = 0;
  virtual void HideBanner(AdNetwork n, std::string_view placement) = 0;
  virtual void DestroyBanner(AdNetwork n, std::string_view placement) = 0;

  /// Whether a banner is on screen now.
  virtual bool bannerVisible() const = 0;
  /// Whether an advert covers the screen now, and which kind.
  virtual bool advertShowing(AdFormat* format = nullptr) const = 0;

  /// Once per frame on the main thread, with the frame's real seconds: loading advances, an advert
  /// on screen counts down, and outcomes are delivered.
  virtual void Pump(float /*realDt*/) {}

  /// The advert the game must draw for this service, or null.
  virtual const AdPresentation* presentation() const { return nullptr; }
  /// Whether the game must draw the banner strip for this service.
  virtual bool presentsBanner() const { return false; }
  /// The player closed the presented advert (ignored while it may not be closed).
  virtual void ClosePresentation() {}

  /// Outcome events of rewarded adverts. Subscribe returns a handle for Unsubscribe; handlers may
  /// unsubscribe (themselves or others) while an event is delivered.
  int SubscribeRewardedCompleted(OutcomeHandler h);
  int SubscribeRewardedSkipped(OutcomeHandler h);
  void Unsubscribe(int handle);
  /// Live subscriptions of both events.
  int subscriberCount() const;

 protected:
  void NotifyCompleted(AdNetwork n, const std::string& placement);
  void NotifySkipped(AdNetwork n, const std::string& placement);

 private:
  struct Subscription {
    int id;
    bool completed;  // else skipped
    OutcomeHandler fn;
  };
  void Notify(bool completed, AdNetwork n, const std::string& placement);
  std::vector<Subscription> subs_;
  int nextId_ = 1;
  bool initialized_ = false;
};

/// The process-wide advertising service. Not owned.
struct Ads {
  static AdService& Current();
  /// Null returns to the service that never has an advert.
  static void SetCurrent(AdService* service);
};
