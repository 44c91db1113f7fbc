// The physics service over Bullet. Each collider component owns one btRigidBody for its whole life
// (static, kinematic or dynamic, depending on the Rigidbody beside it), which enters and leaves the
// Bullet world as the component is enabled and disabled, so that pooled objects cycle without
// building anything anew.
//
// Filtering: the broadphase group of a body is the bit of its object's layer and its mask the layer
// row of the world's collision matrix. On top of that a pair is only considered when at least one
// side has a Rigidbody (kinematic counts); Bullet by default also drops kinematic-static pairs,
// which would hide kinematic enemies and markers from trigger volumes, so the pair filter and the
// dispatcher below replace its rules.
//
// Motion: solid spheres that neither turn, fall nor slow down (bullets) are swept against the boxes
// they meet by this system itself (swept spheres, below), never by Bullet's step; every other
// dynamic body is Bullet's.
//
// Cost: bodies are filed by layer (LayeredBroadphase), kinematic trigger boxes that can only meet
// static boxes stay out of Bullet's world and are tested against those boxes directly
// (DirectTriggers), other dynamic bodies with nothing near them fly outside Bullet's step (free
// flight, below), colliders whose fields are as applied only have their pose followed, and a step
// skips the work the game's bodies cannot need (DynamicsWorld). What happens is the same as with
// the thorough reference bookkeeping, to the bit; tests compare the two.

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cmath>

#include "platform/bullet/BoxGeometry.h"
#include "platform/bullet/BulletBridge.h"
#include "platform/bullet/ContactReport.h"
#include "platform/bullet/ContactSolver.h"
#include "platform/bullet/DirectTriggers.h"
#include "platform/bullet/DynamicsWorld.h"
#include "platform/bullet/LayeredBroadphase.h"
#include "platform/bullet/RecyclingAllocator.h"
#include "engine/physics.h"

using namespace mlbullet;

// ---------------------------------------------------------------------------------------------

struct PhysicsSystem::Impl {
  using Entry = BodyEntry;
  /// The bookkeeping without its shortcuts (Bullet's tree broadphase and every step of Bullet's own,
  /// every material pushed each step, no collider tested on the side): the reference the shortcuts
  /// are tested against.
  static inline bool thoroughBookkeeping = false;
  static constexpr float kVelocityPrediction = 2.0f;
  static constexpr int kSolverBodiesMade = 1024;
  static constexpr int kSolverContactsMade = 2048;

