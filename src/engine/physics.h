#pragma once
// Rigid-body physics of a world: bodies, box and sphere colliders (solid or trigger), named layers,
// ray, line and box queries, and the contact and trigger notifications sent to components.
//
// Conventions are the world's: left-handed, y up, metres and seconds. Collider sizes are in the
// object's local units and follow its world scale (a sphere takes the largest scale axis).
//
// Everything a game script writes (collider fields, body fields, the object's layer) takes effect at
// the start of the next physics step, except the queries of this file, which always read the live
// fields and the transforms as they were at the end of the last step (or when the collider entered
// the world). Colliders and bodies take part only while their object is active and the component
// is enabled; re-enabling a collider that was touching something reports a new entry.
//
// Notifications: after each step, every pair of colliders that has begun to touch is reported once,
// to both sides, to every component of each object: OnTriggerEnter(other collider) when either side
// is a trigger, otherwise OnCollisionEnter(collision). As in a component engine, a trigger pair needs
// a Rigidbody on at least one side (a kinematic one counts: kinematic enemies meet static trigger
// volumes), and a pair of solids needs a dynamic body on at least one side (kinematic and static
// solids pass through each other unreported). The pair is reported again only after it has
// separated (or one side has left the world or switched between solid and trigger) and then
// touched again.

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"

/// A half line: origin plus a direction (not necessarily normalised; queries normalise it).
struct Ray {
  Vector3 origin{0.0f};
  Vector3 direction{0.0f, 0.0f, 1.0f};
  Ray() = default;
  Ray(const Vector3& o, const Vector3& d) : origin(o), direction(d) {}
  /// The point `distance` units along the normalised direction.
  Vector3 GetPoint(float distance) const;
};

/// What a ray or line query hit. `distance` is measured from the query's start along the ray.
struct RaycastHit {
  Vector3 point{0.0f};
  Vector3 normal{0.0f};
  float distance = 0.0f;
  Collider* collider = nullptr;
  Transform* transform = nullptr;  // the collider's object's transform
  Rigidbody* rigidbody = nullptr;  // the body of the collider's object, if any
};

/// How AddForce changes a body's motion (the usual component-engine meanings).
enum class ForceMode {
  Force,           // newtons, applied over the next step: dv = F * dt / mass
  Acceleration,    // m/s^2 over the next step, mass ignored: dv = a * dt
  Impulse,         // N*s, at once: dv = J / mass
  VelocityChange,  // m/s, at once, mass ignored: dv = v
};

/// Whether a query reports trigger colliders.
enum class QueryTriggerInteraction {
  UseGlobal,  // Physics::queriesHitTriggers() of the world (true unless changed)
  Ignore,
  Collide,
};

/// How two colliders' bounciness or friction combine. When the two sides ask for different modes the
/// one listed later wins (Average < Minimum < Multiply < Maximum).
enum class PhysicMaterialCombine { Average, Minimum, Multiply, Maximum };

/// Bits of Rigidbody::constraints.
struct RigidbodyConstraints {
  static constexpr uint32_t None = 0;
  static constexpr uint32_t FreezePositionX = 1u << 1;
  static constexpr uint32_t FreezePositionY = 1u << 2;
  static constexpr uint32_t FreezePositionZ = 1u << 3;
  static constexpr uint32_t FreezeRotationX = 1u << 4;
  static constexpr uint32_t FreezeRotationY = 1u << 5;
  static constexpr uint32_t FreezeRotationZ = 1u << 6;
  static constexpr uint32_t FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ;
  static constexpr uint32_t FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ;
  static constexpr uint32_t FreezeAll = FreezePosition | FreezeRotation;
};

class PhysicsSystem;
class btRigidBody;

/// A field of a physics component that reads and writes like a plain one and, when a write changes
/// its value, tells the component's physics system, so that a step applies the fields of the
/// components written since the last one and looks at no other component's fields.
template <class T, class Owner>
class PhysicsField {
 public:
  PhysicsField(Owner* owner, const T& value) : value_(value), owner_(owner) {}
  PhysicsField(const PhysicsField&) = delete;
  PhysicsField& operator=(const PhysicsField& other) { return *this = other.value_; }
  PhysicsField& operator=(const T& value) {
    // The written value is kept whatever its bits (-0 and +0 compare equal and are not a change).
    const bool changed = !(value == value_);
    value_ = value;
    if (changed) owner_->FieldChanged();
    return *this;
  }
  PhysicsField& operator|=(const T& bits) { return *this = value_ | bits; }
  PhysicsField& operator&=(const T& bits) { return *this = value_ & bits; }
  PhysicsField& operator+=(const T& d) { return *this = value_ + d; }
  PhysicsField& operator-=(const T& d) { return *this = value_ - d; }
  PhysicsField& operator*=(const T& f) { return *this = value_ * f; }
  operator const T&() const { return value_; }
  const T& get() const { return value_; }
  const T* operator->() const { return &value_; }

