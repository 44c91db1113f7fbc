#pragma once
// What the parts of the Bullet backend share: conversions between the game's maths types and
// Bullet's (both sides are left-handed y-up: only the types differ), layer bits, and the record the
// physics system keeps for each collider's Bullet body.

#include <btBulletDynamicsCommon.h>
#include <LinearMath/btAabbUtil2.h>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include <cstdint>

#include "engine/physics.h"

namespace mlbullet {

inline btVector3 ToBt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 FromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }

inline uint32_t LayerBit(int layer) { return (layer >= 0 && layer < LayerMask::kLayerCount) ? (1u << layer) : 0u; }

inline Collider* ColliderOf(const btCollisionObject* o) { return static_cast<Collider*>(o->getUserPointer()); }

/// Both sides' broadphase group and mask agree.
inline bool LayersMeet(const btBroadphaseProxy* a, const btBroadphaseProxy* b) {
  return (a->m_collisionFilterGroup & b->m_collisionFilterMask) != 0 &&
         (b->m_collisionFilterGroup & a->m_collisionFilterMask) != 0;
}

enum class Mode : uint8_t { Static, Kinematic, Dynamic };

/// One collider's Bullet body, kept in a slot for the collider's whole life. The slot index is the
/// body's user index; the generation tells a reused slot from the collider that had it before.
struct BodyEntry {
  Collider* collider = nullptr;  // null: free slot
  Rigidbody* body = nullptr;
  btRigidBody* rigid = nullptr;
  btConvexInternalShape* shape = nullptr;
  bool box = true;  // the collider's shape: a box, else a sphere
  uint32_t generation = 1;
  int activeIndex = -1;  // index in the system's active list, -1 when outside the world
  int movingIndex = -1;  // index in its list of kinematic and dynamic entries in the world
  Mode mode = Mode::Static;
  bool trigger = false;
  bool pendingSync = false;
  int layer = 0;
  Vector3 scale{1.0f};
  Vector3 centerOffset{0.0f};  // center in world units, in the object's frame
  Vector3 center{0.0f};
  Vector3 size{0.0f};
  float radius = -1.0f;
  // Body settings as applied.
  float mass = -1.0f, drag = -1.0f, angularDrag = -1.0f, dampingDt = -1.0f;
  bool useGravity = true;
  Vector3 appliedGravity{0.0f};
  uint32_t constraints = ~0u;
  float bounciness = -1.0f, friction = -1.0f;
  Vector3 preVelocity{0.0f};
  uint32_t queryStamp = 0;
  // Entered the world without entering Bullet's (DirectTriggers).
  bool direct = false;
  int directIndex = -1;  // in the system's direct list
  int listIndex = -1;    // in the system's static list of the entry's layer
  // Counts entries into the world, Bullet's or direct: orders a pair's bodies as Bullet's pair cache does.
  uint64_t addSerial = 0;
  // World bounds of the shape as of the last pose push (a dynamic body's move by a step is not in them).
  Vector3 aabbMin{0.0f}, aabbMax{0.0f};
  // The shape's dimensions as its bounds use them (ShapeBounds): a box's half extents inside its
  // margin and the margin, a sphere's radius.
  btVector3 boundsHalf{0, 0, 0};
  btScalar boundsMargin = 0;
  // The last pose push of a resting or kinematic body, whose pose changes only by pushes: pushed
  // again at the same rotation, it keeps its basis and the rotated centre offset and bounds' half
  // size worked out for it.
  bool pushKnown = false;
  Quaternion pushRotation{1.0f, 0.0f, 0.0f, 0.0f};
  Vector3 pushOffset{0.0f};       // pushRotation * centerOffset
  btVector3 pushExtent{0, 0, 0};  // ShapeExtent at that rotation
  float breakThreshold = 0.0f;    // the shape's contact-breaking threshold
  // The shape in world units: a box's half extents, a sphere's radius.
  btVector3 halfExtents{0, 0, 0};
  float worldRadius = 0.0f;
  // Flown outside Bullet's world while nothing it may meet is near (PhysicsSystem's free flight).
  bool parked = false;
  int memo = -1;  // its PoseMemo while dynamic, -1 when none
  // Moved by the physics system's own sphere contacts in the last step (parked as well).
  bool swept = false;

  bool InWorld(uint32_t gen) const { return collider && generation == gen && activeIndex >= 0; }
  bool Alive(uint32_t gen) const { return collider && generation == gen; }
};

/// Sets v to btVector3(x, y, z) with one 16-byte write. Bullet reads vectors whole; one written
/// component by component and read soon after waits for its parts to reach memory, while one
/// written whole is handed to the read at once.
inline void SetWhole(btVector3& v, btScalar x, btScalar y, btScalar z) {
#if defined(__SSE__)
  _mm_store_ps(v.m_floats, _mm_set_ps(0.0f, z, y, x));
#else
  v = btVector3(x, y, z);  // the same value where the store cannot be asked for
#endif
}

