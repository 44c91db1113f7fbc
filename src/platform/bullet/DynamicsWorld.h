#pragma once
// The Bullet world of the physics system, with the game's rules on top of Bullet's: which pairs meet
// (layers, and at least one side with a body, kinematic-static pairs included), how materials
// combine. Bodies are tested at their positions after each step, with no sweep between steps.

#include <btBulletDynamicsCommon.h>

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
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    if (!a->isActive() && !b->isActive()) return false;
    if (a->isStaticObject() && b->isStaticObject()) return false;
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject() && a->hasContactResponse() &&
        b->hasContactResponse())
      return false;
    return LayersMeet(a->getBroadphaseHandle(), b->getBroadphaseHandle());
  }
};

class DynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

  /// Routes Bullet's material combination through the colliders' bounce and friction modes.
  static void InstallMaterialRules();
};

}  // namespace mlbullet
