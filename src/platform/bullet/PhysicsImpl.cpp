/*
 * Keeps one entry with a Bullet body for each collider, carries changed fields and Transforms into
 * it, and runs the step. AddToWorld sets an entry up and hands it to Enter, which puts it either
 * into Bullet's world or on the direct list; RemoveFromWorld undoes this. Entries are named by
 * slot in shared lists and remember their index there, so a removal swaps in the last element and
 * corrects its index. Step syncs first, then sweeps, flies and simulates, and at last writes poses
 * back and reports contacts.
 */
#include "platform/bullet/PhysicsImpl.h"
// Entries: their set-up, the direct path, entering and leaving the world, and the sync of each step.

PhysicsSystem::Impl::Impl(PhysicsSystem* o) : owner(o) {
  DynamicsWorld::InstallMaterialRules();
  world.setGravity(btVector3(0, 0, 0));  // each body gets its own (useGravity)
  world.setForceUpdateAllAabbs(false);   // static colliders are refreshed when they move
  // Moving bounds are stretched ahead of their motion, so that an enemy walking down its lane
  // re-enters the broadphase tree every few steps instead of every step.
  broadphase.setVelocityPrediction(kVelocityPrediction);
  if (!layeredBroadphase) world.dbvt = &broadphase;
  if (layeredBroadphase) world.layered = &layered;
  world.getPairCache()->setOverlapFilterCallback(&pairFilter);
  // Every penetration is resolved by moving the bodies apart, never by adding to their speed:
  // with Bullet's default only deep ones are, and each elastic bounce from a shallow one comes
  // out a little faster than it went in.
  world.getSolverInfo().m_splitImpulse = 1;
  world.getSolverInfo().m_splitImpulsePenetrationThreshold = 0.0f;
  entries.reserve(256);
  active.reserve(256);
  watch.reserve(256);
}

PhysicsSystem::Impl::~Impl() {
  for (Entry& e : entries) {
    // An entry without a collider is a free slot and has nothing to give back.
    if (!e.collider) continue;
    if (e.body) e.body->live_ = nullptr;
    Unpark(e);
    // Entries on the direct path were not added to Bullet's world. The others must leave it before
    // they are deleted, or it would keep pointers to freed bodies.
    if (e.activeIndex >= 0 && !e.direct) world.removeRigidBody(e.rigid);
    e.collider->system_ = nullptr;
    e.collider->slot_ = -1;
    delete e.rigid;
    delete e.shape;
  }
  for (Rigidbody* rb : bodies) {
    rb->system_ = nullptr;
    rb->slot_ = -1;
    rb->live_ = nullptr;
  }
}

btDefaultCollisionConstructionInfo PhysicsSystem::Impl::PoolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = kContactPairsMade;
  info.m_defaultMaxCollisionAlgorithmPoolSize = kContactPairsMade;
  return info;
}

// Takes a free slot if there is one. Otherwise entries grows, which may move its elements, so no
// reference to an entry may be held across this call.
int PhysicsSystem::Impl::NewEntry(Collider* c) {
  int slot;
  if (!freeSlots.empty()) {
    slot = freeSlots.back();
    freeSlots.pop_back();
  } else {
    slot = static_cast<int>(entries.size());
    entries.emplace_back();
  }
  Entry& e = entries[static_cast<size_t>(slot)];
  // The generation is carried over the reset of a reused slot, while everything else goes back to
  // its defaults.
  const uint32_t gen = e.generation;
  e = Entry{};
  e.generation = gen;
  e.collider = c;
  e.box = c->shape() == Collider::Shape::Box;
  // Half extents of 0.5 make a unit cube, so the local scaling set by SyncGeometry is simply the
  // full size of the box.
  if (e.box) e.shape = new btBoxShape(btVector3(0.5f, 0.5f, 0.5f));
  else e.shape = new btSphereShape(0.5f);
  btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, e.shape, btVector3(0, 0, 0));
  e.rigid = new btRigidBody(info);
  e.rigid->setUserPointer(c);
  e.rigid->setUserIndex(slot);
  e.rigid->setFlags(e.rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  return slot;
}

