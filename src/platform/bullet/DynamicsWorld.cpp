/*
 * Runs Bullet's step with the work left out that the bodies present do not need, and combines
 * materials by the colliders' modes. The overrides here look at the shortcuts flag first and hand
 * over to Bullet's own method when it is off. The dispatcher's near callback empties the manifolds
 * of parked or distant pairs instead of running the narrow phase. User index 2 tells which
 * kinematic bodies need their velocity worked out, and Park and Unpark keep a body's world array
 * index equal to its place in the list.
 */
#include "platform/bullet/DynamicsWorld.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <LinearMath/btAabbUtil2.h>

#include "platform/bullet/LayeredBroadphase.h"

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
  // Average lands here, as would a value outside the enum. For 0.2 and 0.6 the modes give 0.2
  // (minimum), 0.12 (multiply), 0.6 (maximum) and 0.4 (average).
  return 0.5f * (a + b);
}

}  // namespace

btScalar DynamicsWorld::CombinedRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  const Collider* ca = ColliderOf(a);
  const Collider* cb = ColliderOf(b);
  if (!ca || !cb) return a->getRestitution() * b->getRestitution();
  // When the two modes differ, the one with the larger enum value wins, so the order of the
  // enumerators is a rule of the game. The result does not depend on which body comes first.
  const auto mode = std::max(ca->bounceCombine, cb->bounceCombine);
  return std::clamp(Combine(mode, ca->bounciness, cb->bounciness), 0.0f, 1.0f);
}

btScalar DynamicsWorld::CombinedFriction(const btCollisionObject* a, const btCollisionObject* b) {
  const Collider* ca = ColliderOf(a);
  const Collider* cb = ColliderOf(b);
  if (!ca || !cb) return a->getFriction() * b->getFriction();
  const auto mode = std::max(ca->frictionCombine, cb->frictionCombine);
  // Unlike bounce, friction has no upper limit: 1.5 and 0.4 under Maximum stay 1.5.
  return std::max(0.0f, Combine(mode, ca->friction, cb->friction));
}

Dispatcher::Dispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
  setNearCallback(NearCallback);
  manifolds_.reserve(4);
}

bool Dispatcher::Distant(const btBroadphasePair& pair) const {
  const btBroadphaseProxy* p0 = pair.m_pProxy0;
  const btBroadphaseProxy* p1 = pair.m_pProxy1;
  const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
  const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
  const int s0 = o0->getUserIndex();
  const int s1 = o1->getUserIndex();
  // Without a slot there is no threshold to look up, so the pair goes to the narrow phase.
  if (s0 < 0 || s1 < 0) return false;
  // Bounds carry Bullet's contact threshold already; any two points of the shapes are further
  // apart than the gap, so a gap of twice both thresholds leaves no point within the manifold's.
  const float t =
      2.0f * ((*entries)[static_cast<size_t>(s0)].breakThreshold + (*entries)[static_cast<size_t>(s1)].breakThreshold);
  const btVector3 pad(t, t, t);
  // Padding one box is enough, as t already covers both bodies: thresholds of 0.02 and 0.03 give
  // 0.1, and boxes up to that far apart are still tested.
  return !TestAabbAgainstAabb2(p0->m_aabbMin - pad, p0->m_aabbMax + pad, p1->m_aabbMin, p1->m_aabbMax);
}

void Dispatcher::DropPoints(btBroadphasePair& pair) {
  if (!pair.m_algorithm) return;
  // The array is shared between calls and getAllContactManifolds appends to it, so it must be
  // emptied first; resizing to zero keeps its memory.
  manifolds_.resize(0);
  pair.m_algorithm->getAllContactManifolds(manifolds_);
  for (int i = 0; i < manifolds_.size(); ++i)
    if (manifolds_[i]->getNumContacts() > 0) manifolds_[i]->clearManifold();
}

