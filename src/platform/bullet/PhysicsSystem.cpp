// The physics service over Bullet: the public face of PhysicsSystem and of the Collider and
// Rigidbody components. The bookkeeping it speaks to is PhysicsSystem::Impl (PhysicsImpl.h).

#include "platform/bullet/PhysicsImpl.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------------------------
// PhysicsSystem

PhysicsSystem::PhysicsSystem() {
  // Row i is the bit mask of the layers that layer i collides with. With all bits set, every pair
  // collides until IgnoreLayerCollision clears it.
  for (int i = 0; i < LayerMask::kLayerCount; ++i) layerMatrix_[i] = ~0u;
  impl_ = new Impl(this);
}

PhysicsSystem::~PhysicsSystem() { delete impl_; }

void PhysicsSystem::OnFixedStep(float fixedDt) {
  if (fixedDt <= 0.0f) return;
  impl_->Step(fixedDt);
}

void PhysicsSystem::OnComponentDestroyed(Component* c) {
  // The components forget themselves in OnDestroy; this catches one that never woke.
  if (auto* col = GameObject::As<Collider>(c)) {
    // A component held by another system, or by none, is left alone.
    if (col->system_ == this) Forget(col);
  } else if (auto* rb = GameObject::As<Rigidbody>(c)) {
    if (rb->system_ == this) Forget(rb);
  }
}

void PhysicsSystem::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || b < 0 || a >= LayerMask::kLayerCount || b >= LayerMask::kLayerCount) {
    Debug::LogError("Physics::IgnoreLayerCollision: layers must be 0..31, got " + std::to_string(a) + " and " +
                    std::to_string(b));
    return;
  }
  // A pair already in the wanted state returns here, which saves the walk over the active bodies
  // below.
  if (GetIgnoreLayerCollision(a, b) == ignore) return;
  if (ignore) {
    // Both rows change together so that the matrix stays symmetric and the order of the arguments
    // does not matter. Ignoring layers 3 and 5 clears bit 5 (0x20) in row 3 and bit 3 (0x8) in row
    // 5.
    layerMatrix_[a] &= ~(1u << b);
    layerMatrix_[b] &= ~(1u << a);
  } else {
    layerMatrix_[a] |= 1u << b;
    layerMatrix_[b] |= 1u << a;
  }
  // Only bodies on the two layers are affected.
  for (int slot : impl_->active) {
    Impl::Entry& e = impl_->entries[static_cast<size_t>(slot)];
    if (e.layer == a || e.layer == b) impl_->ApplyLayer(e);
  }
}

bool PhysicsSystem::GetIgnoreLayerCollision(int a, int b) const {
  // A layer out of range reads as not ignored here, while collisionMask answers 0 for one, which
  // is a mask that matches no layer.
  if (a < 0 || b < 0 || a >= LayerMask::kLayerCount || b >= LayerMask::kLayerCount) return false;
  return (layerMatrix_[a] & (1u << b)) == 0;
}

uint32_t PhysicsSystem::collisionMask(int layer) const {
  if (layer < 0 || layer >= LayerMask::kLayerCount) return 0;
  return layerMatrix_[layer];
}

void PhysicsSystem::SyncTransforms() { impl_->SyncAll(); }

void PhysicsSystem::SetGravity(const Vector3& g) {
  gravity_ = g;
  // No body is touched here; the flag marks the fields of all of them as changed.
  impl_->allFieldsChanged = true;
}

void PhysicsSystem::FieldsChanged(int slot) {
  // Components pass their slot unchecked, so -1 from one without an entry has to end here. The
  // watch list is indexed by activeIndex, not by slot, and an entry out of the world has no place
  // in it.
  if (slot < 0 || static_cast<size_t>(slot) >= impl_->entries.size()) return;
  const Impl::Entry& e = impl_->entries[static_cast<size_t>(slot)];
  if (e.activeIndex >= 0) impl_->watch[static_cast<size_t>(e.activeIndex)].fieldsChanged = true;
}

