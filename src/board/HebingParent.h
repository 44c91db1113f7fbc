#pragma once
// The merge board: the ten merge slots in board order, and the only place where towers and boxes are
// created on the board (purchases with money, gifts, box contents, the chance level-up offer, the box
// a box-carrying enemy leaves behind).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Hook.h"
#include "board/HebingRect.h"
#include "engine/engine.h"

class HebingParent final : public Component {
 public:
  static inline HebingParent* _instance = nullptr;
  /// The chance level-up offer for a purchase of the given tower level index.
  static inline Hook<int32_t> setChanceLevelUI;

  /// The ten merge slots in board order; slot i is named "i".
  std::vector<GameObject*> tranHebingRect;
  /// Percent chance (0..100) that a money purchase becomes the chance level-up offer.
  int32_t nChanceLevelUpTower = 10;
  /// The tower or box placed last (working reference).
  GameObject* tranT = nullptr;
  /// Board position of the slot held for a pending chance level-up.
  int32_t nChanceLevelHebingIndex = 0;
  /// Told when a money purchase is refused because no merge slot is free (the scene shows the
  /// board-full notice).
  std::function<void()> onBoardFull;

  void Awake() override;
  void OnDestroy() override;

  /// Buys the chosen level with money. Refused, with nothing paid, when the money is short or no
  /// merge slot is free.
  void CreateHebingTower();
  /// Gives a tower of level index nIndex (tutorial, advert reward) and raises its price.
  void CreateHebingTower(int32_t nIndex);
  /// Places a tower already paid for with coins.
  void CoinBuyHebingTower(int32_t nBuyTowerIndex);
  /// Places a tower won from a box or popup.
  void CreateRandomTower(int32_t nIndex);
  void ChanceLevelupTowerADSOK();
  void ChanceLevelUpTowerADSFailed();
  bool HaveHebingPlace() const;
  void CreateTowerBox2();
  void CreateTowerBox4();
  /// The slot holding the weakest tower (a box counts as weakest), or null when fewer than two are
  /// occupied.
  GameObject* GetHebingRandomDelTower() const;
  void DelRandomChooseHebingTower(GameObject* tIn);

  /// Slot at board position i (null when out of range or not a slot).
  HebingRect* Slot(int i) const { return places_.At(tranHebingRect, i); }

 private:
  int FirstFreeSlot() const;
  void PlaceTower(int32_t levelIndex, int slotIndex);
  void PlaceBox(const std::string& poolName);
  /// The slot held for a pending chance level-up: nothing else is placed there until the offer is
  /// resolved, so the paid-for tower always finds its slot free.
  int nHeldSlot_ = -1;

 private:
  mutable HebingRect::Lookup places_;
};
