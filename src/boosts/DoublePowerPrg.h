#pragma once
// The double-power bar and boost. The bar fills with time (fPrgTime seconds from empty); when it is
// full its button lights up, and a tap on it doubles the bullet power of every tower on a firing base
// while the bar drains (fDoublePowerTime, or fAdsDoublePowerTime after the player accepts the offer
// that lengthens it). Then the bar fills again. The fill level is the local scale z of tranPrg, 0..1.
//
// States: filling (fill tween running, button closed, collider off), ready (fill 1, button open,
// collider on, glow playing) and running (PlayDatas::bIsDoublePower, fill draining with the running
// material). The random-deletion hazard sends the bar back to filling from empty in every state.

#include <functional>

#include "engine/engine.h"
#include "engine/render.h"

class BoxCollider;
class ParticleSystem;

class DoublePowerPrg final : public Component {
 public:
  static inline DoublePowerPrg* _instance = nullptr;

  Transform* tranPrg = nullptr;
  Transform* tranButton = nullptr;
  /// Where the hazard's beams strike this bar.
  Transform* tranDelRandomPos = nullptr;
  MeshRenderer* rendererButtonMesh = nullptr;
  MeshRenderer* renderDoublePrgF = nullptr;
  Material matClose;
  Material matOpen;
  Material matDoublePowerOn;
  Material matDoublePowerOff;
  /// The button's tap target (tag "DoublePower"); enabled only while the bar is ready.
  BoxCollider* colBox = nullptr;
  /// Glow of the ready button.
  ParticleSystem* psEFX = nullptr;
  /// Burst when the hazard hits the bar.
  ParticleSystem* psRndChooseDel = nullptr;
  /// Seconds to fill from empty, to drain during the boost, and to drain after the offer is accepted.
  float fPrgTime = 45.0f;
  float fDoublePowerTime = 15.0f;
  float fAdsDoublePowerTime = 60.0f;
  Vector3 vecPrg{1.0f, 1.0f, 0.0f};
  /// Opens the popup offering a longer boost; called as the boost starts, only when a rewarded advert
  /// is ready. Set by the scene with the popups (unset: no offer).
  std::function<void()> showOffer;
  /// Closes that offer if it is still open; called whenever the bar starts filling again, since the
  /// offer would then lengthen a boost that has ended. Set with showOffer.
  std::function<void()> endOffer;
  /// The button's pressed scale.
  Vector3 vecButtonScale{0.7f, 0.1f, 0.7f};

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  /// Empties the bar and fills it over fPrgTime; the boost (if any) ends.
  void StartPrg();
  /// The bar is full: the button lights up and takes taps.
  void OpenButton();
  /// The input tapped the ready button (it has set bIsDoublePower): starts the boost.
  void StartDoublePowerPrg();
  void StartDoublePower();
  /// The offer was accepted: the drain restarts from the current level over fAdsDoublePowerTime.
  void ResetDoublePowerPrg();
  /// The hazard picked this bar: the boost flag is cleared now; returns the aim point.
  Vector3 GetPowerPrgRandomDelPos();
  /// The hazard strikes: the bar restarts from empty.
  void RndChooseDelPowerPrg();

  enum class State { Filling, Ready, Running };
  State state() const;
  /// Fill level 0..1.
  float fill() const;
  /// Seconds of scaled time until the running boost's drain ends; 0 when none runs.
  float remaining() const;

 private:
  void PressButton();
  void DrainOver(float seconds);
  float drainEndsAt_ = 0.0f;
  /// From the tap to the end of the drain (the hazard clears the flag a second before it ends it).
  bool running_ = false;
};