/// Half the size of the entry's shape's bounds at a basis, as btTransformAabb works it out for a box.
inline btVector3 ShapeExtent(const BodyEntry& e, const btMatrix3x3& basis) {
  if (!e.box) return btVector3(e.boundsMargin, e.boundsMargin, e.boundsMargin);
  const btVector3 withMargin = e.boundsHalf + btVector3(e.boundsMargin, e.boundsMargin, e.boundsMargin);
  const btMatrix3x3 absolute = basis.absolute();
  return withMargin.dot3(absolute[0], absolute[1], absolute[2]);
}

/// The bounds shape->getAabb(t) gives the entry's shape, to the bit, from its cached dimensions.
inline void ShapeBounds(const BodyEntry& e, const btTransform& t, btVector3& mn, btVector3& mx) {
  const btVector3 extent = ShapeExtent(e, t.getBasis());
  mn = t.getOrigin() - extent;
  mx = t.getOrigin() + extent;
}

/// Caches the shape's dimensions for ShapeBounds; after every change of the shape's size or margin.
inline void CacheShapeBounds(BodyEntry& e) {
  if (e.box) {
    const auto* box = static_cast<const btBoxShape*>(e.shape);
    e.boundsHalf = box->getHalfExtentsWithoutMargin();
    e.boundsMargin = box->getMarginNV();
  } else {
    e.boundsHalf = btVector3(0, 0, 0);
    e.boundsMargin = static_cast<const btSphereShape*>(e.shape)->getRadius();
  }
  e.pushKnown = false;
}

inline bool SameBits(const Quaternion& a, const Quaternion& b) {
  return __builtin_memcmp(&a, &b, sizeof(Quaternion)) == 0;
}

/// Bit-for-bit equality of the three used components of each row (the fourth is padding).
inline bool SameBits(const btVector3& a, const btVector3& b) {
  return __builtin_memcmp(&a, &b, 3 * sizeof(btScalar)) == 0;
}
inline bool SameBits(const btMatrix3x3& a, const btMatrix3x3& b) {
  return SameBits(a[0], b[0]) && SameBits(a[1], b[1]) && SameBits(a[2], b[2]);
}

/// What a dynamic body's pose computations gave for the last inputs they were asked with: the same
/// inputs give the same result, and a body that does not turn asks with the same basis step after
/// step, so that the engine's work is done once.
struct PoseMemo {
  // The turn of Bullet's pose prediction for a basis, angular velocity and step.
  bool turnKnown = false;
  float turnDt = 0.0f;
  btMatrix3x3 turnFrom = btMatrix3x3::getIdentity(), turnTo = btMatrix3x3::getIdentity();
  btVector3 turnSpin{0, 0, 0};
  // The world inverse inertia tensor for a basis and local inverse inertia.
  bool inertiaKnown = false;
  btMatrix3x3 inertiaBasis = btMatrix3x3::getIdentity(), inertiaWorld = btMatrix3x3::getIdentity();
  btVector3 inertiaLocal{0, 0, 0};
  // The basis as a quaternion.
  bool rotationKnown = false;
  btMatrix3x3 rotationBasis = btMatrix3x3::getIdentity();
  Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};

  /// The transform r->predictIntegratedTransform(dt, out) gives, to the bit.
  void PredictPose(btRigidBody* r, float dt, btTransform& out) {
    const btTransform& cur = r->getWorldTransform();
    if (turnKnown && dt == turnDt && SameBits(cur.getBasis(), turnFrom) &&
        SameBits(r->getAngularVelocity(), turnSpin)) {
      out.setBasis(turnTo);
      out.setOrigin(cur.getOrigin() + r->getLinearVelocity() * dt);
      return;
    }
    r->predictIntegratedTransform(dt, out);
    turnKnown = true;
    turnDt = dt;
    turnFrom = cur.getBasis();
    turnSpin = r->getAngularVelocity();
    turnTo = out.getBasis();
  }

  /// r->proceedToTransform(to) (btRigidBody::setCenterOfMassTransform of a dynamic body): the
  /// interpolated pose and velocities follow, and the world inertia tensor is worked out again
  /// unless it already is the one of this basis.
  void ProceedTo(btRigidBody* r, const btTransform& to) {
    r->setInterpolationWorldTransform(to);
    r->setInterpolationLinearVelocity(r->getLinearVelocity());
    r->setInterpolationAngularVelocity(r->getAngularVelocity());
    r->setWorldTransform(to);
    if (inertiaKnown && SameBits(to.getBasis(), inertiaBasis) && SameBits(r->getInvInertiaDiagLocal(), inertiaLocal) &&
        SameBits(r->getInvInertiaTensorWorld(), inertiaWorld))
      return;
    r->updateInertiaTensor();
    inertiaKnown = true;
    inertiaBasis = to.getBasis();
    inertiaLocal = r->getInvInertiaDiagLocal();
    inertiaWorld = r->getInvInertiaTensorWorld();
  }

  /// FromBt(basis.getRotation()).
  const Quaternion& RotationOf(const btMatrix3x3& basis) {
    if (!rotationKnown || !SameBits(basis, rotationBasis)) {
      btQuaternion q;
      basis.getRotation(q);
      rotation = FromBt(q);
      rotationBasis = basis;
      rotationKnown = true;
    }
    return rotation;
  }
};

}  // namespace mlbullet
