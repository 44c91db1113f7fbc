/*
 * Keeps a hierarchy of objects with components, and drives it and the world's systems one frame at
 * a time from Tick. The world owns the objects, while the hierarchy, the hook lists and the
 * scheduled calls hold raw pointers into them. Destruction therefore has two stages: DestroyNow
 * runs the closing hooks and marks things dead, and FlushDestroyed later unlinks the pointers and
 * frees the memory. Hooks may switch, add or destroy objects while lists are being walked, so much
 * of the code works on copies or defers its changes. Time and Application answer for the current
 * world, which is set by creating or ticking one.
 */
#include "engine/engine.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>

#include <iterator>
#include <limits>
#include <span>

#include <ifaddrs.h>
#include <sys/stat.h>
#include <net/if.h>

namespace {
// Real seconds the program's frames have lasted, summed over every world: headless runs, which feed
// frames of simulated real time, see the same clock as a window would.
double g_realSeconds = 0.0;
// Source of World::objectsVersion values, shared by every world so that none is ever handed out twice.
uint64_t g_objectsVersions = 0;
// Source of World::fixedStepSerial values, shared by every world for the same reason.
uint64_t g_fixedStepSerials = 0;

// Radians per degree: Euler multiplies by it and ToEuler divides by it.
constexpr float kDeg = 3.14159265358979323846f / 180.0f;

// Brings an angle into [0, 360): -90 becomes 270 and 725 becomes 5. Values within about 1e-4 of
// 360 snap to 0, because rounding noise such as -0.00001 would otherwise come out as a full turn.
float Wrap360(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0.0f) a += 360.0f;
  if (a >= 360.0f - 1e-4f) a = 0.0f;
  return a;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Rotations

Quaternion Quat::Identity() { return Quaternion(1.0f, 0.0f, 0.0f, 0.0f); }

Quaternion Quat::Euler(const Vector3& d) {
  const Quaternion qx = glm::angleAxis(d.x * kDeg, Vector3(1, 0, 0));
  const Quaternion qy = glm::angleAxis(d.y * kDeg, Vector3(0, 1, 0));
  const Quaternion qz = glm::angleAxis(d.z * kDeg, Vector3(0, 0, 1));
  // Z first, then X, then Y: the rightmost factor applies first.
  return glm::normalize(qy * qx * qz);
}

Vector3 Quat::ToEuler(const Quaternion& qIn) {
  const Quaternion q = glm::normalize(qIn);
  // R = Ry * Rx * Rz gives R12 = -sin x, R02 / R22 = tan y and R10 / R11 = tan z (row, column).
  const glm::mat3 m = glm::mat3_cast(q);  // column-major: m[col][row]
  const float r12 = m[2][1];
  // Rounding can push the element slightly past 1, where asin would give NaN.
  float x = std::asin(std::clamp(-r12, -1.0f, 1.0f));
  float y, z;
  // 0.9999 is the sine of about 89.2 degrees. Both atan2 pairs below scale with cos x, so closer
  // to the pole they shrink towards zero and stop giving usable angles.
  if (std::fabs(r12) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock (pitch of +-90): fold the roll into the yaw.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  return Vector3(Wrap360(x / kDeg), Wrap360(y / kDeg), Wrap360(z / kDeg));
}

Quaternion Quat::LookRotation(const Vector3& forward, const Vector3& up) {
  const float len = glm::length(forward);
  // A zero direction has no rotation to give, so the result is the identity.
  if (len < 1e-6f) return Identity();
  const Vector3 f = forward / len;
  // With up = y and forward = z this gives x, and the second cross product gives y again, so the
  // three columns form a proper rotation.
  Vector3 r = glm::cross(up, f);
  // An up parallel to forward makes the cross product vanish. World y replaces it, or world x when
  // forward itself is nearly vertical.
  if (glm::length(r) < 1e-6f) r = glm::cross(std::fabs(f.y) < 0.99f ? Vector3(0, 1, 0) : Vector3(1, 0, 0), f);
  r = glm::normalize(r);
  // Computed anew because the given up need not be perpendicular to forward.
  const Vector3 u = glm::cross(f, r);
  glm::mat3 m(1.0f);
  m[0] = r;  // columns: right, up, forward
  m[1] = u;
  m[2] = f;
  return glm::normalize(glm::quat_cast(m));
}

// ---------------------------------------------------------------------------------------------
// Transform

void Transform::SetLocalPosition(const Vector3& p) {
  localPosition_ = p;
  Touch();
}
void Transform::SetLocalRotation(const Quaternion& q) {
  // Normalised on the way in, so that many small Rotate calls do not let the length drift away
  // from 1.
  localRotation_ = glm::normalize(q);
  Touch();
}
void Transform::SetLocalScale(const Vector3& s) {
  localScale_ = s;
  Touch();
}

// Scale applies first, then rotation, then translation, then the same for each ancestor. Nothing
// is cached here: the whole parent chain is multiplied on every call.
Matrix4x4 Transform::localToWorldMatrix() const {
  Matrix4x4 m = glm::translate(Matrix4x4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                glm::scale(Matrix4x4(1.0f), localScale_);
  return parent_ ? parent_->localToWorldMatrix() * m : m;
}

// Needs a parent: parent_ is read without a test, as it is in the two UnderParent setters below.
Quaternion Transform::RotationUnderParent() const { return glm::normalize(parent_->rotation() * localRotation_); }

// Multiplies axis by axis and ignores rotations, so under a rotated parent with uneven scale the
// result is only an approximation.
Vector3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

void Transform::SetPositionUnderParent(const Vector3& p) { SetLocalPosition(parent_->InverseTransformPoint(p)); }

// The world rotation is parent * local, so the local one is the parent's inverse times q.
void Transform::SetRotationUnderParent(const Quaternion& q) { SetLocalRotation(glm::inverse(parent_->rotation()) * q); }

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  SetPosition(p);
  SetRotation(q);
}

Vector3 Transform::forward() const { return rotation() * Vector3(0, 0, 1); }
Vector3 Transform::right() const { return rotation() * Vector3(1, 0, 0); }
Vector3 Transform::up() const { return rotation() * Vector3(0, 1, 0); }

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
  const Vector3 d = target - position();
  if (glm::length(d) < 1e-6f) return;
  SetRotation(Quat::LookRotation(d, worldUp));
}

void Transform::Rotate(const Vector3& e, Space relativeTo) {
  const Quaternion r = Quat::Euler(e);
  // The rightmost factor applies first: appending r turns about the object's own axes, putting it
  // in front turns about the world's.
  if (relativeTo == Space::Self) SetLocalRotation(localRotation_ * r);
  else SetRotation(r * rotation());
}

void Transform::Translate(const Vector3& d, Space relativeTo) {
  // Moves along the object's own axes but in world units: scale is left out, so an object scaled
  // by 2 still moves by the length of d.
  if (relativeTo == Space::Self) SetPosition(position() + rotation() * d);
  else SetPosition(position() + d);
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
  const Vector3 p = localPosition_ + localRotation_ * (localScale_ * local);
  return parent_ ? parent_->TransformPoint(p) : p;
}

// Undoes TransformPoint from the root downwards: ancestors first, then translation, rotation and
// scale. Without rotation, at x = 5 with scale 2, a world x of 7 becomes (7 - 5) / 2 = 1.
Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
  const Vector3 pp = parent_ ? parent_->InverseTransformPoint(world) : world;
  const Vector3 unrot = glm::inverse(localRotation_) * (pp - localPosition_);
  // An axis scaled to zero cannot be inverted; it gives 0 rather than infinity or NaN.
  auto safeDiv = [](float a, float b) { return std::fabs(b) < 1e-12f ? 0.0f : a / b; };
  return Vector3(safeDiv(unrot.x, localScale_.x), safeDiv(unrot.y, localScale_.y), safeDiv(unrot.z, localScale_.z));
}

