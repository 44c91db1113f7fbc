/*
 * Keeps built objects in a free list per template and hands them out again. Take pops an instance,
 * or has Build make one when the list is empty, and Despawn deactivates it and pushes it back.
 * Flags stored on the object itself (poolSpawned, poolDelayed) decide whether a return or a cancel
 * takes effect. Timed returns wait in delayed_ until the registry runs ProcessDelayed at the end
 * of the frame.
 */
#include "engine/pool.h"

#include <algorithm>

#include "engine/particles.h"
#include "engine/physics.h"

namespace {
/// Per-world registry of pools, kept as a world system so that pools die with their world.
class PoolRegistry : public WorldSystem {
 public:
  // Held by pointer, so a Pool keeps its address when the vector grows: instances store it in
  // poolOwner and callers keep references.
  std::vector<std::unique_ptr<Pool>> pools;
  void OnEndOfFrame(float) override {
    World* w = World::Current();
    for (auto& p : pools) p->ProcessDelayed(w ? w->time() : 0.0);
  }
};
}  // namespace

Pool::Pool(World& world, std::string name) : world_(world), name_(std::move(name)) {}
Pool::~Pool() = default;

void Pool::RegisterTemplate(std::string templateName, Builder builder, int preload) {
  if (FindTemplate(templateName)) {
    Debug::LogError("Pool " + name_ + ": template registered twice: " + templateName);
    return;
  }
  const int index = static_cast<int>(templates_.size());
  // The name is copied here before the next line moves it away. The map holds an index, not a
  // pointer, because templates_ may reallocate.
  byName_.emplace(templateName, index);
  templates_.push_back({std::move(templateName), std::move(builder), {}, {}, 0});
  for (int i = 0; i < preload; ++i) {
    GameObject* g = Build(templates_.back(), index);
    if (g) templates_.back().free.push_back(g);
  }
}

bool Pool::HasTemplate(std::string_view n) const { return byName_.find(n) != byName_.end(); }

int Pool::Reserve(std::string_view n, int count) {
  Template* t = FindTemplate(n);
  if (!t) {
    Debug::LogError("Pool " + name_ + ": no template named " + std::string(n));
    return 0;
  }
  const int index = static_cast<int>(t - templates_.data());
  int built = 0;
  // Counts instances that are out as well: with 4 out and 3 free, a count of 10 builds 3.
  while (static_cast<int>(t->all.size()) < count) {
    GameObject* g = Build(*t, index);
    if (!g) break;
    t->free.push_back(g);
    ++built;
  }
  if (built > 0) {
    world_.ReserveLiveLists();
    world_.System<PhysicsSystem>().ReserveForBodies();
  }
  return built;
}

Pool::Template* Pool::FindTemplate(std::string_view n) {
  auto it = byName_.find(n);
  return it == byName_.end() ? nullptr : &templates_[static_cast<size_t>(it->second)];
}

GameObject* Pool::Build(Template& t, int index) {
  GameObject* g = t.builder ? t.builder(world_) : nullptr;
  if (!g) {
    Debug::LogError("Pool " + name_ + ": builder of " + t.name + " made nothing");
    return nullptr;
  }
  g->SetActive(false);
  // Particle buffers are sized now, so that an instance's first spawn allocates nothing.
  particleBuffers_.clear();
  g->GetComponentsInChildren<ParticleSystem>(particleBuffers_, true);
  for (ParticleSystem* ps : particleBuffers_) ps->ReserveBuffers();
  world_.System<PhysicsSystem>().PrepareBodies(g);
  g->poolOwner = this;
  g->poolTemplate = index;
  g->poolSpawned = false;
  g->poolDelayed = false;
  t.all.push_back(g);
  // Room for every instance in the free list and the delayed returns, so that no return allocates.
  t.free.reserve(t.all.capacity());
  ++instances_;
  // Doubling keeps repeated builds from reallocating each time: the 9th instance at capacity 8
  // reserves max(9, 16) = 16.
  if (delayed_.capacity() < instances_) delayed_.reserve(std::max(instances_, 2 * delayed_.capacity()));
  return g;
}

void Pool::CancelDelayed(GameObject* obj) {
  // The flag spares the search through the list when nothing is pending.
  if (!obj->poolDelayed) return;
  obj->poolDelayed = false;
  ++delayedEdits_;
  delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(), [&](const Delayed& d) { return d.obj == obj; }),
                 delayed_.end());
}

