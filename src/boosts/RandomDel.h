#pragma once
// The random-deletion hazard, the penalty for letting an enemy reach the end of the lane. It picks one
// thing to destroy (the weakest tower on a firing base, the weakest item on the merge board, 20 % of
// the money, or one boost bar's progress) and plays its show: the gate leaves swing open (0-0.2 s),
// two beams and the impact flash reach the target (0.7 s), the target is deleted (1.0 s), the beams go
// out and the gates close (1.35 s) and hide (1.55 s). Board input is blocked (bIsShowRandomDel) from
// the choice to the deletion, so the chosen tower cannot be moved away.

#include <cstdint>

#include <functional>

#include "engine/engine.h"

class LineRenderer;
class ParticleSystem;

class RandomDel final : public Component {
 public:
  enum class DelType {
    DelDizuoTower = 0,
    DelHebingTower = 1,
    DelMoney = 2,
    DelDoublePowerPrg = 3,
    DelDoubleSpeedPrg = 4
  };

  static inline RandomDel* _instance = nullptr;

  ParticleSystem* psStart = nullptr;
  /// The source's glow.
  ParticleSystem* psCore = nullptr;
  /// The impact flash at the target.
  ParticleSystem* psHit = nullptr;
  /// Plays as the beams go out.
  ParticleSystem* psEnd = nullptr;
  /// Parent of the impact flash, moved onto the target.
  Transform* tranHitEFXParent = nullptr;
  /// The two beams; point 1 of each is the target, relative to the hazard object.
  LineRenderer* line1 = nullptr;
  LineRenderer* line2 = nullptr;
  GameObject* objGate1 = nullptr;
  GameObject* objGate2 = nullptr;
  /// The glowing source between the leaves, shown with them (optional).
  GameObject* objCore = nullptr;
  Vector3 vecSetHitPos{0.0f};
  Vector3 vecGateStart1{0.0f, 0.0f, 45.0f};
  Vector3 vecGateStart2{0.0f, 180.0f, 45.0f};
  Vector3 vecGateEnd1{0.0f, 0.0f, -90.0f};
  Vector3 vecGateEnd2{0.0f, 180.0f, -90.0f};
  /// The candidates of the current show (either may be null).
  GameObject* tHebing = nullptr;
  GameObject* tDizuo = nullptr;
  DelType delType = DelType::DelMoney;
  /// Told at the deletion what was lost and where (the target's world position); `box` when the
  /// board item was a tower box. Set by the scene with the hazard's caption (unset: nothing told).
  std::function<void(DelType, bool box, const Vector3& where)> onDeleted;
  /// Percent thresholds the roll (0..99) is compared with in turn: both candidates exist ...
  int32_t nChanceDizuo = 25;
  int32_t nChanceHebing = 55;
  int32_t nChancePrg = 80;
  /// ... only one exists ...
  int32_t nChanceDizuo1 = 35;
  int32_t nChanceHebing1 = 35;
  int32_t nChancePrg1 = 70;
  /// ... none exists. Rolls past the last threshold of a case take money.
  int32_t nChancePrg2 = 60;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  /// An enemy reached the end of the lane: choose and start the show.
  void RandomChooseRandomDel();
  void ShowRandomDelEFX(const Vector3& vecHitPos);
  void ShowLine();
  void DelChooseRandomDel();
  void DisableLine();
  void DisableGate();

  /// What a roll r (0..99) deletes with these candidates; a bar choice needs the second roll, given as
  /// `barRoll` (0..99, below 50 the power bar).
  DelType Choose(bool haveDizuo, bool haveHebing, int32_t r, int32_t barRoll) const;
  /// True from the choice until the gates are hidden.
  bool showing() const { return showing_; }

  static const char* DelTypeName(DelType t);

 private:
  bool showing_ = false;
};
