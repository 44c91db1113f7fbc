#pragma once
// The Bullet world of the physics system, with the game's rules on top of Bullet's: which pairs meet
// (layers, and at least one side with a body, kinematic-static pairs included), how materials
// combine. Bodies in its step are tested at their positions after each step, with no sweep between
// steps; the fast spheres are swept by the physics system outside it.

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <vector>

#include "platform/bullet/BulletBridge.h"

namespace mlbullet {

class LayeredBroadphase;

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
  explicit Dispatcher(btCollisionConfiguration* config);

  /// On: a pair whose bounds lie further apart than either body's contact-breaking threshold
  /// (twice over) skips the narrow phase: it could find no point, and would drop every point its
  /// manifold holds, which is done here at once. `entries` gives the bodies' thresholds by slot.
  bool skipDistantPairs = false;
  const std::vector<BodyEntry>* entries = nullptr;
  /// Room for `count` contact manifolds at once.
  void ReserveManifolds(int count) { m_manifoldsPtr.reserve(count); }
  /// A pair with a parked side (PhysicsSystem moves that body itself) holds no points.
  bool Parked(const btCollisionObject* o) const {
    const int slot = o->getUserIndex();
    return entries && slot >= 0 && (*entries)[static_cast<size_t>(slot)].parked;
  }
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    if (!a->isActive() && !b->isActive()) return false;
    if (a->isStaticObject() && b->isStaticObject()) return false;
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject() && a->hasContactResponse() &&
        b->hasContactResponse())
      return false;
    return LayersMeet(a->getBroadphaseHandle(), b->getBroadphaseHandle());
  }

 private:
  static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);
  bool Distant(const btBroadphasePair& pair) const;
  /// Empties the pair's manifolds (a pair the narrow phase is spared holds no points).
  void DropPoints(btBroadphasePair& pair);
  btManifoldArray manifolds_;
};

/// The solver takes each island's contacts ordered by the two bodies' broadphase ids (the order in
/// which they entered the world), not in the order the contact manifolds happen to be stored: that
/// order follows the broadphase's whole history, bodies that never touch anything solid included,
/// and a bullet touching two boxes in one step would bounce a hair differently with it. So what a
/// body does depends only on the bodies it meets, and the bookkeeping of the others (which bodies
/// the broadphase holds at all, how it files them) is free to change.
class DynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                btCollisionConfiguration* config)
      : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {
    getDispatchInfo().m_deterministicOverlappingPairs = true;
  }

  /// Bullet's flag also sorts every overlapping pair before the narrow phase, each step: the pairs'
  /// order changes nothing there, so they are processed as stored.
  void performDiscreteCollisionDetection() override {
    getDispatchInfo().m_deterministicOverlappingPairs = false;
    btDiscreteDynamicsWorld::performDiscreteCollisionDetection();
    getDispatchInfo().m_deterministicOverlappingPairs = true;
  }

  /// Routes Bullet's material combination through the colliders' bounce and friction modes.
  static void InstallMaterialRules();
  /// The bounce and friction of a pair as those rules combine them.
  static btScalar CombinedRestitution(const btCollisionObject* a, const btCollisionObject* b);
  static btScalar CombinedFriction(const btCollisionObject* a, const btCollisionObject* b);

  /// Off: every step does all of Bullet's own work, the reference the shortcuts below are tested
  /// against. On: what the game's bodies cannot need is skipped:
  /// - static and kinematic bodies only move when the physics system pushes a pose, which updates
  ///   their bounds at once: the step refreshes only the dynamic bodies' bounds;
  /// - a kinematic body's velocity is worked out again only after a pose or a velocity was pushed
  ///   (the kinematic-state flag below): it is the same as in the step before otherwise; its turn
  ///   between the two bases is remembered for the last bases asked (kinematic bodies that do not
  ///   turn all ask with the same ones);
  /// - with no body using continuous collision detection, the predictive contacts that only feed it
  ///   are not worked out;
  /// - with no dynamic body in the step, only the collision detection runs (triggers met by
  ///   kinematic bodies need it): islands, solver and integration have nothing to move, and static
  ///   and kinematic bodies are neither woken nor put to sleep by them.
  bool shortcuts = true;
  /// The world's broadphase when it is Bullet's tree broadphase, else null.
  btDbvtBroadphase* dbvt = nullptr;

  /// The world's broadphase when it is the layered one, else null.
  LayeredBroadphase* layered = nullptr;

  /// Takes a body in the world out of the step's lists without touching its broadphase proxy
  /// (which stays visible to queries; a layered broadphase pairs it with nothing, the dispatcher
  /// skips its pairs in any other), or puts it back. The physics system moves a parked body itself.
  void Park(btRigidBody* body);
  void Unpark(btRigidBody* body);
  /// Room for `count` bodies in the world's lists.
  void ReserveBodies(int count) {
    m_collisionObjects.reserve(count);
    m_nonStaticRigidBodies.reserve(count);
  }

  /// Marks a kinematic body whose velocity must be worked out again in the next step.
  static void MarkKinematicState(btCollisionObject* o) { o->setUserIndex2(1); }

 protected:
  void updateAabbs() override;
  void internalSingleStepSimulation(btScalar timeStep) override;
  void saveKinematicState(btScalar timeStep) override;
  void createPredictiveContacts(btScalar timeStep) override;

 private:
  bool UsesContinuousCollision() const;
  bool StepsDynamicBodies() const;
  /// btRigidBody::saveKinematicState, with the angular velocity of the last bases remembered.
  void SaveKinematicState(btRigidBody* body, btScalar timeStep);

  struct Spin {
    bool known = false;
    btScalar dt = 0;
    btMatrix3x3 from = btMatrix3x3::getIdentity(), to = btMatrix3x3::getIdentity();
    btVector3 velocity{0, 0, 0};
  };
  Spin spins_[2];
  int nextSpin_ = 0;
};

}  // namespace mlbullet