void PhysicsSystem::SetThoroughBookkeeping(bool on) { Impl::thoroughBookkeeping = on; }

void PhysicsSystem::PrepareBodies(GameObject* root) {
  // Only an inactive tree is prepared. Its colliders get their entries now, so that Register later
  // finds them already owned and has only to add them to the world.
  if (!root || root->activeInHierarchy()) return;
  impl_->scratch.clear();
  root->GetComponentsInChildren<Collider>(impl_->scratch, true);
  for (Collider* c : impl_->scratch) {
    if (c->system_ == this) continue;
    // A collider has one owner at a time: the old system must free its entry before slot_ is
    // overwritten, since Forget finds the entry through slot_.
    if (c->system_) c->system_->Forget(c);
    c->slot_ = impl_->NewEntry(c);
    c->system_ = this;
  }
}

// Grows the containers ahead of time, so that activations and steps need not do it in the middle
// of play. The sizes come from the entries that exist at the call, so it belongs after
// PrepareBodies; entries made later are not counted.
void PhysicsSystem::ReserveForBodies() {
  // Every body out of the world may come in at the same moment: one broadphase proxy and two tree
  // nodes (a leaf and the branch above it) each.
  const size_t out = impl_->entries.size() - impl_->freeSlots.size() - impl_->active.size();
  if (!impl_->layeredBroadphase) RecyclingReserve({{sizeof(btDbvtProxy), out}, {sizeof(btDbvtNode), 2 * out}});
  // Touching pairs and manifolds: two for every body, room enough for a field in full battle.
  impl_->report.Reserve(2 * impl_->entries.size());
  // A swept sphere's partners are some of the bodies made; the touches of all of them, a few each.
  impl_->partners.reserve(impl_->entries.size());
  impl_->partnerHits.reserve(impl_->entries.size());
  impl_->ownContacts.reserve(2 * impl_->entries.size());
  impl_->dispatcher.ReserveManifolds(static_cast<int>(2 * impl_->entries.size()));
  // Contacts in one step: a few per body that touches something, far fewer than the bodies made.
  impl_->solver.Reserve(std::min(static_cast<int>(impl_->entries.size()), Impl::kSolverBodiesMade),
                        Impl::kSolverContactsMade);
  impl_->active.reserve(impl_->entries.size());
  impl_->watch.reserve(impl_->entries.size());
  impl_->moving.reserve(impl_->entries.size());
  impl_->world.ReserveBodies(static_cast<int>(impl_->entries.size()));
  size_t dynamic = 0;  // bodies that may become dynamic: those not made kinematic
  for (const Impl::Entry& e : impl_->entries)
    if (e.collider && e.memo < 0)
      if (const Rigidbody* rb = e.collider->gameObject->GetComponent<Rigidbody>(); rb && !rb->isKinematic) ++dynamic;
  // Entries that already hold a memo were left out of the count, as they are part of memos.size().
  impl_->memos.reserve(impl_->memos.size() + dynamic);
  // All memos may be free at once, so the free list gets the same capacity.
  impl_->freeMemos.reserve(impl_->memos.capacity());
  impl_->pending.reserve(impl_->entries.size());
  impl_->directSlots.reserve(impl_->entries.size());
  impl_->bodies.reserve(impl_->entries.size());  // a pooled body joins the list on its first activation
  impl_->direct.Reserve(impl_->entries.size());
  if (impl_->layeredBroadphase) {
    size_t perLayer[LayerMask::kLayerCount] = {};
    for (const Impl::Entry& e : impl_->entries)
      if (e.collider && e.collider->gameObject->layer >= 0 && e.collider->gameObject->layer < LayerMask::kLayerCount)
        ++perLayer[e.collider->gameObject->layer];
    impl_->layered.Reserve(perLayer, impl_->entries.size(), 2 * impl_->entries.size());
  }
}

uint64_t PhysicsSystem::engineHeapAllocations() { return RecyclingHeapAllocations(); }

