/*
 * Builds a play scene with a fixed set of towers and keeps its lanes stocked with enemies. The
 * constructor fills a private save store, makes it the current one, builds the world from it,
 * applies double speed and works out how strong the tough enemies must be. Each Frame then ticks
 * the world and lets Refill replace what is missing. The current store, PlayDatas, the pools and
 * the particle switch are shared by the whole program, so loads should live one after another, not
 * side by side.
 */
#include "app/CombatLoad.h"

#include <algorithm>

#include "board/BoardTargets.h"
#include "board/HebingRect.h"
#include "combat/Enemy.h"
#include "combat/Tower.h"
#include "core/EventsMgr.h"
#include "core/PlayDatas.h"
#include "core/PoolNames.h"
#include "core/PoolsManager.h"
#include "engine/particles.h"
#include "engine/pool.h"
#include "engine/random.h"
#include "engine/savestore.h"
#include "scene/SceneBuilder.h"
#include "scene/SceneData.h"

CombatLoad::Shape CombatLoad::Mid() {
  Shape s;
  // Three busy bases of mixed late levels: about 45 enemies and 60 bullets in flight.
  s.bases = {45, -1, 40, -1, 44};
  s.doubleSpeed = true;
  // Eight lanes of 5 give at least 40 listed enemies after each refill.
  s.perLane = 5;
  s.weakPercent = 10;
  return s;
}

CombatLoad::Shape CombatLoad::Peak() {
  Shape s;
  s.bases = {49, 49, 49, 49, 49};
  s.doubleSpeed = true;
  s.perLane = 8;
  s.weakPercent = 50;
  return s;
}

CombatLoad::Shape CombatLoad::OneShot() {
  Shape s = Peak();
  s.weakPercent = 100;
  return s;
}

bool CombatLoad::ByName(const std::string& name, Shape& out) {
  if (name == "mid") out = Mid();
  else if (name == "peak") out = Peak();
  else if (name == "oneshot") out = OneShot();
  else return false;
  return true;
}

CombatLoad::CombatLoad(const SceneData& data, const Shape& shape, bool visual, int screenW, int screenH)
    : shape_(shape), visual_(visual) {
  // Seeded before anything is built, so the random draws start from the same state in each run.
  Random::InitState(11);
  store_.SaveBool("Guide", true);
  store_.SaveLong("Coin", 0);  // a returning player's store holds the key its kills add to
  store_.SaveIntList("HebingTowerIndex", std::vector<int32_t>(10, -1));
  store_.SaveIntList("DizuoTowerIndex", shape.bases);
  // The store must be filled and current before BuildPlayScene, as the towers on the bases come
  // from it.
  SaveStores::SetCurrent(&store_);
  EventsMgr::ResetForTests();
  if (!visual_) ParticleSimulator::SetVisualSimulation(false);
  world_ = std::make_unique<World>();
  world_->SetScreenSize(screenW, screenH);
  world_->SetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
  world_->System<InputSystem>().SetBackend(&input_);
  BuildPlayScene(*world_, data);
  world_->Tick(kFrame);
  world_->Tick(kFrame);
  if (shape.doubleSpeed) {
    // Besides the flag, each tower already standing is switched over itself; empty bases are
    // skipped.
    PlayDatas::bIsDoubleSpeed = true;
    for (int i = 0; i < 5; ++i)
      if (HebingRect* b = BoardTargets::Base(i))
        if (b->tranInTower)
          if (Tower* t = b->tranInTower->GetComponent<Tower>()) t->SetTowerDoubleSpeed();
  }
  // Enemies strong enough to take many shots of the strongest tower on the bases.
  int best = 0;
  for (int32_t l : shape.bases) best = std::max(best, static_cast<int>(l));
  // The highest level index sets the strength: bases 45, -1, 40, -1, 44 give lTowerPower[45] * 40.
  // With no tower at all, index 0 is used.
  strong_ = PlayDatas::lTowerPower[static_cast<size_t>(best)] * 40;
  Refill();
}

CombatLoad::~CombatLoad() {
  // The world holds a pointer to input_, which is declared after it and would be destroyed first,
  // so the world is ended here by hand while input and store still exist.
  world_.reset();
  SaveStores::SetCurrent(nullptr);
  EventsMgr::ResetForTests();
  if (!visual_) ParticleSimulator::SetVisualSimulation(true);
}

void CombatLoad::Frame(float dt) {
  world_->Tick(dt);
  Refill();
}

void CombatLoad::Refill() {
  PlayDatas* play = PlayDatas::_instance;
  Pool* pool = PoolsManager::POOL_OBJS;
  for (int lane = 0; lane < 8; ++lane) {
    auto& list = play->lstTranLine[static_cast<size_t>(lane)];
    // The place follows from the list's length, not from which enemy died: lane 3 with two left
    // gets x = -7 + 6 = -1 and z = 16 + 11 = 27.
    while (static_cast<int>(list.size()) < shape_.perLane) {
      const int slot = static_cast<int>(list.size());
      const float x = -7.0f + 2.0f * static_cast<float>(lane);
      const float z = 16.0f + 5.5f * static_cast<float>(slot);
      GameObject* g = pool->Spawn(PoolNames::Enemy, Vector3(x, 0.0f, z), Quat::Identity());
      Enemy* e = g->GetComponent<Enemy>();
      // With weakPercent 50, a roll of 49 makes a weak enemy and a roll of 50 a strong one.
      const bool weak = Random::Range(0, 100) < shape_.weakPercent;
      e->SetEnemy(4.0f, weak ? 1 : strong_, lane);
      e->Stop();
      list.push_back(g);
    }
  }
}

int CombatLoad::Count(const std::string& name) const { return PoolsManager::POOL_OBJS->SpawnedCount(name); }

int CombatLoad::Bullets() const {
  int n = 0;
  for (const std::string& b : PoolNames::Bullet) n += Count(b);
  return n;
}

int CombatLoad::Enemies() const {
  int n = 0;
  // Sums the lane lists rather than the pool, so it counts the same entries Refill tops up.
  for (const auto& l : PlayDatas::_instance->lstTranLine) n += static_cast<int>(l.size());
  return n;
}

int CombatLoad::MoneyDrops() const { return Count(PoolNames::MoneyMove); }
