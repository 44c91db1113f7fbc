/*
 * Simulates ad networks on a real-time clock. Pump advances the load timers and the advert on
 * screen, while Show fills showing_ and ClosePresentation clears it; Ready looks at showing_
 * first, so one advert on screen blocks every network. Closing a rewarded advert only queues its
 * outcome in due_, and a later Pump notifies the listeners, so they are not called from inside
 * ClosePresentation.
 */
#include "platform/sim/SimAdService.h"

#include <algorithm>

#include "engine/engine.h"

namespace {
size_t Index(AdNetwork n) { return static_cast<size_t>(AdNetworkIndex(n)); }
}  // namespace

SimAdService::SimAdService(Fill fill, Config config) : fill_(fill) { SetConfig(config); }

void SimAdService::SetConfig(Config config) {
  config_ = config;
  config_.rewardedSeconds = std::clamp(config_.rewardedSeconds, 0.0f, kMaxRewardedSeconds);
  config_.interstitialSeconds = std::max(0.0f, config_.interstitialSeconds);
  for (float& d : config_.readyDelay) d = std::max(0.0f, d);
}

std::optional<SimAdService::Fill> SimAdService::FillFromName(std::string_view name) {
  if (name == "sim") return Fill::Sim;
  if (name == "always") return Fill::Always;
  if (name == "never") return Fill::Never;
  return std::nullopt;
}

bool SimAdService::NetworkUp() const {
  if (networkUp) return networkUp();
  return Application::internetReachability() != NetworkReachability::NotReachable;
}

bool SimAdService::Ready(AdNetwork n) const {
  if (showing_) return false;
  switch (fill_) {
    case Fill::Always: return true;
    case Fill::Never: return false;
    case Fill::Sim: break;
  }
  // Losing the network hides a loaded advert but keeps its seconds, so it is ready again as soon
  // as the network returns.
  return autoLoad_ && NetworkUp() && loaded_[Index(n)] >= config_.readyDelay[Index(n)];
}

bool SimAdService::IsRewardedReady(AdNetwork n, std::string_view) const { return Ready(n); }
bool SimAdService::IsInterstitialReady(AdNetwork n, std::string_view) const { return Ready(n); }
void SimAdService::ShowRewarded(AdNetwork n, std::string_view placement) { Show(AdFormat::Rewarded, n, placement); }
void SimAdService::ShowInterstitial(AdNetwork n, std::string_view placement) {
  Show(AdFormat::Interstitial, n, placement);
}

void SimAdService::Show(AdFormat f, AdNetwork n, std::string_view placement) {
  if (!Ready(n)) return;
  AdPresentation p;
  p.format = f;
  p.network = n;
  p.creative = shownCount_++;
  showing_ = p;
  showingPlacement_ = std::string(placement);
  // Sets the countdown before the first Pump, so an interstitial of zero seconds is closable at
  // once.
  UpdateCountdown();
}

// Needs showing_ to be set. The state is derived afresh from elapsed and the current timings: with
// rewardedSeconds 5, an elapsed 3 leaves 2 and no reward, while 5 leaves 0 and earns it.
void SimAdService::UpdateCountdown() {
  AdPresentation& p = *showing_;
  if (p.format == AdFormat::Rewarded) {
    p.secondsLeft = std::max(0.0f, config_.rewardedSeconds - p.elapsed);
    p.rewardEarned = p.secondsLeft <= 0.0f;
    p.closable = true;
  } else {
    p.secondsLeft = std::max(0.0f, config_.interstitialSeconds - p.elapsed);
    p.rewardEarned = false;
    p.closable = p.secondsLeft <= 0.0f;
  }
}

void SimAdService::ClosePresentation() {
  if (!showing_ || !showing_->closable) return;
  const AdPresentation p = *showing_;
  showing_.reset();
  // Both formats share one timer per network, so closing either kind starts the wait over.
  loaded_[Index(p.network)] = 0.0f;
  if (p.format == AdFormat::Rewarded) due_.push_back({p.rewardEarned, p.network, showingPlacement_});
}

void SimAdService::Pump(float realDt) {
  const float dt = std::max(0.0f, realDt);
  if (fill_ == Fill::Sim && autoLoad_ && NetworkUp())
    for (int i = 0; i < kAdNetworkCount; ++i) {
      // The network whose advert is on screen loads its next one only after it closes.
      if (showing_ && AdNetworkIndex(showing_->network) == i) continue;
      float& l = loaded_[static_cast<size_t>(i)];
      // The cap makes the timer stop on the delay itself: 2.9 loaded plus 0.5 with a delay of 3
      // gives 3, which passes the >= test in Ready.
      l = std::min(l + dt, config_.readyDelay[static_cast<size_t>(i)]);
    }
  if (showing_) {
    showing_->elapsed += dt;
    UpdateCountdown();
  }
  if (due_.empty()) return;
  std::vector<Outcome> due;
  // Emptied before the calls, so an outcome queued by a listener waits for the next Pump and does
  // not disturb this loop.
  due.swap(due_);
  for (const Outcome& o : due) {
    if (o.completed) NotifyCompleted(o.network, o.placement);
    else NotifySkipped(o.network, o.placement);
  }
}

void SimAdService::ShowBanner(AdNetwork n, BannerPosition, std::string_view) { bannerAsked_[Index(n)] = true; }
void SimAdService::HideBanner(AdNetwork n, std::string_view) { bannerAsked_[Index(n)] = false; }
void SimAdService::DestroyBanner(AdNetwork n, std::string_view) { bannerAsked_[Index(n)] = false; }

bool SimAdService::bannerVisible() const {
  // One request is enough: hiding the banner on one network leaves it up while another still asks.
  const bool asked = std::any_of(bannerAsked_.begin(), bannerAsked_.end(), [](bool b) { return b; });
  if (!asked) return false;
  switch (fill_) {
    case Fill::Always: return true;
    case Fill::Never: return false;
    case Fill::Sim: break;
  }
  return NetworkUp();
}

bool SimAdService::advertShowing(AdFormat* format) const {
  if (showing_ && format) *format = showing_->format;
  return showing_.has_value();
}
