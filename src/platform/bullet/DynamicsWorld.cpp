#include "platform/bullet/DynamicsWorld.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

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
    if (proxy && proxy->stage != btDbvtBroadphase::STAGECOUNT && proxy->stage != dbvt->m_stageCurrent)
      dbvt->setAabb(proxy, proxy->m_aabbMin, proxy->m_aabbMax, getDispatcher());
  }
}

void DynamicsWorld::saveKinematicState(btScalar timeStep) {
  if (!shortcuts) {
    btDiscreteDynamicsWorld::saveKinematicState(timeStep);
    return;
  }
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (!body->isKinematicObject() || body->getActivationState() == ISLAND_SLEEPING) continue;
    if (body->getUserIndex2() == 0) continue;
    body->saveKinematicState(timeStep);
    body->setUserIndex2(0);
  }
}

void DynamicsWorld::createPredictiveContacts(btScalar timeStep) {
  if (!shortcuts || UsesContinuousCollision()) {
    btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
    return;
  }
  releasePredictiveContacts();
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) m_nonStaticRigidBodies[i]->setHitFraction(1.0f);
}

bool DynamicsWorld::UsesContinuousCollision() const {
  if (!getDispatchInfo().m_useContinuous) return false;
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
    if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0.0f) return true;
  return false;
}

void DynamicsWorld::InstallMaterialRules() {
  gCalculateCombinedRestitutionCallback = CombinedRestitution;
  gCalculateCombinedFrictionCallback = CombinedFriction;
}

}  // namespace mlbullet
