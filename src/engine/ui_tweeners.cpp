/*
 * Moves a value between two ends over time and runs callbacks when it arrives. Play sets the
 * direction and enables the component; Advance then turns world time into factor_, a position from
 * 0 to 1, and Sample eases it and hands it to the subclass's OnUpdate, which writes the blended
 * value to the widget, panel or transform. Only the Once style reaches Finish; Loop and PingPong
 * run until disabled. The static Begin helpers reuse the object's tweener, so settings they don't
 * assign, such as delay and callbacks, carry over.
 */
#include "engine/ui.h"
// The tweeners: a UITweener's clock (styles, delay, direction, finished callbacks) and the alpha,
// colour, scale and position tweens on it.

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------------------------------
// Tweeners

UITweener::UITweener() { SetEnabled(false); }

// factor_ is kept, so playing the other way in mid-run turns back from the present value. Only a
// disabled tweener gets its delay again.
void UITweener::Play(bool forward) {
  amountPerDelta_ = forward ? 1.0f : -1.0f;
  if (!enabled()) {
    SetEnabled(true);
    started_ = false;
  }
  Advance();
}

// The beginning depends on the direction: a reversed tween begins at 1. Clearing started_ makes
// the next Advance restart the clock and the delay.
void UITweener::ResetToBeginning() {
  started_ = false;
  factor_ = amountPerDelta_ < 0 ? 1.0f : 0.0f;
  Sample(factor_, false);
}

// Only the input is clamped; the eased result reaches OnUpdate as it is.
void UITweener::Sample(float factor, bool isFinished) {
  const float f = std::clamp(factor, 0.0f, 1.0f);
  OnUpdate(EaseValue(method, f), isFinished);
}

void UITweener::Update() { Advance(); }

void UITweener::Advance() {
  World* w = gameObject ? gameObject->world() : World::Current();
  if (!w) return;
  const double now = ignoreTimeScale ? w->unscaledTime() : w->time();
  const float dt = ignoreTimeScale ? w->unscaledDeltaTime() : w->deltaTime();
  if (!started_) {
    // Starting: nothing has elapsed yet; the value at the current factor is shown at once.
    started_ = true;
    startTime_ = now + std::max(0.0f, delay);
    startFrame_ = w->frameCount();
    Sample(factor_, false);
    return;
  }
  // Without this, an Update after Play would count a delta time that passed before the start.
  if (w->frameCount() == startFrame_) return;  // started earlier in this very frame
  if (now < startTime_) return;
  // The first step after a delay counts only the time past it: with dt 0.04 and now 0.01 beyond
  // startTime_, elapsed is 0.01.
  const float elapsed = static_cast<float>(std::min(static_cast<double>(dt), now - startTime_));
  // With no duration, a step of 2 passes either end at once and avoids the division by zero.
  factor_ += duration <= 0.0f ? amountPerDelta_ * 2.0f : amountPerDelta_ * elapsed / duration;

  if (style == UITweenStyle::Loop) {
    // Wrapping keeps the overshoot: 1.25 becomes 0.25, and -0.25 becomes 0.75 because its floor is
    // -1.
    if (factor_ > 1.0f) factor_ -= std::floor(factor_);
    else if (factor_ < 0.0f) factor_ -= std::floor(factor_);
  } else if (style == UITweenStyle::PingPong) {
    if (factor_ > 1.0f) {
      // The overshoot is reflected: 1.25 becomes 0.75, now moving down.
      factor_ = 1.0f - (factor_ - std::floor(factor_));
      amountPerDelta_ = -amountPerDelta_;
    } else if (factor_ < 0.0f) {
      factor_ = -factor_;
      factor_ -= std::floor(factor_);
      amountPerDelta_ = -amountPerDelta_;
    }
  }
  // Summed float steps may stop just short of the end, so 0.999995 counts as arrived and is then
  // set to exactly 1.
  constexpr float kEps = 1e-5f;
  const bool forward = amountPerDelta_ > 0;
  if (style == UITweenStyle::Once && (duration <= 0.0f || (forward ? factor_ >= 1.0f - kEps : factor_ <= kEps))) {
    factor_ = forward ? 1.0f : 0.0f;
    Sample(factor_, true);
    Finish();
  } else {
    Sample(factor_, false);
  }
}

void UITweener::Finish() {
  // Disabled first, so that a callback may play the tweener again.
  SetEnabled(false);
  // A callback that makes this tweener finish again gets no nested dispatch, which would overwrite
  // running_ during the loop.
  if (dispatching_) return;
  UITweener* before = current;
  current = this;
  dispatching_ = true;
  running_.clear();
  running_.swap(onFinished_);  // callbacks added from here on wait for the next finish
  for (size_t i = 0; i < running_.size(); ++i) {
    if (running_[i].removed || !running_[i].fn) continue;
    running_[i].fn();  // it may remove itself or others: they are only marked
  }
  // Cleared before the merge, so that HasOnFinished below searches onFinished_ alone and not the
  // entries being moved out of running_.
  dispatching_ = false;
  // The callbacks that stayed, in their order, then those added meanwhile (without duplicate keys).
  added_.clear();
  added_.swap(onFinished_);
  for (Callback& c : running_)
    if (!c.removed) onFinished_.push_back(std::move(c));
  for (Callback& c : added_)
    if (c.key.empty() || !HasOnFinished(c.key)) onFinished_.push_back(std::move(c));
  running_.clear();
  added_.clear();
  current = before;
}

