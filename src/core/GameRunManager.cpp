#include "core/GameRunManager.h"

#include "core/EventsMgr.h"
#include "core/PlayDatas.h"
#include "core/PoolsManager.h"
#include "save/MyDataManager.h"

// Managers built by later subsystems join the sequence as they land.
#if __has_include("combat/EnemyCreater.h")
#include "combat/EnemyCreater.h"
#define ML_HAS_ENEMY_CREATER 1
#endif
#if __has_include("boosts/DoubleSpeedPrg.h")
#include "boosts/DoubleSpeedPrg.h"
#define ML_HAS_DOUBLE_SPEED 1
#endif
#if __has_include("screens/PlayUI.h")
#include "screens/PlayUI.h"
#define ML_HAS_PLAY_UI 1
#endif
#include "combat/Map.h"
#if __has_include("board/PickTower.h")
#include "board/PickTower.h"
#define ML_HAS_PICK_TOWER 1
#endif
#if __has_include("board/BuyTowerPosTowerManager.h")
#include "board/BuyTowerPosTowerManager.h"
#define ML_HAS_BUY_POS 1
#endif
#if __has_include("board/LoadDizuoTower.h")
#include "board/LoadDizuoTower.h"
#define ML_HAS_LOAD_DIZUO 1
#endif
#if __has_include("board/LoadHebingTower.h")
#include "board/LoadHebingTower.h"
#define ML_HAS_LOAD_HEBING 1
#endif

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
  StartGame();
  started_ = true;
}

void GameRunManager::InitAll() {
  if (PoolsManager::_instance) PoolsManager::_instance->InitPool();
  if (MyDataManager::_instance) MyDataManager::_instance->InitAll();
  if (PlayDatas::_instance) PlayDatas::_instance->InitAll();
#ifdef ML_HAS_ENEMY_CREATER
  if (EnemyCreater::_instance) EnemyCreater::_instance->InitAll();
#endif
#ifdef ML_HAS_DOUBLE_SPEED
  if (DoubleSpeedPrg::_instance) DoubleSpeedPrg::_instance->InitAll();
#endif
#ifdef ML_HAS_PLAY_UI
  if (PlayUI::_instance) PlayUI::_instance->InitAll();
#endif
  if (Map::_instance) Map::_instance->InitAll();
#ifdef ML_HAS_PICK_TOWER
  if (PickTower::_instance) PickTower::_instance->InitAll();
#endif
  Invoke("CheckAndRate", 60.0f);
}

void GameRunManager::NewGame() {
#ifdef ML_HAS_BUY_POS
  if (BuyTowerPosTowerManager::_instance) BuyTowerPosTowerManager::_instance->CreateTowerInPos();
#endif
#ifdef ML_HAS_LOAD_DIZUO
  if (LoadDizuoTower::_instance) LoadDizuoTower::_instance->LoadSaveDizuoTower();
#endif
#ifdef ML_HAS_LOAD_HEBING
  if (LoadHebingTower::_instance) LoadHebingTower::_instance->LoadSaveHebingTower();
#endif
}

void GameRunManager::StartGame() {
#ifdef ML_HAS_ENEMY_CREATER
  if (EnemyCreater::_instance) EnemyCreater::_instance->GameStartCreateEnemy();
#endif
}

void GameRunManager::CheckAndRate() {
  // The rating prompt arrives with the analytics and rating services; until then the check does nothing.
}
