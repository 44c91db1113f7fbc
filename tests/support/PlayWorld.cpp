/*
 * Runs the game headless for tests, in two forms: PlayWorld builds the whole play scene and drives
 * it by simulated touches, while TowerWorld sets up just the managers, the pool and the templates
 * that towers need. Both use process-wide state, namely the random seed, the current save store
 * and the event manager, so they set it before building and clear the store and events on
 * destruction. Two of them must therefore not be alive at once.
 */
#include "support/PlayWorld.h"

#include <gtest/gtest.h>

#include "board/BoardTargets.h"
#include "board/HebingRect.h"
#include "combat/Enemy.h"
#include "combat/Tower.h"
#include "core/EventsMgr.h"
#include "core/GameRunManager.h"
#include "core/PlayDatas.h"
#include "core/PoolNames.h"
#include "core/PoolsManager.h"
#include "engine/pool.h"
#include "engine/random.h"
#include "engine/render.h"
#include "engine/savestore.h"
#include "save/MyDataManager.h"
#include "scene/BoardScene.h"
#include "scene/SceneBuilder.h"

namespace testsupport {

// Loaded on the first call and shared from then on, so the scene data is read once per process.
const SceneData& Assets() {
  static const SceneData data = SceneData::Load(ML_SOURCE_ASSETS);
  return data;
}

PlayWorld::PlayWorld(MemorySaveStore& store, uint64_t seed, bool online) : store_(store) {
  // A player who has been through the tutorial, unless the store says otherwise.
  if (!store_.HasKey("Guide", SaveType::Bool)) store_.SaveBool("Guide", true);
  // Seed, store and events are set before the world exists, because building the scene and its
  // first frames may already use them.
  Random::InitState(seed);
  SaveStores::SetCurrent(&store_);
  EventsMgr::ResetForTests();
  world_ = std::make_unique<World>();
  world_->SetScreenSize(1080, 1920);
  world_->SetReachability(online ? NetworkReachability::ReachableViaLocalAreaNetwork
                                 : NetworkReachability::NotReachable);
  world_->System<InputSystem>().SetBackend(&input_);
  BuildPlayScene(*world_, Assets());
  // The start-up sequence runs on the first frame; a second one lets physics place every collider.
  Frames(2);
}

PlayWorld::~PlayWorld() {
  // The world goes first, so that components being destroyed still find the save store in place.
  world_.reset();
  SaveStores::SetCurrent(nullptr);
  EventsMgr::ResetForTests();
}

Camera* PlayWorld::camera() const { return Camera::MainOf(*world_); }

void PlayWorld::Frames(int n) {
  for (int i = 0; i < n; ++i) world_->Tick(1.0f / 60.0f);
}

void PlayWorld::Run(float seconds) { world_->RunFor(seconds); }

void PlayWorld::Settle(int extra) {
  // The limit ends the wait if the input never becomes idle; 10000 frames are about 167 seconds of
  // game time.
  int guard = 0;
  while (!input_.idle() && guard++ < 10000) Frames(1);
  Frames(extra);
}

Vector2 PlayWorld::Screen(const std::string& target) {
  Vector2 p(0.0f);
  std::string why;
  // EXPECT does not stop the test: a target that cannot be found is reported, and the caller goes
  // on with whatever point p holds, (0, 0) if it was not written.
  EXPECT_TRUE(BoardTargets::ScreenPoint(*world_, camera(), target, p, &why)) << target << ": " << why;
  return p;
}

void PlayWorld::Tap(const std::string& target) {
  input_.Tap(Screen(target));
  Settle();
}

void PlayWorld::Drag(const std::string& from, const std::string& to, int steps) {
  // Both ends are worked out before the drag starts, so a target that moves during it is not
  // followed.
  input_.Drag(Screen(from), Screen(to), steps);
  Settle();
}

void PlayWorld::DragTo(const std::string& from, Vector2 to, int steps) {
  input_.Drag(Screen(from), to, steps);
  Settle();
}

HebingRect* PlayWorld::Slot(int i) const { return BoardTargets::Slot(i); }
HebingRect* PlayWorld::Base(int i) const { return BoardTargets::Base(i); }
int PlayWorld::SlotLevel(int i) const { return BoardTargets::Content(Slot(i)); }
int PlayWorld::BaseLevel(int i) const { return BoardTargets::Content(Base(i)); }

void PlayWorld::Quit() { world_->SendQuit(); }

// --- TowerWorld ---------------------------------------------------------------------------------

TowerWorld::TowerWorld() {
  // A fixed seed makes the random draws repeat from run to run.
  Random::InitState(7);
  SaveStores::SetCurrent(&store_);
  EventsMgr::ResetForTests();
  EventsMgr::GetInstance()->Init();
  world_ = std::make_unique<World>();
  Pool& p = Pools::Create(PoolNames::POOL);
  GameObject* m = world_->CreateGameObject("Managers");
  auto* pm = m->AddComponent<PoolsManager>();
  auto* data = m->AddComponent<MyDataManager>();
  auto* play = m->AddComponent<PlayDatas>();
  // The components are all added before the first of them is initialised, and the pool is set up
  // ahead of the data.
  pm->InitPool();
  data->InitAll();
  play->InitAll();
  RegisterBoardTemplates(*world_, Assets());
  // The bullet templates are bare objects with a name and no components: enough to count shots,
  // but nothing that flies or hits.
  for (const std::string& name : PoolNames::Bullet)
    p.RegisterTemplate(name, [name](World& w) { return w.CreateGameObject(name); });
}

TowerWorld::~TowerWorld() {
  world_.reset();
  SaveStores::SetCurrent(nullptr);
  EventsMgr::ResetForTests();
}

Pool& TowerWorld::pool() { return *PoolsManager::POOL_OBJS; }

// Levels count from 1, so level 1 takes the first pool name.
Tower* TowerWorld::SpawnTower(int level, const Vector3& pos) {
  GameObject* g = pool().Spawn(PoolNames::Tower[static_cast<size_t>(level - 1)]);
  g->transform()->SetPosition(pos);
  return g->GetComponent<Tower>();
}

GameObject* TowerWorld::AddEnemy(int lane, const Vector3& pos, int64_t health) {
  GameObject* e = world_->CreateGameObject("enemy");
  e->transform()->SetPosition(pos);
  // This enemy is a plain object outside the pool, with health set directly. The lane list entry
  // below is what puts it in the lane's records.
  e->AddComponent<Enemy>()->lHealt = health;
  PlayDatas::_instance->lstTranLine[static_cast<size_t>(lane)].push_back(e);
  return e;
}

// Counts the bullets of that level now out of the pool, so one that has been returned no longer
// counts.
int TowerWorld::Shots(int level) { return pool().SpawnedCount(PoolNames::Bullet[static_cast<size_t>(level - 1)]); }

// Ticks of 0.02 s, unlike the 1/60 s frames of PlayWorld: 50 steps make one second.
void TowerWorld::Steps(int n) {
  for (int i = 0; i < n; ++i) world_->Tick(0.02f);
}

}  // namespace testsupport