 private:
  T value_;
  Owner* owner_;
};

/// A physics body for the collider on the same object (one collider per body; further colliders
/// of the object stay body-less). Dynamic bodies are moved by the simulation and write their pose
/// into the Transform after each step; kinematic bodies follow their Transform (moved by scripts or
/// tweens) and push dynamic bodies without being pushed. Every Transform change is a teleport: a
/// dynamic body keeps its velocity, a kinematic body has none. A body without a collider on its
/// object takes no part in the simulation. Bodies that should not hit each other (bullets) belong
/// on a layer that ignores itself (Physics::IgnoreLayerCollision): it is also much cheaper.
/// Motion between steps: a solid sphere that neither turns nor falls nor slows down (rotation frozen,
/// no gravity, no drag), awake and unconstrained, whose only neighbours are resting or kinematic boxes
/// without friction (bullets between walls and enemies), is swept along its whole move each step. It
/// never passes through such a box however fast it goes; at a touch the normal part of its velocity
/// relative to the box is reflected with the pair's combined bounciness (at 1 the speed is kept
/// exactly) and the rest of the step goes on from there, for up to four touches a step (the part of a
/// step past the fourth is not flown); every trigger box its path crosses up to the touch is entered.
/// Every other body, and such a sphere in a step where anything else is near it (another sphere, a
/// dynamic body, a pair with friction), is tested at its positions once per step, with no sweep
/// between them: moving more than about half a solid's thickness in one step it may pass through it,
/// and a trigger thinner than a step may be missed (at 40 m/s a body moves 0.8 m a step).
class Rigidbody : public Component {
 public:
  static constexpr uint32_t kKind = ComponentKind::kRigidbody;
  using KindOwner = Rigidbody;
  Rigidbody() { AddKind(kKind); }
  template <class T>
  using Field = PhysicsField<T, Rigidbody>;
  Field<float> mass{this, 1.0f};          // kg, > 0
  Field<float> drag{this, 0.0f};          // linear damping per second, >= 0
  Field<float> angularDrag{this, 0.05f};  // angular damping per second, >= 0
  Field<bool> useGravity{this, true};
  Field<bool> isKinematic{this, false};
  Field<uint32_t> constraints{this, RigidbodyConstraints::None};

  /// World velocity in m/s (the last value set or kept while the body is outside the world).
  Vector3 velocity() const;
  void SetVelocity(const Vector3& v);
  /// World angular velocity in radians per second.
  Vector3 angularVelocity() const;
  void SetAngularVelocity(const Vector3& w);
  /// Force modes as in ForceMode. Wakes the body. Ignored by kinematic bodies.
  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  /// Stops simulating the body until something wakes it (AddForce, SetVelocity, WakeUp, a contact).
  void Sleep();
  void WakeUp();
  bool IsSleeping() const;
  /// Teleports the body and its Transform at once.
  void MovePosition(const Vector3& p);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  ~Rigidbody() override;

 private:
  friend class PhysicsSystem;
  friend class PhysicsField<float, Rigidbody>;
  friend class PhysicsField<bool, Rigidbody>;
  friend class PhysicsField<uint32_t, Rigidbody>;
  void FieldChanged();
  PhysicsSystem* system_ = nullptr;  // set while registered
  int slot_ = -1;                    // the system's record of the body's collider, -1 when none
  btRigidBody* live_ = nullptr;      // the engine's body while its collider is in the world with it
  Vector3 pendingVelocity_{0.0f};    // kept while outside the world
  Vector3 pendingAngular_{0.0f};
};

