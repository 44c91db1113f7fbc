/*
 * Tests one ray against one body, and one probe shape against the whole world, under a layer mask
 * and a trigger rule. Overlap puts the shape on a temporary collision object, asks Bullet's world
 * first and the direct-path entries second, and gathers both in one callback. While the world is
 * asked, the shared layered broadphase is narrowed to the query's layers; it must be widened again
 * afterwards, or later queries would miss bodies.
 */
#include "platform/bullet/PhysicsImpl.h"
// Rays and overlaps against the bodies of the world.

bool PhysicsSystem::Impl::Accepts(const btBroadphaseProxy* proxy, uint32_t mask, bool triggers) {
  const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  const Collider* c = ColliderOf(obj);
  if (!c) return false;
  if ((LayerBit(c->gameObject->layer) & mask) == 0) return false;
  return triggers || !c->isTrigger;
}

void PhysicsSystem::Impl::CastAt(const Entry& e, const btVector3& from, const btVector3& to, RayCallback& cb) const {
  if (!e.box) {
    const btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
    btCollisionWorld::rayTestSingle(fromT, toT, e.rigid, e.rigid->getCollisionShape(), e.rigid->getWorldTransform(),
                                    cb);
    return;
  }
  btScalar fraction;
  btVector3 normal;
  // The negated comparison drops a hit no nearer than the closest so far, and also a NaN fraction.
  if (!RayEntersBox(BoxOf(e), from, to, fraction, normal) || !(fraction < cb.m_closestHitFraction)) return;
  btCollisionWorld::LocalRayResult hit(e.rigid, nullptr, normal, fraction);
  cb.addSingleResult(hit, true);
}

int PhysicsSystem::Impl::Overlap(btConvexShape* shape, const btTransform& tr, uint32_t mask, bool triggers,
                                 std::vector<Collider*>* out) const {
  btCollisionObject probe;
  probe.setCollisionShape(shape);
  probe.setWorldTransform(tr);
  OverlapCallback cb;
  cb.impl = this;
  cb.probe = &probe;
  cb.mask = mask;
  cb.triggers = triggers;
  cb.stamp = ++queryStamp;
  cb.out = out;
  auto& w = const_cast<DynamicsWorld&>(world);
  const_cast<LayeredBroadphase&>(layered).queryLayers = mask;
  w.contactTest(&probe, cb);
  const_cast<LayeredBroadphase&>(layered).queryLayers = ~0u;
  // Entries on the direct path are triggers outside Bullet's world: asked one by one.
  if (triggers && (directLayers & mask) != 0) {
    for (const int slot : directSlots) {
      // Without a result list only the existence of a hit matters, so one is enough.
      if (out == nullptr && cb.count > 0) break;
      const Entry& e = entries[static_cast<size_t>(slot)];
      if (LayerBit(e.layer) & mask) w.contactPairTest(&probe, e.rigid, cb);
    }
  }
  // In slot order, not in the order the broadphase offered them.
  if (out)
    std::sort(out->begin(), out->end(), [](const Collider* a, const Collider* b) { return a->slot_ < b->slot_; });
  return cb.count;
}