Vector3 Transform::TransformDirection(const Vector3& local) const { return rotation() * local; }

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_ || newParent == this) return;
  if (newParent && newParent->IsChildOf(this)) return;  // would make a cycle
  // World values go through parent_, so they must be read before the links change.
  const Vector3 wp = position();
  const Quaternion wr = rotation();
  const Vector3 ws = lossyScale();
  // PropagateActive compares against the state before the move, and RefreshChainActive is about to
  // overwrite it.
  const bool wasActive = gameObject->activeInHierarchy();
  World* w = gameObject->world();
  // A transform is listed either among its parent's children or, through its object, among the
  // world's roots. It has to leave the one before it joins the other.
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  } else if (w) {
    auto& roots = w->roots_;
    roots.erase(std::remove(roots.begin(), roots.end(), gameObject), roots.end());
  }
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  else if (w) w->roots_.push_back(gameObject);
  // The cached flags of the whole subtree follow the new parent before a hook can read them.
  gameObject->RefreshChainActive();
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    const Vector3 ps = parent_ ? parent_->lossyScale() : Vector3(1.0f);
    // Unlike in InverseTransformPoint, a zero parent scale leaves the world value as it is, so the
    // object's own scale is not lost.
    auto safeDiv = [](float a, float b) { return std::fabs(b) < 1e-12f ? a : a / b; };
    // Dividing by the new parent's scale keeps the size: a world scale of 2 under a parent of 4
    // becomes 0.5 locally.
    SetLocalScale(Vector3(safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)));
  }
  Touch();
  // Hooks run last, when the links and the placement are final.
  gameObject->PropagateActive(wasActive);
}

// Walks a path such as "a/b" below this transform. Siblings may share a name: if the first "a" has
// no "b", the next "a" is tried.
Transform* Transform::Find(std::string_view path) const {
  const auto slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (Transform* c : children_) {
    if (c->gameObject->name == head) {
      if (slash == std::string_view::npos) return c;
      if (Transform* t = c->Find(path.substr(slash + 1))) return t;
    }
  }
  return nullptr;
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  const auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

// A stamp to compare for equality, not an ordered count, as the sum may wrap. The large factor on
// the ancestors' versions makes it unlikely that a rise in this transform's version and a lower
// one in a new parent cancel out.
uint64_t Transform::VersionUnderParent() const {
  uint64_t v = localVersion_;
  for (const Transform* p = parent_; p; p = p->parent_) v += p->localVersion_ * 0x9E3779B97F4A7C15ull;
  return v;
}

// ---------------------------------------------------------------------------------------------
// Component

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && gameObject && gameObject->activeInHierarchy();
}

