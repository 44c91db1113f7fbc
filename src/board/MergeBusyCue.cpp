#include "board/MergeBusyCue.h"

#include "engine/particles.h"

#include <algorithm>
#include <cmath>

#include "board/HebingRect.h"
#include "engine/physics.h"
#include "engine/render.h"

namespace {
constexpr float kTwoPi = 6.28318530717958647692f;
}

void MergeBusyCue::Awake() { all_.push_back(this); }

void MergeBusyCue::OnDestroy() { all_.erase(std::remove(all_.begin(), all_.end(), this), all_.end()); }

bool MergeBusyCue::RefuseUnder(const Ray& ray) {
  for (MergeBusyCue* cue : all_) {
    if (!cue->shown_ || !cue->ring) continue;
    // Where the ray crosses the ring's level, measured from the place's centre in that plane.
    const Vector3 c = cue->ring->transform->position();
    if (std::fabs(ray.direction.y) < 1e-6f) continue;
    const float t = (c.y - ray.origin.y) / ray.direction.y;
    if (t <= 0.0f) continue;
    const Vector3 p = ray.origin + ray.direction * t;
    const float dx = p.x - c.x, dz = p.z - c.z;
    if (dx * dx + dz * dz > cue->fRadius * cue->fRadius) continue;
    cue->Refuse();
    return true;
  }
  return false;
}

void MergeBusyCue::Refuse() { refuseAge_ = 0.0f; }

float MergeBusyCue::refuseFlash() const {
  return refuseAge_ >= fRefuseTime ? 0.0f : 1.0f - refuseAge_ / std::max(1e-3f, fRefuseTime);
}

void MergeBusyCue::Update() {
  // A hidden ring at rest stays so until some place merges: no place needs reading.
  if (!shown_ && refuseAge_ == kRested && HebingRect::mergingPlaces() == 0) return;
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
  if (refuseAge_ < fRefuseTime) refuseAge_ += Time::deltaTime();
  if (!shown_) refuseAge_ = kRested;
  // The ring's shape is only seen: headless runs skip it, and the first drawn frame shapes it whole.
  if (shown_ && ParticleSimulator::visualSimulation()) Draw();
}

void MergeBusyCue::Draw() {
  if (!ring) return;
  const float k = refuseFlash();
  const float width = fWidth * (1.0f + 1.5f * k);
  ring->SetWidth(width, width);
  const Color c = glm::mix(colRing, colRefused, k);
  ring->SetColors(c, c);
  if (ring->positionCount() != kPoints) ring->SetPositionCount(kPoints);
  // Clockwise seen from above, from the side facing the camera; points past the progress sit on its end.
  for (int i = 0; i < kPoints; ++i) {
    const float a = kTwoPi * progress_ * static_cast<float>(i) / static_cast<float>(kPoints - 1);
    ring->SetPosition(i, Vector3(-std::sin(a) * fRadius, 0.0f, -std::cos(a) * fRadius));
  }
}
