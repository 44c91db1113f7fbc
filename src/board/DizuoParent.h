#pragma once
// The five firing bases: brings their towers and looks in line with the upgrades and boosts, and
// answers the random deletion hazard.

#include <vector>

#include "board/HebingRect.h"
#include "engine/engine.h"

class DizuoParent final : public Component {
 public:
  static inline DizuoParent* _instance = nullptr;
  /// The five firing bases in index order; base i is named "i".
  std::vector<GameObject*> tranDizuo;

  void Awake() override;
  void OnDestroy() override;

  void ResetPower();
  void ResetSpeed();
  /// Applies the double-power and double-speed flags to every base's tower and look.
  void SetAllDizuoTowerEFX();
  /// The base holding the weakest tower, or null when fewer than two bases hold one.
  GameObject* GetDizuoRandomDelTower() const;
  void DelRandomChooseDizuoTower(GameObject* tIn);

  HebingRect* Base(int i) const { return places_.At(tranDizuo, i); }

 private:
  mutable HebingRect::Lookup places_;
};
