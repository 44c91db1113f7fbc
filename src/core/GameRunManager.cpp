#include "core/GameRunManager.h"

#include "core/EventsMgr.h"
#include "core/PoolsManager.h"
#include "engine/rating.h"

void GameRunManager::Awake() {
  _instance = this;
  RegisterCall("CheckAndRate", [this] { CheckAndRate(); });
}

void GameRunManager::OnDestroy() {
  if (_instance == this) _instance = nullptr;
}

void GameRunManager::Start() {
  // The event bus first: every tower placed below attaches to a key that must already exist.
  EventsMgr* bus = EventsMgr::GetInstance();
  if (!bus->CheckIsEvent(eEventsKey::StopTower)) bus->Init();
  InitAll();
  NewGame();
  // The tutorial reads the save store's flag and puts its free towers on the restored board.
  startGuide();
  StartGame();
  started_ = true;
}

void GameRunManager::InitAll() {
  if (PoolsManager::_instance) PoolsManager::_instance->InitPool();
  initManagers();
  Invoke("CheckAndRate", 60.0f);
}

void GameRunManager::NewGame() { layOutSavedGame(); }

void GameRunManager::StartGame() { startWaves(); }

void GameRunManager::CheckAndRate() {
  // The service keeps its own limits; its prompt brings its own content and answers.
  RatingService& rating = Rating::Current();
  if (rating.MayRequest()) rating.ShowPrompt();
}
