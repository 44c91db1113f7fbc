#include "platform/bullet/PhysicsImpl.h"
// Swept spheres: fast spheres moved by exact sweeps against boxes (see PhysicsImpl.h).

bool PhysicsSystem::Impl::SweptProfile(const Entry& e) const {
  if (e.mode != Mode::Dynamic || e.box || e.trigger || e.direct || !e.body) return false;
  if ((e.constraints & RigidbodyConstraints::FreezeRotation) != RigidbodyConstraints::FreezeRotation) return false;
  const btRigidBody* r = e.rigid;
  if (!r->getGravity().isZero() || r->getLinearDamping() != 0.0f) return false;
  if (r->getActivationState() != ACTIVE_TAG) return false;
  return !r->getMotionState() && r->getNumConstraintRefs() == 0;
}

bool PhysicsSystem::Impl::GatherBoxPartners(const Entry& e, const btVector3& centre, btScalar reach) {
  partners.clear();
  btVector3 mn, mx;  // centre -+ reach
  SetWhole(mn, centre.x() - reach, centre.y() - reach, centre.z() - reach);
  SetWhole(mx, centre.x() + reach, centre.y() + reach, centre.z() + reach);
  PartnerCollector cb;
  cb.self = e.rigid->getBroadphaseHandle();
  cb.out = &partners;
  if (layeredBroadphase) {
    layered.PartnerTest(cb.self, mn, mx, cb);
  } else {
    broadphase.aabbTest(mn, mx, cb);
  }
  std::sort(partners.begin(), partners.end());
  partners.erase(std::unique(partners.begin(), partners.end()), partners.end());
  size_t kept = 0;
  for (const int slot : partners) {
    const Entry& o = entries[static_cast<size_t>(slot)];
    if (!o.collider || o.activeIndex < 0) continue;
    // Resting and kinematic bodies are where their last pose push put them.
    btVector3 omn, omx;
    if (o.mode == Mode::Dynamic) {
      o.rigid->getAabb(omn, omx);
    } else {
      omn = ToBt(o.aabbMin);
      omx = ToBt(o.aabbMax);
    }
    if (!TestAabbAgainstAabb2(mn, mx, omn, omx)) continue;
    if (o.mode == Mode::Dynamic || !o.box) return false;
    if (!o.trigger && DynamicsWorld::CombinedFriction(e.rigid, o.rigid) != 0.0f) return false;
    partners[kept++] = slot;
  }
  partners.resize(kept);
  return true;
}

void PhysicsSystem::Impl::AddOwnContact(size_t first, int slot, int other, const btVector3& point,
                                        const btVector3& normal) {
  for (size_t i = first; i < ownContacts.size(); ++i)
    if (ownContacts[i].slotB == other) return;
  ownContacts.push_back(OwnContact{slot, other, FromBt(point), FromBt(normal)});
}

void PhysicsSystem::Impl::Bounce(const Entry& e, const Entry& o, const btVector3& n, const btVector3& factor,
                                 btVector3& v) const {
  const btVector3 vb = o.mode == Mode::Kinematic ? o.rigid->getLinearVelocity() : btVector3(0, 0, 0);
  btVector3 rel = v - vb;
  const btScalar vn = rel.dot(n);
  if (vn >= 0.0f) return;
  rel -= (1.0f + DynamicsWorld::CombinedRestitution(e.rigid, o.rigid)) * vn * n;
  v = (rel + vb) * factor;
}

void PhysicsSystem::Impl::PushOut(const Entry& e, int slot, size_t first, const btVector3& factor, btVector3& pos,
                                  btVector3& v) {
  const btScalar radius = e.worldRadius;
  for (const int other : partners) {
    const Entry& o = entries[static_cast<size_t>(other)];
    if (o.trigger) continue;
    const OrientedBox box = BoxOf(o);
    const BoxProximity near = NearestOnBox(box, pos, factor);
    if (!near.inside && near.distance >= radius) continue;
    btVector3 way = near.normal * factor;
    const btScalar wayLen = way.length();
    if (wayLen < 1e-6f) continue;
    way /= wayLen;
    const btScalar depth = near.inside ? (near.nearest - pos).dot(near.normal) + radius : radius - near.distance;
    pos += way * ((depth + kSkin) / std::max(way.dot(near.normal), btScalar(0.1f)));
    AddOwnContact(first, slot, other, near.nearest, near.normal);
    Bounce(e, o, near.normal, factor, v);
  }
}

