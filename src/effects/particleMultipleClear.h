#pragma once
// Returns a pooled effect object to the pool as soon as its particle effects have all died out.

#include <optional>
#include <vector>

#include "engine/engine.h"

class ParticleSystem;

class particleMultipleClear final : public Component {
 public:
  /// Returned instead of this object when set.
  GameObject* objDelObj = nullptr;
  /// The effects watched: this object's own effect, else those of its direct children. Built once
  /// and kept across returns to the pool.
  std::optional<std::vector<ParticleSystem*>> lstPs;

  void OnEnable() override;
  void Start() override;
  /// After every Update: returns the object once no watched effect is alive (at once when there is
  /// none at all).
  void LateUpdate() override;
  /// Builds the watched list now, if it is not built yet: pool builders call it once the effects are
  /// in place, so that the first spawn allocates nothing.
  void BuildList();
};
