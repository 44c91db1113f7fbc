#pragma once
// A flying money drop: carries an amount along a path of waypoints at constant speed and pays it
// when it touches one of the collector's trigger volumes. It finishes its path unseen after the
// pick-up and goes back to the pool when the path ends.

#include <cstdint>
#include <span>

#include "engine/engine.h"
#include "engine/tween.h"

class BoxCollider;
class TrailRenderer;

class MoneyMove final : public Component {
 public:
  /// Flight speed along the path, distance units per second.
  static constexpr float kSpeed = 20.0f;

  TrailRenderer* trail = nullptr;
  /// The visible money box: shown at launch, hidden at pick-up.
  GameObject* objBox = nullptr;
  int64_t lMoney = 0;
  /// The pick-up effect taken at the last pick-up.
  Transform* tranT = nullptr;
  Vector3 vecEulerAngle{0.0f};
  /// Set by an enemy's death (not by refunds), so reports can tell earnings from refunds.
  bool bFromEnemy = false;

  void Awake() override;
  void OnDisable() override;
  void OnTriggerEnter(Collider* other) override;

  /// Launch from the current position through `vecPath` (the points are copied).
  void SetMoneyMove(int64_t lInMoney, std::span<const Vector3> vecPath);
  void OrMoveCompleteDo();

 private:
  BoxCollider* box_ = nullptr;
  Tween path_;
};
