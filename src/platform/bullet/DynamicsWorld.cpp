#include "platform/bullet/DynamicsWorld.h"

#include <algorithm>

namespace mlbullet {

namespace {

float Combine(PhysicMaterialCombine mode, float a, float b) {
  switch (mode) {
    case PhysicMaterialCombine::Minimum: return std::min(a, b);
    case PhysicMaterialCombine::Multiply: return a * b;
    case PhysicMaterialCombine::Maximum: return std::max(a, b);
    case PhysicMaterialCombine::Average: break;
  }
  return 0.5f * (a + b);
}

btScalar CombinedRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  const Collider* ca = ColliderOf(a);
  const Collider* cb = ColliderOf(b);
  if (!ca || !cb) return a->getRestitution() * b->getRestitution();
  const auto mode = std::max(ca->bounceCombine, cb->bounceCombine);
  return std::clamp(Combine(mode, ca->bounciness, cb->bounciness), 0.0f, 1.0f);
}

btScalar CombinedFriction(const btCollisionObject* a, const btCollisionObject* b) {
  const Collider* ca = ColliderOf(a);
  const Collider* cb = ColliderOf(b);
  if (!ca || !cb) return a->getFriction() * b->getFriction();
  const auto mode = std::max(ca->frictionCombine, cb->frictionCombine);
  return std::max(0.0f, Combine(mode, ca->friction, cb->friction));
}

}  // namespace

void DynamicsWorld::InstallMaterialRules() {
  gCalculateCombinedRestitutionCallback = CombinedRestitution;
  gCalculateCombinedFrictionCallback = CombinedFriction;
}

}  // namespace mlbullet