void Component::SetEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  // With the object inactive or the component not yet awoken only the flag is stored; it is read
  // when the object becomes active.
  if (!gameObject || !gameObject->activeInHierarchy() || !awoken_) return;
  if (e && !enabledCalled_) {
    // Set before the hook, so that a component which disables itself inside OnEnable still gets
    // its OnDisable.
    SetLive(true);
    OnEnable();
  } else if (!e && enabledCalled_) {
    SetLive(false);
    OnDisable();
  }
}

void Component::RegisterCall(std::string name, std::function<void()> fn) {
  const int i = FindCall(name);
  if (i >= 0) {
    // Replacing keeps the index. Scheduled calls refer to a function by index, so those already
    // waiting will run the new one.
    calls_[static_cast<size_t>(i)].fn = std::move(fn);
    return;
  }
  calls_.push_back({std::move(name), std::move(fn)});
}

int Component::FindCall(std::string_view name) const {
  for (size_t i = 0; i < calls_.size(); ++i)
    if (calls_[i].name == name) return static_cast<int>(i);
  return -1;
}

void Component::Invoke(std::string_view name, float seconds) {
  const int i = FindCall(name);
  World* w = gameObject ? gameObject->world() : nullptr;
  if (i < 0 || !w) {
    Debug::LogError(std::string("Invoke: no registered call named ") + std::string(name));
    return;
  }
  // A negative delay counts as zero. The due time is in the world's game time, so it follows the
  // time scale.
  w->ScheduleCall(this, i, w->time() + std::max(0.0f, seconds), 0.0f, false);
}

void Component::InvokeRepeating(std::string_view name, float firstDelay, float interval) {
  const int i = FindCall(name);
  World* w = gameObject ? gameObject->world() : nullptr;
  if (i < 0 || !w) {
    Debug::LogError(std::string("InvokeRepeating: no registered call named ") + std::string(name));
    return;
  }
  // An interval of zero or less does not repeat: the call runs once.
  w->ScheduleCall(this, i, w->time() + std::max(0.0f, firstDelay), interval, interval > 0.0f);
}

void Component::CancelInvoke(std::string_view name) {
  const int i = FindCall(name);
  if (i >= 0 && gameObject) gameObject->world()->CancelCalls(this, i);
}

void Component::CancelInvoke() {
  // -1 matches every call of this component.
  if (gameObject) gameObject->world()->CancelCalls(this, -1);
}

bool Component::IsInvoking(std::string_view name) const {
  const int i = FindCall(name);
  return i >= 0 && gameObject && gameObject->world()->HasCall(this, i);
}

bool Component::IsInvoking() const { return gameObject && gameObject->world()->HasCall(this, -1); }

// Sets the flag that ForEachLive tests, so a component switched off in the middle of a walk is
// skipped at once, although its list entry goes only in a later walk.
void Component::SetLive(bool live) {
  enabledCalled_ = live;
  World* w = gameObject ? gameObject->world() : nullptr;
  if (!w) return;
  if (live) w->AddLive(this);
  else w->DropLive(this);
}

// True means that the name is registered, even if its function is empty.
bool Component::SendMessage(std::string_view name) {
  const int i = FindCall(name);
  if (i < 0) return false;
  auto fn = calls_[static_cast<size_t>(i)].fn;  // the call may re-register itself
  if (fn) fn();
  return true;
}

// ---------------------------------------------------------------------------------------------
// GameObject

GameObject::GameObject(World* world, std::string n) : name(std::move(n)), world_(world), transform_(this) {}

GameObject::~GameObject() = default;

// Recomputes the cached flag that says whether this object and its ancestors are active, and hands
// a change down the tree. It runs no hooks; that is left to PropagateActive.
void GameObject::RefreshChainActive() {
  const Transform* p = transform_.parent();
  const bool chain = activeSelf_ && (!p || p->gameObject->chainActive_);
  if (chain == chainActive_) return;  // nothing below can change either
  chainActive_ = chain;
  for (Transform* ch : transform_.children()) ch->gameObject->RefreshChainActive();
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  const bool was = activeInHierarchy();
  activeSelf_ = active;
  // The whole subtree's flags are brought up to date before the first hook runs, so hooks see one
  // consistent state.
  RefreshChainActive();
  PropagateActive(was);
}

