/*
 * Builds a child object with a particle system configured from a table of look values; playOnAwake
 * is off, so the caller has to start it through the returned pointer.
 */
#include "scene/EffectBuild.h"

ParticleSystem* MakeEffect(World& world, Transform* parent, const char* name, const EffectLook& l,
                           const Vector3& localPos) {
  GameObject* g = world.CreateGameObject(name, parent);
  g->transform()->SetLocalPosition(localPos);
  auto* ps = g->AddComponent<ParticleSystem>();
  ps->main.playOnAwake = false;
  ps->main.loop = l.loop;
  ps->main.duration = l.duration;
  ps->main.startLifetime = l.lifetime;
  ps->main.startSpeed = l.speed;
  ps->main.startSize = l.size;
  ps->main.startColor = l.color;
  ps->main.gravityModifier = l.gravity;
  ps->main.maxParticles = 64;
  ps->emission.rateOverTime = l.rate;
  if (l.burst > 0) {
    ParticleSystem::Burst b;
    b.count = static_cast<float>(l.burst);
    ps->emission.bursts.push_back(b);
  }
  // A look without speed emits from a single point, so a glow stays centred; the radius matters
  // only to the sphere.
  ps->shape.shapeType = l.speed > 0.0f ? ParticleSystemShapeType::Sphere : ParticleSystemShapeType::Point;
  ps->shape.radius = l.radius;
  ps->renderer.shape = l.shape;
  ps->renderer.additive = l.additive;
  if (l.fade) {
    ps->colorOverLifetime.enabled = true;
    // Opacity holds until 70% of a particle's life, then falls to zero: with a lifetime of 2 the
    // fade fills the last 0.6.
    ps->colorOverLifetime.color.keys = {
        {0.0f, Color(1.0f)}, {0.7f, Color(1.0f)}, {1.0f, Color(1.0f, 1.0f, 1.0f, 0.0f)}};
  }
  return ps;
}
