#include "core/GameRunManager.h"

#include "board/BuyTowerPosTowerManager.h"
#include "board/LoadDizuoTower.h"
#include "board/LoadHebingTower.h"
#include "board/PickTower.h"
#include "boosts/DoubleSpeedPrg.h"
#include "combat/EnemyCreater.h"
#include "combat/Map.h"
#include "core/EventsMgr.h"
#include "core/PlayDatas.h"
#include "core/PoolsManager.h"
#include "engine/rating.h"
#include "save/MyDataManager.h"
#include "screens/GameGuide.h"
#include "screens/PlayUI.h"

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
  if (GameGuide::_instance) GameGuide::_instance->StartGuide();
  StartGame();
  started_ = true;
}

void GameRunManager::InitAll() {
  if (PoolsManager::_instance) PoolsManager::_instance->InitPool();
  if (MyDataManager::_instance) MyDataManager::_instance->InitAll();
  if (PlayDatas::_instance) PlayDatas::_instance->InitAll();
  if (EnemyCreater::_instance) EnemyCreater::_instance->InitAll();
  if (DoubleSpeedPrg::_instance) DoubleSpeedPrg::_instance->InitAll();
  if (PlayUI::_instance) PlayUI::_instance->InitAll();
  if (Map::_instance) Map::_instance->InitAll();
  if (PickTower::_instance) PickTower::_instance->InitAll();
  Invoke("CheckAndRate", 60.0f);
}

void GameRunManager::NewGame() {
  if (BuyTowerPosTowerManager::_instance) BuyTowerPosTowerManager::_instance->CreateTowerInPos();
  if (LoadDizuoTower::_instance) LoadDizuoTower::_instance->LoadSaveDizuoTower();
  if (LoadHebingTower::_instance) LoadHebingTower::_instance->LoadSaveHebingTower();
}

void GameRunManager::StartGame() {
  if (EnemyCreater::_instance) EnemyCreater::_instance->GameStartCreateEnemy();
}

void GameRunManager::CheckAndRate() {
  // The service keeps its own limits; its prompt brings its own content and answers.
  RatingService& rating = Rating::Current();
  if (rating.MayRequest()) rating.ShowPrompt();
}