// A null result makes the entry static, since WantedMode reads a missing body that way. exclude
// lets a caller treat one component as if it were already gone.
Rigidbody* PhysicsSystem::Impl::FindBodyFor(Collider* c, const Rigidbody* exclude) const {
  Rigidbody* rb = c->gameObject->GetComponent<Rigidbody>();
  if (!rb || rb == exclude || !rb->enabled()) return nullptr;
  // One collider per body: a body already serving another collider of the object stays there.
  if (rb->slot_ >= 0 && rb->system_ == owner) {
    const Entry& other = entries[static_cast<size_t>(rb->slot_)];
    if (other.collider && other.collider != c) return nullptr;
  }
  return rb;
}

// Compares the collider with the values applied last and returns whether the shape changed. The
// caller must then push the pose again, as the centre offset and the extents may differ.
bool PhysicsSystem::Impl::SyncGeometry(Entry& e, const Vector3& scale, bool force) {
  Collider* c = e.collider;
  bool changed = force || scale != e.scale || c->center.get() != e.center;
  if (e.box) {
    const Vector3 size = static_cast<BoxCollider*>(c)->size;
    if (changed || size != e.size) {
      changed = true;
      e.size = size;
      // A size of 2 at a scale of 3 gives a half extent of 3 and a local scaling of 6. The lower
      // limit keeps a flat or zero-sized box from collapsing to nothing.
      const Vector3 half = glm::max(glm::abs(size) * scale * 0.5f, Vector3(1e-4f));
      auto* box = static_cast<btBoxShape*>(e.shape);
      const float minHalf = std::min(half.x, std::min(half.y, half.z));
      // The margin lies inside the box, so it must stay smaller than the thinnest half extent: one
      // of 0.02 gets a margin of 0.01 rather than 0.04.
      box->setMargin(std::min(0.04f, 0.5f * minHalf));
      box->setLocalScaling(ToBt(half * 2.0f));
      e.halfExtents = ToBt(half);
    }
  } else {
    const float radius = static_cast<SphereCollider*>(c)->radius;
    if (changed || radius != e.radius) {
      changed = true;
      e.radius = radius;
      // A sphere cannot be stretched, so the largest axis decides: a radius of 0.5 at a scale of
      // (1, 2, 3) becomes 1.5.
      const float s = std::max(scale.x, std::max(scale.y, scale.z));
      e.worldRadius = std::max(std::fabs(radius) * s, 1e-4f);
      static_cast<btSphereShape*>(e.shape)->setUnscaledRadius(e.worldRadius);
    }
  }
  if (!changed) return false;
  e.scale = scale;
  e.center = c->center;
  // Scaled but not yet rotated; SetPoseOf turns it with the object.
  e.centerOffset = c->center.get() * scale;
  e.breakThreshold = e.shape->getContactBreakingThreshold(gContactBreakingThreshold);
  CacheShapeBounds(e);
  // Inertia depends on the shape, so a new size needs the mass properties worked out again.
  if (e.mode == Mode::Dynamic) ApplyMass(e);
  return true;
}

void PhysicsSystem::Impl::ApplyMass(Entry& e) {
  // Bullet takes a mass of zero to mean an immovable body, hence the lower limit.
  const float m = std::max(e.body->mass.get(), 1e-6f);
  // Keeps the component's own value, not the limited one: otherwise a mass of zero would look
  // changed at each sync.
  e.mass = e.body->mass;
  btVector3 inertia(0, 0, 0);
  e.shape->calculateLocalInertia(m, inertia);
  e.rigid->setMassProps(m, inertia);
  e.rigid->updateInertiaTensor();
  // setMassProps sets or clears the static flag; a dynamic body must not keep it.
  e.rigid->setCollisionFlags(e.rigid->getCollisionFlags() &
                             ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT));
}

void PhysicsSystem::Impl::ApplyDamping(Entry& e, float dt) {
  // A component engine's drag scales velocity by 1 / (1 + drag * dt) per step; Bullet's damping d
  // scales it by (1 - d)^dt.
  auto toBullet = [dt](float drag) {
    // Also avoids dividing by a step length of zero. Step marks all fields as changed when the
    // length differs, so the damping is worked out again then.
    if (drag <= 0.0f || dt <= 0.0f) return 0.0f;
    const float perStep = 1.0f / (1.0f + drag * dt);
    // With a drag of 1 and a step of 0.5, perStep is 1 / 1.5 = 0.667 and the damping is 1 -
    // 0.667^2 = 0.556. Bullet then scales by 0.444^0.5 = 0.667, the same factor.
    return std::clamp(1.0f - std::pow(perStep, 1.0f / dt), 0.0f, 1.0f);
  };
  e.drag = e.body->drag;
  e.angularDrag = e.body->angularDrag;
  e.dampingDt = dt;
  e.rigid->setDamping(toBullet(e.drag), toBullet(e.angularDrag));
}

