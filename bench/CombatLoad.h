#pragma once
// A play scene under a chosen combat load, built directly: towers of given levels on the firing
// bases (from the save store, as a returning player would have them), the lanes kept filled with
// enemies standing at their places (refilled as they die, so the load stays constant), the waves and
// everything else running as in play. Headless: nothing is drawn and particles only age.

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/BoardTargets.h"
#include "board/HebingRect.h"
#include "combat/Enemy.h"
#include "combat/Tower.h"
#include "core/EventsMgr.h"
#include "core/PlayDatas.h"
#include "core/PoolNames.h"
#include "core/PoolsManager.h"
#include "platform/engine.h"
#include "platform/headless/MemorySaveStore.h"
#include "platform/input.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/pool.h"
#include "platform/random.h"
#include "platform/savestore.h"
#include "scene/SceneBuilder.h"
#include "scene/SceneData.h"

namespace benchload {

inline const SceneData& Assets() {
  static const SceneData data = SceneData::Load(FindAssetsDir("/proc/self/exe"));
  return data;
}

struct Load {
  /// Tower level index on each base, -1 for none.
  std::vector<int32_t> bases;
  bool doubleSpeed = false;
  /// Enemies kept standing in each lane (0..8) and the share of them that one shot kills.
  int perLane = 0;
  int weakPercent = 50;
};

class CombatLoad {
 public:
  explicit CombatLoad(const Load& load) : load_(load) {
    Debug::SetEchoToStderr(false);
    Random::InitState(11);
    store_.SaveIntList("HebingTowerIndex", std::vector<int32_t>(10, -1));
    store_.SaveIntList("DizuoTowerIndex", load.bases);
    store_.SaveBool("Guide", true);
    SaveStores::SetCurrent(&store_);
    EventsMgr::ResetForTests();
    ParticleSimulator::SetVisualSimulation(false);
    world_ = std::make_unique<World>();
    world_->System<InputSystem>().SetBackend(&input_);
    BuildPlayScene(*world_, Assets());
    world_->Tick(kFrame);
    world_->Tick(kFrame);
    if (load.doubleSpeed) {
      PlayDatas::bIsDoubleSpeed = true;
      for (int i = 0; i < 5; ++i)
        if (HebingRect* b = BoardTargets::Base(i))
          if (b->tranInTower)
            if (Tower* t = b->tranInTower->GetComponent<Tower>()) t->SetTowerDoubleSpeed();
    }
    // Enemies strong enough to take many shots of the strongest tower on the bases.
    int best = 0;
    for (int32_t l : load.bases) best = std::max(best, static_cast<int>(l));
    strong_ = PlayDatas::lTowerPower[best] * 40;
    Refill();
  }
  ~CombatLoad() {
    world_.reset();
    SaveStores::SetCurrent(nullptr);
    EventsMgr::ResetForTests();
    ParticleSimulator::SetVisualSimulation(true);
    Debug::SetEchoToStderr(true);
  }

  World& world() { return *world_; }

  /// One 60 Hz frame of the game, then the lanes are topped up.
  void Frame() {
    world_->Tick(kFrame);
    Refill();
  }

  void Refill() {
    PlayDatas* play = PlayDatas::_instance;
    Pool* pool = PoolsManager::POOL_OBJS;
    for (int lane = 0; lane < 8; ++lane) {
      auto& list = play->lstTranLine[static_cast<size_t>(lane)];
      while (static_cast<int>(list.size()) < load_.perLane) {
        const int slot = static_cast<int>(list.size());
        const float x = -7.0f + 2.0f * static_cast<float>(lane);
        const float z = 16.0f + 5.5f * static_cast<float>(slot);
        GameObject* g = pool->Spawn(PoolNames::Enemy, Vector3(x, 0.0f, z), Quat::Identity());
        Enemy* e = g->GetComponent<Enemy>();
        const bool weak = Random::Range(0, 100) < load_.weakPercent;
        e->SetEnemy(4.0f, weak ? 1 : strong_, lane);
        e->Stop();
        list.push_back(g);
      }
    }
  }

  int Count(const std::string& name) const { return PoolsManager::POOL_OBJS->SpawnedCount(name); }
  int Bullets() const {
    int n = 0;
    for (const std::string& b : PoolNames::Bullet) n += Count(b);
    return n;
  }
  int Enemies() const {
    int n = 0;
    for (const auto& l : PlayDatas::_instance->lstTranLine) n += static_cast<int>(l.size());
    return n;
  }

  static constexpr float kFrame = 1.0f / 60.0f;

 private:
  Load load_;
  MemorySaveStore store_;
  std::unique_ptr<World> world_;
  ScriptedInput input_;
  int64_t strong_ = 1;
};

/// Median of per-frame wall times in milliseconds.
inline double MedianMs(std::vector<double>& samples) {
  if (samples.empty()) return 0.0;
  std::nth_element(samples.begin(), samples.begin() + static_cast<long>(samples.size() / 2), samples.end());
  return samples[samples.size() / 2];
}

using Clock = std::chrono::steady_clock;

/// CPU seconds this process has used.
inline double ProcessCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace benchload