// Counts the colliders in the world; disabled or merely prepared ones keep an entry but are not
// included.
int PhysicsSystem::colliderCount() const { return static_cast<int>(impl_->active.size()); }

int PhysicsSystem::directColliderCount() const { return static_cast<int>(impl_->directSlots.size()); }

int PhysicsSystem::freeFlightCount() const { return impl_->freeFlights; }

int PhysicsSystem::sweptBodyCount() const { return impl_->sweptBodies; }

int PhysicsSystem::touchingPairCount() const { return impl_->report.pairCount(); }

bool PhysicsSystem::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                            int layerMask, QueryTriggerInteraction queryTriggers) const {
  const float len = glm::length(direction);
  // Written as negated comparisons so that a NaN length or distance fails as well as a zero or
  // negative one. The length must be positive because the direction is divided by it below.
  if (!(len > 0.0f) || !(maxDistance > 0.0f) || std::isnan(maxDistance)) return false;
  // Poses still waiting to be passed on go to Bullet first, so that the ray meets bodies where
  // their transforms are now.
  impl_->SyncPending();
  // An infinite maxDistance is allowed and becomes 100000 here, which keeps the end point of the
  // ray finite.
  const float dist = std::min(maxDistance, 1.0e5f);
  const Vector3 dir = direction / len;
  const btVector3 from = ToBt(origin);
  const btVector3 to = ToBt(origin + dir * dist);
  Impl::RayCallback cb(from, to, static_cast<uint32_t>(layerMask), QueryTriggers(queryTriggers));
  Impl::RayCandidates candidates(impl_, &cb, from, to);
  // The broadphase offers only bodies on the asked layers during this one test. The full mask must
  // be restored right after it, because the broadphase is shared.
  impl_->layered.queryLayers = static_cast<uint32_t>(layerMask);
  impl_->world.getBroadphase()->rayTest(from, to, candidates);
  impl_->layered.queryLayers = ~0u;
  if (cb.triggers && (impl_->directLayers & static_cast<uint32_t>(layerMask)) != 0) {
    // Entries on the direct path are triggers outside Bullet's world: cast one by one.
    for (const int slot : impl_->directSlots) {
      const Impl::Entry& e = impl_->entries[static_cast<size_t>(slot)];
      if ((LayerBit(e.layer) & static_cast<uint32_t>(layerMask)) == 0) continue;
      // The same callback carries on from the world test, so a direct entry replaces the hit found
      // there only if it is nearer.
      impl_->CastAt(e, from, to, cb);
    }
  }
  if (!cb.hasHit()) return false;
  Collider* c = ColliderOf(cb.m_collisionObject);
  hit.point = FromBt(cb.m_hitPointWorld);
  hit.normal = FromBt(cb.m_hitNormalWorld.normalized());
  // The fraction runs along the ray of length dist, so 0.25 on a ray of 40 gives a distance of 10.
  hit.distance = cb.bestFraction * dist;
  hit.collider = c;
  hit.transform = c->transform;
  hit.rigidbody = c->attachedRigidbody();
  return true;
}

bool PhysicsSystem::Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, int layerMask,
                             QueryTriggerInteraction queryTriggers) const {
  const Vector3 d = end - start;
  const float len = glm::length(d);
  if (!(len > 0.0f)) return false;
  // The unnormalised difference will do, as Raycast normalises it, and the length as maxDistance
  // ends the ray at the end point. Raycast's cap applies here too, so a longer segment is cut at
  // 100000.
  return Raycast(start, d, hit, len, layerMask, queryTriggers);
}

