#include "board/MergeBusyCue.h"

#include <algorithm>
#include <cmath>

#include "board/HebingRect.h"
#include "platform/render.h"

namespace {
constexpr float kTwoPi = 6.28318530717958647692f;
}

void MergeBusyCue::Update() {
  const bool busy = rect && rect->merging();
  if (busy && !shown_) age_ = 0.0f;
  if (busy) {
    age_ += Time::deltaTime();
    progress_ = std::clamp(age_ / std::max(0.05f, fExpected), 0.02f, 1.0f);
  }
  if (busy != shown_) {
    shown_ = busy;
    if (ring) ring->gameObject->SetActive(busy);
  }
  if (shown_) Draw();
}

void MergeBusyCue::Draw() {
  if (!ring) return;
  if (ring->positionCount() != kPoints) ring->SetPositionCount(kPoints);
  // Clockwise seen from above, from the side facing the camera; points past the progress sit on its end.
  for (int i = 0; i < kPoints; ++i) {
    const float a = kTwoPi * progress_ * static_cast<float>(i) / static_cast<float>(kPoints - 1);
    ring->SetPosition(i, Vector3(-std::sin(a) * fRadius, 0.0f, -std::cos(a) * fRadius));
  }
}