// Both tests need entries, so without it every pair takes Bullet's default path. The distance test
// comes after needsCollision, so a pair that is merely filtered, such as two sleeping bodies,
// keeps its points.
void Dispatcher::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& base, const btDispatcherInfo& info) {
  auto& d = static_cast<Dispatcher&>(base);
  auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (d.entries &&
      (d.Parked(o0) || d.Parked(o1) || (d.skipDistantPairs && d.needsCollision(o0, o1) && d.Distant(pair)))) {
    d.DropPoints(pair);
    return;
  }
  defaultNearCallback(pair, base, info);
}

void DynamicsWorld::updateAabbs() {
  if (!shortcuts) {
    btDiscreteDynamicsWorld::updateAabbs();
    return;
  }
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (!body->isStaticOrKinematicObject()) {
      if (body->isActive()) updateSingleAabb(body);
      continue;
    }
    // A kinematic body that did not move keeps its bounds, but in a tree broadphase it is filed
    // again among the moving bodies as Bullet's own refresh would: a body left unfiled for two steps is moved to the tree
    // of resting bodies with tight bounds, and every later move would then re-pair it at once.
    if (!dbvt) continue;
    auto* proxy = static_cast<btDbvtProxy*>(body->getBroadphaseHandle());
    // STAGECOUNT marks a proxy in the tree of resting bodies, and the current stage one already
    // filed this round; both are left alone. Setting the same bounds again only renews the stage.
    if (proxy && proxy->stage != btDbvtBroadphase::STAGECOUNT && proxy->stage != dbvt->m_stageCurrent)
      dbvt->setAabb(proxy, proxy->m_aabbMin, proxy->m_aabbMax, getDispatcher());
  }
}

// Constraints and actions ask for the full step even when no body is dynamic, because the short
// one does not run them. Parked bodies are not in the list and do not count.
bool DynamicsWorld::StepsDynamicBodies() const {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
    if (!m_nonStaticRigidBodies[i]->isStaticOrKinematicObject()) return true;
  return getNumConstraints() > 0 || m_actions.size() > 0;
}

void DynamicsWorld::internalSingleStepSimulation(btScalar timeStep) {
  if (!shortcuts || StepsDynamicBodies()) {
    btDiscreteDynamicsWorld::internalSingleStepSimulation(timeStep);
    return;
  }
  // Keeps the order of Bullet's own step: the dispatch info is filled before the detection reads
  // it, and both tick callbacks still run, so code hooked to them sees short steps too.
  if (m_internalPreTickCallback) (*m_internalPreTickCallback)(this, timeStep);
  btDispatcherInfo& info = getDispatchInfo();
  info.m_timeStep = timeStep;
  info.m_stepCount = 0;
  info.m_debugDraw = getDebugDrawer();
  getSolverInfo().m_timeStep = timeStep;
  createPredictiveContacts(timeStep);
  performDiscreteCollisionDetection();
  if (m_internalTickCallback) (*m_internalTickCallback)(this, timeStep);
}

void DynamicsWorld::saveKinematicState(btScalar timeStep) {
  if (!shortcuts) {
    btDiscreteDynamicsWorld::saveKinematicState(timeStep);
    return;
  }
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    // Sleeping bodies are passed over before the mark is cleared, so it is still there when they
    // wake.
    if (!body->isKinematicObject() || body->getActivationState() == ISLAND_SLEEPING) continue;
    // Zero means no new pose or velocity was marked, and the body keeps the velocities it has; any
    // other value asks for the work.
    if (body->getUserIndex2() == 0) continue;
    SaveKinematicState(body, timeStep);
    body->setUserIndex2(0);
  }
}