int PhysicsSystem::OverlapBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation,
                              int layerMask, QueryTriggerInteraction queryTriggers, std::vector<Collider*>* results,
                              bool stopAtFirst) const {
  impl_->SyncPending();
  // Negative extents count by their size, and a flat box gets a tiny thickness so that the shape
  // never degenerates.
  const Vector3 half = glm::max(glm::abs(halfExtents), Vector3(1e-4f));
  btBoxShape box(ToBt(half));
  const float minHalf = std::min(half.x, std::min(half.y, half.z));
  // Bullet adds the margin around the implicit box, so the margin is taken off the half extents to
  // keep the outer size exact. A half extent of 1 gives margin 0.04 and core 0.96; a thinnest half
  // of 0.02 gives margin 0.01, leaving a core of 0.01 on that axis.
  box.setMargin(std::min(0.04f, 0.5f * minHalf));
  box.setImplicitShapeDimensions(ToBt(half) - btVector3(box.getMargin(), box.getMargin(), box.getMargin()));
  btTransform tr(ToBt(orientation), ToBt(center));
  // With stopAtFirst the list is withheld, so results stays untouched and the count only tells
  // whether something was found.
  return impl_->Overlap(&box, tr, static_cast<uint32_t>(layerMask), QueryTriggers(queryTriggers),
                        stopAtFirst ? nullptr : results);
}

int PhysicsSystem::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                 QueryTriggerInteraction queryTriggers, std::vector<Collider*>* results,
                                 bool stopAtFirst) const {
  impl_->SyncPending();
  // A negative radius counts by its size, and zero becomes a tiny sphere, much like a point test.
  btSphereShape sphere(std::max(std::fabs(radius), 1e-4f));
  btTransform tr(btQuaternion::getIdentity(), ToBt(center));
  return impl_->Overlap(&sphere, tr, static_cast<uint32_t>(layerMask), QueryTriggers(queryTriggers),
                        stopAtFirst ? nullptr : results);
}

void PhysicsSystem::Register(Collider* c) {
  if (c->system_ && c->system_ != this) c->system_->Forget(c);
  // Unregister takes a collider out of the world but leaves its entry, so one that is enabled
  // again skips this block and returns to its old slot.
  if (c->system_ != this) {
    c->slot_ = impl_->NewEntry(c);
    c->system_ = this;
  }
  const int slot = c->slot_;
  if (impl_->entries[static_cast<size_t>(slot)].activeIndex < 0) impl_->AddToWorld(slot);
}

void PhysicsSystem::Unregister(Collider* c) {
  if (c->system_ != this || c->slot_ < 0) return;
  impl_->RemoveFromWorld(c->slot_);
}

// Gives up the entry for good, where Unregister only leaves the world. Bullet must let go of the
// body before it and its shape are deleted, so RemoveFromWorld comes first. A second call, such as
// the destructor's after OnDestroy, ends at the guard because system_ is null by then.
void PhysicsSystem::Forget(Collider* c) {
  if (c->system_ != this || c->slot_ < 0) return;
  const int slot = c->slot_;
  impl_->RemoveFromWorld(slot);
  Impl::Entry& e = impl_->entries[static_cast<size_t>(slot)];
  if (e.body && e.body->slot_ == slot) e.body->slot_ = -1;
  delete e.rigid;
  delete e.shape;
  if (e.memo >= 0) impl_->freeMemos.push_back(e.memo);
  // Saved before the reset wipes it, and raised by one so that the next user of the slot has a
  // different generation from the last: 4 becomes 5.
  const uint32_t gen = e.generation + 1;
  e = Impl::Entry{};
  e.generation = gen;
  impl_->freeSlots.push_back(slot);
  c->system_ = nullptr;
  c->slot_ = -1;
}

void PhysicsSystem::Register(Rigidbody* rb) {
  if (rb->system_ && rb->system_ != this) rb->system_->Forget(rb);
  if (rb->system_ != this) {
    rb->system_ = this;
    // Joins the list once per system and stays through disabling; only Forget takes it out.
    impl_->bodies.push_back(rb);
  }
  if (rb->slot_ >= 0) return;  // already serving its collider
  // A collider of the object that is in the world without a body now gets this one.
  const auto& comps = rb->gameObject->components();
  for (size_t i = 0; i < comps.size(); ++i) {
    auto* c = GameObject::As<Collider>(comps[i].get());
    if (!c || c->system_ != this || c->slot_ < 0) continue;
    Impl::Entry& e = impl_->entries[static_cast<size_t>(c->slot_)];
    // A collider already served by a different body is passed over. The first one that is free, or
    // already paired with this body, ends the search.
    if (e.body && e.body != rb) continue;
    if (e.activeIndex >= 0) {
      // The Bullet body was built without this component, so it has to be made anew. An entry out
      // of the world needs nothing yet.
      impl_->Rebuild(c->slot_);
    }
    return;
  }
}

