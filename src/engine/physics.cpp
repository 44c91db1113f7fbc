/*
 * Computes points along rays, keeps the process's table of layer names, and forwards the static
 * physics calls to the current world's PhysicsSystem. The forwarding calls look the system up
 * afresh each time, so they follow whichever world is current at that moment. Without a current
 * world, setters do nothing, queries report no hit and getters return fixed defaults. The layer
 * table belongs to no world, so names can be registered and looked up before one exists.
 */
#include "engine/physics.h"

#include <array>
#include <cmath>
#include <string>

// ---------------------------------------------------------------------------------------------
// Ray

Vector3 Ray::GetPoint(float distance) const {
  // The direction may have any length, so distance is divided by it: direction (0, 0, 2) with
  // distance 3 scales by 1.5 and lands 3 units along z. A zero direction has no heading and would
  // divide by zero, so the origin is returned instead.
  const float len = glm::length(direction);
  if (len <= 0.0f) return origin;
  return origin + direction * (distance / len);
}

// ---------------------------------------------------------------------------------------------
// Named layers: one table for the whole process, like the layer settings of a project.

namespace {

std::array<std::string, LayerMask::kLayerCount>& LayerNames() {
  // Built on the first call, so code that runs during static initialisation can already use the
  // table. Slots left out here, such as 3, hold an empty string, which marks a layer as unnamed.
  static std::array<std::string, LayerMask::kLayerCount> names = [] {
    std::array<std::string, LayerMask::kLayerCount> n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
  }();
  return names;
}

// Null when no world is current, so callers must test the result. Because the system is created on
// first use, even a getter can bring it into being.
PhysicsSystem* CurrentPhysics() {
  World* w = World::Current();
  if (!w) return nullptr;
  return &w->System<PhysicsSystem>();
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  // Unnamed slots are empty strings, so without this test an empty name would match the first of
  // them.
  if (name.empty()) return -1;
  const auto& names = LayerNames();
  for (int i = 0; i < kLayerCount; ++i)
    if (names[static_cast<size_t>(i)] == name) return i;
  return -1;
}

std::string_view LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer >= kLayerCount) return {};
  // The view points into the table rather than at a copy. Register writes only to empty slots, so
  // the view of a named layer keeps its text.
  return LayerNames()[static_cast<size_t>(layer)];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  uint32_t mask = 0;
  for (std::string_view n : names) {
    const int layer = NameToLayer(n);
    // Skipping -1 matters, since a negative shift is undefined. "Default" and "Water" give 1 | 16
    // = 17; layer 31 sets the sign bit, so a valid mask can be negative.
    if (layer >= 0) mask |= 1u << layer;
  }
  return static_cast<int>(mask);
}

int LayerMask::Register(std::string_view name, int layer) {
  auto& names = LayerNames();
  if (name.empty()) {
    Debug::LogError("LayerMask::Register: a layer needs a name");
    return -1;
  }
  const int existing = NameToLayer(name);
  // With no index asked for, registering a known name again returns its existing index, so
  // repeated set-up is harmless.
  if (layer < 0) {
    if (existing >= 0) return existing;
    // The search never hands out 0 to 7; the unnamed ones among them can be taken only by asking
    // for the index.
    for (int i = 8; i < kLayerCount; ++i) {
      if (names[static_cast<size_t>(i)].empty()) {
        names[static_cast<size_t>(i)] = std::string(name);
        return i;
      }
    }
    Debug::LogError("LayerMask::Register: no free layer for \"" + std::string(name) + "\"");
    return -1;
  }
  if (layer >= kLayerCount) {
    Debug::LogError("LayerMask::Register: layer " + std::to_string(layer) + " for \"" + std::string(name) +
                    "\" is out of range 0..31");
    return -1;
  }
  std::string& slot = names[static_cast<size_t>(layer)];
  if (slot == name) return layer;
  // A named slot is never renamed and a name never gets a second index. With the presets, "Enemy"
  // at 4 is refused because "Water" holds it, and "Water" at 9 is refused because it already
  // belongs to 4.
  if (!slot.empty() || (existing >= 0 && existing != layer)) {
    Debug::LogError("LayerMask::Register: cannot name layer " + std::to_string(layer) + " \"" + std::string(name) +
                    "\": " +
                    (!slot.empty() ? "it is already \"" + slot + "\""
                                   : "the name already belongs to layer " + std::to_string(existing)));
    return -1;
  }
  slot = std::string(name);
  return layer;
}

// ---------------------------------------------------------------------------------------------
// Physics facade: the current world's system.

Vector3 Physics::gravity() {
  PhysicsSystem* p = CurrentPhysics();
  // The fallback equals the gravity a new system starts with.
  return p ? p->gravity() : Vector3(0.0f, -9.81f, 0.0f);
}

void Physics::SetGravity(const Vector3& g) {
  if (PhysicsSystem* p = CurrentPhysics()) p->SetGravity(g);
}

bool Physics::queriesHitTriggers() {
  PhysicsSystem* p = CurrentPhysics();
  return p ? p->queriesHitTriggers : true;
}

void Physics::SetQueriesHitTriggers(bool hit) {
  if (PhysicsSystem* p = CurrentPhysics()) p->queriesHitTriggers = hit;
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  if (PhysicsSystem* p = CurrentPhysics()) p->IgnoreLayerCollision(layer1, layer2, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
  PhysicsSystem* p = CurrentPhysics();
  return p ? p->GetIgnoreLayerCollision(layer1, layer2) : false;
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction queryTriggers) {
  return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, queryTriggers);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction queryTriggers) {
  PhysicsSystem* p = CurrentPhysics();
  return p && p->Raycast(origin, direction, hit, maxDistance, layerMask, queryTriggers);
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction queryTriggers) {
  // The caller wants only yes or no, so the hit details go into a local and are dropped.
  RaycastHit hit;
  return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, queryTriggers);
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, int layerMask,
                       QueryTriggerInteraction queryTriggers) {
  PhysicsSystem* p = CurrentPhysics();
  return p && p->Linecast(start, end, hit, layerMask, queryTriggers);
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, int layerMask, QueryTriggerInteraction queryTriggers) {
  RaycastHit hit;
  return Linecast(start, end, hit, layerMask, queryTriggers);
}

bool Physics::CheckBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation, int layerMask,
                       QueryTriggerInteraction queryTriggers) {
  PhysicsSystem* p = CurrentPhysics();
  // With no result list and stopAtFirst set, one overlap is enough to answer.
  return p && p->OverlapBox(center, halfExtents, orientation, layerMask, queryTriggers, nullptr, true) > 0;
}

int Physics::OverlapBox(const Vector3& center, const Vector3& halfExtents, std::vector<Collider*>& results,
                        const Quaternion& orientation, int layerMask, QueryTriggerInteraction queryTriggers) {
  // Cleared before the world lookup, so colliders from an earlier call don't linger when there is
  // no world.
  results.clear();
  PhysicsSystem* p = CurrentPhysics();
  return p ? p->OverlapBox(center, halfExtents, orientation, layerMask, queryTriggers, &results, false) : 0;
}

bool Physics::CheckSphere(const Vector3& position, float radius, int layerMask, QueryTriggerInteraction queryTriggers) {
  PhysicsSystem* p = CurrentPhysics();
  return p && p->OverlapSphere(position, radius, layerMask, queryTriggers, nullptr, true) > 0;
}

void Physics::SyncTransforms() {
  if (PhysicsSystem* p = CurrentPhysics()) p->SyncTransforms();
}
