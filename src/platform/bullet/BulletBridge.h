#pragma once
// What the parts of the Bullet backend share: conversions between the game's maths types and
// Bullet's (both sides are left-handed y-up: only the types differ), layer bits, and the record the
// physics system keeps for each collider's Bullet body.

#include <btBulletDynamicsCommon.h>

#include <cstdint>

#include "platform/physics.h"

namespace mlbullet {

inline btVector3 ToBt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 FromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }

inline uint32_t LayerBit(int layer) {
  return (layer >= 0 && layer < LayerMask::kLayerCount) ? (1u << layer) : 0u;
}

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
  uint32_t generation = 1;
  int activeIndex = -1;  // index in the system's active list, -1 when outside the world
  Mode mode = Mode::Static;
  bool trigger = false;
  bool pendingSync = false;
  int layer = 0;
  uint64_t poseVersion = 0;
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
  // World bounds as of the last pose push, kept for static and direct entries.
  Vector3 aabbMin{0.0f}, aabbMax{0.0f};
  float breakThreshold = 0.0f;  // the shape's contact-breaking threshold

  bool InWorld(uint32_t gen) const { return collider && generation == gen && activeIndex >= 0; }
  bool Alive(uint32_t gen) const { return collider && generation == gen; }
};

}  // namespace mlbullet
