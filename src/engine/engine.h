#pragma once
// The component engine that every game script runs on: game objects with transforms and components,
// the frame loop, scaled time, named delayed calls, application notifications and the debug log.
//
// World conventions: left-handed, y up, enemies walk towards smaller z. Euler angles are in degrees and
// are applied Z, then X, then Y. `forward` is +z of the object's rotation. The GL backend converts to
// its own right-handed clip space at the view matrix; nothing above this layer ever does.
//
// One World is current at a time (World::Current()); the static facades (Time, Application, Pools,
// Physics, Input ...) speak to it. Tests build and destroy many worlds, one after another.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4x4 = glm::mat4;
/// Linear RGBA, each channel 0..1.
using Color = glm::vec4;

class World;
class GameObject;
class Component;
class Collider;
class Rigidbody;

namespace Quat {
/// Rotation from Euler angles in degrees, applied Z, then X, then Y.
Quaternion Euler(const Vector3& degrees);
inline Quaternion Euler(float x, float y, float z) { return Euler(Vector3(x, y, z)); }
/// Euler angles in degrees (each in [0, 360)) that Euler() turns back into `q`.
Vector3 ToEuler(const Quaternion& q);
/// Rotation whose forward (+z) is `forward` and whose up is as close to `up` as possible.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3(0, 1, 0));
Quaternion Identity();
}  // namespace Quat

enum class Space { Self, World };

/// Position, rotation and scale of a game object, relative to its parent.
class Transform {
 public:
  explicit Transform(GameObject* owner) : gameObject(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject* const gameObject;

  const Vector3& localPosition() const { return localPosition_; }
  const Quaternion& localRotation() const { return localRotation_; }
  const Vector3& localScale() const { return localScale_; }
  void SetLocalPosition(const Vector3& p);
  void SetLocalRotation(const Quaternion& q);
  void SetLocalScale(const Vector3& s);
  Vector3 localEulerAngles() const { return Quat::ToEuler(localRotation_); }
  void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quat::Euler(e)); }

  // Root objects (most of the field) answer from their local values without leaving the header.
  Vector3 position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }
  Quaternion rotation() const { return parent_ ? RotationUnderParent() : localRotation_; }
  Vector3 eulerAngles() const { return Quat::ToEuler(rotation()); }
  /// World scale, ignoring rotation skew.
  Vector3 lossyScale() const;
  void SetPosition(const Vector3& p) {
    if (parent_) SetPositionUnderParent(p);
    else SetLocalPosition(p);
  }
  void SetRotation(const Quaternion& q) {
    if (parent_) SetRotationUnderParent(q);
    else SetLocalRotation(q);
  }
  void SetEulerAngles(const Vector3& e) { SetRotation(Quat::Euler(e)); }
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

  Vector3 forward() const;
  Vector3 right() const;
  Vector3 up() const;
  void LookAt(const Vector3& worldTarget, const Vector3& worldUp = Vector3(0, 1, 0));
  void Rotate(const Vector3& eulerDegrees, Space relativeTo = Space::Self);
  void Translate(const Vector3& delta, Space relativeTo = Space::Self);

  Vector3 TransformPoint(const Vector3& local) const;
  Vector3 InverseTransformPoint(const Vector3& world) const;
  Vector3 TransformDirection(const Vector3& local) const;
  Matrix4x4 localToWorldMatrix() const;

  Transform* parent() const { return parent_; }
  /// Re-parents; with worldPositionStays the world pose is kept, else the local values are.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const { return children_[static_cast<size_t>(i)]; }
  const std::vector<Transform*>& children() const { return children_; }
  /// Direct child with this name, or a path "a/b/c" of names; null when absent.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* ancestor) const;
  int GetSiblingIndex() const;

  /// Bumped on every change of this transform or any ancestor's; lets systems skip unchanged poses.
  uint64_t version() const { return parent_ ? VersionUnderParent() : localVersion_; }

 private:
  friend class GameObject;
  friend class World;
  Quaternion RotationUnderParent() const;
  void SetPositionUnderParent(const Vector3& p);
  void SetRotationUnderParent(const Quaternion& q);
  uint64_t VersionUnderParent() const;
  void Touch() { ++localVersion_; }
  Vector3 localPosition_{0.0f};
  Quaternion localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vector3 localScale_{1.0f};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  uint64_t localVersion_ = 1;
};

/// One contact point of a collision, in world space.
struct ContactPoint {
  Vector3 point{0.0f};
  Vector3 normal{0.0f};
};