void GameObject::PropagateActive(bool wasActive) {
  const bool now = activeInHierarchy();
  // Switching an object below an inactive ancestor changes only its own flag, and no hooks are
  // due.
  if (now == wasActive) return;
  // Activation runs parents before children; deactivation too (OnDisable of the parent first).
  for (size_t i = 0; i < components_.size(); ++i) {
    // Indexed because a hook may attach a component and grow the vector; the component itself has
    // its own allocation and does not move.
    Component* c = components_[i].get();
    if (c->destroyed_) continue;
    if (now) {
      if (!c->awoken_) {
        // Set before the call, so that a nested activation from within Awake does not wake the
        // component twice.
        c->awoken_ = true;
        c->Awake();
        if (!activeInHierarchy()) return;  // Awake deactivated us
      }
      if (c->enabled_ && !c->enabledCalled_) {
        c->SetLive(true);
        c->OnEnable();
      }
    } else if (c->enabledCalled_) {
      c->SetLive(false);
      c->OnDisable();
    }
  }
  // Children change state only if their own flag is set. Hooks may re-parent, so walk a copy: on the
  // stack for the usual handful of children, since pooled objects pass here on every spawn and return.
  const std::vector<Transform*>& children = transform_.children();
  const size_t count = children.size();
  Transform* onStack[16];
  std::vector<Transform*> onHeap;
  Transform** kidsBegin = onStack;
  if (count > std::size(onStack)) {
    onHeap = children;
    kidsBegin = onHeap.data();
  } else {
    std::copy(children.begin(), children.end(), onStack);
  }
  for (Transform* ch : std::span<Transform*>(kidsBegin, count)) {
    // A hook may have moved this child to another parent since the copy was made.
    if (ch->parent() != &transform_) continue;
    GameObject* g = ch->gameObject;
    // With its own flag off, a child is inactive whatever its parent does, and so is everything
    // below it.
    if (!g->activeSelf_) continue;
    g->PropagateActive(wasActive);
  }
}

// Takes ownership and fills in the links before any hook can use them. On an active object Awake
// and OnEnable run at once; on an inactive one they wait for PropagateActive.
void GameObject::AttachComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->typeHash_ = typeid(*raw).hash_code();
  raw->gameObject = this;
  raw->transform = &transform_;
  components_.push_back(std::move(c));
  world_->RegisterComponent(raw);
  if (activeInHierarchy()) {
    raw->awoken_ = true;
    raw->Awake();
    // Tested again because Awake may have switched the object off, destroyed it, or already caused
    // the enabling.
    if (raw->enabled_ && !raw->enabledCalled_ && activeInHierarchy() && !raw->destroyed_) {
      raw->SetLive(true);
      raw->OnEnable();
    }
  }
}

// ---------------------------------------------------------------------------------------------
// World

World::World() {
  // Worlds may nest: the destructor makes the earlier world current again.
  previous_ = World::current_;
  World::current_ = this;
}

World::~World() {
  // Tear down: OnDisable and OnDestroy of every live component, then free.
  inFrame_ = false;
  // A copy, since hooks that run during the teardown may change the list of roots.
  std::vector<GameObject*> roots = roots_;
  for (GameObject* r : roots) DestroyNow(r);
  FlushDestroyed();
  // Systems go in the reverse order of their addition: a later one may lean on an earlier one.
  for (size_t i = systemOrder_.size(); i-- > 0;) {
    WorldSystem* s = systemOrder_[i];
    for (auto& slot : systemSlots_)
      if (slot.get() == s) slot.reset();
  }
  systemOrder_.clear();
  systemSlots_.clear();
  objects_.clear();
  if (World::current_ == this) World::current_ = previous_;
}

size_t World::NextSystemSlot() {
  static size_t next = 0;
  return next++;
}

void World::PutSystem(size_t slot, std::unique_ptr<WorldSystem> s) {
  // Slot numbers are counted over the whole process, so this world's table may be too short, or
  // may keep empty entries for systems it does not hold.
  if (systemSlots_.size() <= slot) systemSlots_.resize(slot + 1);
  auto& held = systemSlots_[slot];
  if (held) {
    // A replaced system leaves the frame's hooks with its storage.
    for (auto& o : systemOrder_)
      if (o == held.get()) o = s.get();
  } else {
    systemOrder_.push_back(s.get());
  }
  // Comes last because it frees the replaced system, whose address the loop above still compares.
  held = std::move(s);
}

GameObject* World::CreateGameObject(std::string name, Transform* parent) {
  auto obj = std::make_unique<GameObject>(this, std::move(name));
  GameObject* raw = obj.get();
  objects_.push_back(std::move(obj));
  objectsVersion_ = ++g_objectsVersions;
  if (parent) {
    // Linked by hand instead of through SetParent: a new object has no components, so no hooks are
    // due and only the cached chain flag has to match the parent.
    raw->transform_.parent_ = parent;
    parent->children_.push_back(&raw->transform_);
    raw->chainActive_ = parent->gameObject->chainActive_;
  } else {
    roots_.push_back(raw);
  }
  return raw;
}

void World::Destroy(GameObject* obj) {
  if (!obj || obj->destroyed_) return;
  // Outside a frame the object goes at once. Within one it is queued and keeps running until Tick
  // flushes at the end, so a hook can destroy its own object and carry on.
  if (!inFrame_) {
    DestroyNow(obj);
    FlushDestroyed();
    return;
  }
  if (std::find(pendingDestroy_.begin(), pendingDestroy_.end(), obj) == pendingDestroy_.end())
    pendingDestroy_.push_back(obj);
}