bool PhysicsSystem::Impl::SweepSphereBody(Entry& e, int slot, float dt) {
  btRigidBody* r = e.rigid;
  const btVector3 factor = r->getLinearFactor();
  btVector3 v = (r->getLinearVelocity() + r->getTotalForce() * r->getInvMass() * dt) * factor;
  btVector3 pos = r->getWorldTransform().getOrigin();
  const btScalar radius = e.worldRadius;
  if (!GatherBoxPartners(e, pos, v.length() * dt + radius + 2.0f * kTouchGap)) return false;

  const size_t first = ownContacts.size();
  btScalar remaining = 1.0f;
  for (int impact = 0; impact <= kMaxImpacts; ++impact) {
    PushOut(e, slot, first, factor, pos, v);
    if (impact == kMaxImpacts) break;
    const btVector3 move = v * (dt * remaining);
    btScalar hit = -1.0f;
    int hitSlot = -1;
    partnerHits.clear();
    for (const int other : partners) {
      const Entry& o = entries[static_cast<size_t>(other)];
      const btScalar t = o.trigger ? btScalar(-1) : SweepSphere(BoxOf(o), pos, move, radius);
      partnerHits.push_back(t);
      if (t >= 0.0f && (hit < 0.0f || t < hit)) {
        hit = t;
        hitSlot = other;
      }
    }
    // Trigger volumes along the way, up to the touch.
    const btScalar reached = hit < 0.0f ? 1.0f : hit;
    for (const int other : partners) {
      const Entry& o = entries[static_cast<size_t>(other)];
      if (!o.trigger) continue;
      const OrientedBox box = BoxOf(o);
      const BoxProximity near = NearestOnBox(box, pos, factor);
      btVector3 at = pos;
      bool enters = near.inside || near.distance < radius;
      if (!enters) {
        const btScalar t = SweepSphere(box, pos, move * reached, radius);
        enters = t >= 0.0f;
        at = pos + move * (reached * t);
      }
      if (!enters) continue;
      const BoxProximity on = NearestOnBox(box, at, factor);
      AddOwnContact(first, slot, other, on.nearest, on.normal);
    }
    if (hit < 0.0f) {
      pos += move;
      break;
    }
    pos += move * hit;
    const Entry& o = entries[static_cast<size_t>(hitSlot)];
    const BoxProximity near = NearestOnBox(BoxOf(o), pos, factor);
    AddOwnContact(first, slot, hitSlot, near.nearest, near.normal);
    Bounce(e, o, near.normal, factor, v);
    // Boxes met at the same moment (overlapping or flush ones) are each touched, as a discrete step
    // would find the sphere against all of them: each gets its contact, and the velocity leaves
    // every one of them.
    const btScalar together = hit + kSkin / std::max(move.length(), btScalar(kSkin));
    for (size_t i = 0; i < partners.size(); ++i) {
      if (partners[i] == hitSlot || partnerHits[i] < 0.0f || partnerHits[i] > together) continue;
      const Entry& also = entries[static_cast<size_t>(partners[i])];
      const BoxProximity at = NearestOnBox(BoxOf(also), pos, factor);
      AddOwnContact(first, slot, partners[i], at.nearest, at.normal);
      Bounce(e, also, at.normal, factor, v);
    }
    pos += near.normal * factor * kSkin;
    remaining *= 1.0f - hit;
  }
  // A solid pair that touched in the step before keeps touching while the sphere stays this close
  // without moving away (resting on the box or sliding along it); one that bounced off ends, so
  // that the next bounce off the same box, however soon, is a contact of its own.
  for (const int other : partners) {
    const Entry& o = entries[static_cast<size_t>(other)];
    if (o.trigger || !report.WasTouching(ContactReport::PairKey(slot, other))) continue;
    const BoxProximity near = NearestOnBox(BoxOf(o), pos, factor);
    if (near.distance > radius + kTouchGap) continue;
    const btVector3 vb = o.mode == Mode::Kinematic ? o.rigid->getLinearVelocity() : btVector3(0, 0, 0);
    if ((v - vb).dot(near.normal) > kLeaving) continue;
    AddOwnContact(first, slot, other, near.nearest, near.normal);
  }

  // The sphere does not turn: the poses' origins are written in place, component by component
  // (a pose copied whole right after its parts were written waits for those writes to land).
  btTransform& pose = r->getWorldTransform();
  btTransform& interpolated = r->getInterpolationWorldTransform();
  pose.getOrigin().setValue(pos.x(), pos.y(), pos.z());
  interpolated.setBasis(pose.getBasis());
  interpolated.getOrigin().setValue(pos.x(), pos.y(), pos.z());
  r->setLinearVelocity(v);
  r->setInterpolationLinearVelocity(v);
  r->setHitFraction(1.0f);
  UpdateActivation(r, dt);
  r->clearForces();
  const btVector3 reach(e.boundsMargin, e.boundsMargin, e.boundsMargin);  // ShapeBounds of a sphere
  SetBroadphaseBounds(r, pos - reach, pos + reach);
  return true;
}

void PhysicsSystem::Impl::SweepSpheres(float dt) {
  layered.ForgetPartners();  // the sync may have moved them
  ownContacts.clear();
  sweptBodies = 0;
  for (const int slot : moving) {
    Entry& e = entries[static_cast<size_t>(slot)];
    e.preVelocity = FromBt(e.rigid->getLinearVelocity());
    const bool was = e.swept;
    e.swept = false;
    if (!SweptProfile(e)) {
      if (was) Unpark(e);
      continue;
    }
    if (!e.parked) {
      world.Park(e.rigid);
      e.parked = true;
    }
    if (!SweepSphereBody(e, slot, dt)) {
      Unpark(e);
      continue;
    }
    e.swept = true;
    ++sweptBodies;
  }
}
