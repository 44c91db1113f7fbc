#pragma once
// The Bullet world of the physics system, with the game's rules on top of Bullet's: which pairs meet
// (layers, and at least one side with a body, kinematic-static pairs included), how materials
// combine, and the sweep of fast bodies against solids and triggers.

#include <btBulletDynamicsCommon.h>

#include <vector>

#include "platform/bullet/BulletBridge.h"

namespace mlbullet {

/// Pairs enter the pair cache when their layers meet and one side has a body.
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!LayersMeet(p0, p1)) return false;
    const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    return !(a->isStaticObject() && b->isStaticObject());
  }
};

/// The same rule each step for pairs already cached (a layer or a trigger flag may have changed
/// meanwhile). Two solids of which neither is dynamic neither push nor report each other, as in a
/// component engine; a trigger meets anything with a body. Pairs of which neither side is awake
/// are skipped, as Bullet does (kinematic bodies never sleep).
class Dispatcher : public btCollisionDispatcher {
 public:
  using btCollisionDispatcher::btCollisionDispatcher;
  /// Room for `count` contact manifolds at once.
  void ReserveManifolds(int count) { m_manifoldsPtr.reserve(count); }
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    if (!a->isActive() && !b->isActive()) return false;
    if (a->isStaticObject() && b->isStaticObject()) return false;
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject() && a->hasContactResponse() &&
        b->hasContactResponse())
      return false;
    return LayersMeet(a->getBroadphaseHandle(), b->getBroadphaseHandle());
  }
};

/// A trigger crossed by a continuous body within one step.
struct SweptTouch {
  const btCollisionObject* body;
  const btCollisionObject* trigger;
  btVector3 point;
  btVector3 normal;  // on the trigger, against the motion
};

/// Continuous bodies: Bullet's own motion clamping sweeps the body's sphere against every body
/// with contact response (other bullets included, about 18 us a body) and adds predictive contacts
/// without restitution, so that a bullet stops dead on a wall. Here a fast body's centre line is
/// cast against static and kinematic solids instead; its motion stops just inside the first one,
/// so the next step's contact bounces it with the full restitution. Triggers crossed on the way are
/// handed to the contact report, which would miss a volume passed within one step.
class DynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  std::vector<SweptTouch>* swept = nullptr;

  /// Routes Bullet's material combination through the colliders' bounce and friction modes.
  static void InstallMaterialRules();

 protected:
  void createPredictiveContacts(btScalar) override { releasePredictiveContacts(); }
  void integrateTransforms(btScalar timeStep) override;

 private:
  void Sweep(btRigidBody* body, const btVector3& from, const btVector3& motion, btScalar len, btTransform& predicted);
};

}  // namespace mlbullet