  /// Bullet's pools of contact manifolds and pair algorithms are made whole up front (4,096 each by
  /// default, about 4 MB). The game's worst load keeps a few hundred pairs in contact; past the pool,
  /// Bullet falls back to the heap, which the allocation benchmarks would show.
  static btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = kContactPairsMade;
    info.m_defaultMaxCollisionAlgorithmPoolSize = kContactPairsMade;
    return info;
  }
  static constexpr int kContactPairsMade = 1024;

  PhysicsSystem* owner;
  btDefaultCollisionConfiguration config{PoolSizes()};
  Dispatcher dispatcher{&config};
  // The reference bookkeeping keeps Bullet's tree broadphase; a world made while it is off files
  // its bodies by layer.
  const bool layeredBroadphase = !thoroughBookkeeping;
  btDbvtBroadphase broadphase;
  LayeredBroadphase layered{kVelocityPrediction};
  ContactSolver solver;
  DynamicsWorld world{&dispatcher, layeredBroadphase ? static_cast<btBroadphaseInterface*>(&layered) : &broadphase,
                      &solver, &config};
  PairFilter pairFilter;

  std::vector<Entry> entries;
  std::vector<int> freeSlots;
  std::vector<int> active;  // slots in the world
  /// What a step looks at to tell that nothing but the pose of an entry in the world may have to be
  /// applied, one per entry of `active` at the same index, kept apart from the entries so that an
  /// unchanged entry costs a look at this, its Transform and its object's layer.
  struct Watch {
    const Transform* transform = nullptr;
    const GameObject* object = nullptr;
    uint64_t poseVersion = 0;    // of the Transform when the pose was last pushed
    int layer = 0;               // BodyEntry::layer
    bool fieldsChanged = false;  // a watched field of the collider or its body was written
    bool direct = false;         // BodyEntry::direct
  };
  std::vector<Watch> watch;
  /// Every entry's fields are looked at in the next sync (the gravity or the step length changed).
  bool allFieldsChanged = false;
  std::vector<int> moving;         // of those, the kinematic and dynamic ones (the others have no velocity)
  std::vector<int> pending;        // slots that entered the world since the last sync
  std::vector<Rigidbody*> bodies;  // every registered Rigidbody, for the teardown
  std::vector<PoseMemo> memos;     // of the entries that have been dynamic (BodyEntry::memo)
  std::vector<int> freeMemos;
  ContactReport report;
  DirectTriggers direct;
  std::vector<int> directSlots;                             // entries on the direct path
  std::vector<int> staticsByLayer[LayerMask::kLayerCount];  // static entries in the world
  // Per layer: entries in the world that a kinematic trigger meeting the layer must meet inside
  // Bullet's world (bodies that are not static, shapes that are not boxes).
  int blockers[LayerMask::kLayerCount] = {};
  uint32_t blockingLayers = 0;  // bit l set while blockers[l] > 0
  uint64_t addSerial = 0;
  std::vector<Collider*> scratch;  // of PrepareBodies
  mutable uint32_t queryStamp = 0;
  int freeFlights = 0;                  // bodies flown outside Bullet's step in the last step
  int sweptBodies = 0;                  // bodies moved by their own swept contacts in the last step
  std::vector<OwnContact> ownContacts;  // pairs those touched in the last step
  std::vector<int> partners;            // of the sphere being swept (SweepSphereBody)
  std::vector<btScalar> partnerHits;    // per partner, the fraction of the move that touches it, or -1
  float lastDt = 0.02f;

  explicit Impl(PhysicsSystem* o) : owner(o) {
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

  ~Impl() {
    for (Entry& e : entries) {
      if (!e.collider) continue;
      if (e.body) e.body->live_ = nullptr;
      Unpark(e);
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

  // --- set-up of one entry ------------------------------------------------------------------

  int NewEntry(Collider* c) {
    int slot;
    if (!freeSlots.empty()) {
      slot = freeSlots.back();
      freeSlots.pop_back();
    } else {
      slot = static_cast<int>(entries.size());
      entries.emplace_back();
    }
    Entry& e = entries[static_cast<size_t>(slot)];
    const uint32_t gen = e.generation;
    e = Entry{};
    e.generation = gen;
    e.collider = c;
    e.box = c->shape() == Collider::Shape::Box;
    if (e.box) e.shape = new btBoxShape(btVector3(0.5f, 0.5f, 0.5f));
    else e.shape = new btSphereShape(0.5f);
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, e.shape, btVector3(0, 0, 0));
    e.rigid = new btRigidBody(info);
    e.rigid->setUserPointer(c);
    e.rigid->setUserIndex(slot);
    e.rigid->setFlags(e.rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    return slot;
  }

  Rigidbody* FindBodyFor(Collider* c, const Rigidbody* exclude) const {
    Rigidbody* rb = c->gameObject->GetComponent<Rigidbody>();
    if (!rb || rb == exclude || !rb->enabled()) return nullptr;
    // One collider per body: a body already serving another collider of the object stays there.
    if (rb->slot_ >= 0 && rb->system_ == owner) {
      const Entry& other = entries[static_cast<size_t>(rb->slot_)];
      if (other.collider && other.collider != c) return nullptr;
    }
    return rb;
  }

  /// Shape size, centre offset and the body's mass properties from the collider's fields.
  /// Returns true when anything changed.
  bool SyncGeometry(Entry& e, const Vector3& scale, bool force) {
    Collider* c = e.collider;
    bool changed = force || scale != e.scale || c->center.get() != e.center;
    if (e.box) {
      const Vector3 size = static_cast<BoxCollider*>(c)->size;
      if (changed || size != e.size) {
        changed = true;
        e.size = size;
        const Vector3 half = glm::max(glm::abs(size) * scale * 0.5f, Vector3(1e-4f));
        auto* box = static_cast<btBoxShape*>(e.shape);
        const float minHalf = std::min(half.x, std::min(half.y, half.z));
        box->setMargin(std::min(0.04f, 0.5f * minHalf));
        box->setLocalScaling(ToBt(half * 2.0f));
        e.halfExtents = ToBt(half);
      }
    } else {
      const float radius = static_cast<SphereCollider*>(c)->radius;
      if (changed || radius != e.radius) {
        changed = true;
        e.radius = radius;
        const float s = std::max(scale.x, std::max(scale.y, scale.z));
        e.worldRadius = std::max(std::fabs(radius) * s, 1e-4f);
        static_cast<btSphereShape*>(e.shape)->setUnscaledRadius(e.worldRadius);
      }
    }
    if (!changed) return false;
    e.scale = scale;
    e.center = c->center;
    e.centerOffset = c->center.get() * scale;
    e.breakThreshold = e.shape->getContactBreakingThreshold(gContactBreakingThreshold);
    CacheShapeBounds(e);
    if (e.mode == Mode::Dynamic) ApplyMass(e);
    return true;
  }

  void ApplyMass(Entry& e) {
    const float m = std::max(e.body->mass.get(), 1e-6f);
    e.mass = e.body->mass;
    btVector3 inertia(0, 0, 0);
    e.shape->calculateLocalInertia(m, inertia);
    e.rigid->setMassProps(m, inertia);
    e.rigid->updateInertiaTensor();
    // setMassProps sets or clears the static flag; a dynamic body must not keep it.
    e.rigid->setCollisionFlags(e.rigid->getCollisionFlags() &
                               ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT));
  }

  void ApplyDamping(Entry& e, float dt) {
    // A component engine's drag scales velocity by 1 / (1 + drag * dt) per step; Bullet's damping d
    // scales it by (1 - d)^dt.
    auto toBullet = [dt](float drag) {
      if (drag <= 0.0f || dt <= 0.0f) return 0.0f;
      const float perStep = 1.0f / (1.0f + drag * dt);
      return std::clamp(1.0f - std::pow(perStep, 1.0f / dt), 0.0f, 1.0f);
    };
    e.drag = e.body->drag;
    e.angularDrag = e.body->angularDrag;
    e.dampingDt = dt;
    e.rigid->setDamping(toBullet(e.drag), toBullet(e.angularDrag));
  }

  /// Bullet's factors scale forces and impulses only: the velocity along a frozen axis is cleared
  /// here and on every SetVelocity.
  void ApplyConstraints(Entry& e) {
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
    e.rigid->setLinearVelocity(e.rigid->getLinearVelocity() * lin);
    e.rigid->setAngularVelocity(e.rigid->getAngularVelocity() * ang);
    DynamicsWorld::MarkKinematicState(e.rigid);
  }

  void ApplyGravity(Entry& e) {
    e.useGravity = e.body ? e.body->useGravity : false;
    e.appliedGravity = owner->gravity_;
    const bool on = e.mode == Mode::Dynamic && e.useGravity;
    e.rigid->setGravity(on ? ToBt(owner->gravity_) : btVector3(0, 0, 0));
  }

  Mode WantedMode(const Entry& e) const {
    if (!e.body) return Mode::Static;
    return e.body->isKinematic ? Mode::Kinematic : Mode::Dynamic;
  }

  /// Puts the body into the mode its components ask for. Outside the world only.
  void ConfigureMode(Entry& e) {
    e.mode = WantedMode(e);
    btRigidBody* r = e.rigid;
    int flags =
        r->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (e.mode == Mode::Dynamic) {
      ApplyMass(e);
      r->setCollisionFlags(flags);
      r->forceActivationState(ACTIVE_TAG);
      r->setDeactivationTime(0.0f);
    } else {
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

  void SetTrigger(Entry& e, bool trigger) {
    e.trigger = trigger;
    int flags = e.rigid->getCollisionFlags();
    if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    else flags &= ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    e.rigid->setCollisionFlags(flags);
  }

  /// Re-enters the broadphase with the layer's group and mask, so that partners it already
  /// overlaps are paired (or unpaired) at once rather than after they separate.
  void ApplyLayer(Entry& e) {
    const int slot = e.rigid->getUserIndex();
    if (e.activeIndex < 0) {
      e.layer = e.collider->gameObject->layer;
      return;
    }
    Unlist(e, slot);
    e.layer = e.collider->gameObject->layer;
    watch[static_cast<size_t>(e.activeIndex)].layer = e.layer;
    List(e, slot);
    direct.DropPairsOf(slot);
    e.addSerial = ++addSerial;
    if (e.direct) return;
    Unpark(e);
    world.removeRigidBody(e.rigid);
    world.addRigidBody(e.rigid, static_cast<int>(LayerBit(e.layer)), static_cast<int>(owner->collisionMask(e.layer)));
  }

  // --- the direct path ---------------------------------------------------------------------

  static bool Blocks(const Entry& e) { return e.mode != Mode::Static || !e.box; }

  /// A kinematic trigger box whose layers meet only static boxes: nothing it can touch moves
  /// under Bullet, so it is tested against those boxes directly (DirectTriggers).
  bool DirectEligible(const Entry& e) const {
    if (thoroughBookkeeping || e.mode != Mode::Kinematic || !e.trigger) return false;
    if (!e.box) return false;
    const uint32_t mask = owner->collisionMask(e.layer);
    return (mask & LayerBit(e.layer)) == 0 && (mask & blockingLayers) == 0;
  }

  /// Files an entry in the world under its layer (counts, static lists, direct list).
  void List(Entry& e, int slot) {
    if (e.layer < 0 || e.layer >= LayerMask::kLayerCount) return;
    if (Blocks(e) && blockers[e.layer]++ == 0) blockingLayers |= LayerBit(e.layer);
    if (e.mode == Mode::Static) {
      e.listIndex = static_cast<int>(staticsByLayer[e.layer].size());
      staticsByLayer[e.layer].push_back(slot);
    }
  }

  void Unlist(Entry& e, int slot) {
    if (e.layer < 0 || e.layer >= LayerMask::kLayerCount) return;
    if (Blocks(e) && --blockers[e.layer] == 0) blockingLayers &= ~LayerBit(e.layer);
    if (e.mode == Mode::Static) SwapRemove(staticsByLayer[e.layer], e, slot);
  }

  /// Removes `slot` (at e.listIndex) from `list`, keeping the moved entry's index right.
  void SwapRemove(std::vector<int>& list, Entry& e, int slot) {
    const auto i = static_cast<size_t>(e.listIndex);
    if (i < list.size() && list[i] == slot) {
      list[i] = list.back();
      entries[static_cast<size_t>(list[i])].listIndex = e.listIndex;
      list.pop_back();
    }
    e.listIndex = -1;
  }

  /// Enters Bullet's world, or the direct path when that is all the entry needs.
  void Enter(Entry& e, int slot) {
    e.addSerial = ++addSerial;
    List(e, slot);
    e.direct = DirectEligible(e);
    if (e.direct) {
      e.directIndex = static_cast<int>(directSlots.size());
      directSlots.push_back(slot);
      return;
    }
    world.addRigidBody(e.rigid, static_cast<int>(LayerBit(e.layer)), static_cast<int>(owner->collisionMask(e.layer)));
  }

  void Leave(Entry& e, int slot) {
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

  // --- free flight ---------------------------------------------------------------------------
  //
  // A dynamic body that touches nothing gets nothing from a step but its own motion: forces turn
  // into velocity, the pose moves on, the bounds follow. Bullets spend most of their flight so,
  // between the walls and the lanes. While its bounds stay clear of everything it may meet, such a
  // body is taken out of Bullet's step (parked: its broadphase proxy stays, for queries and its
  // padded bounds) and moved here by the same operations, in the same order, on the same numbers,
  // as the step would move it; the step before its bounds would meet a partner's it goes back.

  void Unpark(Entry& e) {
    if (!e.parked) return;
    world.Unpark(e.rigid);
    e.parked = false;
  }

  /// Nothing but the step's own motion can happen to the body this step, if its bounds stay clear:
  /// awake, undamped, no gyroscopic terms, no sweep, no constraints, no motion state, and nothing it
  /// may meet moves under the step (a dynamic partner's bounds are only known after the step).
  bool CanFlyAlone(const Entry& e) {
    const btRigidBody* r = e.rigid;
    constexpr int kGyro = BT_ENABLE_GYROSCOPIC_FORCE_EXPLICIT | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_WORLD |
                          BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
    if (r->getActivationState() != ACTIVE_TAG || r->getLinearDamping() != 0.0f || r->getAngularDamping() != 0.0f)
      return false;
    if ((r->getFlags() & kGyro) != 0 || r->getCcdSquareMotionThreshold() != 0.0f) return false;
    if (r->getMotionState() || r->getNumConstraintRefs() > 0) return false;
    const btBroadphaseProxy* proxy = r->getBroadphaseHandle();
    if (!e.parked && layered.HasPairs(proxy)) return false;
    return !layered.MeetsMovingBodies(proxy);
  }

  /// The bounds btCollisionWorld::updateSingleAabb gives a moving body between its pose and the
  /// predicted one (`interpolated`). False when Bullet would refuse them (too large).
  bool SweptBounds(const btRigidBody* r, const btTransform& interpolated, btVector3& mn, btVector3& mx) const {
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
    return (mx - mn).length2() < btScalar(1e12);
  }

  /// One step of a body alone, as btDiscreteDynamicsWorld::stepSimulation does it: gravity into
  /// the force, the predicted pose, the bounds, the solver's integration of the force (a lone
  /// island: no contact changes the velocity, split impulses leave the pose), the pose, the
  /// deactivation clock, the forces cleared.
  void FlyAlone(Entry& e, float dt, const btTransform& interpolated, const btVector3& mn, const btVector3& mx) {
    btRigidBody* r = e.rigid;
    r->applyGravity();
    r->setInterpolationWorldTransform(interpolated);
    r->setHitFraction(1.0f);
    layered.setAabb(r->getBroadphaseHandle(), mn, mx, &dispatcher);
    const btVector3 zero(0, 0, 0);
    r->setLinearVelocity((r->getLinearVelocity() + zero) + r->getTotalForce() * r->getInvMass() * dt);
    r->setAngularVelocity((r->getAngularVelocity() + zero) + r->getTotalTorque() * r->getInvInertiaTensorWorld() * dt);
    PoseMemo& memo = memos[static_cast<size_t>(e.memo)];
    btTransform next;
    memo.PredictPose(r, dt, next);
    memo.ProceedTo(r, next);
    UpdateActivation(r, dt);
    r->clearForces();
  }

  /// btDiscreteDynamicsWorld::updateActivationState for one body.
  static void UpdateActivation(btRigidBody* r, float dt) {
    const btVector3 zero(0, 0, 0);
    r->updateDeactivation(dt);
    if (r->wantsSleeping()) {
      if (r->getActivationState() == ACTIVE_TAG) r->setActivationState(WANTS_DEACTIVATION);
      if (r->getActivationState() == ISLAND_SLEEPING) {
        r->setAngularVelocity(zero);
        r->setLinearVelocity(zero);
      }
    } else if (r->getActivationState() != DISABLE_DEACTIVATION) {
      r->setActivationState(ACTIVE_TAG);
    }
  }

  /// Parks the dynamic bodies that can fly alone this step and moves them; puts back those that
  /// cannot. Runs after the sync, before Bullet's step.
  void FlyFreeBodies(float dt) {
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
        alone =
            SweptBounds(e.rigid, interpolated, mn, mx) && !layered.WouldPair(e.rigid->getBroadphaseHandle(), mn, mx);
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

  // --- swept spheres -------------------------------------------------------------------------
  //
  // The game's fast bodies are spheres that neither turn nor fall nor slow down, and meet only
  // resting or kinematic boxes without friction: bullets between walls and enemies. Such a body is
  // moved here, not by Bullet's step (it is parked: its broadphase proxy stays, for queries), with
  // continuous collision detection: each step the forces become velocity, the frozen axes are
  // zeroed, and the sphere is swept along its motion against the exact boxes it may meet; at the
  // first touch the normal part of its velocity relative to the box is reflected with the pair's
  // combined bounciness, and the rest of the step goes on from there. So no box is ever crossed,
  // however fast, and a bounce keeps its speed exactly at bounciness 1. Anything else near it (a
  // sphere, another dynamic body, a pair with friction) sends it back to Bullet for that step.

  static constexpr int kMaxImpacts = 4;      // per step; the rest of a step past them is not flown
  static constexpr float kSkin = 1e-4f;      // the gap kept from a surface after a touch
  static constexpr float kTouchGap = 0.02f;  // a touching pair keeps touching while this close
  static constexpr float kLeaving = 1e-3f;   // units/s: faster away from a box ends the touch

  /// A solid dynamic sphere whose motion this system works out itself: rotation frozen, no gravity
  /// acting, no drag, awake, neither constrained nor driven by a motion state.
  bool SweptProfile(const Entry& e) const {
    if (e.mode != Mode::Dynamic || e.box || e.trigger || e.direct || !e.body) return false;
    if ((e.constraints & RigidbodyConstraints::FreezeRotation) != RigidbodyConstraints::FreezeRotation) return false;
    const btRigidBody* r = e.rigid;
    if (!r->getGravity().isZero() || r->getLinearDamping() != 0.0f) return false;
    if (r->getActivationState() != ACTIVE_TAG) return false;
    return !r->getMotionState() && r->getNumConstraintRefs() == 0;
  }

  struct PartnerCollector : btBroadphaseAabbCallback {
    const btBroadphaseProxy* self = nullptr;
    std::vector<int>* out = nullptr;
    bool process(const btBroadphaseProxy* p) override {
      if (p != self && LayersMeet(self, p)) {
        const int slot = static_cast<const btCollisionObject*>(p->m_clientObject)->getUserIndex();
        if (slot >= 0) out->push_back(slot);
      }
      return true;
    }
  };

  /// The boxes the sphere may meet within `reach` of its centre this step, by slot; false when
  /// something there is not a resting or kinematic box, or a solid box with friction.
  bool GatherBoxPartners(const Entry& e, const btVector3& centre, btScalar reach) {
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

  void AddOwnContact(size_t first, int slot, int other, const btVector3& point, const btVector3& normal) {
    for (size_t i = first; i < ownContacts.size(); ++i)
      if (ownContacts[i].slotB == other) return;
    ownContacts.push_back(OwnContact{slot, other, FromBt(point), FromBt(normal)});
  }

  static OrientedBox BoxOf(const Entry& o) { return OrientedBox{o.rigid->getWorldTransform(), o.halfExtents}; }

  /// Reflects the velocity's part along `n` relative to the box, if it approaches the box.
  void Bounce(const Entry& e, const Entry& o, const btVector3& n, const btVector3& factor, btVector3& v) const {
    const btVector3 vb = o.mode == Mode::Kinematic ? o.rigid->getLinearVelocity() : btVector3(0, 0, 0);
    btVector3 rel = v - vb;
    const btScalar vn = rel.dot(n);
    if (vn >= 0.0f) return;
    rel -= (1.0f + DynamicsWorld::CombinedRestitution(e.rigid, o.rigid)) * vn * n;
    v = (rel + vb) * factor;
  }

  /// Moves the sphere out of the solid boxes it overlaps, along the shortest way its frozen axes
  /// leave it, bouncing off those it approaches.
  void PushOut(const Entry& e, int slot, size_t first, const btVector3& factor, btVector3& pos, btVector3& v) {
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

  /// One step of a body of the swept profile. False, touching nothing, when it has to be stepped
  /// by Bullet instead.
  bool SweepSphereBody(Entry& e, int slot, float dt) {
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

  /// Moves every body of the swept profile, parking it; those that cannot be go back to the step.
  /// Runs after the sync, before the free flights and Bullet's step. Each moving body's velocity
  /// before the step is noted on the way (a sweep changes only its own body's velocity).
  void SweepSpheres(float dt) {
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

  void UnlistDirect(Entry& e) {
    const auto i = static_cast<size_t>(e.directIndex);
    directSlots[i] = directSlots.back();
    entries[static_cast<size_t>(directSlots[i])].directIndex = e.directIndex;
    directSlots.pop_back();
    e.directIndex = -1;
    e.direct = false;
    if (e.activeIndex >= 0) watch[static_cast<size_t>(e.activeIndex)].direct = false;
  }

  /// Something it may meet now moves under Bullet (or the entry changed): into Bullet's world.
  void LeaveDirectPath(Entry& e, int slot) {
    direct.DropPairsOf(slot);
    UnlistDirect(e);
    world.addRigidBody(e.rigid, static_cast<int>(LayerBit(e.layer)), static_cast<int>(owner->collisionMask(e.layer)));
  }

  /// Sets the body's pose and interpolated pose to the Transform's, in place and component by
  /// component (a pose assembled in a temporary and copied whole waits for the temporary's writes
  /// to land), and gives its shape's bounds there.
  static void SetPoseOf(btRigidBody* r, Entry& e, btVector3& mn, btVector3& mx) {
    const Transform* t = e.collider->transform;
    const Quaternion rot = t->rotation();
    btTransform& pose = r->getWorldTransform();
    btTransform& interpolated = r->getInterpolationWorldTransform();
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
    const Vector3 origin = t->position() + e.pushOffset;
    pose.getOrigin().setValue(origin.x, origin.y, origin.z);
    interpolated.getOrigin().setValue(origin.x, origin.y, origin.z);
    const btVector3 centre(origin.x, origin.y, origin.z);
    mn = centre - e.pushExtent;
    mx = centre + e.pushExtent;
  }

  /// Moves the Bullet body to the Transform. Every move is a teleport, kinematic bodies included:
  /// Bullet would otherwise derive a kinematic body's velocity from the move, and an enemy put back
  /// at the far end of its lane would hit whatever is there at thousands of units per second.
  /// The bounds are updated at once, so that queries see the move; steps refresh only those of
  /// dynamic bodies (DynamicsWorld::shortcuts).
  void PushPose(Entry& e) {
    btRigidBody* r = e.rigid;
    btVector3 mn, mx;
    SetPoseOf(r, e, mn, mx);
    DynamicsWorld::MarkKinematicState(r);
    if (e.mode == Mode::Dynamic) r->activate(true);
    e.aabbMin = FromBt(mn);
    e.aabbMax = FromBt(mx);
    if (e.activeIndex >= 0 && !e.direct) SetBroadphaseBounds(r, mn, mx);
  }

  /// btCollisionWorld::updateSingleAabb for a body in Bullet's world whose interpolated pose is its
  /// pose, from the shape's bounds at that pose (`mn`, `mx`): padded by the contact threshold, and
  /// handed to the broadphase unless Bullet would refuse them as too large (Bullet then has its say).
  void SetBroadphaseBounds(btRigidBody* r, const btVector3& shapeMin, const btVector3& shapeMax) {
    const btScalar t = gContactBreakingThreshold;
    btVector3 mn, mx;
    SetWhole(mn, shapeMin.x() - t, shapeMin.y() - t, shapeMin.z() - t);
    SetWhole(mx, shapeMax.x() + t, shapeMax.y() + t, shapeMax.z() + t);
    if (!r->isStaticObject() && !((mx - mn).length2() < btScalar(1e12))) {
      world.updateSingleAabb(r);
      return;
    }
    if (layeredBroadphase) layered.LayeredBroadphase::setAabb(r->getBroadphaseHandle(), mn, mx, &dispatcher);
    else broadphase.btDbvtBroadphase::setAabb(r->getBroadphaseHandle(), mn, mx, &dispatcher);
  }

  void ApplyMaterial(Entry& e) {
    const Collider* c = e.collider;
    if (c->bounciness == e.bounciness && c->friction == e.friction && !thoroughBookkeeping) return;
    e.bounciness = c->bounciness;
    e.friction = c->friction;
    e.rigid->setRestitution(c->bounciness);
    e.rigid->setFriction(c->friction);
  }

  void AddToWorld(int slot, const Rigidbody* exclude = nullptr) {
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
        memos[static_cast<size_t>(e.memo)] = PoseMemo{};
      }
    }
    SetTrigger(e, c->isTrigger);
    Vector3 scale = glm::abs(t->lossyScale());
    SyncGeometry(e, scale, true);
    const uint64_t poseVersion = t->version();
    e.pushKnown = false;  // the mode may be new, and a dynamic body's pose was moved by steps
    PushPose(e);
    if (e.mode == Mode::Dynamic && e.body) {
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
    watch.push_back(Watch{t, c->gameObject, poseVersion, e.layer, false, e.direct});
    e.preVelocity = Vector3(0.0f);
    if (e.mode != Mode::Static) {
      e.movingIndex = static_cast<int>(moving.size());
      moving.push_back(slot);
    }
    e.pendingSync = true;
    pending.push_back(slot);
    if (e.body) e.body->live_ = e.rigid;
  }

  void RemoveFromWorld(int slot) {
    Entry& e = entries[static_cast<size_t>(slot)];
    if (e.activeIndex < 0) return;
    if (e.body && e.mode == Mode::Dynamic) {
      e.body->pendingVelocity_ = FromBt(e.rigid->getLinearVelocity());
      e.body->pendingAngular_ = FromBt(e.rigid->getAngularVelocity());
    }
    if (e.body) e.body->live_ = nullptr;
    Leave(e, slot);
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
    if (e.pendingSync) {
      pending.erase(std::remove(pending.begin(), pending.end(), slot), pending.end());
      e.pendingSync = false;
    }
    report.DropPairsOf(slot);
  }

  /// Re-enters the world after a change of mode (a body added, removed, made kinematic).
  void Rebuild(int slot) {
    Entry& e = entries[static_cast<size_t>(slot)];
    if (e.activeIndex < 0) return;
    RemoveFromWorld(slot);
    AddToWorld(slot);
  }

  // --- per step ------------------------------------------------------------------------------

  /// None of the fields that SyncEntry applies differs from what was applied: the usual case, most
  /// colliders most steps, told without a call; then only the pose may have to follow the Transform.
  bool FieldsInSync(const Entry& e) const {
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

  /// Applies the components' fields and transforms to one entry in the world.
  void SyncEntry(int slot) {
    Entry& e = entries[static_cast<size_t>(slot)];
    Collider* c = e.collider;
    watch[static_cast<size_t>(e.activeIndex)].fieldsChanged = false;
    if (FieldsInSync(e)) {
      SyncPose(e);
      return;
    }
    if (e.body) {
      Rigidbody* rb = e.body;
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
    if (e.direct && !DirectEligible(e)) LeaveDirectPath(e, slot);
    ApplyMaterial(e);

    Transform* t = c->transform;
    const uint64_t v = t->version();
    uint64_t& pushed = watch[static_cast<size_t>(e.activeIndex)].poseVersion;
    const bool moved = v != pushed;
    const Vector3 scale = moved ? glm::abs(t->lossyScale()) : e.scale;
    const bool reshaped = SyncGeometry(e, scale, false);
    if (moved || reshaped) {
      pushed = v;
      PushPose(e);
    }
  }

  /// With the fields in sync: pushes the pose when the Transform changed since it was last pushed
  /// (a new world scale reshapes the collider first).
  void SyncPose(Entry& e) {
    Watch& w = watch[static_cast<size_t>(e.activeIndex)];
    const uint64_t v = w.transform->version();
    if (v == w.poseVersion) return;
    w.poseVersion = v;
    MovePose(e, w.transform);
  }

  /// Pushes the pose of an entry whose fields are in sync, reshaping it first for a new world scale
  /// (with its fields in sync, the scale is all that can reshape it).
  void MovePose(Entry& e, const Transform* t) {
    const Vector3 scale = glm::abs(t->lossyScale());
    if (scale != e.scale) SyncGeometry(e, scale, false);
    PushPose(e);
  }

  void SyncPending() {
    if (pending.empty()) return;
    for (size_t i = 0; i < pending.size(); ++i) {
      const int slot = pending[i];
      Entry& e = entries[static_cast<size_t>(slot)];
      e.pendingSync = false;
      if (e.activeIndex >= 0) SyncEntry(slot);
    }
    pending.clear();
  }

  /// Whether an entry may have a field that differs from what was applied (else only its pose may
  /// have to follow its Transform): a watched field was written, its object's layer changed, it can
  /// no longer stay on the direct path, or every entry's fields are to be looked at.
  bool MayHaveChanged(const Watch& w, int slot) const {
    return w.fieldsChanged || w.object->layer != w.layer ||
           (w.direct && !DirectEligible(entries[static_cast<size_t>(slot)]));
  }

  void SyncAll() {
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
        if (i < active.size() && active[i] != slot) continue;
      } else if (const uint64_t v = w.transform->version(); v != w.poseVersion) {
        w.poseVersion = v;
        MovePose(entries[static_cast<size_t>(slot)], w.transform);
      }
      ++i;
    }
    for (size_t i = 0; i < pending.size(); ++i) entries[static_cast<size_t>(pending[i])].pendingSync = false;
    pending.clear();
  }

  void Step(float dt) {
    if (dt != lastDt) allFieldsChanged = true;  // the damping follows the step length
    lastDt = dt;
    world.shortcuts = !thoroughBookkeeping;
    dispatcher.skipDistantPairs = !thoroughBookkeeping;
    dispatcher.entries = &entries;
    SyncAll();
    SweepSpheres(dt);
    FlyFreeBodies(dt);
    world.stepSimulation(dt, 0, dt);
    // Dynamic bodies write their poses back.
    for (const int slot : moving) {
      Entry& e = entries[static_cast<size_t>(slot)];
      if (e.mode != Mode::Dynamic || !e.rigid->isActive()) continue;
      const btTransform& tr = e.rigid->getWorldTransform();
      const Quaternion rot = memos[static_cast<size_t>(e.memo)].RotationOf(tr.getBasis());
      Transform* t = e.collider->transform;
      // rot * 0 is +0 in every component whatever rot is: a body centred on its object skips it.
      const bool centred = SameBits(ToBt(e.centerOffset), btVector3(0, 0, 0));
      t->SetPositionAndRotation(centred ? FromBt(tr.getOrigin()) : FromBt(tr.getOrigin()) - rot * e.centerOffset, rot);
      watch[static_cast<size_t>(e.activeIndex)].poseVersion = t->version();
    }
    direct.Update(directSlots, staticsByLayer, owner->layerMatrix_, entries);
    report.Report(dispatcher, direct.manifolds(), ownContacts, entries);
  }

  // --- queries -------------------------------------------------------------------------------

  static bool Accepts(const btBroadphaseProxy* proxy, uint32_t mask, bool triggers) {
    const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const Collider* c = ColliderOf(obj);
    if (!c) return false;
    if ((LayerBit(c->gameObject->layer) & mask) == 0) return false;
    return triggers || !c->isTrigger;
  }

  /// The nearest hit; of hits at the same distance (boxes standing in the same place) the collider
  /// with the lower slot, so that the answer does not depend on the order the broadphase offers them.
  struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    uint32_t mask;
    bool triggers;
    btScalar bestFraction = 1.0f;
    int bestSlot = -1;
    RayCallback(const btVector3& from, const btVector3& to, uint32_t m, bool t)
        : ClosestRayResultCallback(from, to), mask(m), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return Accepts(proxy, mask, triggers); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
      if (r.m_hitFraction <= 0.0f) return m_closestHitFraction;  // started inside that collider
      const int slot = r.m_collisionObject->getUserIndex();
      if (m_collisionObject && r.m_hitFraction == bestFraction && slot >= bestSlot) return m_closestHitFraction;
      bestFraction = r.m_hitFraction;
      bestSlot = slot;
      ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
      // Bullet offers only hits nearer than this: one just beyond keeps hits at the same distance coming.
      m_closestHitFraction = std::nextafter(bestFraction, btScalar(2.0f));
      return m_closestHitFraction;
    }
  };

  /// Casts the ray at one body: boxes by an exact slab test, other shapes by Bullet's cast.
  void CastAt(const Entry& e, const btVector3& from, const btVector3& to, RayCallback& cb) const {
    if (!e.box) {
      const btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
      btCollisionWorld::rayTestSingle(fromT, toT, e.rigid, e.rigid->getCollisionShape(), e.rigid->getWorldTransform(),
                                      cb);
      return;
    }
    btScalar fraction;
    btVector3 normal;
    if (!RayEntersBox(BoxOf(e), from, to, fraction, normal) || !(fraction < cb.m_closestHitFraction)) return;
    btCollisionWorld::LocalRayResult hit(e.rigid, nullptr, normal, fraction);
    cb.addSingleResult(hit, true);
  }

  /// The broadphase's candidates for a ray, each cast at as the result callback allows.
  struct RayCandidates : btBroadphaseRayCallback {
    const Impl* impl;
    RayCallback* result;
    btVector3 from, to;
    RayCandidates(const Impl* i, RayCallback* r, const btVector3& f, const btVector3& t)
        : impl(i), result(r), from(f), to(t) {
      btVector3 dir = to - from;
      dir.normalize();
      for (int k = 0; k < 3; ++k) {
        m_rayDirectionInverse[k] = dir[k] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[k];
        m_signs[k] = m_rayDirectionInverse[k] < 0.0f;
      }
      m_lambda_max = dir.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
      if (result->m_closestHitFraction == btScalar(0)) return false;
      const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (!result->needsCollision(const_cast<btBroadphaseProxy*>(proxy))) return true;
      const int slot = obj->getUserIndex();
      if (slot >= 0) impl->CastAt(impl->entries[static_cast<size_t>(slot)], from, to, *result);
      return true;
    }
  };

  struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    const Impl* impl;
    const btCollisionObject* probe;
    uint32_t mask;
    bool triggers;
    uint32_t stamp;
    std::vector<Collider*>* out;
    int count = 0;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      if (out == nullptr && count > 0) return false;  // a yes/no question is answered
      return Accepts(proxy, mask, triggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
      if (cp.getDistance() > 1e-5f) return 0;  // near misses are reported too
      const btCollisionObject* o =
          w0->getCollisionObject() == probe ? w1->getCollisionObject() : w0->getCollisionObject();
      const int slot = o->getUserIndex();
      if (slot < 0) return 0;
      Entry& e = const_cast<Entry&>(impl->entries[static_cast<size_t>(slot)]);
      if (e.queryStamp == stamp) return 0;
      e.queryStamp = stamp;
      ++count;
      if (out) out->push_back(e.collider);
      return 0;
    }
  };

  int Overlap(btConvexShape* shape, const btTransform& tr, uint32_t mask, bool triggers,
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
    if (triggers) {
      for (const int slot : directSlots) {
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
};

// ---------------------------------------------------------------------------------------------
// PhysicsSystem

PhysicsSystem::PhysicsSystem() {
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
  if (auto* col = dynamic_cast<Collider*>(c)) {
    if (col->system_ == this) Forget(col);
  } else if (auto* rb = dynamic_cast<Rigidbody*>(c)) {
    if (rb->system_ == this) Forget(rb);
  }
}

void PhysicsSystem::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || b < 0 || a >= LayerMask::kLayerCount || b >= LayerMask::kLayerCount) {
    Debug::LogError("Physics::IgnoreLayerCollision: layers must be 0..31, got " + std::to_string(a) + " and " +
                    std::to_string(b));
    return;
  }
  if (GetIgnoreLayerCollision(a, b) == ignore) return;
  if (ignore) {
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
  impl_->allFieldsChanged = true;
}

void PhysicsSystem::FieldsChanged(int slot) {
  if (slot < 0 || static_cast<size_t>(slot) >= impl_->entries.size()) return;
  const Impl::Entry& e = impl_->entries[static_cast<size_t>(slot)];
  if (e.activeIndex >= 0) impl_->watch[static_cast<size_t>(e.activeIndex)].fieldsChanged = true;
}

void PhysicsSystem::SetThoroughBookkeeping(bool on) { Impl::thoroughBookkeeping = on; }

void PhysicsSystem::PrepareBodies(GameObject* root) {
  if (!root || root->activeInHierarchy()) return;
  impl_->scratch.clear();
  root->GetComponentsInChildren<Collider>(impl_->scratch, true);
  for (Collider* c : impl_->scratch) {
    if (c->system_ == this) continue;
    if (c->system_) c->system_->Forget(c);
    c->slot_ = impl_->NewEntry(c);
    c->system_ = this;
  }
}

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
  impl_->memos.reserve(impl_->memos.size() + dynamic);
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

int PhysicsSystem::colliderCount() const { return static_cast<int>(impl_->active.size()); }

int PhysicsSystem::directColliderCount() const { return static_cast<int>(impl_->directSlots.size()); }

int PhysicsSystem::freeFlightCount() const { return impl_->freeFlights; }

int PhysicsSystem::sweptBodyCount() const { return impl_->sweptBodies; }

int PhysicsSystem::touchingPairCount() const { return impl_->report.pairCount(); }

bool PhysicsSystem::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                            int layerMask, QueryTriggerInteraction queryTriggers) const {
  const float len = glm::length(direction);
  if (!(len > 0.0f) || !(maxDistance > 0.0f) || std::isnan(maxDistance)) return false;
  impl_->SyncPending();
  const float dist = std::min(maxDistance, 1.0e5f);
  const Vector3 dir = direction / len;
  const btVector3 from = ToBt(origin);
  const btVector3 to = ToBt(origin + dir * dist);
  Impl::RayCallback cb(from, to, static_cast<uint32_t>(layerMask), QueryTriggers(queryTriggers));
  Impl::RayCandidates candidates(impl_, &cb, from, to);
  impl_->layered.queryLayers = static_cast<uint32_t>(layerMask);
  impl_->world.getBroadphase()->rayTest(from, to, candidates);
  impl_->layered.queryLayers = ~0u;
  if (cb.triggers) {
    // Entries on the direct path are triggers outside Bullet's world: cast one by one.
    for (const int slot : impl_->directSlots) {
      const Impl::Entry& e = impl_->entries[static_cast<size_t>(slot)];
      if ((LayerBit(e.layer) & static_cast<uint32_t>(layerMask)) == 0) continue;
      impl_->CastAt(e, from, to, cb);
    }
  }
  if (!cb.hasHit()) return false;
  Collider* c = ColliderOf(cb.m_collisionObject);
  hit.point = FromBt(cb.m_hitPointWorld);
  hit.normal = FromBt(cb.m_hitNormalWorld.normalized());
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
  return Raycast(start, d, hit, len, layerMask, queryTriggers);
}

int PhysicsSystem::OverlapBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation,
                              int layerMask, QueryTriggerInteraction queryTriggers, std::vector<Collider*>* results,
                              bool stopAtFirst) const {
  impl_->SyncPending();
  const Vector3 half = glm::max(glm::abs(halfExtents), Vector3(1e-4f));
  btBoxShape box(ToBt(half));
  const float minHalf = std::min(half.x, std::min(half.y, half.z));
  box.setMargin(std::min(0.04f, 0.5f * minHalf));
  box.setImplicitShapeDimensions(ToBt(half) - btVector3(box.getMargin(), box.getMargin(), box.getMargin()));
  btTransform tr(ToBt(orientation), ToBt(center));
  return impl_->Overlap(&box, tr, static_cast<uint32_t>(layerMask), QueryTriggers(queryTriggers),
                        stopAtFirst ? nullptr : results);
}

int PhysicsSystem::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                 QueryTriggerInteraction queryTriggers, std::vector<Collider*>* results,
                                 bool stopAtFirst) const {
  impl_->SyncPending();
  btSphereShape sphere(std::max(std::fabs(radius), 1e-4f));
  btTransform tr(btQuaternion::getIdentity(), ToBt(center));
  return impl_->Overlap(&sphere, tr, static_cast<uint32_t>(layerMask), QueryTriggers(queryTriggers),
                        stopAtFirst ? nullptr : results);
}

void PhysicsSystem::Register(Collider* c) {
  if (c->system_ && c->system_ != this) c->system_->Forget(c);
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

void PhysicsSystem::Forget(Collider* c) {
  if (c->system_ != this || c->slot_ < 0) return;
  const int slot = c->slot_;
  impl_->RemoveFromWorld(slot);
  Impl::Entry& e = impl_->entries[static_cast<size_t>(slot)];
  if (e.body && e.body->slot_ == slot) e.body->slot_ = -1;
  delete e.rigid;
  delete e.shape;
  if (e.memo >= 0) impl_->freeMemos.push_back(e.memo);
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
    impl_->bodies.push_back(rb);
  }
  if (rb->slot_ >= 0) return;  // already serving its collider
  // A collider of the object that is in the world without a body now gets this one.
  const auto& comps = rb->gameObject->components();
  for (size_t i = 0; i < comps.size(); ++i) {
    auto* c = dynamic_cast<Collider*>(comps[i].get());
    if (!c || c->system_ != this || c->slot_ < 0) continue;
    Impl::Entry& e = impl_->entries[static_cast<size_t>(c->slot_)];
    if (e.body && e.body != rb) continue;
    if (e.activeIndex >= 0) {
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
  if (system_) system_->Forget(this);
}

Rigidbody* Collider::attachedRigidbody() const {
  if (system_ && slot_ >= 0) return system_->impl_->entries[static_cast<size_t>(slot_)].body;
  Rigidbody* rb = gameObject ? gameObject->GetComponent<Rigidbody>() : nullptr;
  return rb;
}

void Collider::GetBounds(Vector3& min, Vector3& max) const {
  if (!system_ || slot_ < 0) {
    min = max = transform ? transform->position() : Vector3(0.0f);
    return;
  }
  const auto& e = system_->impl_->entries[static_cast<size_t>(slot_)];
  btVector3 mn, mx;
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
  if (btRigidBody* b = live_) return FromBt(b->getLinearVelocity());
  return pendingVelocity_;
}

void Rigidbody::SetVelocity(const Vector3& v) {
  pendingVelocity_ = v;
  if (btRigidBody* b = live_) {
    b->setLinearVelocity(ToBt(v) * b->getLinearFactor());
    DynamicsWorld::MarkKinematicState(b);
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
  const float m = std::max(mass.get(), 1e-6f);
  switch (mode) {
    case ForceMode::Force: b->applyCentralForce(ToBt(force)); break;
    case ForceMode::Acceleration: b->applyCentralForce(ToBt(force * m)); break;
    case ForceMode::Impulse: b->applyCentralImpulse(ToBt(force)); break;
    case ForceMode::VelocityChange:
      b->setLinearVelocity(b->getLinearVelocity() + ToBt(force) * b->getLinearFactor());
      break;
  }
  b->activate(true);
}

void Rigidbody::Sleep() {
  btRigidBody* b = live_;
  if (!b || isKinematic) return;
  b->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  btRigidBody* b = live_;
  if (b && !isKinematic) b->activate(true);
}

bool Rigidbody::IsSleeping() const {
  btRigidBody* b = live_;
  return b && !isKinematic && b->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::MovePosition(const Vector3& p) {
  transform->SetPosition(p);
  if (!system_ || slot_ < 0) return;
  auto& e = system_->impl_->entries[static_cast<size_t>(slot_)];
  if (e.activeIndex < 0) return;
  system_->impl_->watch[static_cast<size_t>(e.activeIndex)].poseVersion = transform->version();
  system_->impl_->PushPose(e);
}