void PhysicsSystem::Impl::ApplyConstraints(Entry& e) {
  const uint32_t k = e.body ? e.body->constraints : 0u;
  e.constraints = k;
  auto axis = [k](uint32_t bit) { return (k & bit) ? 0.0f : 1.0f; };
  const btVector3 lin(axis(RigidbodyConstraints::FreezePositionX), axis(RigidbodyConstraints::FreezePositionY),
                      axis(RigidbodyConstraints::FreezePositionZ));
  const btVector3 ang(axis(RigidbodyConstraints::FreezeRotationX), axis(RigidbodyConstraints::FreezeRotationY),
                      axis(RigidbodyConstraints::FreezeRotationZ));
  e.rigid->setLinearFactor(lin);
  e.rigid->setAngularFactor(ang);
  // Only a dynamic body that can turn has gyroscopic torque. Bullet works it out for kinematic
  // bodies too, and its solver then adds the rounding error of that zero to their angular velocity
  // in every batch of contacts they take part in; a body that cannot turn keeps its zero angular
  // velocity, so the work is skipped (the reference does it).
  int rbFlags = e.rigid->getFlags() | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
  if (e.mode != Mode::Dynamic || (ang.isZero() && !thoroughBookkeeping))
    rbFlags &= ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
  e.rigid->setFlags(rbFlags);
  // The factors act on later forces and impulses, so speed the body already has along a frozen
  // axis must be removed here.
  e.rigid->setLinearVelocity(e.rigid->getLinearVelocity() * lin);
  e.rigid->setAngularVelocity(e.rigid->getAngularVelocity() * ang);
  DynamicsWorld::MarkKinematicState(e.rigid);
}

void PhysicsSystem::Impl::ApplyGravity(Entry& e) {
  // Both inputs are recorded even for a body that gets no gravity, so that FieldsInSync does not
  // find them changed each time.
  e.useGravity = e.body ? e.body->useGravity : false;
  e.appliedGravity = owner->gravity_;
  const bool on = e.mode == Mode::Dynamic && e.useGravity;
  e.rigid->setGravity(on ? ToBt(owner->gravity_) : btVector3(0, 0, 0));
}

Mode PhysicsSystem::Impl::WantedMode(const Entry& e) const {
  if (!e.body) return Mode::Static;
  return e.body->isKinematic ? Mode::Kinematic : Mode::Dynamic;
}

void PhysicsSystem::Impl::ConfigureMode(Entry& e) {
  e.mode = WantedMode(e);
  btRigidBody* r = e.rigid;
  // Read before the mass is set, because setMassProps changes the static flag itself; the branches
  // write these flags back afterwards with the one the mode needs.
  int flags = r->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
  if (e.mode == Mode::Dynamic) {
    ApplyMass(e);
    r->setCollisionFlags(flags);
    // Forced, because setActivationState would not take a formerly kinematic body out of
    // DISABLE_DEACTIVATION.
    r->forceActivationState(ACTIVE_TAG);
    r->setDeactivationTime(0.0f);
  } else {
    // Zero mass gives a zero inverse mass, so contacts cannot push the body.
    r->setMassProps(0.0f, btVector3(0, 0, 0));
    r->updateInertiaTensor();
    e.mass = -1.0f;
    if (e.mode == Mode::Kinematic) {
      r->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
      r->forceActivationState(DISABLE_DEACTIVATION);
    } else {
      r->setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
      r->forceActivationState(ACTIVE_TAG);
    }
    r->setLinearVelocity(btVector3(0, 0, 0));
    r->setAngularVelocity(btVector3(0, 0, 0));
  }
  ApplyConstraints(e);
  if (e.body) ApplyDamping(e, lastDt);
}

void PhysicsSystem::Impl::SetTrigger(Entry& e, bool trigger) {
  e.trigger = trigger;
  int flags = e.rigid->getCollisionFlags();
  // Contacts with such a body are still found, but the solver does not respond to them.
  if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  else flags &= ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
  e.rigid->setCollisionFlags(flags);
}

