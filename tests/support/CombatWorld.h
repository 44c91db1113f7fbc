#pragma once
// The real play scene for combat tests, with the waves held back: a test sends the waves, spawns the
// enemies and fires the bullets it needs, then runs frames or physics steps.

#include <cstdint>
#include <memory>
#include <string>

#include "combat/Enemy.h"
#include "engine/engine.h"
#include "platform/headless/MemorySaveStore.h"
#include "support/PlayWorld.h"

class Bullet;
class Pool;

namespace combattest {

/// x of lane i in the scene data.
float LaneX(int lane);

class CombatWorld {
 public:
  explicit CombatWorld(uint64_t seed = 1);
  World& world() { return play_->world(); }
  testsupport::PlayWorld& play() { return *play_; }
  Pool& pool();
  MemorySaveStore& store() { return store_; }

  /// An enemy of the pool item `name` standing still in `lane` at z, with this health, in its lane
  /// list as the spawner would put it.
  Enemy* SpawnEnemy(const std::string& name, int lane, int64_t health, float z = 40.0f);
  /// A bullet of tower level `level` launched from `pos` along the yaw (degrees; 0 is +z).
  Bullet* Fire(int level, const Vector3& pos, float yawDegrees, int64_t power);
  /// Physics steps of 0.02 s (one frame each).
  void Steps(int n);
  void Run(float seconds) { play_->Run(seconds); }
  int Out(const std::string& name);

 private:
  MemorySaveStore store_;
  std::unique_ptr<testsupport::PlayWorld> play_;
};

}  // namespace combattest