void DynamicsWorld::SaveKinematicState(btRigidBody* body, btScalar timeStep) {
  // A zero step would divide by zero below, and with a motion state Bullet takes the pose from
  // there, so both cases go to its own method.
  if (timeStep == btScalar(0) || body->getMotionState()) {
    body->saveKinematicState(timeStep);
    return;
  }
  // The velocity of btTransformUtil::calculateVelocity from the pose of the last step to this one:
  // the linear part from the origins, the angular part a function of the two bases alone.
  const btTransform& from = body->getInterpolationWorldTransform();
  const btTransform& to = body->getWorldTransform();
  for (const Spin& s : spins_) {
    // Step length and both bases must match bit for bit, so a remembered spin is exactly what the
    // calculation would give again.
    if (!s.known || s.dt != timeStep || !SameBits(from.getBasis(), s.from) || !SameBits(to.getBasis(), s.to)) continue;
    // Moving from x = 1 to x = 1.5 in 0.02 s gives 25. This part differs from body to body and is
    // not remembered.
    const btVector3 linear = (to.getOrigin() - from.getOrigin()) / timeStep;
    body->setLinearVelocity(linear);
    body->setAngularVelocity(s.velocity);
    body->setInterpolationLinearVelocity(linear);
    body->setInterpolationAngularVelocity(s.velocity);
    // Makes this pose the start of the next calculation. It comes after the linear velocity
    // because `from` refers to the transform overwritten here.
    body->setInterpolationWorldTransform(to);
    return;
  }
  // The two entries are replaced in turn, the older one first.
  Spin& s = spins_[nextSpin_];
  nextSpin_ ^= 1;
  // The bases must be copied before saveKinematicState, which overwrites the transform `from`
  // refers to; the velocity can be read only after it.
  s.from = from.getBasis();
  s.to = to.getBasis();
  body->saveKinematicState(timeStep);
  s.known = true;
  s.dt = timeStep;
  s.velocity = body->getAngularVelocity();
}

void DynamicsWorld::createPredictiveContacts(btScalar timeStep) {
  if (!shortcuts || UsesContinuousCollision()) {
    btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
    return;
  }
  // Contacts left from a step that did use continuous detection are still freed, and the hit
  // fractions go back to a full, unshortened move, as Bullet's version does.
  releasePredictiveContacts();
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) m_nonStaticRigidBodies[i]->setHitFraction(1.0f);
}

// A body takes part only with a motion threshold other than zero, and the world's switch overrules
// them all.
bool DynamicsWorld::UsesContinuousCollision() const {
  if (!getDispatchInfo().m_useContinuous) return false;
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
    if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0.0f) return true;
  return false;
}

void DynamicsWorld::Park(btRigidBody* body) {
  m_nonStaticRigidBodies.remove(body);
  const int i = body->getWorldArrayIndex();
  if (i >= 0 && i < m_collisionObjects.size() && m_collisionObjects[i] == body) {
    const int last = m_collisionObjects.size() - 1;
    // The last object takes the freed place and must learn its new index: of four objects, parking
    // index 1 moves the one at 3 to 1. When the parked body is itself the last, nothing needs
    // renumbering.
    m_collisionObjects.swap(i, last);
    m_collisionObjects.pop_back();
    if (i < m_collisionObjects.size()) m_collisionObjects[i]->setWorldArrayIndex(i);
  }
  body->setWorldArrayIndex(-1);
  if (layered) layered->SetParked(body->getBroadphaseHandle(), true);
}

void DynamicsWorld::Unpark(btRigidBody* body) {
  if (layered) layered->SetParked(body->getBroadphaseHandle(), false);
  // The size before the push is the index the body is about to get. It must be parked when this is
  // called, or the lists would hold it twice.
  body->setWorldArrayIndex(m_collisionObjects.size());
  m_collisionObjects.push_back(body);
  m_nonStaticRigidBodies.push_back(body);
}

// These callbacks are Bullet globals, so the rules apply to every world in the process.
void DynamicsWorld::InstallMaterialRules() {
  gCalculateCombinedRestitutionCallback = CombinedRestitution;
  gCalculateCombinedFrictionCallback = CombinedFriction;
}

}  // namespace mlbullet