void World::DestroyImmediate(GameObject* obj) {
  if (!obj || obj->destroyed_) return;
  DestroyNow(obj);
  // The hooks have run, but within a frame the memory stays until the end, because lists being
  // walked may still point to it.
  if (!inFrame_) FlushDestroyed();
}

// Runs the closing hooks of a subtree, children before parents, and marks it dead. Links and
// memory are left to FlushDestroyed.
void World::DestroyNow(GameObject* obj) {
  if (obj->destroyed_) return;
  // Children first go down with the parent.
  std::vector<Transform*> kids = obj->transform_.children();
  for (Transform* ch : kids) DestroyNow(ch->gameObject);
  for (auto& c : obj->components_) {
    if (c->destroyed_) continue;
    // OnDisable runs only where an OnEnable is still open, and OnDestroy only after an Awake: a
    // component whose object was never active gets neither.
    if (c->enabledCalled_) {
      c->SetLive(false);
      c->OnDisable();
    }
    if (c->awoken_) c->OnDestroy();
    c->destroyed_ = true;
    CancelCalls(c.get(), -1);
    // Systems hear of each component while it is still in memory, so they can drop the pointers
    // they hold.
    ForEachSystem(WorldSystem::kComponentDestroyedHook, [&](WorldSystem* s) { s->OnComponentDestroyed(c.get()); });
  }
  ForEachSystem(WorldSystem::kObjectDestroyedHook, [&](WorldSystem* s) { s->OnObjectDestroyed(obj); });
  obj->destroyed_ = true;
  objectsVersion_ = ++g_objectsVersions;
  componentsDirty_ = true;
  // The object may already be queued by Destroy; FlushDestroyed removes duplicates.
  pendingDestroy_.push_back(obj);
}

void World::FlushDestroyed() {
  if (pendingDestroy_.empty()) return;
  std::vector<GameObject*> doomed;
  // Taken out first, because DestroyNow appends to pendingDestroy_ and would disturb a loop over
  // it.
  doomed.swap(pendingDestroy_);
  for (GameObject* g : doomed)
    if (!g->destroyed_) DestroyNow(g);
  // DestroyNow may have appended more (children); take them too.
  for (GameObject* g : pendingDestroy_) doomed.push_back(g);
  pendingDestroy_.clear();
  // Sorting by address puts duplicates side by side and lets the removals below use a binary
  // search.
  std::sort(doomed.begin(), doomed.end());
  doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
  // Unlink from the hierarchy.
  for (GameObject* g : doomed) {
    Transform& t = g->transform_;
    if (t.parent_) {
      auto& sib = t.parent_->children_;
      sib.erase(std::remove(sib.begin(), sib.end(), &t), sib.end());
      t.parent_ = nullptr;
    }
    t.children_.clear();
  }
  roots_.erase(std::remove_if(roots_.begin(), roots_.end(),
                              [&](GameObject* g) { return std::binary_search(doomed.begin(), doomed.end(), g); }),
               roots_.end());
  // From here on the raw pointers leave the component, start and hook lists; this must be finished
  // before objects_ frees what they point to.
  components_.erase(std::remove_if(components_.begin(), components_.end(), [](Component* c) { return c->destroyed_; }),
                    components_.end());
  pendingStart_.erase(
      std::remove_if(pendingStart_.begin(), pendingStart_.end(), [](Component* c) { return c->destroyed_; }),
      pendingStart_.end());
  for (auto* lists : {&hookLive_, &hookAdded_})
    for (auto& list : *lists)
      list.erase(std::remove_if(list.begin(), list.end(), [](Component* c) { return c->destroyed_; }), list.end());
  // DestroyNow cancelled the calls of the dead components, so sweeping out cancelled entries
  // removes those too.
  calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [](const ScheduledCall& c) { return !c.alive; }),
               calls_.end());
  // The unique_ptrs go last: this is where objects and their components are freed.
  objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                [&](const std::unique_ptr<GameObject>& o) {
                                  return std::binary_search(doomed.begin(), doomed.end(), o.get());
                                }),
                 objects_.end());
  componentsDirty_ = false;
}

// The first name is matched against the roots, the rest by Transform::Find. Inactive objects are
// found too.
GameObject* World::Find(std::string_view path) const {
  const auto slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (GameObject* r : roots_) {
    if (r->destroyed_ || r->name != head) continue;
    if (slash == std::string_view::npos) return r;
    if (Transform* t = r->transform_.Find(path.substr(slash + 1))) return t->gameObject;
  }
  return nullptr;
}

void World::ForEachObject(const std::function<void(GameObject*)>& fn) const {
  for (auto& o : objects_)
    if (!o->destroyed_) fn(o.get());
}

GameObject* World::FindObject(const std::function<bool(GameObject*)>& pred) const {
  for (auto& o : objects_)
    if (!o->destroyed_ && pred(o.get())) return o.get();
  return nullptr;
}

void World::RegisterComponent(Component* c) {
  // Serials rise with registration, which lets ForEachLive keep its lists in creation order.
  c->serial_ = ++componentSerial_;
  components_.push_back(c);
}

