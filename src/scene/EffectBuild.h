#pragma once
// Particle effects of the play field built from a few look values: the place glows and bursts of the
// board, the boost bars' glows and hits, the hazard's flashes and the popups' screen effects.

#include <string>

#include "engine/engine.h"
#include "engine/particles.h"

struct EffectLook {
  Color color{1.0f};
  ParticleShape shape = ParticleShape::SoftCircle;
  bool loop = false;
  float rate = 0.0f;  // particles per second while looping
  int burst = 0;      // particles at the start of a cycle
  float lifetime = 1.0f;
  float speed = 0.0f;
  float size = 0.5f;
  float duration = 1.0f;
  float radius = 0.5f;
  float gravity = 0.0f;
  bool fade = true;
  /// Added light suits glows; it washes out to white over the pale board and lanes, so bursts that
  /// must show their colour are blended instead.
  bool additive = true;
};

/// A child effect object of `parent` (not playing on awake; at most 64 particles).
ParticleSystem* MakeEffect(World& world, Transform* parent, const char* name, const EffectLook& l,
                           const Vector3& localPos = Vector3(0.0f));