/// Base of the collider shapes. `enabled` is the component's enabled flag (SetEnabled).
class Collider : public Component {
 public:
  static constexpr uint32_t kKind = ComponentKind::kCollider;
  using KindOwner = Collider;
  Collider() { AddKind(kKind); }
  template <class T>
  using Field = PhysicsField<T, Collider>;
  /// Offset of the shape from the object's origin, in local units.
  Field<Vector3> center{this, Vector3(0.0f)};
  /// A trigger reports entries but lets everything pass. May be switched at any time.
  Field<bool> isTrigger{this, false};
  Field<float> bounciness{this, 0.0f};  // 0..1
  Field<float> friction{this, 0.6f};    // >= 0
  PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;
  PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;

  /// The body on the same object, if any.
  Rigidbody* attachedRigidbody() const;
  /// World-space axis-aligned bounds as of the last step (zero size when outside the world).
  void GetBounds(Vector3& min, Vector3& max) const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  ~Collider() override;

  enum class Shape { Box, Sphere };
  virtual Shape shape() const = 0;

 private:
  friend class PhysicsSystem;
  friend class Rigidbody;
  friend class PhysicsField<Vector3, Collider>;
  friend class PhysicsField<bool, Collider>;
  friend class PhysicsField<float, Collider>;
  void FieldChanged();
  PhysicsSystem* system_ = nullptr;  // set while the system keeps a record of this collider
  int slot_ = -1;
};

class BoxCollider : public Collider {
 public:
  /// Full edge lengths, in local units.
  Field<Vector3> size{this, Vector3(1.0f)};
  Shape shape() const override { return Shape::Box; }
};

class SphereCollider : public Collider {
 public:
  Field<float> radius{this, 0.5f};
  Shape shape() const override { return Shape::Sphere; }
};

/// Named layers, shared by every world of the process (like a project's layer settings).
/// Layers 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water" and 5 "UI" are preset;
/// the scene registers its own ("Ray", "Enemy", "BigEnemy", "GrowEnemy", ...).
struct LayerMask {
  static constexpr int kLayerCount = 32;
  /// Index of the named layer, or -1 when no layer has that name.
  static int NameToLayer(std::string_view name);
  /// Name of the layer, or "" when it has none or is out of range.
  static std::string_view LayerToName(int layer);
  /// Union of the masks of the named layers; unknown names add nothing.
  static int GetMask(std::initializer_list<std::string_view> names);
  /// Gives the layer a name and returns its index: `layer` when given (0..31), else the index of
  /// the name when already registered, else the lowest free index from 8 up. -1 (and an error in the
  /// log) when the index is taken by another name or no index is free.
  static int Register(std::string_view name, int layer = -1);
};

/// Queries and settings of the current world's physics (World::Current()).
struct Physics {
  static constexpr int AllLayers = ~0;
  static constexpr int DefaultRaycastLayers = ~(1 << 2);  // everything but "Ignore Raycast"
  static constexpr float Infinity = std::numeric_limits<float>::infinity();

  static Vector3 gravity();
  static void SetGravity(const Vector3& g);
  static bool queriesHitTriggers();
  static void SetQueriesHitTriggers(bool hit);

  /// Pairs of these layers neither touch nor report each other (queries are not affected).
  static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layer1, int layer2);

  /// Nearest collider hit by the ray within maxDistance, on a layer of layerMask.
  /// A ray starting inside a collider does not hit that collider.
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Infinity,
                      int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction queryTriggers = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance = Infinity,
                      int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction queryTriggers = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Ray& ray, float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction queryTriggers = QueryTriggerInteraction::UseGlobal);
  /// Nearest collider on the segment from start to end.
  static bool Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, int layerMask = DefaultRaycastLayers,
                       QueryTriggerInteraction queryTriggers = QueryTriggerInteraction::UseGlobal);
  static bool Linecast(const Vector3& start, const Vector3& end, int layerMask = DefaultRaycastLayers,
                       QueryTriggerInteraction queryTriggers = QueryTriggerInteraction::UseGlobal);
  /// True when any collider on a layer of layerMask overlaps the box (touching counts).
  static bool CheckBox(const Vector3& center, const Vector3& halfExtents,
                       const Quaternion& orientation = Quaternion(1.0f, 0.0f, 0.0f, 0.0f), int layerMask = AllLayers,
                       QueryTriggerInteraction queryTriggers = QueryTriggerInteraction::UseGlobal);
  /// Clears `results` and fills it with every collider overlapping the box; returns the count.
  /// Reuse the vector between calls: its capacity is kept.
  static int OverlapBox(const Vector3& center, const Vector3& halfExtents, std::vector<Collider*>& results,
                        const Quaternion& orientation = Quaternion(1.0f, 0.0f, 0.0f, 0.0f), int layerMask = AllLayers,
                        QueryTriggerInteraction queryTriggers = QueryTriggerInteraction::UseGlobal);
  static bool CheckSphere(const Vector3& position, float radius, int layerMask = AllLayers,
                          QueryTriggerInteraction queryTriggers = QueryTriggerInteraction::UseGlobal);
  /// Applies every pending transform, layer and collider change to the simulation now, so that the
  /// next query sees it (steps do this by themselves).
  static void SyncTransforms();
};