void PhysicsSystem::Impl::ApplyLayer(Entry& e) {
  const int slot = e.rigid->getUserIndex();
  const int layer = e.collider->gameObject->layer;
  if (e.direct && layer != e.layer) {
    CountDirect(e.layer, -1);
    CountDirect(layer, +1);
  }
  if (e.activeIndex < 0) {
    e.layer = layer;
    return;
  }
  // Unlist looks under the entry's current layer, so it must run before the layer is changed.
  Unlist(e, slot);
  e.layer = layer;
  watch[static_cast<size_t>(e.activeIndex)].layer = e.layer;
  List(e, slot);
  direct.DropPairsOf(slot);
  e.addSerial = ++addSerial;
  if (e.direct) return;
  Unpark(e);
  // Bullet takes the group and mask when a body is added, so a new layer means taking it out and
  // adding it again.
  world.removeRigidBody(e.rigid);
  world.addRigidBody(e.rigid, static_cast<int>(LayerBit(e.layer)), static_cast<int>(owner->collisionMask(e.layer)));
}

bool PhysicsSystem::Impl::DirectEligible(const Entry& e) const {
  if (thoroughBookkeeping || e.mode != Mode::Kinematic || !e.trigger) return false;
  if (!e.box) return false;
  const uint32_t mask = owner->collisionMask(e.layer);
  // The entry's layer must meet neither itself nor a layer that holds a blocking entry. With mask
  // 1010, layer 2 (bit 0100) qualifies while blockingLayers is 0001, and stops qualifying once it
  // gains 1000. Other entries can thus change the answer at any time, so it is asked again at each
  // sync.
  return (mask & LayerBit(e.layer)) == 0 && (mask & blockingLayers) == 0;
}

void PhysicsSystem::Impl::List(Entry& e, int slot) {
  if (e.layer < 0 || e.layer >= LayerMask::kLayerCount) return;
  // The layer's bit is set when its count goes from 0 to 1, and Unlist clears it when the count
  // returns to 0.
  if (Blocks(e) && blockers[e.layer]++ == 0) blockingLayers |= LayerBit(e.layer);
  if (e.mode == Mode::Static) {
    e.listIndex = static_cast<int>(staticsByLayer[e.layer].size());
    staticsByLayer[e.layer].push_back(slot);
  }
}

void PhysicsSystem::Impl::Unlist(Entry& e, int slot) {
  if (e.layer < 0 || e.layer >= LayerMask::kLayerCount) return;
  if (Blocks(e) && --blockers[e.layer] == 0) blockingLayers &= ~LayerBit(e.layer);
  if (e.mode == Mode::Static) SwapRemove(staticsByLayer[e.layer], e, slot);
}

void PhysicsSystem::Impl::SwapRemove(std::vector<int>& list, Entry& e, int slot) {
  const auto i = static_cast<size_t>(e.listIndex);
  // An index of -1 becomes a huge unsigned number and fails the first test, so an entry that is
  // not listed is left alone. Removing 7 from [4, 7, 9] gives [4, 9], and the entry in slot 9 gets
  // index 1.
  if (i < list.size() && list[i] == slot) {
    list[i] = list.back();
    entries[static_cast<size_t>(list[i])].listIndex = e.listIndex;
    list.pop_back();
  }
  e.listIndex = -1;
}

void PhysicsSystem::Impl::Enter(Entry& e, int slot) {
  e.addSerial = ++addSerial;
  // Listed first, so that blockingLayers already counts this entry when DirectEligible reads it.
  List(e, slot);
  e.direct = DirectEligible(e);
  if (e.direct) {
    e.directIndex = static_cast<int>(directSlots.size());
    directSlots.push_back(slot);
    CountDirect(e.layer, +1);
    return;
  }
  world.addRigidBody(e.rigid, static_cast<int>(LayerBit(e.layer)), static_cast<int>(owner->collisionMask(e.layer)));
}

void PhysicsSystem::Impl::Leave(Entry& e, int slot) {
  e.swept = false;
  Unlist(e, slot);
  direct.DropPairsOf(slot);
  if (e.direct) {
    UnlistDirect(e);
  } else {
    Unpark(e);
    world.removeRigidBody(e.rigid);
  }
}

