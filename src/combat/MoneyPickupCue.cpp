#include "combat/MoneyPickupCue.h"

#include <cmath>

#include "core/PlayDatas.h"
#include "platform/text3d.h"
#include "screens/TopBar.h"

namespace {
constexpr float kPi = 3.14159265358979323846f;
// Side offsets of successive figures, so that two figures in flight never share a column.
constexpr float kColumns[] = {0.0f, -0.7f, 0.7f, -0.35f, 0.35f, 0.0f};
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
  return 1.0f + (fPulseScale - 1.0f) * std::sin(kPi * pulseAge_ / fPulseTime);
}

void MoneyPickupCue::Show(int64_t lMoney) {
  if (lstFigures.empty()) return;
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
  if (TopBar::_instance) TopBar::_instance->PulseMoney();
}

void MoneyPickupCue::Update() {
  const float dt = Time::deltaTime();
  for (size_t i = 0; i < lstFigures.size(); ++i) {
    TextMesh* t = lstFigures[i];
    if (!t->gameObject->activeSelf()) continue;
    ages_[i] += dt;
    const float k = ages_[i] / fLife;
    if (k >= 1.0f) {
      t->gameObject->SetActive(false);
      continue;
    }
    t->transform->SetLocalPosition(Vector3(kColumns[i % std::size(kColumns)], fRise * (1.0f - (1.0f - k) * (1.0f - k)), 0.0f));
    Color c = colFigure;
    c.a = k < 0.6f ? 1.0f : 1.0f - (k - 0.6f) / 0.4f;
    t->color = c;
  }
  if (pulseAge_ < fPulseTime) {
    pulseAge_ += dt;
    if (tranMoneyLabel) tranMoneyLabel->SetLocalScale(labelScale_ * pulse());
  }
}
