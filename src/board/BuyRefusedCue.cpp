/*
 * Plays a timed flash and shake: Play restarts the clock, and Update applies both curves until the
 * longer one ends, then restores the resting look.
 */
#include "board/BuyRefusedCue.h"

#include <algorithm>
#include <cmath>

#include "engine/ui.h"

namespace {
constexpr float kPi = 3.14159265358979323846f;
}

void BuyRefusedCue::Awake() { _instance = this; }

void BuyRefusedCue::OnDestroy() {
  if (_instance == this) _instance = nullptr;
}

float BuyRefusedCue::FlashAt(float t) const {
  if (t < 0.0f || t >= fFlashTime) return 0.0f;
  if (t <= fHold) return 1.0f;
  return 1.0f - (t - fHold) / std::max(1e-3f, fFlashTime - fHold);
}

float BuyRefusedCue::ShakeAt(float t) const {
  if (t < 0.0f || t >= fShakeTime) return 0.0f;
  const float k = t / fShakeTime;
  // The swing fades linearly: by default, t = 0.03 gives k = 1/12, a sine of 1 and an offset of
  // about 12.8.
  return fShakeAmplitude * (1.0f - k) * std::sin(2.0f * kPi * fShakeCycles * k);
}

void BuyRefusedCue::Play() {
  // Taken only at rest; a repeat in mid-shake would store a shifted position and leave the button
  // displaced.
  if (!running_ && tranShake) restPos_ = tranShake->localPosition();
  running_ = true;
  age_ = 0.0f;
  Update();
}

void BuyRefusedCue::Update() {
  if (!running_) return;
  const float flash = FlashAt(age_);
  if (wgtFlash) wgtFlash->color = Color(colFlash.r, colFlash.g, colFlash.b, colFlash.a * flash);
  if (tranShake) tranShake->SetLocalPosition(restPos_ + Vector3(ShakeAt(age_), 0.0f, 0.0f));
  if (!playing()) {
    running_ = false;
    if (wgtFlash) wgtFlash->color = Color(colFlash.r, colFlash.g, colFlash.b, 0.0f);
    if (tranShake) tranShake->SetLocalPosition(restPos_);
    return;
  }
  age_ += Time::deltaTime();
}
