/*
 * Fills the static hooks through which lower classes reach the board, boosts, screens and adverts
 * without including them. Apart from the popup rewards, which are copied from their registry, each
 * hook is a lambda that captures nothing and looks its target up when called. Wiring can therefore
 * come before the managers exist, and a missing one turns the call into a no-op or a false or null
 * answer. Rewards go into two ADSManager tables indexed by reward type. Entries are assigned, not
 * appended, so a second wiring replaces the first.
 */
#include "scene/GameWiring.h"

#include "ads/ADSManager.h"
#include "board/BoardTargets.h"
#include "board/BuyRefusedCue.h"
#include "board/DelTower.h"
#include "board/BuyTowerPosTowerManager.h"
#include "board/HebingParent.h"
#include "board/HebingRect.h"
#include "board/LoadDizuoTower.h"
#include "board/LoadHebingTower.h"
#include "board/PickTower.h"
#include "boosts/DoublePowerPrg.h"
#include "boosts/DoubleSpeedPrg.h"
#include "boosts/RandomDel.h"
#include "combat/DelEnemy.h"
#include "combat/Enemy.h"
#include "combat/EnemyCreater.h"
#include "core/GameRunManager.h"
#include "screens/GameGuide.h"
#include "screens/PlayUI.h"
#include "screens/PopupRegistry.h"
#include "screens/TopBar.h"
#include "combat/Map.h"
#include "combat/MoneyPickupCue.h"
#include "combat/Tower.h"
#include "core/PlayDatas.h"
#include "core/UIManager.h"
#include "effects/BGLight.h"
#include "screens/MenuUI.h"
#include "save/MyDataManager.h"