void PhysicsSystem::Impl::UnlistDirect(Entry& e) {
  const auto i = static_cast<size_t>(e.directIndex);
  // As in SwapRemove, the last slot takes the gap. When the entry is itself the last, it gets its
  // own index back, so the reset to -1 has to follow.
  directSlots[i] = directSlots.back();
  entries[static_cast<size_t>(directSlots[i])].directIndex = e.directIndex;
  directSlots.pop_back();
  CountDirect(e.layer, -1);
  e.directIndex = -1;
  e.direct = false;
  // MayHaveChanged reads this copy instead of the entry, so the two must agree.
  if (e.activeIndex >= 0) watch[static_cast<size_t>(e.activeIndex)].direct = false;
}

void PhysicsSystem::Impl::LeaveDirectPath(Entry& e, int slot) {
  direct.DropPairsOf(slot);
  UnlistDirect(e);
  world.addRigidBody(e.rigid, static_cast<int>(LayerBit(e.layer)), static_cast<int>(owner->collisionMask(e.layer)));
}

void PhysicsSystem::Impl::SetPoseOf(btRigidBody* r, Entry& e, btVector3& mn, btVector3& mx) {
  const Transform* t = e.collider->transform;
  const Quaternion rot = t->rotation();
  btTransform& pose = r->getWorldTransform();
  btTransform& interpolated = r->getInterpolationWorldTransform();
  // A static or kinematic body whose rotation has the same bits as last time keeps its basis,
  // offset and extent, and just its origin is written.
  if (e.mode == Mode::Dynamic || !e.pushKnown || !SameBits(rot, e.pushRotation)) {
    btMatrix3x3 basis;
    basis.setRotation(ToBt(rot));
    for (btTransform* to : {&pose, &interpolated})
      for (int row = 0; row < 3; ++row) to->getBasis()[row].setValue(basis[row].x(), basis[row].y(), basis[row].z());
    e.pushOffset = rot * e.centerOffset;
    e.pushExtent = ShapeExtent(e, basis);
    e.pushRotation = rot;
    e.pushKnown = e.mode != Mode::Dynamic;  // a dynamic body's pose is also moved by steps
  }
  // The body sits at the collider's centre, not at the object's position: an object at (5, 0, 0)
  // with centre (1, 0, 0), turned a quarter about z, puts it at (5, 1, 0).
  const Vector3 origin = t->position() + e.pushOffset;
  pose.getOrigin().setValue(origin.x, origin.y, origin.z);
  interpolated.getOrigin().setValue(origin.x, origin.y, origin.z);
  const btVector3 centre(origin.x, origin.y, origin.z);
  mn = centre - e.pushExtent;
  mx = centre + e.pushExtent;
}

void PhysicsSystem::Impl::PushPose(Entry& e) {
  btRigidBody* r = e.rigid;
  btVector3 mn, mx;
  SetPoseOf(r, e, mn, mx);
  DynamicsWorld::MarkKinematicState(r);
  // A sleeping body that is moved by its Transform has to wake, or the simulation would leave it
  // asleep in its new place.
  if (e.mode == Mode::Dynamic) r->activate(true);
  e.aabbMin = FromBt(mn);
  e.aabbMax = FromBt(mx);
  // AddToWorld comes here before Enter, while activeIndex is still -1 and the body has no proxy to
  // update.
  if (e.activeIndex >= 0 && !e.direct) SetBroadphaseBounds(r, mn, mx);
}

void PhysicsSystem::Impl::ApplyMaterial(Entry& e) {
  const Collider* c = e.collider;
  if (c->bounciness == e.bounciness && c->friction == e.friction && !thoroughBookkeeping) return;
  e.bounciness = c->bounciness;
  e.friction = c->friction;
  e.rigid->setRestitution(c->bounciness);
  e.rigid->setFriction(c->friction);
}