/// The world's physics service (created by world.System<PhysicsSystem>(); colliders and bodies
/// create it on first use). Runs one simulation step per fixed step of the world.
class PhysicsSystem : public WorldSystem {
 public:
  PhysicsSystem();
  ~PhysicsSystem() override;

  /// Push poses from transforms, step, pull dynamic poses, report new contacts and trigger entries.
  void OnFixedStep(float fixedDt) override;
  void OnComponentDestroyed(Component* c) override;

  Vector3 gravity() const { return gravity_; }
  void SetGravity(const Vector3& g);
  bool queriesHitTriggers = true;
  void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
  bool GetIgnoreLayerCollision(int layer1, int layer2) const;
  /// Bit b of collisionMask(a) is set when layers a and b may touch.
  uint32_t collisionMask(int layer) const;

  bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance, int layerMask,
               QueryTriggerInteraction queryTriggers) const;
  bool Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, int layerMask,
                QueryTriggerInteraction queryTriggers) const;
  int OverlapBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation, int layerMask,
                 QueryTriggerInteraction queryTriggers, std::vector<Collider*>* results, bool stopAtFirst) const;
  int OverlapSphere(const Vector3& center, float radius, int layerMask, QueryTriggerInteraction queryTriggers,
                    std::vector<Collider*>* results, bool stopAtFirst) const;

  /// See Physics::SyncTransforms.
  void SyncTransforms();
  /// Makes the Bullet bodies of an inactive object's colliders (children included) ahead of its first
  /// activation; pools call it for every instance they build.
  void PrepareBodies(GameObject* root);
  /// Grows the engine's recycled blocks and the contact bookkeeping so that every body made up to now
  /// can be in the world at once without taking memory from the heap.
  void ReserveForBodies();
  /// On: the reference bookkeeping without its shortcuts: every collider's material is pushed to the
  /// engine each step, every collider is a body of the engine's world (none is tested on the side),
  /// every dynamic body gets the engine's gyroscopic terms, every dynamic body is moved by the
  /// engine's step (none flies free) but the swept spheres, which move by the same swept contacts
  /// in both modes, their partners found through the engine's own tree broadphase. The results are
  /// the same either way; tests compare the two.
  static void SetThoroughBookkeeping(bool on);
  /// Colliders currently in the simulation (active, enabled).
  int colliderCount() const;
  /// Of those, the kinematic trigger boxes tested directly against the static boxes they can meet,
  /// outside the engine's world (see the bookkeeping above).
  int directColliderCount() const;
  /// Of those, the dynamic bodies flown outside the engine's step in the last step because nothing
  /// they may meet was near (see the bookkeeping above).
  int freeFlightCount() const;
  /// Of those, the solid spheres that neither turn, fall nor slow down, moved in the last step by
  /// the system's own swept contacts against the boxes they meet rather than by the engine's step.
  int sweptBodyCount() const;
  /// Pairs touching at the end of the last step.
  int touchingPairCount() const;
  /// Blocks the physics engine has taken from the heap up to now, in all worlds (freed blocks are
  /// reused, so this stops growing once play reaches a steady state).
  static uint64_t engineHeapAllocations();

  /// A watched field of the collider in `slot` (or of its body) was written.
  void FieldsChanged(int slot);

  // Registration, called by the components' hooks.
  void Register(Collider* c);
  void Unregister(Collider* c);
  void Forget(Collider* c);
  void Register(Rigidbody* rb);
  void Unregister(Rigidbody* rb);
  void Forget(Rigidbody* rb);

  struct Impl;

 private:
  friend class Rigidbody;
  friend class Collider;
  bool QueryTriggers(QueryTriggerInteraction q) const {
    return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);
  }
  Vector3 gravity_{0.0f, -9.81f, 0.0f};
  uint32_t layerMatrix_[LayerMask::kLayerCount];
  Impl* impl_;
};
