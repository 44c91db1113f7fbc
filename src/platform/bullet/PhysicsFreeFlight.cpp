/*
 * Moves dynamic bodies that can touch nothing in this step without Bullet's solver. FlyFreeBodies
 * first asks CanFlyAlone about the body's settings and partners, then predicts its pose and tests
 * the swept bounds against the gathered partner boxes. A body that passes is parked and moved by
 * FlyAlone, and one that fails is unparked so that Bullet's step moves it. This has to run after
 * the entries are synced and before the world is stepped.
 */
#include "platform/bullet/PhysicsImpl.h"
// Free flight: lone dynamic bodies moved outside Bullet's step (see PhysicsImpl.h).

bool PhysicsSystem::Impl::CanFlyAlone(const Entry& e) {
  const btRigidBody* r = e.rigid;
  constexpr int kGyro = BT_ENABLE_GYROSCOPIC_FORCE_EXPLICIT | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_WORLD |
                        BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
  // FlyAlone handles gravity, forces and torques but no damping, gyroscopic torque, continuous
  // collision, motion state or constraints, so a body that has one of these stays with Bullet.
  if (r->getActivationState() != ACTIVE_TAG || r->getLinearDamping() != 0.0f || r->getAngularDamping() != 0.0f)
    return false;
  if ((r->getFlags() & kGyro) != 0 || r->getCcdSquareMotionThreshold() != 0.0f) return false;
  if (r->getMotionState() || r->getNumConstraintRefs() > 0) return false;
  const btBroadphaseProxy* proxy = r->getBroadphaseHandle();
  if (!e.parked && layered.HasPairs(proxy)) return false;
  return !layered.MeetsMovingBodies(proxy);
}

bool PhysicsSystem::Impl::SweptBounds(const btRigidBody* r, const btTransform& interpolated, btVector3& mn,
                                      btVector3& mx) const {
  const btCollisionShape* shape = r->getCollisionShape();
  const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
  shape->getAabb(r->getWorldTransform(), mn, mx);
  mn -= threshold;
  mx += threshold;
  if (world.getDispatchInfo().m_useContinuous) {
    btVector3 mn2, mx2;
    shape->getAabb(interpolated, mn2, mx2);
    mn2 -= threshold;
    mx2 += threshold;
    mn.setMin(mn2);
    mx.setMax(mx2);
  }
  // Accepts a diagonal below a million units. Bounds that are not numbers fail the comparison too,
  // which leaves the body to Bullet.
  return (mx - mn).length2() < btScalar(1e12);
}

void PhysicsSystem::Impl::FlyAlone(Entry& e, float dt, const btTransform& interpolated, const btVector3& mn,
                                   const btVector3& mx) {
  btRigidBody* r = e.rigid;
  r->applyGravity();
  r->setInterpolationWorldTransform(interpolated);
  r->setHitFraction(1.0f);
  layered.setAabb(r->getBroadphaseHandle(), mn, mx, &dispatcher);
  const btVector3 zero(0, 0, 0);
  // applyGravity has already added to the total force, so this includes gravity. The pose is
  // predicted afterwards and thus moves with the new velocity.
  r->setLinearVelocity((r->getLinearVelocity() + zero) + r->getTotalForce() * r->getInvMass() * dt);
  r->setAngularVelocity((r->getAngularVelocity() + zero) + r->getTotalTorque() * r->getInvInertiaTensorWorld() * dt);
  PoseMemo& memo = memos[static_cast<size_t>(e.memo)];
  btTransform next;
  memo.PredictPose(r, dt, next);
  memo.ProceedTo(r, next);
  UpdateActivation(r, dt);
  r->clearForces();
}

void PhysicsSystem::Impl::FlyFreeBodies(float dt) {
  freeFlights = 0;
  if (!layeredBroadphase) return;
  if (thoroughBookkeeping) {  // switched on while bodies flew free: the step moves them all again
    for (const int slot : moving)
      if (!entries[static_cast<size_t>(slot)].swept) Unpark(entries[static_cast<size_t>(slot)]);
    return;
  }
  layered.ForgetPartners();
  for (const int slot : moving) {
    Entry& e = entries[static_cast<size_t>(slot)];
    if (e.mode != Mode::Dynamic || e.direct || e.swept) continue;
    btTransform interpolated;
    btVector3 mn, mx;
    bool alone = CanFlyAlone(e);
    if (alone) {
      memos[static_cast<size_t>(e.memo)].PredictPose(e.rigid, dt, interpolated);
      // SweptBounds fills mn and mx, so it must come first; WouldPair is skipped when the bounds
      // are unusable.
      alone = SweptBounds(e.rigid, interpolated, mn, mx) && !layered.WouldPair(e.rigid->getBroadphaseHandle(), mn, mx);
    }
    if (!alone) {
      Unpark(e);
      continue;
    }
    if (!e.parked) {
      world.Park(e.rigid);
      e.parked = true;
    }
    FlyAlone(e, dt, interpolated, mn, mx);
    ++freeFlights;
  }
}