// The order of the steps matters: the mode decides whether SyncGeometry sets a mass, and the shape
// must be sized before the pose gives its bounds. Trigger, layer and pose must all be in place
// before Enter, which chooses the path and lets Bullet make its proxy.
void PhysicsSystem::Impl::AddToWorld(int slot, const Rigidbody* exclude) {
  Entry& e = entries[static_cast<size_t>(slot)];
  Collider* c = e.collider;
  Transform* t = c->transform;
  e.body = FindBodyFor(c, exclude);
  if (e.body) {
    e.body->slot_ = slot;
  }
  ConfigureMode(e);
  if (e.mode == Mode::Dynamic && e.memo < 0) {
    if (freeMemos.empty()) {
      e.memo = static_cast<int>(memos.size());
      memos.emplace_back();
    } else {
      e.memo = freeMemos.back();
      freeMemos.pop_back();
      // A reused memo still holds another body's poses, so it starts afresh.
      memos[static_cast<size_t>(e.memo)] = PoseMemo{};
    }
  }
  SetTrigger(e, c->isTrigger);
  // A mirrored object has a negative scale, which a shape's size cannot use.
  Vector3 scale = glm::abs(t->lossyScale());
  SyncGeometry(e, scale, true);
  const uint64_t poseVersion = t->version();
  e.pushKnown = false;  // the mode may be new, and a dynamic body's pose was moved by steps
  PushPose(e);
  if (e.mode == Mode::Dynamic && e.body) {
    // The component holds the velocities while it has no live body, and RemoveFromWorld puts them
    // back there, so a body keeps its speed through a rebuild.
    e.rigid->setLinearVelocity(ToBt(e.body->pendingVelocity_));
    e.rigid->setAngularVelocity(ToBt(e.body->pendingAngular_));
  }
  e.layer = c->gameObject->layer;
  Enter(e, slot);
  ApplyGravity(e);  // after addRigidBody, which would set the world's gravity
  e.rigid->setRestitution(c->bounciness);
  e.rigid->setFriction(c->friction);
  e.bounciness = c->bounciness;
  e.friction = c->friction;
  e.activeIndex = static_cast<int>(active.size());
  active.push_back(slot);
  // watch runs parallel to active: the same index must mean the same entry in both, so they grow
  // and shrink together.
  watch.push_back(Watch{t, c->gameObject, poseVersion, e.layer, false, e.direct});
  e.preVelocity = Vector3(0.0f);
  if (e.mode != Mode::Static) {
    e.movingIndex = static_cast<int>(moving.size());
    moving.push_back(slot);
  }
  // Fields can still be set after the collider has entered, so the slot is queued to be compared
  // once more.
  e.pendingSync = true;
  pending.push_back(slot);
  if (e.body) e.body->live_ = e.rigid;
}

void PhysicsSystem::Impl::RemoveFromWorld(int slot) {
  Entry& e = entries[static_cast<size_t>(slot)];
  if (e.activeIndex < 0) return;
  if (e.body && e.mode == Mode::Dynamic) {
    e.body->pendingVelocity_ = FromBt(e.rigid->getLinearVelocity());
    e.body->pendingAngular_ = FromBt(e.rigid->getAngularVelocity());
  }
  if (e.body) e.body->live_ = nullptr;
  // Must come before activeIndex is cleared, since leaving the direct path still updates the watch
  // at that index.
  Leave(e, slot);
  // With active [3, 5, 8], removing slot 3 leaves [8, 5] and gives slot 8 index 0. If the entry is
  // the last one, it receives its own index again, and the -1 below then clears it.
  const int last = active.back();
  active[static_cast<size_t>(e.activeIndex)] = last;
  watch[static_cast<size_t>(e.activeIndex)] = watch.back();
  entries[static_cast<size_t>(last)].activeIndex = e.activeIndex;
  active.pop_back();
  watch.pop_back();
  e.activeIndex = -1;
  if (e.movingIndex >= 0) {
    const int lastMoving = moving.back();
    moving[static_cast<size_t>(e.movingIndex)] = lastMoving;
    entries[static_cast<size_t>(lastMoving)].movingIndex = e.movingIndex;
    moving.pop_back();
    e.movingIndex = -1;
  }
  // The flag spares a search through pending for entries that are not queued.
  if (e.pendingSync) {
    pending.erase(std::remove(pending.begin(), pending.end(), slot), pending.end());
    e.pendingSync = false;
  }
  report.DropPairsOf(slot);
}

void PhysicsSystem::Impl::Rebuild(int slot) {
  Entry& e = entries[static_cast<size_t>(slot)];
  if (e.activeIndex < 0) return;
  RemoveFromWorld(slot);
  AddToWorld(slot);
}

