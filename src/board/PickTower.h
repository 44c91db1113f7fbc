#pragma once
// The single touch handler of the play field. Each frame it turns the primary touch into a ray from
// the main camera against the layers "Ray" and "UI" and acts on the tag hit: the in-world buttons, box
// opening, picking a tower up, carrying it with a marker over the place beneath, and the release that
// moves, swaps, merges, sends back or discards it; a press on the aiming surface steers every firing
// tower by hand while the finger stays down.

#include <array>
#include <cstdint>

#include "core/Hook.h"
#include "engine/engine.h"
#include "engine/physics.h"

class HebingRect;
class ParticleSystem;

class PickTower final : public Component {
 public:
  enum class TapType : int32_t { Null = 0, PickUPChooseTower = 1, ShootDirection = 2 };

  static inline PickTower* _instance = nullptr;
  /// The back key closes an open menu as its back button does; answers whether a menu was open.
  static inline Query<bool> closeOpenMenu{false};
  /// The menu fills its lists before it opens.
  static inline Hook<> setMenuUIAll;
  /// The bars' buttons start their boosts.
  static inline Hook<> startDoublePowerPrg;
  static inline Hook<> closeDoubleSpeedPrg;
  /// The box popup (from the box button or a four-tower box) and the one-tower box's gift.
  static inline Hook<> setRandomBox;
  static inline Hook<> create1RndTower;
  /// A merge into the given level (1-50) may show the unlock notice.
  static inline Hook<int32_t> checkAndShowUnlockTower;
  /// The aim marker, shown while the player aims by hand.
  GameObject* objShowTarget = nullptr;
  /// Carrier of the drop-position marker.
  Transform* tranMoveTowerPos = nullptr;
  ParticleSystem* psShowMoveTowerPosHebing = nullptr;
  ParticleSystem* psShowMoveTowerPosDizuo = nullptr;
  RaycastHit rayHit;
  Ray ray;
  int lm1 = -1;  // layer "Ray"
  int lm2 = -1;  // layer "UI"
  GameObject* tranMoveFormParent = nullptr;
  GameObject* tranDrop = nullptr;
  GameObject* tranPickTower = nullptr;
  GameObject* tranT = nullptr;
  GameObject* tranChangeT = nullptr;
  GameObject* tranRebackPosParent = nullptr;
  GameObject* tranMoveStopPosParent = nullptr;
  int32_t nChangeLevelT = 0;
  Vector3 vecPickTowerScale{1.0f};
  Vector3 vecPickTowerMovePos{0.0f};
  Vector3 vecLastRayPos{0.0f};
  bool bIsCreateHebingTower = false;
  /// Path of a discarded tower's refund, from the bin to the collector.
  std::array<Vector3, 6> vecMoneyPath{};
  TapType tapType = TapType::Null;

  /// Length of every touch ray, world units.
  static constexpr float kRayLength = 200.0f;
  /// Height of a tower carried by the finger.
  static constexpr float kCarryHeight = 0.7f;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  /// Fills the refund path from the bin's and the collector's positions.
  void InitAll();
  void PlayAndMoveTowerShowPosEFX(const Vector3& vecPos, bool isHebingRect);
  void StopMoveTowerShowPosEFX();
  /// Ends a touch in progress as if it had been let go nowhere: a held tower goes back to its place.
  /// Called when something takes the board away mid-drag (the hazard, a popup), whose release the
  /// input would otherwise never see.
  void CancelHold();
  /// Sends the refund for a discarded tower of level index nTowerIndex from the bin.
  void CreateMoneyMoveObj(int32_t nTowerIndex);

  /// The layer mask every touch ray uses.
  int RayMask() const;

 private:
  bool CastRay(const Vector3& screenPos);
  void HandlePress();
  void HandleHold();
  void HandleRelease();
  /// The end of every touch: the aim marker off, the buy latch and the drop markers reset.
  void EndTouch();
  void ReleaseOverPlace();
  void ReturnToOrigin();
  void Move(HebingRect* d, HebingRect* o);
  void Swap(HebingRect* d, HebingRect* o);
  void Merge(HebingRect* d, HebingRect* o);
  void DiscardInBin();
  static void Record(HebingRect* place, int32_t levelIndex);
  static void GiveStateFor(GameObject* tower, const GameObject* place);
  static void SetAllDizuoTowerEFX();
};
