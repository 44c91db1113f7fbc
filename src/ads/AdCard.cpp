/*
 * Draws the service's current advert by polling it each frame: `Update` opens the card when a
 * presentation appears, refreshes it while it lasts and hides it when it is gone. The card holds
 * no timing of its own; progress, countdown and close button all come from the presentation.
 * `open_` remembers which of the two transitions is still due.
 */
#include "ads/AdCard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "core/ModalScreen.h"
#include "engine/ui.h"

namespace {

/// `text` with every `key` replaced by `value`, written into `out`, whose room is kept from call to
/// call: the countdown is rewritten every second while an advert shows.
const std::string& Fill(std::string& out, const std::string& text, std::string_view key, std::string_view value) {
  out.assign(text);
  // The search resumes behind the inserted value, so a value containing the key cannot loop
  // forever. "Reward in {s} s" with "5" is replaced at index 10 and searched on from 11.
  for (size_t at = out.find(key); at != std::string::npos; at = out.find(key, at + value.size()))
    out.replace(at, key.size(), value);
  return out;
}

/// The decimal digits of `n`, in `buf`.
std::string_view Digits(char (&buf)[16], int n) {
  const int len = std::snprintf(buf, sizeof buf, "%d", n);
  return std::string_view(buf, len > 0 ? static_cast<size_t>(len) : 0);
}

}  // namespace

void AdCard::Awake() {
  if (btnClose) UIButton::Get(btnClose)->AddOnClick([this](GameObject*) { OnClose(); });
}

void AdCard::Update() {
  const AdPresentation* p = Ads::Current().presentation();
  if (p && !open_) Open(*p);
  if (!p && open_) Hide();
  if (p) Refresh(*p);
}

void AdCard::Open(const AdPresentation& p) {
  open_ = true;
  // No real state or second count is -1, so the first `Refresh` after opening must write the
  // countdown.
  shownSeconds_ = shownState_ = -1;
  if (!creatives.empty()) {
    // The remainder wraps the number round the list: with 3 creatives, number 7 picks entry 1.
    const Creative& c = creatives[static_cast<size_t>(p.creative) % creatives.size()];
    if (sprPanel) sprPanel->color = c.color;
    if (sprPicture) sprPicture->SetSpriteName(c.picture);
    if (sprAction) sprAction->color = c.accent;
    if (sprDisc) sprDisc->color = c.accent;
    if (sprProgress) sprProgress->color = c.accent;
    if (lblHeadline) lblHeadline->SetText(c.headline);
    if (lblBody) lblBody->SetText(c.body);
    if (lblAction) lblAction->SetText(c.action);
  }
  if (lblSponsor)
    lblSponsor->SetText(
        Fill(filled_, textSponsor, "{network}", networkNames[static_cast<size_t>(AdNetworkIndex(p.network))]));
  if (objCard) objCard->SetActive(true);
  ModalScreen::BlockBoard();
}

void AdCard::Hide() {
  open_ = false;
  if (!objCard) return;
  objCard->SetActive(false);
  ModalScreen::ReleaseBoard(objCard);
}

void AdCard::Refresh(const AdPresentation& p) {
  const float total = p.elapsed + p.secondsLeft;
  if (sprProgress) {
    // With 3 s elapsed and 12 s left, `done` is 0.2 and an 800 wide bar gets 160. A zero total
    // counts as finished, which avoids dividing by zero.
    const float done = total > 0.0f ? std::min(1.0f, p.elapsed / total) : 1.0f;
    // Never narrower than its height, so the rounded ends keep their shape.
    sprProgress->width = std::max(sprProgress->height, progressWidth * done);
    // At zero progress the minimum width would still show a stub, so the bar is made transparent.
    sprProgress->SetAlpha(done > 0.0f ? 1.0f : 0.0f);
  }
  if (btnClose && btnClose->activeSelf() != p.closable) btnClose->SetActive(p.closable);
  // Rounded up, so 4.2 s reads as 5 and 0 appears only once the time is over.
  const int seconds = static_cast<int>(std::ceil(p.secondsLeft));
  // 0: counting to the reward, 1: reward earned, 2: counting to the close, 3: may be closed.
  const int state = p.format == AdFormat::Rewarded ? (p.rewardEarned ? 1 : 0) : (p.closable ? 3 : 2);
  if (state == shownState_ && seconds == shownSeconds_) return;
  shownState_ = state;
  shownSeconds_ = seconds;
  if (!lblCountdown) return;
  char digits[16];
  switch (state) {
    case 0: lblCountdown->SetText(Fill(filled_, textRewardIn, "{s}", Digits(digits, seconds))); break;
    case 1: lblCountdown->SetText(textRewardEarned); break;
    case 2: lblCountdown->SetText(Fill(filled_, textCloseIn, "{s}", Digits(digits, seconds))); break;
    default: lblCountdown->SetText(textClosable); break;
  }
}

void AdCard::OnClose() {
  AdService& ads = Ads::Current();
  ads.ClosePresentation();
  // Hides the card at once when the service accepted the close; otherwise it stays open.
  if (open_ && !ads.presentation()) Hide();
}