// The quick path of SyncEntry: true means that just the pose is left to compare. A field that
// SyncEntry applies has to be compared here as well, or a change to it would be passed over.
bool PhysicsSystem::Impl::FieldsInSync(const Entry& e) const {
  if (thoroughBookkeeping) return false;
  const Collider* c = e.collider;
  if (const Rigidbody* rb = e.body) {
    if (WantedMode(e) != e.mode || (e.mode == Mode::Dynamic && rb->mass != e.mass)) return false;
    if (rb->drag != e.drag || rb->angularDrag != e.angularDrag || lastDt != e.dampingDt) return false;
    if (rb->constraints != e.constraints || rb->useGravity != e.useGravity || owner->gravity_ != e.appliedGravity)
      return false;
  }
  if (c->isTrigger != e.trigger || c->gameObject->layer != e.layer) return false;
  if (c->bounciness != e.bounciness || c->friction != e.friction || c->center.get() != e.center) return false;
  if (e.box ? static_cast<const BoxCollider*>(c)->size.get() != e.size
            : static_cast<const SphereCollider*>(c)->radius != e.radius)
    return false;
  // Whether an entry may stay on the direct path depends on the other entries.
  return !e.direct || DirectEligible(e);
}

void PhysicsSystem::Impl::SyncEntry(int slot) {
  Entry& e = entries[static_cast<size_t>(slot)];
  Collider* c = e.collider;
  watch[static_cast<size_t>(e.activeIndex)].fieldsChanged = false;
  if (FieldsInSync(e)) {
    SyncPose(e);
    return;
  }
  if (e.body) {
    Rigidbody* rb = e.body;
    // The mode decides which lists hold the entry and how Bullet files the body, so it is taken
    // out and added again. That applies the other fields too, hence the early return.
    if (WantedMode(e) != e.mode) {
      Rebuild(slot);
      return;
    }
    if (e.mode == Mode::Dynamic && rb->mass != e.mass) ApplyMass(e);
    if (rb->drag != e.drag || rb->angularDrag != e.angularDrag || lastDt != e.dampingDt) ApplyDamping(e, lastDt);
    if (rb->constraints != e.constraints) ApplyConstraints(e);
    if (rb->useGravity != e.useGravity || owner->gravity_ != e.appliedGravity) ApplyGravity(e);
  }
  if (c->isTrigger != e.trigger) {
    SetTrigger(e, c->isTrigger);
    report.DropPairsOf(slot);  // a collider switched between solid and trigger meets its partners anew
  }
  if (c->gameObject->layer != e.layer) ApplyLayer(e);
  // Asked after the trigger and the layer are up to date, since eligibility depends on both.
  if (e.direct && !DirectEligible(e)) LeaveDirectPath(e, slot);
  ApplyMaterial(e);

  Transform* t = c->transform;
  const uint64_t v = t->version();
  uint64_t& pushed = watch[static_cast<size_t>(e.activeIndex)].poseVersion;
  const bool moved = v != pushed;
  // Reading the scale from the Transform is needed only when its version has changed; otherwise
  // the applied one still holds.
  const Vector3 scale = moved ? glm::abs(t->lossyScale()) : e.scale;
  // Runs before PushPose, which uses the centre offset and extents derived here.
  const bool reshaped = SyncGeometry(e, scale, false);
  if (moved || reshaped) {
    pushed = v;
    PushPose(e);
  }
}

void PhysicsSystem::Impl::SyncPose(Entry& e) {
  Watch& w = watch[static_cast<size_t>(e.activeIndex)];
  const uint64_t v = w.transform->version();
  if (v == w.poseVersion) return;
  w.poseVersion = v;
  MovePose(e, w.transform);
}

void PhysicsSystem::Impl::MovePose(Entry& e, const Transform* t) {
  const Vector3 scale = glm::abs(t->lossyScale());
  // Most moves leave the scale alone, and those skip the comparison of the whole geometry.
  if (scale != e.scale) SyncGeometry(e, scale, false);
  PushPose(e);
}

void PhysicsSystem::Impl::SyncPending() {
  if (pending.empty()) return;
  // Walks by index, because a rebuild inside SyncEntry appends to pending and may move its
  // storage.
  for (size_t i = 0; i < pending.size(); ++i) {
    const int slot = pending[i];
    Entry& e = entries[static_cast<size_t>(slot)];
    // Cleared before the sync, so that a rebuild does not erase from the list being walked. The
    // slot it appends is reached later in this loop.
    e.pendingSync = false;
    if (e.activeIndex >= 0) SyncEntry(slot);
  }
  pending.clear();
}

