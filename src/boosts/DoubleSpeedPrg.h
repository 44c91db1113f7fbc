#pragma once
// The double-speed bar and boost. The bar fills with kills: its progress is the play state's
// lDestoryEnemyNum (kept by the save store between plays) over lPrgMaxDestoryEnemy; each destroyed
// enemy adds one and each tower thrown into the bin adds a share that grows with its level. When the
// count reaches the target the count freezes, the button lights up, and a tap halves the shooting
// interval of every tower on a firing base while the bar drains (fDoubleSpeedTime, or
// fAdsDoubleSpeedTime after the offer). Then the count restarts from 0. The fill level is the local
// scale z of tranPrg, 0..1.

#include <cstdint>

#include <functional>

#include "engine/engine.h"
#include "engine/render.h"

class BoxCollider;
class ParticleSystem;

class DoubleSpeedPrg final : public Component {
 public:
  static inline DoubleSpeedPrg* _instance = nullptr;

  Transform* tranPrg = nullptr;
  Transform* tranButton = nullptr;
  /// Where the hazard's beams strike this bar.
  Transform* tranDelRandomPos = nullptr;
  MeshRenderer* rendererButtonMesh = nullptr;
  MeshRenderer* renderDoubleSpeedPrgF = nullptr;
  Material matClose;
  Material matOpen;
  Material matDoubleSpeedOn;
  Material matDoubleSpeedOff;
  /// The button's tap target (tag "DoubleSpeedPrg"); enabled only while the bar is ready.
  BoxCollider* colBox = nullptr;
  /// Glow of the ready button.
  ParticleSystem* psEFX = nullptr;
  /// Burst when a discarded tower feeds the bar.
  ParticleSystem* psAddPrgValue = nullptr;
  /// Burst when the hazard hits the bar.
  ParticleSystem* psRndChooseDel = nullptr;
  /// Kills that fill the bar.
  int64_t lPrgMaxDestoryEnemy = 150;
  /// Seconds to drain during the boost, and after the offer is accepted.
  float fDoubleSpeedTime = 15.0f;
  float fAdsDoubleSpeedTime = 60.0f;
  Vector3 vecPrg{1.0f, 1.0f, 0.0f};
  /// Opens the popup offering a longer boost; called as the boost starts, only when a rewarded advert
  /// is ready. Set by the scene with the popups (unset: no offer).
  std::function<void()> showOffer;
  /// Closes that offer if it is still open; called whenever the bar starts filling again, since the
  /// offer would then lengthen a boost that has ended. Set with showOffer.
  std::function<void()> endOffer;
  /// The button's pressed scale.
  Vector3 vecButtonScale{0.7f, 0.1f, 0.7f};
  /// The bar is filling: kills move it.
  bool bStartDoubleSpeedPrg = true;

  void Awake() override;
  void OnDestroy() override;

  /// At play start, after the play state has loaded the kill count: shows it (ready if full).
  void InitAll();
  /// Redraws the bar from the kill count; opens the button when the count reaches the target.
  void SetDoubleSpeedPrg();
  /// The input tapped the ready button (it has set bIsDoubleSpeed): starts the boost.
  void CloseDoubleSpeedPrg();
  void StartDoubleDoubleSpeed();
  /// The drain ended (or the coin popup closed): the count restarts from 0 and the boost ends.
  void StartDoubleSpeedPrg();
  /// The offer was accepted: the drain restarts from the current level over fAdsDoubleSpeedTime.
  void ResetDoubleSpeedPrg();
  /// A tower of level nTowerLevel (1..50) went into the bin.
  void AddPrg(int32_t nTowerLevel);
  /// The hazard picked this bar: the boost flag is cleared now; returns the aim point.
  Vector3 GetSpeedPrgRandomDelPos();
  /// The hazard strikes: the bar restarts from empty.
  void RndChooseDelSpeedPrg();
  /// Whatever the state, the bar fills again from empty: a ready button closes, a running boost ends
  /// (the hazard's strike and the coin popup's choices).
  void RestartFromEmpty();

  /// Kills a discarded tower of this level adds for a target of lMax kills (level x 2 % of the bar,
  /// in single precision, truncated).
  static int64_t DiscardShare(int32_t nTowerLevel, int64_t lMax);

  enum class State { Filling, Ready, Running };
  State state() const;
  float fill() const;
  /// Seconds of scaled time until the running boost's drain ends; 0 when none runs.
  float remaining() const;

 private:
  void PressButton();
  void DrainOver(float seconds);
  float drainEndsAt_ = 0.0f;
  void SetFill(float f);
};