// An empty key never matches, so callbacks without a key may be added repeatedly.
bool UITweener::HasOnFinished(std::string_view key) const {
  if (key.empty()) return false;
  for (const Callback& c : onFinished_)
    if (c.key == key) return true;
  if (dispatching_)
    for (const Callback& c : running_)
      if (!c.removed && c.key == key) return true;
  return false;
}

void UITweener::AddOnFinished(std::string key, std::function<void()> fn) {
  if (HasOnFinished(key)) return;
  onFinished_.push_back({std::move(key), std::move(fn), false});
}

// During a dispatch, entries in running_ are marked, not erased: erasing would shift the loop's
// indices and could destroy the function being run.
void UITweener::RemoveOnFinished(std::string_view key) {
  if (key.empty()) return;
  onFinished_.erase(
      std::remove_if(onFinished_.begin(), onFinished_.end(), [&](const Callback& c) { return c.key == key; }),
      onFinished_.end());
  if (dispatching_)
    for (Callback& c : running_)
      if (c.key == key) c.removed = true;
}

void UITweener::SetOnFinished(std::string key, std::function<void()> fn) {
  ClearOnFinished();
  onFinished_.push_back({std::move(key), std::move(fn), false});
}

// Called from a callback, this also stops those still waiting in the current dispatch.
void UITweener::ClearOnFinished() {
  onFinished_.clear();
  if (dispatching_)
    for (Callback& c : running_) c.removed = true;
}

// TweenAlpha
float TweenAlpha::value() const {
  // The widget wins over the panel here and in SetValue, so reading and writing use the same
  // component.
  if (const auto* w = gameObject->GetComponent<UIWidget>()) return w->alpha();
  if (const auto* p = gameObject->GetComponent<UIPanel>()) return p->alpha();
  return 1.0f;
}
void TweenAlpha::SetValue(float v) {
  if (auto* w = gameObject->GetComponent<UIWidget>()) w->SetAlpha(v);
  else if (auto* p = gameObject->GetComponent<UIPanel>()) p->SetAlpha(v);
}
void TweenAlpha::OnUpdate(float t, bool) { SetValue(from + (to - from) * t); }
TweenAlpha* TweenAlpha::Begin(GameObject* obj, float duration, float alpha) {
  auto* tw = obj->GetComponent<TweenAlpha>();
  if (!tw) tw = obj->AddComponent<TweenAlpha>();
  // Read before ResetToBeginning, which samples and so overwrites the value.
  tw->from = tw->value();
  tw->to = alpha;
  tw->duration = duration;
  // Needed for a tweener still running: Play alone would leave its old clock going.
  tw->ResetToBeginning();
  tw->PlayForward();
  return tw;
}

// TweenColor
Color TweenColor::value() const {
  if (const auto* w = gameObject->GetComponent<UIWidget>()) return w->color;
  return Color(1.0f);
}
void TweenColor::SetValue(const Color& c) {
  if (auto* w = gameObject->GetComponent<UIWidget>()) w->color = c;
}
void TweenColor::OnUpdate(float t, bool) { SetValue(from + (to - from) * t); }
TweenColor* TweenColor::Begin(GameObject* obj, float duration, const Color& color) {
  auto* tw = obj->GetComponent<TweenColor>();
  if (!tw) tw = obj->AddComponent<TweenColor>();
  tw->from = tw->value();
  tw->to = color;
  tw->duration = duration;
  tw->ResetToBeginning();
  tw->PlayForward();
  return tw;
}

// TweenScale
void TweenScale::OnUpdate(float t, bool) { transform->SetLocalScale(from + (to - from) * t); }
TweenScale* TweenScale::Begin(GameObject* obj, float duration, const Vector3& scale) {
  auto* tw = obj->GetComponent<TweenScale>();
  if (!tw) tw = obj->AddComponent<TweenScale>();
  tw->from = obj->transform()->localScale();
  tw->to = scale;
  tw->duration = duration;
  tw->ResetToBeginning();
  tw->PlayForward();
  return tw;
}

// TweenPosition
void TweenPosition::OnUpdate(float t, bool) { transform->SetLocalPosition(from + (to - from) * t); }
TweenPosition* TweenPosition::Begin(GameObject* obj, float duration, const Vector3& pos) {
  auto* tw = obj->GetComponent<TweenPosition>();
  if (!tw) tw = obj->AddComponent<TweenPosition>();
  tw->from = obj->transform()->localPosition();
  tw->to = pos;
  tw->duration = duration;
  tw->ResetToBeginning();
  tw->PlayForward();
  return tw;
}