bool PhysicsSystem::Impl::MayHaveChanged(const Watch& w, int slot) const {
  // Looks at the compact watch record first and reads the entry only if it is on the direct path.
  return w.fieldsChanged || w.object->layer != w.layer ||
         (w.direct && !DirectEligible(entries[static_cast<size_t>(slot)]));
}

void PhysicsSystem::Impl::SyncAll() {
  // The loop below visits all active entries, so the queue has no more use. The flags must go with
  // it, or RemoveFromWorld would search for slots that are no longer there.
  for (size_t i = 0; i < pending.size(); ++i) entries[static_cast<size_t>(pending[i])].pendingSync = false;
  pending.clear();
  const bool everything = thoroughBookkeeping || allFieldsChanged;
  allFieldsChanged = false;
  // SyncEntry may rebuild an entry, which moves it to the end of `active` and the last one into
  // its place: that one is visited next, and the rebuilt one again at the end, harmlessly.
  constexpr size_t kAhead = 4;  // entries whose object and Transform are fetched ahead of their turn
  for (size_t i = 0; i < active.size();) {
    const int slot = active[i];
    Watch& w = watch[i];
    if (i + kAhead < watch.size()) {
      __builtin_prefetch(&watch[i + kAhead].object->layer);
      __builtin_prefetch(watch[i + kAhead].transform);
    }
    if (everything || MayHaveChanged(w, slot)) {
      SyncEntry(slot);
      // A rebuild of slot 3 turns [3, 5, 8] into [8, 5, 3], so index 0 now holds slot 8 and is
      // visited again without advancing. If the rebuilt entry was the last, it is back in the same
      // place and the loop moves on.
      if (i < active.size() && active[i] != slot) continue;
    } else if (const uint64_t v = w.transform->version(); v != w.poseVersion) {
      w.poseVersion = v;
      MovePose(entries[static_cast<size_t>(slot)], w.transform);
    }
    ++i;
  }
  // Rebuilds in the loop have queued their slots again, although these are now up to date.
  for (size_t i = 0; i < pending.size(); ++i) entries[static_cast<size_t>(pending[i])].pendingSync = false;
  pending.clear();
}

void PhysicsSystem::Impl::Step(float dt) {
  if (dt != lastDt) allFieldsChanged = true;  // the damping follows the step length
  // Set before SyncAll, which works out the damping from it.
  lastDt = dt;
  world.shortcuts = !thoroughBookkeeping;
  dispatcher.skipDistantPairs = !thoroughBookkeeping;
  dispatcher.entries = &entries;
  SyncAll();
  SweepSpheres(dt);
  FlyFreeBodies(dt);
  // With zero substeps Bullet takes one step of exactly dt and carries no leftover time into the
  // next call.
  world.stepSimulation(dt, 0, dt);
  // Dynamic bodies write their poses back.
  for (const int slot : moving) {
    Entry& e = entries[static_cast<size_t>(slot)];
    // A sleeping body has not moved, so its Transform is left untouched.
    if (e.mode != Mode::Dynamic || !e.rigid->isActive()) continue;
    const btTransform& tr = e.rigid->getWorldTransform();
    const Quaternion rot = memos[static_cast<size_t>(e.memo)].RotationOf(tr.getBasis());
    Transform* t = e.collider->transform;
    // rot * 0 is +0 in every component whatever rot is: a body centred on its object skips it.
    const bool centred = SameBits(ToBt(e.centerOffset), btVector3(0, 0, 0));
    // The reverse of SetPoseOf: a body at (5, 1, 0) whose rotated offset is (0, 1, 0) puts its
    // object at (5, 0, 0).
    t->SetPositionAndRotation(centred ? FromBt(tr.getOrigin()) : FromBt(tr.getOrigin()) - rot * e.centerOffset, rot);
    // Writing the pose raises the version; recording it here keeps the next sync from pushing the
    // step's own result back and waking the body.
    watch[static_cast<size_t>(e.activeIndex)].poseVersion = t->version();
  }
  direct.Update(directSlots, staticsByLayer, owner->layerMatrix_, entries);
  // Comes after the direct update, whose manifolds it reports together with Bullet's.
  report.Report(dispatcher, direct.manifolds(), ownContacts, entries);
}
