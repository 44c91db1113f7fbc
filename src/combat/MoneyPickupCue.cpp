/*
 * Shows pick-ups as rising sums and swells the money label. Show picks or reuses a figure in the
 * ring and restarts the pulse; Update ages the figures, moves and fades them, and hides the
 * finished ones. Awake must come before Show, as it sizes ages_ and sums_ to match lstFigures,
 * which must not grow afterwards.
 */
#include "combat/MoneyPickupCue.h"

#include <algorithm>
#include <cmath>

#include "core/PlayDatas.h"
#include "engine/text3d.h"

namespace {
constexpr float kPi = 3.14159265358979323846f;
}  // namespace

void MoneyPickupCue::Awake() {
  _instance = this;
  ages_.assign(lstFigures.size(), 1e9f);
  sums_.assign(lstFigures.size(), 0);
  for (TextMesh* t : lstFigures) t->gameObject->SetActive(false);
  if (tranMoneyLabel) labelScale_ = tranMoneyLabel->localScale();
}

void MoneyPickupCue::OnDestroy() {
  if (_instance == this) _instance = nullptr;
}

void MoneyPickupCue::FigureText(int64_t lMoney, std::string& out) {
  out.assign("+$");
  out += PlayDatas::MinifyLong(lMoney);
}

float MoneyPickupCue::newestAge() const { return newest_ < 0 ? 1e9f : ages_[static_cast<size_t>(newest_)]; }

float MoneyPickupCue::pulse() const {
  if (pulseAge_ >= fPulseTime) return 1.0f;
  // Half a sine wave: 1 at the start, fPulseScale halfway through, and back towards 1 at the end.
  return 1.0f + (fPulseScale - 1.0f) * std::sin(kPi * pulseAge_ / fPulseTime);
}

void MoneyPickupCue::Show(int64_t lMoney) {
  if (lstFigures.empty()) return;
  // Merging leaves the figure's age alone, so the window runs from its start: with 0.12 seconds,
  // pick-ups at 0, 0.1 and 0.2 make two figures.
  if (newest_ < 0 || newestAge() > fMergeWindow) {
    newest_ = (newest_ + 1) % static_cast<int>(lstFigures.size());
    sums_[static_cast<size_t>(newest_)] = 0;
    ages_[static_cast<size_t>(newest_)] = 0.0f;
  }
  const size_t i = static_cast<size_t>(newest_);
  sums_[i] += lMoney;
  TextMesh* t = lstFigures[i];
  FigureText(sums_[i], scratch_);
  t->SetText(scratch_);
  t->gameObject->SetActive(true);
  pulseAge_ = 0.0f;
  pulseMoneyLabel();
}

void MoneyPickupCue::Update() {
  const float dt = Time::deltaTime();
  const int n = static_cast<int>(lstFigures.size());
  // From the newest figure back to the oldest, each at its own rise or just above the younger one.
  float floor = -1e9f;
  for (int back = 0; back < n && newest_ >= 0; ++back) {
    const size_t i = static_cast<size_t>((newest_ - back + n) % n);
    TextMesh* t = lstFigures[i];
    if (!t->gameObject->activeSelf()) continue;
    ages_[i] += dt;
    const float k = ages_[i] / fLife;
    if (k >= 1.0f) {
      t->gameObject->SetActive(false);
      continue;
    }
    // The rise slows towards the top: halfway through its life a figure is at 0.75 of fRise,
    // unless the younger one below pushes it higher.
    const float y = std::max(fRise * (1.0f - (1.0f - k) * (1.0f - k)), floor);
    floor = y + fLineGap;
    t->transform->SetLocalPosition(Vector3(0.0f, y, 0.0f));
    Color c = colFigure;
    // Opaque for the first 0.6 of its life, then fading evenly: at 0.8 alpha is 0.5.
    c.a = k < 0.6f ? 1.0f : 1.0f - (k - 0.6f) / 0.4f;
    t->color = c;
  }
  if (pulseAge_ < fPulseTime) {
    // The step that passes fPulseTime still writes the scale, and pulse() then gives exactly 1, so
    // the label ends at its own size.
    pulseAge_ += dt;
    if (tranMoneyLabel) tranMoneyLabel->SetLocalScale(labelScale_ * pulse());
  }
}