/// What a component receives in OnCollisionEnter: the other side of a new solid contact.
struct Collision {
  Collider* collider = nullptr;      // the other collider
  GameObject* gameObject = nullptr;  // the other collider's object
  Rigidbody* rigidbody = nullptr;    // the other side's body, if any
  Vector3 relativeVelocity{0.0f};
  ContactPoint contact;  // the first contact point
};

/// Base of every script and engine component. Hooks follow the usual component-engine lifecycle:
/// Awake when the object first becomes active, OnEnable/OnDisable on every activation change,
/// Start before the first Update, then FixedUpdate/Update/LateUpdate while active and enabled.
class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject* gameObject = nullptr;
  Transform* transform = nullptr;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool e);
  /// Enabled, and its object is active in the hierarchy.
  bool isActiveAndEnabled() const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The base versions mark the hook as unused, so the frame loop stops calling it for this component.
  virtual void Update() { unusedHooks_ |= kUpdateHook; }
  virtual void FixedUpdate() { unusedHooks_ |= kFixedUpdateHook; }
  virtual void LateUpdate() { unusedHooks_ |= kLateUpdateHook; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnTriggerEnter(Collider*) {}
  virtual void OnApplicationPause(bool) {}
  virtual void OnApplicationFocus(bool) {}
  virtual void OnApplicationQuit() {}

  // Named delayed calls on scaled time. The name must have been registered with RegisterCall;
  // an unknown name is logged as an error and ignored. Calls keep running while the object is
  // inactive and end when the component is destroyed.
  void RegisterCall(std::string name, std::function<void()> fn);
  void Invoke(std::string_view name, float seconds);
  void InvokeRepeating(std::string_view name, float firstDelay, float interval);
  void CancelInvoke(std::string_view name);
  void CancelInvoke();
  bool IsInvoking(std::string_view name) const;
  bool IsInvoking() const;
  /// Runs a registered call right now (as a message send from scene data would).
  bool SendMessage(std::string_view name);

 private:
  friend class GameObject;
  friend class World;
  int FindCall(std::string_view name) const;
  /// Records that OnEnable ran (true) or OnDisable ran (false); keeps the world's live list in step.
  void SetLive(bool live);
  static constexpr uint8_t kFixedUpdateHook = 1, kUpdateHook = 2, kLateUpdateHook = 4;
  struct NamedCall {
    std::string name;
    std::function<void()> fn;
  };
  std::vector<NamedCall> calls_;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not
  bool destroyed_ = false;
  bool startQueued_ = false;  // waiting in the world's queue for its first frame
  uint8_t unusedHooks_ = 0;
  uint8_t inHookLists_ = 0;  // per hook: held by the world's list of that hook (or waiting to join it)
  uint64_t serial_ = 0;      // creation order: the frame loop calls components in this order
  size_t typeHash_ = 0;      // typeid(*this).hash_code() once attached to an object, else 0

 protected:
  /// Marks this object as one of a family that GetComponent finds by bit (see ComponentKind); called
  /// by the family's base constructor.
  void AddKind(uint32_t bit) { kinds_ |= bit; }

 private:
  uint32_t kinds_ = 0;
};

/// The bits of the component families that GetComponent finds without a run-time type check: those
/// asked of every node on every walk of the UI tree, and the physics components, which the physics
/// system picks out of every destroyed component. Each bit belongs to one class and is set by its
/// constructor, so that its subclasses carry it too.
namespace ComponentKind {
inline constexpr uint32_t kUIWidget = 1u << 0;
inline constexpr uint32_t kUIPanel = 1u << 1;
inline constexpr uint32_t kUIBoxCollider = 1u << 2;
inline constexpr uint32_t kUIEventReceiver = 1u << 3;
inline constexpr uint32_t kRigidbody = 1u << 4;
inline constexpr uint32_t kCollider = 1u << 5;
}  // namespace ComponentKind

/// T declares a ComponentKind bit of its own (not one inherited from a base).
template <class T>
concept OwnsComponentKind = requires {
  typename T::KindOwner;
}
&&std::is_same_v<typename T::KindOwner, T>;

