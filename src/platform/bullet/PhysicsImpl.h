#pragma once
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
//
// This header is the bookkeeping behind PhysicsSystem, private to this backend. Its work is filed by
// concern: PhysicsImpl.cpp sets entries up, moves them in and out of the world and syncs them each step;
// PhysicsFreeFlight.cpp flies lone bodies, PhysicsSphereSweep.cpp sweeps fast spheres, and
// PhysicsQueries.cpp answers rays and overlaps.

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cmath>
#include <vector>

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
  static btDefaultCollisionConstructionInfo PoolSizes();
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
  std::vector<int> directSlots;  // entries on the direct path
  /// Entries on the direct path by layer, and the layers (bits) that have any: a query whose mask
  /// meets none of them skips the walk over the direct path (thousands of money drops).
  int directByLayer[LayerMask::kLayerCount] = {};
  uint32_t directLayers = 0;
  void CountDirect(int layer, int delta) {
    if (LayerBit(layer) == 0) return;  // no layer: no query's mask meets it
    const int n = directByLayer[layer] += delta;
    if (n > 0) directLayers |= LayerBit(layer);
    else directLayers &= ~LayerBit(layer);
  }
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

  explicit Impl(PhysicsSystem* o);

  ~Impl();

  // --- set-up of one entry ------------------------------------------------------------------

  int NewEntry(Collider* c);

  Rigidbody* FindBodyFor(Collider* c, const Rigidbody* exclude) const;

  /// Shape size, centre offset and the body's mass properties from the collider's fields.
  /// Returns true when anything changed.
  bool SyncGeometry(Entry& e, const Vector3& scale, bool force);

  void ApplyMass(Entry& e);

  void ApplyDamping(Entry& e, float dt);

  /// Bullet's factors scale forces and impulses only: the velocity along a frozen axis is cleared
  /// here and on every SetVelocity.
  void ApplyConstraints(Entry& e);

  void ApplyGravity(Entry& e);

  Mode WantedMode(const Entry& e) const;

  /// Puts the body into the mode its components ask for. Outside the world only.
  void ConfigureMode(Entry& e);

  void SetTrigger(Entry& e, bool trigger);

  /// Re-enters the broadphase with the layer's group and mask, so that partners it already
  /// overlaps are paired (or unpaired) at once rather than after they separate.
  void ApplyLayer(Entry& e);

  // --- the direct path ---------------------------------------------------------------------

  static bool Blocks(const Entry& e);

  /// A kinematic trigger box whose layers meet only static boxes: nothing it can touch moves
  /// under Bullet, so it is tested against those boxes directly (DirectTriggers).
  bool DirectEligible(const Entry& e) const;

  /// Files an entry in the world under its layer (counts, static lists, direct list).
  void List(Entry& e, int slot);

  void Unlist(Entry& e, int slot);

  /// Removes `slot` (at e.listIndex) from `list`, keeping the moved entry's index right.
  void SwapRemove(std::vector<int>& list, Entry& e, int slot);

  /// Enters Bullet's world, or the direct path when that is all the entry needs.
  void Enter(Entry& e, int slot);

  void Leave(Entry& e, int slot);

  // --- free flight ---------------------------------------------------------------------------
  //
  // A dynamic body that touches nothing gets nothing from a step but its own motion: forces turn
  // into velocity, the pose moves on, the bounds follow. Bullets spend most of their flight so,
  // between the walls and the lanes. While its bounds stay clear of everything it may meet, such a
  // body is taken out of Bullet's step (parked: its broadphase proxy stays, for queries and its
  // padded bounds) and moved here by the same operations, in the same order, on the same numbers,
  // as the step would move it; the step before its bounds would meet a partner's it goes back.

  void Unpark(Entry& e);

  /// Nothing but the step's own motion can happen to the body this step, if its bounds stay clear:
  /// awake, undamped, no gyroscopic terms, no sweep, no constraints, no motion state, and nothing it
  /// may meet moves under the step (a dynamic partner's bounds are only known after the step).
  bool CanFlyAlone(const Entry& e);

  /// The bounds btCollisionWorld::updateSingleAabb gives a moving body between its pose and the
  /// predicted one (`interpolated`). False when Bullet would refuse them (too large).
  bool SweptBounds(const btRigidBody* r, const btTransform& interpolated, btVector3& mn, btVector3& mx) const;

  /// One step of a body alone, as btDiscreteDynamicsWorld::stepSimulation does it: gravity into
  /// the force, the predicted pose, the bounds, the solver's integration of the force (a lone
  /// island: no contact changes the velocity, split impulses leave the pose), the pose, the
  /// deactivation clock, the forces cleared.
  void FlyAlone(Entry& e, float dt, const btTransform& interpolated, const btVector3& mn, const btVector3& mx);

  /// btDiscreteDynamicsWorld::updateActivationState for one body.
  static void UpdateActivation(btRigidBody* r, float dt);

  /// Parks the dynamic bodies that can fly alone this step and moves them; puts back those that
  /// cannot. Runs after the sync, before Bullet's step.
  void FlyFreeBodies(float dt);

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
  bool SweptProfile(const Entry& e) const;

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
  bool GatherBoxPartners(const Entry& e, const btVector3& centre, btScalar reach);

  void AddOwnContact(size_t first, int slot, int other, const btVector3& point, const btVector3& normal);

  static OrientedBox BoxOf(const Entry& o);

  /// Reflects the velocity's part along `n` relative to the box, if it approaches the box.
  void Bounce(const Entry& e, const Entry& o, const btVector3& n, const btVector3& factor, btVector3& v) const;

  /// Moves the sphere out of the solid boxes it overlaps, along the shortest way its frozen axes
  /// leave it, bouncing off those it approaches.
  void PushOut(const Entry& e, int slot, size_t first, const btVector3& factor, btVector3& pos, btVector3& v);

  /// One step of a body of the swept profile. False, touching nothing, when it has to be stepped
  /// by Bullet instead.
  bool SweepSphereBody(Entry& e, int slot, float dt);

  /// Moves every body of the swept profile, parking it; those that cannot be go back to the step.
  /// Runs after the sync, before the free flights and Bullet's step. Each moving body's velocity
  /// before the step is noted on the way (a sweep changes only its own body's velocity).
  void SweepSpheres(float dt);

  void UnlistDirect(Entry& e);

  /// Something it may meet now moves under Bullet (or the entry changed): into Bullet's world.
  void LeaveDirectPath(Entry& e, int slot);

  /// Sets the body's pose and interpolated pose to the Transform's, in place and component by
  /// component (a pose assembled in a temporary and copied whole waits for the temporary's writes
  /// to land), and gives its shape's bounds there.
  static void SetPoseOf(btRigidBody* r, Entry& e, btVector3& mn, btVector3& mx);

  /// Moves the Bullet body to the Transform. Every move is a teleport, kinematic bodies included:
  /// Bullet would otherwise derive a kinematic body's velocity from the move, and an enemy put back
  /// at the far end of its lane would hit whatever is there at thousands of units per second.
  /// The bounds are updated at once, so that queries see the move; steps refresh only those of
  /// dynamic bodies (DynamicsWorld::shortcuts).
  void PushPose(Entry& e);

  /// btCollisionWorld::updateSingleAabb for a body in Bullet's world whose interpolated pose is its
  /// pose, from the shape's bounds at that pose (`mn`, `mx`): padded by the contact threshold, and
  /// handed to the broadphase unless Bullet would refuse them as too large (Bullet then has its say).
  void SetBroadphaseBounds(btRigidBody* r, const btVector3& shapeMin, const btVector3& shapeMax);

  void ApplyMaterial(Entry& e);

  void AddToWorld(int slot, const Rigidbody* exclude = nullptr);

  void RemoveFromWorld(int slot);

  /// Re-enters the world after a change of mode (a body added, removed, made kinematic).
  void Rebuild(int slot);

  // --- per step ------------------------------------------------------------------------------

  /// None of the fields that SyncEntry applies differs from what was applied: the usual case, most
  /// colliders most steps, told without a call; then only the pose may have to follow the Transform.
  bool FieldsInSync(const Entry& e) const;

  /// Applies the components' fields and transforms to one entry in the world.
  void SyncEntry(int slot);

  /// With the fields in sync: pushes the pose when the Transform changed since it was last pushed
  /// (a new world scale reshapes the collider first).
  void SyncPose(Entry& e);

  /// Pushes the pose of an entry whose fields are in sync, reshaping it first for a new world scale
  /// (with its fields in sync, the scale is all that can reshape it).
  void MovePose(Entry& e, const Transform* t);

  void SyncPending();

  /// Whether an entry may have a field that differs from what was applied (else only its pose may
  /// have to follow its Transform): a watched field was written, its object's layer changed, it can
  /// no longer stay on the direct path, or every entry's fields are to be looked at.
  bool MayHaveChanged(const Watch& w, int slot) const;

  void SyncAll();

  void Step(float dt);

  // --- queries -------------------------------------------------------------------------------

  static bool Accepts(const btBroadphaseProxy* proxy, uint32_t mask, bool triggers);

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
  void CastAt(const Entry& e, const btVector3& from, const btVector3& to, RayCallback& cb) const;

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
              std::vector<Collider*>* out) const;
};

// Called on every body of every step, from more than one of the files above.

inline void PhysicsSystem::Impl::Unpark(Entry& e) {
  if (!e.parked) return;
  world.Unpark(e.rigid);
  e.parked = false;
}

inline void PhysicsSystem::Impl::UpdateActivation(btRigidBody* r, float dt) {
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

inline void PhysicsSystem::Impl::SetBroadphaseBounds(btRigidBody* r, const btVector3& shapeMin,
                                                     const btVector3& shapeMax) {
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

inline OrientedBox PhysicsSystem::Impl::BoxOf(const Entry& o) {
  return OrientedBox{o.rigid->getWorldTransform(), o.halfExtents};
}

inline bool PhysicsSystem::Impl::Blocks(const Entry& e) { return e.mode != Mode::Static || !e.box; }
