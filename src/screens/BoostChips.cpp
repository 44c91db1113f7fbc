/*
 * Shows a chip with a countdown for each running boost and keeps the visible chips in a centred
 * row. Update polls the boost flags and remaining times, switches the chips and rewrites their
 * clocks. It lays the row out again only when the set of visible chips has changed.
 */
#include "screens/BoostChips.h"

#include <cmath>

#include "boosts/DoublePowerPrg.h"
#include "boosts/DoubleSpeedPrg.h"
#include "combat/Map.h"
#include "core/PlayDatas.h"

void BoostChips::Awake() { _instance = this; }

void BoostChips::OnDestroy() {
  if (_instance == this) _instance = nullptr;
}

bool BoostChips::Running(Kind kind) {
  switch (kind) {
    case kPower: return PlayDatas::bIsDoublePower;
    case kSpeed: return PlayDatas::bIsDoubleSpeed;
    case kMoney: return PlayDatas::bIsFiveMoney;
    default: return false;
  }
}

float BoostChips::Remaining(Kind kind) {
  switch (kind) {
    case kPower: return DoublePowerPrg::_instance ? DoublePowerPrg::_instance->remaining() : 0.0f;
    case kSpeed: return DoubleSpeedPrg::_instance ? DoubleSpeedPrg::_instance->remaining() : 0.0f;
    case kMoney: return Map::_instance ? Map::_instance->fiveMoneyRemaining() : 0.0f;
    default: return 0.0f;
  }
}

// 41.2 seconds round up to 42 and read "0:42". The limit is checked before the cast, so a huge
// float never reaches the int conversion.
std::string BoostChips::Clock(float seconds) {
  constexpr int kMax = 99 * 60 + 59;
  int s = 0;
  if (seconds > 0.0f) s = seconds >= static_cast<float>(kMax) ? kMax : static_cast<int>(std::ceil(seconds));
  std::string out = std::to_string(s / 60);
  out += ':';
  out += static_cast<char>('0' + (s % 60) / 10);
  // 60 is a multiple of 10, so s % 10 is already the last digit of the seconds.
  out += static_cast<char>('0' + s % 10);
  return out;
}

const std::string& BoostChips::text(Kind kind) const {
  // Static, so the returned reference stays valid when a chip has no label.
  static const std::string kNone;
  return chips[kind].label ? chips[kind].label->text() : kNone;
}

void BoostChips::Update() {
  unsigned mask = 0;
  for (int k = 0; k < kKinds; ++k) {
    Chip& c = chips[static_cast<size_t>(k)];
    if (!c.obj) continue;
    const Kind kind = static_cast<Kind>(k);
    const bool on = Running(kind);
    if (on != c.obj->activeSelf()) c.obj->SetActive(on);
    if (!on) {
      // No real second count is -1, so the clock is written afresh when the boost next starts.
      c.shownSeconds = -1;
      continue;
    }
    mask |= 1u << k;
    const float left = Remaining(kind);
    const int secs = left > 0.0f ? static_cast<int>(std::ceil(left)) : 0;
    // The text is rebuilt only when the whole second changes, not every frame.
    if (secs != c.shownSeconds && c.label) {
      c.shownSeconds = secs;
      c.label->SetText(c.strName + " " + Clock(left));
    }
  }
  if (mask == shownMask_) return;
  shownMask_ = mask;
  // Side by side in their fixed order, the row centred on the screen.
  int count = 0;
  for (int k = 0; k < kKinds; ++k) count += (mask >> k) & 1u;
  // Two chips of 300 with a gap of 14 span 614, so x starts at -307 and the centres fall at -157
  // and 157.
  float x = -(static_cast<float>(count) * fWidth + static_cast<float>(count > 0 ? count - 1 : 0) * fGap) * 0.5f;
  for (int k = 0; k < kKinds; ++k) {
    if (!((mask >> k) & 1u)) continue;
    chips[static_cast<size_t>(k)].obj->transform()->SetLocalPosition(Vector3(x + fWidth * 0.5f, 0.0f, 0.0f));
    x += fWidth + fGap;
  }
}