namespace {

void WireCore() {
  // False means there is no save manager, and then out keeps whatever the caller put in it. Fields
  // are copied as they stand: lstBTowerLockState goes into towerUnlocked without inversion, so a
  // true entry must mean the same on both sides.
  PlayDatas::readSaved = [](PlayDatas::Saved& out) {
    const MyDataManager* data = MyDataManager::_instance;
    if (!data) return false;
    out.chooseTowerIndex = data->GetChooseTowerIndex();
    out.money = data->GetSaveMoney();
    out.coinPrg = data->GetCoinPrg();
    out.towerUnlocked = data->lstBTowerLockState;
    out.enemyLevel = data->GetEnemyLevel();
    out.powerUpLevel = data->nPowerUpgradeLevel;
    out.speedUpLevel = data->nSpeedUpgradeLevel;
    out.offerUpLevel = data->nOfferUpgradeLevel;
    out.volume = data->bVolume;
    out.shadow = data->bShadow;
    return true;
  };
  PlayDatas::showMoney = [] {
    if (Map::_instance) Map::_instance->ShowMoney();
    if (MenuUI::_instance) MenuUI::_instance->ShowMoney();
  };
  // The light follows PlayDatas::bIsShadow, not the save, so that flag has to be up to date before
  // this hook is called.
  PlayDatas::showSettings = [] {
    if (MenuUI::_instance) MenuUI::_instance->ShowVolumeSetting();
    if (BGLight::_instance) {
      if (PlayDatas::bIsShadow) BGLight::_instance->OpenShadow();
      else BGLight::_instance->CloseShadow();
    }
    if (MenuUI::_instance) MenuUI::_instance->ShowShadowSetting();
  };
  // The save manager goes first because readSaved copies from it for PlayDatas; the creator,
  // boosts, screens and map follow once both have been initialised. A manager that is absent is
  // skipped without stopping the ones after it.
  GameRunManager::initManagers = [] {
    if (MyDataManager::_instance) MyDataManager::_instance->InitAll();
    if (PlayDatas::_instance) PlayDatas::_instance->InitAll();
    if (EnemyCreater::_instance) EnemyCreater::_instance->InitAll();
    if (DoubleSpeedPrg::_instance) DoubleSpeedPrg::_instance->InitAll();
    if (PlayUI::_instance) PlayUI::_instance->InitAll();
    if (Map::_instance) Map::_instance->InitAll();
    if (PickTower::_instance) PickTower::_instance->InitAll();
  };
  GameRunManager::layOutSavedGame = [] {
    if (BuyTowerPosTowerManager::_instance) BuyTowerPosTowerManager::_instance->CreateTowerInPos();
    if (LoadDizuoTower::_instance) LoadDizuoTower::_instance->LoadSaveDizuoTower();
    if (LoadHebingTower::_instance) LoadHebingTower::_instance->LoadSaveHebingTower();
  };
  GameRunManager::startGuide = [] {
    if (GameGuide::_instance) GameGuide::_instance->StartGuide();
  };
  GameRunManager::startWaves = [] {
    if (EnemyCreater::_instance) EnemyCreater::_instance->GameStartCreateEnemy();
  };
  UIManager::hideBanner = [] {
    if (ADSManager::_instance) ADSManager::_instance->HidBanner();
  };
  UIManager::showBanner = [] {
    if (ADSManager::_instance) ADSManager::_instance->ShowBanner();
  };
}

void WireCombat() {
  Map::playNoMoneyCue = [] {
    if (BuyRefusedCue::_instance) BuyRefusedCue::_instance->Play();
  };
  Map::playFiveMoneyScreenEFX = [] {
    if (PlayUI::_instance) PlayUI::_instance->PlayMoneyX5EFX();
  };
  Map::showFiveMoneyOffer = [] {
    if (PlayUI::_instance) PlayUI::_instance->ShowMoneyFiveX5UI();
  };
  Map::stopFiveMoneyScreenEFX = [] {
    if (PlayUI::_instance) PlayUI::_instance->StopMoneyX5EFX();
  };
  // With no board in the scene the answer is false, the same as for a full board.
  EnemyCreater::boardHasFreePlace = [] {
    return HebingParent::_instance && HebingParent::_instance->HaveHebingPlace();
  };
  Enemy::countKillOnSpeedBar = [] {
    if (DoubleSpeedPrg::_instance) DoubleSpeedPrg::_instance->SetDoubleSpeedPrg();
  };
  Enemy::createTowerBox2 = [] {
    if (HebingParent::_instance) HebingParent::_instance->CreateTowerBox2();
  };
  Enemy::createTowerBox4 = [] {
    if (HebingParent::_instance) HebingParent::_instance->CreateTowerBox4();
  };
  DelEnemy::startHazard = [] {
    if (RandomDel::_instance) RandomDel::_instance->RandomChooseRandomDel();
  };
  MoneyPickupCue::pulseMoneyLabel = [] {
    if (TopBar::_instance) TopBar::_instance->PulseMoney();
  };
  // Null covers two cases: no base is found for the index, or the base has nothing in tranInTower.
  Tower::towerOnBase = [](int i) -> GameObject* {
    const HebingRect* base = BoardTargets::Base(i);
    return base ? base->tranInTower : nullptr;
  };
}

void WireBoard() {
  HebingParent::setChanceLevelUI = [](int32_t level) {
    if (PlayUI::_instance) PlayUI::_instance->SetChanceLevelUI(level);
  };
  DelTower::addSpeedPrg = [](int32_t level) {
    if (DoubleSpeedPrg::_instance) DoubleSpeedPrg::_instance->AddPrg(level);
  };
  // The result tells the caller whether a menu took the request: true only when the menu's own
  // object was active and OnBack has been called, false when there was nothing to close.
  PickTower::closeOpenMenu = [] {
    MenuUI* menu = MenuUI::_instance;
    if (!menu || !menu->gameObject->activeSelf()) return false;
    menu->OnBack(nullptr);
    return true;
  };
  PickTower::setMenuUIAll = [] {
    if (MenuUI::_instance) MenuUI::_instance->SetMenuUIAll();
  };
  PickTower::startDoublePowerPrg = [] {
    if (DoublePowerPrg::_instance) DoublePowerPrg::_instance->StartDoublePowerPrg();
  };
  PickTower::closeDoubleSpeedPrg = [] {
    if (DoubleSpeedPrg::_instance) DoubleSpeedPrg::_instance->CloseDoubleSpeedPrg();
  };
  PickTower::setRandomBox = [] {
    if (PlayUI::_instance) PlayUI::_instance->SetRandomBox();
  };
  PickTower::create1RndTower = [] {
    if (PlayUI::_instance) PlayUI::_instance->Create1RndTower();
  };
  PickTower::checkAndShowUnlockTower = [](int32_t level) {
    if (PlayUI::_instance) PlayUI::_instance->CheckAndShowUnlockTower(level);
  };
}

// Completed and skipped adverts have separate tables, so one reward type can grant different
// things for each outcome. The references write straight into ADSManager's static tables.
void WireRewards() {
  using R = ADSManager::rewardType;
  auto& done = ADSManager::completedGrants;
  auto& skipped = ADSManager::skippedGrants;
  // The enum value is the slot number, so both tables need a slot for every reward type used
  // below, including those named by popups.
  auto at = [](R r) { return static_cast<size_t>(r); };
  // The menu's rewards: a tower level bought for an advert, and the enemy level lowered.
  done[at(R::BuyTower)].operation = "CreateHebingTower";
  // The tower level is read from the menu when the reward is granted, not at wiring, so
  // nADSBuyTowerIndex must still hold the player's choice by then. Both board and menu are
  // required. The purchase is saved after the create call, whose result is not looked at; a
  // missing save manager skips only the saving.
  done[at(R::BuyTower)].grant = [] {
    if (HebingParent::_instance && MenuUI::_instance) {
      HebingParent::_instance->CreateHebingTower(MenuUI::_instance->nADSBuyTowerIndex);
      if (MyDataManager* data = MyDataManager::_instance) data->SavePurchase(0);
    }
  };
  done[at(R::DowngradeEnemy)].operation = "DowngradeLevel";
  done[at(R::DowngradeEnemy)].grant = [] {
    if (MenuUI::_instance) MenuUI::_instance->DowngradeLevel();
  };
  // The popups' rewards, as their table describes them.
  for (const PopupKind& popup : PopupRegistry::All()) {
    // A popup fills only the slots it has a grant for: one with just a completed grant leaves its
    // skipped slot as it was. Since this runs after the menu's rewards, a popup that named
    // BuyTower or DowngradeEnemy would replace that entry, and of two popups sharing a reward the
    // later one wins.
    if (popup.completed.grant) {
      done[at(popup.reward)].operation = popup.completed.operation;
      done[at(popup.reward)].grant = popup.completed.grant;
    }
    if (popup.skipped.grant) {
      skipped[at(popup.reward)].operation = popup.skipped.operation;
      skipped[at(popup.reward)].grant = popup.skipped.grant;
    }
  }
}

void WireSave() {
  MyDataManager::showBuyTowerMoney = [] {
    if (Map::_instance) Map::_instance->ShowBuyTowerMoney();
  };
}

}  // namespace

// The groups assign hooks of different classes, so their order among themselves does not matter.
void WireGameCalls() {
  WireCore();
  WireSave();
  WireCombat();
  WireBoard();
  WireRewards();
}
