#pragma once
// The five-fold-money enemy's destruction effect: a burst and a rising 3D text; the object returns
// itself to the pool when the text has risen. It runs whenever it is taken from the pool.

#include "engine/engine.h"

class FiveMoneyDestoryEFX final : public Component {
 public:
  Transform* tran3dText = nullptr;
  /// Seconds the text takes to rise.
  float fMoveTime = 1.0f;

  void Awake() override;
  void OnEnable() override { ShowFiveMoneyText(); }

  void ShowFiveMoneyText();
  void DelThiObj();

 private:
  Vector3 textStart_{0.0f};
};