void World::ScheduleCall(Component* c, int callIndex, double due, float interval, bool repeating) {
  // The order number is handed out once, so it serves RunDueCalls both as the tie-break between
  // equal due times and as the call's identity.
  calls_.push_back({c, callIndex, due, interval, repeating, true, callOrder_++});
  // Lowered here and not raised by a cancellation: an early value merely costs RunDueCalls one
  // needless look, while a late one would delay a call.
  nextCallDue_ = std::min(nextCallDue_, due);
}

// Marks entries instead of erasing them, so that it can be used from inside a running call.
// RunDueCalls and FlushDestroyed sweep them out. A negative index matches each call of the
// component.
void World::CancelCalls(Component* c, int callIndex) {
  for (auto& s : calls_)
    if (s.alive && s.component == c && (callIndex < 0 || s.callIndex == callIndex)) s.alive = false;
}

bool World::HasCall(const Component* c, int callIndex) const {
  for (const auto& s : calls_)
    if (s.alive && s.component == c && (callIndex < 0 || s.callIndex == callIndex)) return true;
  return false;
}

void World::RunDueCalls() {
  // Due calls run in time order. A one-shot call is retired and a repeating one rescheduled before it
  // runs, so it may cancel or re-invoke itself; a call cancelled by an earlier one in the same pass
  // does not run. Calls that a running call makes already due run in a following pass of this frame.
  if (nextCallDue_ > time_ + 1e-9) return;
  // The bound keeps a call that re-invokes itself with zero delay from holding the frame for ever;
  // what is left after eight passes waits for the next frame.
  for (int pass = 0; pass < 8; ++pass) {
    // Holds copies, as a running call may schedule another and make calls_ move.
    dueScratch_.clear();
    for (const auto& s : calls_)
      if (s.alive && s.due <= time_ + 1e-9) dueScratch_.push_back(s);
    if (dueScratch_.empty()) break;
    std::sort(dueScratch_.begin(), dueScratch_.end(), [](const ScheduledCall& a, const ScheduledCall& b) {
      return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (const auto& d : dueScratch_) {
      // Looked up again by order, because an earlier call in this pass may have cancelled it.
      auto it = std::find_if(calls_.begin(), calls_.end(), [&](const ScheduledCall& s) { return s.order == d.order; });
      if (it == calls_.end() || !it->alive) continue;
      if (it->repeating) {
        // Missed beats are not made up: with an interval of 0.1, due at 1.0 and the time at 1.25,
        // the next would be 1.1, so it moves to 1.35.
        it->due += it->interval;
        if (it->due <= time_) it->due = time_ + it->interval;  // at most once per frame
      } else {
        it->alive = false;
      }
      Component* c = d.component;
      if (c->destroyed_) continue;
      auto fn = c->calls_[static_cast<size_t>(d.callIndex)].fn;  // the call may re-register itself
      if (fn) fn();
    }
    calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [](const ScheduledCall& s) { return !s.alive; }),
                 calls_.end());
  }
  // With nothing scheduled, infinity keeps the early return in force until ScheduleCall lowers it.
  nextCallDue_ = std::numeric_limits<double>::infinity();
  for (const auto& s : calls_)
    if (s.alive) nextCallDue_ = std::min(nextCallDue_, s.due);
}

// Makes room for every registered component in each list, so that switching many of them on later
// does not allocate in the middle of play.
void World::ReserveLiveLists() {
  const size_t n = components_.size();
  for (auto& list : hookLive_) list.reserve(n);
  for (auto& list : hookAdded_) list.reserve(n);
  pendingStart_.reserve(n);
  // The snapshot and the start batch may be being walked right now (this may run from a hook): they
  // grow at the next safe point, before they are filled.
  scratchWanted_ = std::max(scratchWanted_, n);
}

void World::AddLive(Component* c) {
  if (!c->started_ && !c->startQueued_) {
    // Queued once at most, even if the component is switched off and on again before its Start.
    c->startQueued_ = true;
    pendingStart_.push_back(c);
  }
  for (size_t h = 0; h < hookLive_.size(); ++h) {
    const uint8_t bit = HookBit(h);
    if ((c->unusedHooks_ & bit) || (c->inHookLists_ & bit)) continue;  // unused, or still listed
    c->inHookLists_ |= bit;
    hookAdded_[h].push_back(c);
  }
}

// Leaves the entries where they are, since a list may be being walked, and marks the hooks
// concerned; the next walk of each of them rebuilds its list.
void World::DropLive(Component* c) { hookDropped_ |= c->inHookLists_; }