void PhysicsSystem::Unregister(Rigidbody* rb) {
  if (rb->system_ != this || rb->slot_ < 0) return;
  // When the whole object goes inactive its collider leaves too: keep the pairing for its return.
  if (!rb->gameObject->activeInHierarchy()) return;
  const int slot = rb->slot_;
  rb->slot_ = -1;
  Impl::Entry& e = impl_->entries[static_cast<size_t>(slot)];
  if (e.activeIndex >= 0) {
    // The pairing is cleared only after the entry has left the world, and before it is added
    // again, so that it does not come back tied to the old body.
    impl_->RemoveFromWorld(slot);
    impl_->entries[static_cast<size_t>(slot)].body = nullptr;
    impl_->AddToWorld(slot, rb);  // the collider stays, without this body
  } else {
    e.body = nullptr;
  }
}

void PhysicsSystem::Forget(Rigidbody* rb) {
  if (rb->system_ != this) return;
  Unregister(rb);
  // Unregister keeps the pairing when the object is inactive, so the link may still stand here. It
  // has to be cut from both sides, or the entry would point at a destroyed component.
  if (rb->slot_ >= 0) {
    Impl::Entry& e = impl_->entries[static_cast<size_t>(rb->slot_)];
    if (e.body == rb) e.body = nullptr;
    rb->slot_ = -1;
  }
  auto& v = impl_->bodies;
  v.erase(std::remove(v.begin(), v.end(), rb), v.end());
  rb->system_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Components

namespace {
PhysicsSystem* SystemOf(Component* c) {
  // Without an object or a world there is no system to join, and OnEnable then does nothing.
  if (!c->gameObject || !c->gameObject->world()) return nullptr;
  return &c->gameObject->world()->System<PhysicsSystem>();
}
}  // namespace

void Collider::FieldChanged() {
  if (system_) system_->FieldsChanged(slot_);
}

void Rigidbody::FieldChanged() {
  if (system_) system_->FieldsChanged(slot_);
}

void Collider::OnEnable() {
  if (PhysicsSystem* s = SystemOf(this)) s->Register(this);
}
void Collider::OnDisable() {
  if (system_) system_->Unregister(this);
}
void Collider::OnDestroy() {
  if (system_) system_->Forget(this);
}
Collider::~Collider() {
  // Covers a collider destroyed without OnDestroy; after a normal OnDestroy system_ is already
  // null.
  if (system_) system_->Forget(this);
}

Rigidbody* Collider::attachedRigidbody() const {
  // For a collider with an entry the pairing decides, even when it is null; the object is searched
  // only when there is no entry.
  if (system_ && slot_ >= 0) return system_->impl_->entries[static_cast<size_t>(slot_)].body;
  Rigidbody* rb = gameObject ? gameObject->GetComponent<Rigidbody>() : nullptr;
  return rb;
}

void Collider::GetBounds(Vector3& min, Vector3& max) const {
  if (!system_ || slot_ < 0) {
    // Without an entry the box shrinks to a single point at the transform's position, or at the
    // origin if there is no transform.
    min = max = transform ? transform->position() : Vector3(0.0f);
    return;
  }
  const auto& e = system_->impl_->entries[static_cast<size_t>(slot_)];
  btVector3 mn, mx;
  // Taken from the pose Bullet holds. No sync is run here, so a transform change not yet passed on
  // does not show.
  e.rigid->getAabb(mn, mx);
  min = FromBt(mn);
  max = FromBt(mx);
}

void Rigidbody::OnEnable() {
  if (PhysicsSystem* s = SystemOf(this)) s->Register(this);
}
void Rigidbody::OnDisable() {
  if (system_) system_->Unregister(this);
}
void Rigidbody::OnDestroy() {
  if (system_) system_->Forget(this);
}
Rigidbody::~Rigidbody() {
  if (system_) system_->Forget(this);
}

Vector3 Rigidbody::velocity() const {
  // While a live Bullet body exists its velocity is the true one, since the simulation changes it;
  // the pending value answers otherwise.
  if (btRigidBody* b = live_) return FromBt(b->getLinearVelocity());
  return pendingVelocity_;
}

void Rigidbody::SetVelocity(const Vector3& v) {
  pendingVelocity_ = v;
  if (btRigidBody* b = live_) {
    // The linear factor keeps frozen axes still: a velocity of (3, 2, 0) with factor (1, 0, 1)
    // becomes (3, 0, 0). The pending copy above keeps the full value.
    b->setLinearVelocity(ToBt(v) * b->getLinearFactor());
    DynamicsWorld::MarkKinematicState(b);
    // Bullet does not move a sleeping body, so a new velocity has to wake it. Zero does not, which
    // lets a resting body stay asleep.
    if (!isKinematic && v != Vector3(0.0f)) b->activate(true);
  }
}

Vector3 Rigidbody::angularVelocity() const {
  if (btRigidBody* b = live_) return FromBt(b->getAngularVelocity());
  return pendingAngular_;
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
  pendingAngular_ = w;
  if (btRigidBody* b = live_) {
    b->setAngularVelocity(ToBt(w) * b->getAngularFactor());
    DynamicsWorld::MarkKinematicState(b);
    if (!isKinematic && w != Vector3(0.0f)) b->activate(true);
  }
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
  if (isKinematic) return;
  btRigidBody* b = live_;
  if (!b) {
    // Outside the world only the immediate modes mean anything: they change the kept velocity.
    if (mode == ForceMode::Impulse) pendingVelocity_ += force / std::max(mass.get(), 1e-6f);
    if (mode == ForceMode::VelocityChange) pendingVelocity_ += force;
    return;
  }
  // Acceleration is multiplied by the mass because Bullet divides the force by it again: 10 on a
  // mass of 2 is applied as 20. The floor keeps a zero mass from cancelling it altogether.
  const float m = std::max(mass.get(), 1e-6f);
  switch (mode) {
    case ForceMode::Force: b->applyCentralForce(ToBt(force)); break;
    case ForceMode::Acceleration: b->applyCentralForce(ToBt(force * m)); break;
    case ForceMode::Impulse: b->applyCentralImpulse(ToBt(force)); break;
    case ForceMode::VelocityChange:
      // Setting a velocity directly bypasses the linear factor, which the force and impulse calls
      // apply themselves, so it is multiplied in here.
      b->setLinearVelocity(b->getLinearVelocity() + ToBt(force) * b->getLinearFactor());
      break;
  }
  b->activate(true);
}

void Rigidbody::Sleep() {
  btRigidBody* b = live_;
  if (!b || isKinematic) return;
  // The velocity is not cleared. Bullet ignores this request on a body whose deactivation or
  // simulation is disabled.
  b->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  btRigidBody* b = live_;
  if (b && !isKinematic) b->activate(true);
}

bool Rigidbody::IsSleeping() const {
  btRigidBody* b = live_;
  // A body out of the world or a kinematic one is reported as awake.
  return b && !isKinematic && b->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::MovePosition(const Vector3& p) {
  transform->SetPosition(p);
  if (!system_ || slot_ < 0) return;
  auto& e = system_->impl_->entries[static_cast<size_t>(slot_)];
  if (e.activeIndex < 0) return;
  // Recording the transform's new version marks this move as already dealt with, since PushPose
  // hands the pose to Bullet right here. It must be read after SetPosition. Outside the world only
  // the transform moves.
  system_->impl_->watch[static_cast<size_t>(e.activeIndex)].poseVersion = transform->version();
  system_->impl_->PushPose(e);
}