/// A named object in the scene with a transform and components.
class GameObject {
 public:
  GameObject(World* world, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  Transform* transform() { return &transform_; }
  const Transform* transform() const { return &transform_; }
  World* world() const { return world_; }

  bool activeSelf() const { return activeSelf_; }
  /// Active itself and every ancestor active, and not destroyed. Kept up to date by every change of
  /// an active flag or a parent, so that reading it costs no walk up the hierarchy.
  bool activeInHierarchy() const { return chainActive_ && !destroyed_; }
  void SetActive(bool active);
  bool CompareTag(std::string_view t) const { return tag == t; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AttachComponent(std::move(c));
    return raw;
  }
  /// `c` as a T, or null. A final component class is matched by its exact type, which costs far
  /// less than a cast that walks the class hierarchy (and most components asked are not a T).
  /// A class that declares a `kKind` bit (see ComponentKind) and names itself its `KindOwner` is
  /// matched by that bit, which every object of the class and of its subclasses carries from its
  /// constructor on. A subclass inherits both names, so it is matched by its own type instead.
  template <class T>
  static T* As(Component* c) {
    if constexpr (OwnsComponentKind<T>) {
      return (c->kinds_ & T::kKind) ? static_cast<T*>(c) : nullptr;
    } else if constexpr (std::is_final_v<T> && std::is_base_of_v<Component, T>) {
      // Types of different names never match; the hash of the name, taken once per attached
      // component and once per class, settles most mismatches without comparing the names.
      static const size_t hash = typeid(T).hash_code();
      if (c->typeHash_ != 0 && c->typeHash_ != hash) return nullptr;
      return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
    } else {
      return dynamic_cast<T*>(c);
    }
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = As<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (auto& c : components_)
      if (auto* t = As<T>(c.get())) out.push_back(t);
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* ch : transform_.children())
      if (T* t = ch->gameObject->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return;
    GetComponents<T>(out);
    for (Transform* ch : transform_.children()) ch->gameObject->GetComponentsInChildren<T>(out, includeInactive);
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* g = this; g; g = g->transform_.parent() ? g->transform_.parent()->gameObject : nullptr)
      if (T* t = g->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class World;
  friend class Transform;
  // Pool bookkeeping, written and read by Pool alone: game code asks the pool.
  friend class Pool;
  void* poolOwner = nullptr;
  int poolTemplate = -1;
  bool poolSpawned = false;
  bool poolDelayed = false;  // a delayed return is pending
  void AttachComponent(std::unique_ptr<Component> c);
  void PropagateActive(bool wasActive);
  /// Recomputes chainActive_ here and below, before any hook of the change runs.
  void RefreshChainActive();
  World* world_;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool chainActive_ = true;  // activeSelf_ of this object and of every ancestor
  bool destroyed_ = false;
};

/// A service attached to a world (physics, tweens, pools, input, renderer ...). The world calls its
/// hooks at fixed points of the frame (see World::Tick).
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  // As with components, the base versions mark the hook as unused, so the world stops calling it
  // for this system (an override must not call them).
  /// Start of the frame: gather platform events (input, pause, focus, quit).
  virtual void OnPlatformEvents(float /*realDt*/) { unusedHooks_ |= kPlatformEventsHook; }
  /// After FixedUpdate of every component, once per fixed step: physics step and contact callbacks.
  virtual void OnFixedStep(float /*fixedDt*/) { unusedHooks_ |= kFixedStepHook; }
  /// Tween phase: after Update and the due named calls, before LateUpdate.
  virtual void OnTweens(float /*dt*/, float /*unscaledDt*/) { unusedHooks_ |= kTweensHook; }
  /// After LateUpdate: delayed pool returns and other end-of-frame work.
  virtual void OnEndOfFrame(float /*dt*/) { unusedHooks_ |= kEndOfFrameHook; }
  /// Draw phase (play mode only).
  virtual void OnDraw() { unusedHooks_ |= kDrawHook; }
  /// An object or component is about to go away: drop every reference to it.
  virtual void OnObjectDestroyed(GameObject*) { unusedHooks_ |= kObjectDestroyedHook; }
  virtual void OnComponentDestroyed(Component*) { unusedHooks_ |= kComponentDestroyedHook; }

 private:
  friend class World;
  static constexpr uint8_t kPlatformEventsHook = 1, kFixedStepHook = 2, kTweensHook = 4, kEndOfFrameHook = 8,
                           kDrawHook = 16, kObjectDestroyedHook = 32, kComponentDestroyedHook = 64;
  uint8_t unusedHooks_ = 0;
};

/// Application-level facts and notifications.
enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

/// The scene: owns every game object, runs the frame, keeps time and the delayed calls.
class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  /// The world being ticked, or the one made last when none is: inline, since game code asks often.
  static World* Current() { return current_; }

  GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
  /// Destroys at the end of the frame (at once when called outside a frame).
  void Destroy(GameObject* obj);
  void DestroyImmediate(GameObject* obj);
  /// Root objects with this name; a path "a/b" descends. Only for set-up code and tests.
  GameObject* Find(std::string_view path) const;
  const std::vector<GameObject*>& roots() const { return roots_; }
  void ForEachObject(const std::function<void(GameObject*)>& fn) const;
  /// The first object not destroyed, in creation order, for which `pred` holds; null if none.
  GameObject* FindObject(const std::function<bool(GameObject*)>& pred) const;
  /// Changes whenever an object is created or destroyed. Its values never repeat, in this world or
  /// any other, so a look-up that scanned the objects may keep its answer while this stays the same.
  uint64_t objectsVersion() const { return objectsVersion_; }

  /// One frame of `realDt` seconds of real time; see the frame order in the implementation.
  void Tick(float realDt);
  /// Runs frames of 1/60 s until `seconds` of scaled game time have passed.
  void RunFor(float seconds, float frameDt = 1.0f / 60.0f);
  uint64_t frameCount() const { return frameCount_; }
  /// Names the fixed step under way (or the last one): a new value each step, never repeated in this
  /// world or any other, so per-step caches can tell their step from every other.
  uint64_t fixedStepSerial() const { return fixedStepSerial_; }
  /// Grows the frame's bookkeeping (the per-hook lists of live components, their snapshot, the
  /// start queue) to hold every component of the world, live or not, so that activating pooled
  /// objects never reallocates them mid-play.
  void ReserveLiveLists();

  // Time. Only the frame loop advances the clocks; callers choose the scale and the longest step.
  /// Scaled seconds since the world began.
  double time() const { return time_; }
  /// Real seconds as fed to Tick.
  double unscaledTime() const { return unscaledTime_; }
  /// Scaled seconds of this frame (fixedDeltaTime inside FixedUpdate).
  float deltaTime() const { return deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  float fixedDeltaTime() const { return fixedDeltaTime_; }
  float timeScale() const { return timeScale_; }
  /// A negative scale is taken as 0 (paused).
  void SetTimeScale(float s) { timeScale_ = s > 0.0f ? s : 0.0f; }
  /// Longest scaled step one frame may take, in seconds.
  float maximumDeltaTime() const { return maximumDeltaTime_; }
  void SetMaximumDeltaTime(float seconds) { maximumDeltaTime_ = seconds; }
  bool inFixedStep() const { return inFixedStep_; }

  // Application.
  /// Screen size in pixels, as the display (or a headless run) reports it.
  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }
  void SetScreenSize(int width, int height) {
    screenWidth_ = width;
    screenHeight_ = height;
  }
  NetworkReachability reachability() const { return reachability_; }
  void SetReachability(NetworkReachability r) { reachability_ = r; }
  /// Set by Application::Quit (or RequestQuit); the frame runners stop at the next frame.
  bool quitRequested() const { return quitRequested_; }
  void RequestQuit() { quitRequested_ = true; }
  void SendPause(bool paused);
  void SendFocus(bool focused);
  void SendQuit();

  // Systems.
  // Systems are found by a slot number per type, handed out at the first use of the type: frame code
  // asks for them often, and an index costs less than hashing the type's name.
  template <class T>
  T* GetSystem() const {
    const size_t slot = SystemSlot<T>();
    return slot < systemSlots_.size() ? static_cast<T*>(systemSlots_[slot].get()) : nullptr;
  }
  /// Adds a system of type T; one already there is replaced.
  template <class T, class... Args>
  T* AddSystem(Args&&... args) {
    auto s = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = s.get();
    PutSystem(SystemSlot<T>(), std::move(s));
    return raw;
  }
  /// The system of type T, created with its default constructor if absent.
  template <class T>
  T& System() {
    if (T* s = GetSystem<T>()) return *s;
    return *AddSystem<T>();
  }

 private:
  friend struct Time;
  friend struct Application;
  friend class GameObject;
  friend class Transform;
  friend class Component;
  static inline World* current_ = nullptr;
  // Component bookkeeping, for GameObject and Component only.
  void RegisterComponent(Component* c);
  void ScheduleCall(Component* c, int callIndex, double due, float interval, bool repeating);
  void CancelCalls(Component* c, int callIndex);  // -1: every call of c
  bool HasCall(const Component* c, int callIndex) const;
  void AddLive(Component* c);
  /// `c` went off: the hook lists that hold it drop it at their next walk.
  void DropLive(Component* c);
  void RunDueCalls();
  void FlushDestroyed();
  void DestroyNow(GameObject* obj);
  void StartPending();
  template <class F>
  void ForEachLive(uint8_t hook, F&& f);
  static constexpr uint8_t HookBit(size_t h) { return static_cast<uint8_t>(1u << h); }
  static bool LessSerial(const Component* a, const Component* b) { return a->serial_ < b->serial_; }
  static size_t NextSystemSlot();
  template <class T>
  static size_t SystemSlot() {
    static const size_t slot = NextSystemSlot();
    return slot;
  }
  void PutSystem(size_t slot, std::unique_ptr<WorldSystem> s);
  /// Calls `f` on every system, in order of addition, that has not shown the hook to be unused.
  template <class F>
  void ForEachSystem(uint8_t hook, F&& f) {
    for (size_t si = 0; si < systemOrder_.size(); ++si)
      if (WorldSystem* s = systemOrder_[si]; !(s->unusedHooks_ & hook)) f(s);
  }