template <class F>
void World::ForEachLive(uint8_t hook, F&& f) {
  // Walks a snapshot, so hooks may activate, deactivate or add components: those switched off on the
  // way are skipped, those switched on or added wait for the next phase. A component whose hook
  // turns out to be the empty base version leaves this hook's list for good.
  size_t h = 0;
  while (HookBit(h) != hook) ++h;
  auto& list = hookLive_[h];
  auto& added = hookAdded_[h];
  // Asks for started_ as well, so a hook does not run before Start. Tick runs fixed steps before
  // starts, so a new component gets its first FixedUpdate in a later frame.
  auto due = [hook](const Component* c) { return c->enabledCalled_ && c->started_ && !(c->unusedHooks_ & hook); };
  if (added.empty() && !(hookDropped_ & hook)) {
    // Nobody joined or left since the last walk: the list is the snapshot, for during the walk only
    // `added` grows (and a reserve may move the list, hence the index).
    // The components lie apart in memory and the hook of one evicts the next: fetch ahead.
    for (size_t i = 0; i < list.size(); ++i) {
      if (i + 2 < list.size()) __builtin_prefetch(list[i + 2]);
      if (Component* c = list[i]; due(c)) f(c);
    }
    return;
  }
  // Cleared before the hooks run, so that a component switched off during this walk marks the list
  // for the next one.
  hookDropped_ &= static_cast<uint8_t>(~hook);
  if (liveScratch_.capacity() < scratchWanted_) liveScratch_.reserve(scratchWanted_);
  // The snapshot: the live ones of the list and of the newcomers, merged in creation order.
  liveScratch_.clear();
  if (!added.empty()) std::sort(added.begin(), added.end(), LessSerial);
  auto keep = [&](Component* c) {
    if (c->enabledCalled_ && !(c->unusedHooks_ & hook)) {
      liveScratch_.push_back(c);
    } else {
      // Clearing the bit lets AddLive list the component again when it comes back.
      c->inHookLists_ &= static_cast<uint8_t>(~hook);
    }
  };
  // Merges two lists sorted by serial: 1, 4, 7 with newcomers 3, 9 gives 1, 3, 4, 7, 9.
  size_t a = 0;
  for (Component* c : list) {
    while (a < added.size() && LessSerial(added[a], c)) keep(added[a++]);
    keep(c);
  }
  while (a < added.size()) keep(added[a++]);
  added.clear();
  list.assign(liveScratch_.begin(), liveScratch_.end());
  for (Component* c : liveScratch_)
    if (due(c)) f(c);
}

void World::StartPending() {
  if (pendingStart_.empty()) return;
  if (startReady_.capacity() < scratchWanted_) startReady_.reserve(scratchWanted_);
  if (pendingStart_.capacity() < scratchWanted_) pendingStart_.reserve(scratchWanted_);
  // Only components that went live since the last frame are queued (see AddLive), so pooled objects
  // that wait inactive cost nothing here. One that went live and off again waits for its next turn.
  startReady_.swap(pendingStart_);
  pendingStart_.clear();
  for (Component* c : startReady_) {
    // Cleared before the tests, so that a component skipped because it is off can be queued again
    // when it returns.
    c->startQueued_ = false;
    if (c->destroyed_ || c->started_ || !c->enabledCalled_) continue;
    // Set before the call, so that switching off and on inside Start does not queue a second one.
    c->started_ = true;
    c->Start();
  }
  startReady_.clear();
}

void World::Tick(float realDt) {
  // Hooks read Time and Application through current_, so with several worlds the ticking one must
  // be current.
  World::current_ = this;
  inFrame_ = true;
  ++frameCount_;
  unscaledDeltaTime_ = realDt;
  unscaledTime_ += realDt;
  g_realSeconds += realDt;

  ForEachSystem(WorldSystem::kPlatformEventsHook, [realDt](WorldSystem* s) { s->OnPlatformEvents(realDt); });

  // The cap bounds the fixed steps that a long stall can bring into one frame; the time beyond it
  // is dropped.
  const float scaled = std::min(realDt * timeScale_, maximumDeltaTime_);
  // The remainder carries over: with a fixed step of 0.02, a frame of 0.05 runs two steps and
  // leaves 0.01 for the next.
  fixedAccumulator_ += scaled;
  inFixedStep_ = true;
  const double frameStart = time_;
  while (fixedAccumulator_ >= fixedDeltaTime_ - 1e-7) {
    fixedAccumulator_ -= fixedDeltaTime_;
    // During a fixed step Time::deltaTime() gives the step length; the frame's own value is put
    // back after the loop.
    deltaTime_ = fixedDeltaTime_;
    fixedStepSerial_ = ++g_fixedStepSerials;
    ForEachLive(Component::kFixedUpdateHook, [](Component* c) { c->FixedUpdate(); });
    ForEachSystem(WorldSystem::kFixedStepHook, [this](WorldSystem* s) { s->OnFixedStep(fixedDeltaTime_); });
  }
  inFixedStep_ = false;
  // Counted from the start of the frame, not from the fixed steps, so the remainder in the
  // accumulator does not hold the clock back.
  time_ = frameStart + scaled;
  deltaTime_ = scaled;

  // Runs before Update, so that Start precedes a component's first Update.
  StartPending();
  ForEachLive(Component::kUpdateHook, [](Component* c) { c->Update(); });
  RunDueCalls();
  ForEachSystem(WorldSystem::kTweensHook, [this, realDt](WorldSystem* s) { s->OnTweens(deltaTime_, realDt); });
  ForEachLive(Component::kLateUpdateHook, [](Component* c) { c->LateUpdate(); });
  ForEachSystem(WorldSystem::kEndOfFrameHook, [this](WorldSystem* s) { s->OnEndOfFrame(deltaTime_); });
  inFrame_ = false;
  // Destroyed objects are freed before the draw hooks, which therefore find them gone.
  FlushDestroyed();
  ForEachSystem(WorldSystem::kDrawHook, [](WorldSystem* s) { s->OnDraw(); });
}