GameObject* Pool::Take(std::string_view n) {
  Template* t = FindTemplate(n);
  if (!t) {
    Debug::LogError("Pool " + name_ + ": no template named " + std::string(n));
    return nullptr;
  }
  GameObject* g = nullptr;
  if (!t->free.empty()) {
    // The most recently returned instance goes out first.
    g = t->free.back();
    t->free.pop_back();
  } else {
    g = Build(*t, static_cast<int>(t - templates_.data()));
    if (!g) return nullptr;
  }
  // A spawn cancels a pending delayed return of the same instance.
  CancelDelayed(g);
  // Set before the caller activates the object, so OnEnable hooks already see it as spawned.
  g->poolSpawned = true;
  ++t->spawned;
  return g;
}

GameObject* Pool::Spawn(std::string_view n) {
  GameObject* g = Take(n);
  if (g) g->SetActive(true);
  return g;
}

GameObject* Pool::Spawn(std::string_view n, const Vector3& position, const Quaternion& rotation) {
  // Placed before activation, so OnEnable hooks see the final pose.
  GameObject* g = Take(n);
  if (!g) return nullptr;
  g->transform()->SetPositionAndRotation(position, rotation);
  g->SetActive(true);
  return g;
}

void Pool::Despawn(GameObject* obj) {
  // A second return must stop here, or the instance would enter the free list twice and be handed
  // out to two users.
  if (!obj || obj->poolOwner != this || !obj->poolSpawned) return;
  Template& t = templates_[static_cast<size_t>(obj->poolTemplate)];
  // Cleared before the hooks run, so an OnDisable hook that returns the object again is ignored.
  obj->poolSpawned = false;
  --t.spawned;
  CancelDelayed(obj);
  obj->SetActive(false);
  if (obj->transform()->parent()) obj->transform()->SetParent(nullptr, true);
  // Pushed last, so a Spawn made by a hook above cannot take this instance while it is still being
  // put away.
  t.free.push_back(obj);
}

void Pool::Despawn(GameObject* obj, float seconds) {
  if (!obj || obj->poolOwner != this || !obj->poolSpawned) return;
  if (seconds <= 0.0f) {
    Despawn(obj);
    return;
  }
  ++delayedEdits_;
  if (obj->poolDelayed) {
    for (auto& d : delayed_)
      if (d.obj == obj) {
        // A repeated request replaces the due time, sooner or later, and keeps its place in the
        // list: asked at time 10 for 2 seconds and at 11 for 5, it is due at 16.
        d.due = world_.time() + seconds;
        return;
      }
  }
  obj->poolDelayed = true;
  delayed_.push_back({obj, world_.time() + seconds});
}

void Pool::ProcessDelayed(double now) {
  // Due returns go in the order they were asked for. The hooks of a return may ask for, move or
  // cancel others: then the scan starts over, since one passed over may have become due.
  for (size_t i = 0; i < delayed_.size();) {
    // The small tolerance lets a return through when rounding leaves its due time just above now.
    if (delayed_[i].due <= now + 1e-9) {
      GameObject* g = delayed_[i].obj;
      // Removed and unflagged before Despawn, whose CancelDelayed then finds nothing to do and
      // leaves delayedEdits_ alone. A changed count therefore comes from a hook. Without a change,
      // i stays put, as the next entry has moved into this slot.
      delayed_.erase(delayed_.begin() + static_cast<long>(i));
      g->poolDelayed = false;
      const uint64_t edits = delayedEdits_;
      Despawn(g);
      if (delayedEdits_ != edits) i = 0;
    } else {
      ++i;
    }
  }
}

bool Pool::IsSpawned(const GameObject* obj) const { return obj && obj->poolOwner == this && obj->poolSpawned; }

std::string_view Pool::TemplateOf(const GameObject* obj) const {
  if (!obj || obj->poolOwner != this) return {};
  // The view points into the template's own string, so registering another template may invalidate
  // it.
  return templates_[static_cast<size_t>(obj->poolTemplate)].name;
}

int Pool::SpawnedCount(std::string_view n) const {
  auto it = byName_.find(n);
  return it == byName_.end() ? 0 : templates_[static_cast<size_t>(it->second)].spawned;
}

int Pool::TotalCount(std::string_view n) const {
  auto it = byName_.find(n);
  return it == byName_.end() ? 0 : static_cast<int>(templates_[static_cast<size_t>(it->second)].all.size());
}

Pool& Pools::Create(const std::string& name) {
  World* w = World::Current();
  auto& reg = w->System<PoolRegistry>();
  for (auto& p : reg.pools)
    if (p->name() == name) return *p;
  reg.pools.push_back(std::make_unique<Pool>(*w, name));
  return *reg.pools.back();
}

Pool* Pools::Find(std::string_view name) {
  World* w = World::Current();
  if (!w) return nullptr;
  auto* reg = w->GetSystem<PoolRegistry>();
  if (!reg) return nullptr;
  for (auto& p : reg->pools)
    if (p->name() == name) return p.get();
  return nullptr;
}