  struct ScheduledCall {
    Component* component;
    int callIndex;
    double due;
    float interval;
    bool repeating;
    bool alive;
    uint64_t order;
  };
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<GameObject*> roots_;
  std::vector<Component*> components_;  // every component not yet destroyed, in creation order
  // Active, enabled components in creation order, one list per frame hook (FixedUpdate, Update,
  // LateUpdate); a component whose hook is the empty base version is not in that hook's list. The
  // lists change lazily, since pooled objects come and go all the time: one that went live joins the
  // hook's `added` list, one that went off stays where it is, and the next walk of the hook merges the
  // newcomers in and drops those no longer live.
  std::array<std::vector<Component*>, 3> hookLive_;
  std::array<std::vector<Component*>, 3> hookAdded_;
  std::vector<Component*> liveScratch_;  // the snapshot a frame phase walks
  uint8_t hookDropped_ = 0;              // per hook: a listed component went off since the list's last rebuild
  uint64_t componentSerial_ = 0;
  std::vector<Component*> pendingStart_;
  std::vector<Component*> startReady_;
  size_t scratchWanted_ = 0;  // capacity ReserveLiveLists asked of liveScratch_ and startReady_
  std::vector<GameObject*> pendingDestroy_;
  std::vector<ScheduledCall> calls_;
  std::vector<ScheduledCall> dueScratch_;
  uint64_t callOrder_ = 0;
  // No live call is due before this time (it may be earlier than the earliest: a cancelled call
  // leaves it where it was), so frames before it skip the scan of the calls.
  double nextCallDue_ = 0.0;
  bool componentsDirty_ = false;
  bool inFrame_ = false;
  double fixedAccumulator_ = 0.0;
  uint64_t frameCount_ = 0;
  uint64_t objectsVersion_ = 0;
  uint64_t fixedStepSerial_ = 0;
  std::vector<std::unique_ptr<WorldSystem>> systemSlots_;  // by SystemSlot<T>(); empty where absent
  std::vector<WorldSystem*> systemOrder_;  // in order of addition; hooks index it: a system may be added while it runs
  World* previous_ = nullptr;
  double time_ = 0.0;
  double unscaledTime_ = 0.0;
  float deltaTime_ = 0.0f;
  float unscaledDeltaTime_ = 0.0f;
  float fixedDeltaTime_ = 0.02f;
  float timeScale_ = 1.0f;
  float maximumDeltaTime_ = 1.0f / 3.0f;
  bool inFixedStep_ = false;
  int screenWidth_ = 1080;
  int screenHeight_ = 1920;
  NetworkReachability reachability_ = NetworkReachability::ReachableViaLocalAreaNetwork;
  bool quitRequested_ = false;
};

/// Time of the current world.
struct Time {
  static float time();
  static float deltaTime();
  static float unscaledDeltaTime();
  static float fixedDeltaTime();
  static float timeScale();
  static void SetTimeScale(float s);
  /// Real seconds since the program started, as the sum of every frame's real duration (so a headless
  /// run of simulated frames reads the time a window would have shown).
  static float realtimeSinceStartup();
  static uint64_t frameCount();
};

struct Application {
  static void Quit();
  static int ScreenWidth();
  static int ScreenHeight();
  static NetworkReachability internetReachability();
  /// Real check of the machine: any non-loopback network interface up.
  static NetworkReachability ProbeMachineNetwork();
};

/// The debug log: stderr and log.txt in the save dir; tests can capture the lines.
struct Debug {
  static void Log(std::string_view msg);
  static void LogWarning(std::string_view msg);
  static void LogError(std::string_view msg);
  /// Opens (appends to) the log file; empty path closes it.
  static void SetLogFile(const std::string& path);
  /// While set, every line is also appended here (tests). Pass null to stop.
  static void SetCapture(std::vector<std::string>* lines);
  /// When false, nothing is written to stderr (tests that expect errors).
  static void SetEchoToStderr(bool echo);
};