void World::RunFor(float seconds, float frameDt) {
  // Counts game time, so the loop needs a positive frameDt and time scale, or a quit request, to
  // end.
  const double end = time_ + seconds;
  while (time_ + 1e-6 < end && !quitRequested_) Tick(frameDt);
}

void World::SendPause(bool paused) {
  // Indexed because a hook may add a component and make the list move; the same holds for the two
  // functions below.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (c->isActiveAndEnabled()) c->OnApplicationPause(paused);
  }
}

void World::SendFocus(bool focused) {
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (c->isActiveAndEnabled()) c->OnApplicationFocus(focused);
  }
}

void World::SendQuit() {
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (c->isActiveAndEnabled()) c->OnApplicationQuit();
  }
}

// ---------------------------------------------------------------------------------------------
// Time, Application

float Time::time() { return World::current_ ? static_cast<float>(World::current_->time_) : 0.0f; }
float Time::deltaTime() { return World::current_ ? World::current_->deltaTime_ : 0.0f; }
float Time::unscaledDeltaTime() { return World::current_ ? World::current_->unscaledDeltaTime_ : 0.0f; }
// Without a world, Time and Application answer with fixed defaults such as this one.
float Time::fixedDeltaTime() { return World::current_ ? World::current_->fixedDeltaTime_ : 0.02f; }
float Time::timeScale() { return World::current_ ? World::current_->timeScale_ : 1.0f; }
void Time::SetTimeScale(float s) {
  // A negative scale would run the clock backwards, so it becomes 0.
  if (World::current_) World::current_->timeScale_ = std::max(0.0f, s);
}
float Time::realtimeSinceStartup() { return static_cast<float>(g_realSeconds); }
uint64_t Time::frameCount() { return World::current_ ? World::current_->frameCount() : 0; }

void Application::Quit() {
  // Only a request: the current frame still completes, and RunFor looks at the flag before the
  // next one.
  if (World::current_) World::current_->quitRequested_ = true;
}
int Application::ScreenWidth() { return World::current_ ? World::current_->screenWidth_ : 1080; }
int Application::ScreenHeight() { return World::current_ ? World::current_->screenHeight_ : 1920; }
NetworkReachability Application::internetReachability() {
  return World::current_ ? World::current_->reachability_ : NetworkReachability::NotReachable;
}

// Reads the interface list without sending anything: one interface that is up, running and not
// loopback is enough. This shows a link, not that a server can be reached.
NetworkReachability Application::ProbeMachineNetwork() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
  bool up = false;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    // getifaddrs may list an interface without an address.
    if (!a->ifa_addr) continue;
    if ((a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) && !(a->ifa_flags & IFF_LOOPBACK)) {
      up = true;
      break;
    }
  }
  // The early break ends here as well, so the list is freed on both outcomes.
  freeifaddrs(list);
  return up ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

// ---------------------------------------------------------------------------------------------
// Debug

namespace {
struct LogState {
  std::ofstream file;
  // Borrowed: the caller's vector must outlive its use here, until SetCapture is given null.
  std::vector<std::string>* capture = nullptr;
  bool echo = true;
};
// Built on first use, so that logging also works from the initialisers of other statics.
LogState& Log() {
  static LogState s;
  return s;
}
void Write(const char* level, std::string_view msg) {
  LogState& s = Log();
  std::string line;
  line.reserve(msg.size() + 16);
  line += level;
  line += msg;
  if (s.echo) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
  if (s.file.is_open()) {
    s.file << line << '\n';
    // Flushed after every line, so that the last messages survive a crash of the program.
    s.file.flush();
  }
  // Must stay last, as it moves the line away.
  if (s.capture) s.capture->push_back(std::move(line));
}
}  // namespace

void Debug::Log(std::string_view msg) { Write("", msg); }
void Debug::LogWarning(std::string_view msg) { Write("warning: ", msg); }
void Debug::LogError(std::string_view msg) { Write("error: ", msg); }
// Closes the current log file first, so an empty path simply turns file logging off.
void Debug::SetLogFile(const std::string& path) {
  // Needs the leading colons: inside a member of Debug, plain Log would name Debug::Log.
  LogState& s = ::Log();
  if (s.file.is_open()) s.file.close();
  if (path.empty()) return;
  // Appended to only as a regular file: opening a FIFO in its place would block the game for good.
  struct stat st {};
  // A path that does not exist makes stat fail and passes through; open then creates the file.
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    std::cerr << "mergelanes: the log " << path << " is not a regular file; logging to stderr only\n";
    return;
  }
  s.file.open(path, std::ios::app);
}
void Debug::SetCapture(std::vector<std::string>* lines) { ::Log().capture = lines; }
void Debug::SetEchoToStderr(bool echo) { ::Log().echo = echo; }
