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

/// The centre line of a fast body's motion: the nearest static or kinematic solid, and the
/// triggers on the way (up to kMaxTriggers). Other dynamic bodies are not swept against.
struct SweepCallback : btCollisionWorld::RayResultCallback {
  static constexpr int kMaxTriggers = 8;
  const btCollisionObject* me;
  btVector3 solidNormal{0, 0, 0};
  int triggerCount = 0;
  const btCollisionObject* triggers[kMaxTriggers];
  btScalar triggerFraction[kMaxTriggers];
  btVector3 triggerNormal[kMaxTriggers];

  explicit SweepCallback(const btCollisionObject* body) : me(body) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == me || !LayersMeet(me->getBroadphaseHandle(), proxy)) return false;
    return !o->hasContactResponse() || o->isStaticOrKinematicObject();
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    if (r.m_hitFraction <= 0.0f) return m_closestHitFraction;  // already inside: the step's own detection sees it
    const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                           : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (!r.m_collisionObject->hasContactResponse()) {
      if (triggerCount < kMaxTriggers) {
        triggers[triggerCount] = r.m_collisionObject;
        triggerFraction[triggerCount] = r.m_hitFraction;
        triggerNormal[triggerCount] = n;
        ++triggerCount;
      }
      return m_closestHitFraction;  // a trigger does not end the sweep
    }
    if (r.m_hitFraction < m_closestHitFraction) {
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
      solidNormal = n;
    }
    return m_closestHitFraction;
  }
};

}  // namespace

void DynamicsWorld::InstallMaterialRules() {
  gCalculateCombinedRestitutionCallback = CombinedRestitution;
  gCalculateCombinedFrictionCallback = CombinedFriction;
}

void DynamicsWorld::integrateTransforms(btScalar timeStep) {
  btTransform predicted;
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    body->setHitFraction(1.0f);
    if (!body->isActive() || body->isStaticOrKinematicObject()) continue;
    body->predictIntegratedTransform(timeStep, predicted);
    const btScalar threshold2 = body->getCcdSquareMotionThreshold();
    if (threshold2 > 0.0f && body->hasContactResponse()) {
      const btVector3 from = body->getWorldTransform().getOrigin();
      const btVector3 motion = predicted.getOrigin() - from;
      const btScalar len2 = motion.length2();
      if (len2 > threshold2) Sweep(body, from, motion, btSqrt(len2), predicted);
    }
    body->proceedToTransform(predicted);
  }
}

void DynamicsWorld::Sweep(btRigidBody* body, const btVector3& from, const btVector3& motion, btScalar len,
                          btTransform& predicted) {
  const btVector3 dir = motion / len;
  const btScalar r = body->getCcdSweptSphereRadius();
  const btScalar reach = len + r;
  SweepCallback cb(body);
  const btVector3 to = from + dir * reach;
  rayTest(from, to, cb);
  btScalar travel = len;
  if (cb.m_collisionObject) {
    // Stop with the sphere (swept radius) touching the surface along the hit normal.
    const btScalar cosine = btMax(btScalar(0.2f), -dir.dot(cb.solidNormal));
    const btScalar hit = cb.m_closestHitFraction * reach;
    travel = btMax(btScalar(0.0f), btMin(len, hit - r / cosine));
    predicted.setOrigin(from + dir * travel);
    body->setHitFraction(travel / len);
  }
  if (!swept) return;
  for (int k = 0; k < cb.triggerCount; ++k) {
    const btScalar at = cb.triggerFraction[k] * reach;
    if (at > travel + r) continue;  // beyond where the body stopped
    swept->push_back(SweptTouch{body, cb.triggers[k], from + dir * at, cb.triggerNormal[k]});
  }
}

}  // namespace mlbullet
