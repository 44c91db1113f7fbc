#pragma once
// Object pools: named templates, each built by a builder function, and instances that are taken out
// (Spawn) and put back (Despawn) instead of being created and destroyed during play.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/engine.h"

class Pool {
 public:
  using Builder = std::function<GameObject*(World&)>;

  Pool(World& world, std::string name);
  ~Pool();
  const std::string& name() const { return name_; }

  /// Registers a template; `preload` instances are built at once (inactive). The builder returns a new
  /// object (built active or inactive; the pool deactivates it).
  void RegisterTemplate(std::string templateName, Builder builder, int preload = 0);
  bool HasTemplate(std::string_view templateName) const;
  /// Builds inactive instances until the template holds at least `count` (out and free together),
  /// so that play up to that many at once builds nothing. Returns the number built.
  int Reserve(std::string_view templateName, int count);

  /// An active instance of the template, reusing a returned one when there is one. Null (and an error
  /// in the log) for a name the pool does not hold.
  GameObject* Spawn(std::string_view templateName);
  GameObject* Spawn(std::string_view templateName, const Vector3& position, const Quaternion& rotation);
  /// Deactivates the instance (its OnDisable hooks run), detaches it from its parent and keeps it for
  /// reuse. An object that is not out of this pool is ignored.
  void Despawn(GameObject* obj);
  /// The same after `seconds` of scaled time. A later Despawn or Spawn of the same object cancels it.
  void Despawn(GameObject* obj, float seconds);
  /// True while the instance is out of the pool and not yet returned.
  bool IsSpawned(const GameObject* obj) const;
  /// Template name of a pooled instance (empty for objects of no template of this pool).
  std::string_view TemplateOf(const GameObject* obj) const;
  int SpawnedCount(std::string_view templateName) const;
  int TotalCount(std::string_view templateName) const;

  /// Runs the delayed returns that are due at scaled time `now`.
  void ProcessDelayed(double now);

 private:
  struct Template {
    std::string name;
    Builder builder;
    std::vector<GameObject*> free;
    std::vector<GameObject*> all;
    int spawned = 0;
  };
  struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  struct Delayed {
    GameObject* obj;
    double due;
  };
  Template* FindTemplate(std::string_view n);
  GameObject* Take(std::string_view n);
  GameObject* Build(Template& t, int index);
  void CancelDelayed(GameObject* obj);

  World& world_;
  std::string name_;
  std::vector<Template> templates_;
  std::unordered_map<std::string, int, StringHash, std::equal_to<>> byName_;
  std::vector<Delayed> delayed_;  // in order of request; holds room for every instance
  uint64_t delayedEdits_ = 0;     // changes of delayed_ other than ProcessDelayed's own
  size_t instances_ = 0;
  std::vector<class ParticleSystem*> particleBuffers_;
};

/// The registry of pools of the current world.
struct Pools {
  /// Creates (or returns) the pool with this name in the current world.
  static Pool& Create(const std::string& name);
  static Pool* Find(std::string_view name);
};
