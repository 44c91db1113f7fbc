#pragma once
// The answer to a purchase refused for lack of money: the buy button flashes red and shakes from
// side to side. The sound and the rules of the purchase are the board's; this is
// only the look.

#include "engine/engine.h"

class UIWidget;

class BuyRefusedCue final : public Component {
 public:
  static inline BuyRefusedCue* _instance = nullptr;

  /// A red layer over the button's face, see-through at rest; its alpha follows the flash.
  UIWidget* wgtFlash = nullptr;
  /// The object that shakes (the button on the screen).
  Transform* tranShake = nullptr;
  Color colFlash{1.0f, 0.23f, 0.2f, 1.0f};
  /// The button is fully red for `fHold` seconds, then returns to its look by `fFlashTime`.
  float fHold = 0.25f;
  float fFlashTime = 0.45f;
  /// Shake: amplitude in canvas units along x, cycles, length in seconds.
  float fShakeAmplitude = 14.0f;
  float fShakeCycles = 3.0f;
  float fShakeTime = 0.36f;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void Play();

  bool playing() const { return age_ < fFlashTime || age_ < fShakeTime; }
  /// Seconds since the last Play.
  float age() const { return age_; }
  /// How red the button is (0 .. 1) and its sideways offset at `t` seconds after Play.
  float FlashAt(float t) const;
  float ShakeAt(float t) const;

 private:
  float age_ = 1e9f;
  Vector3 restPos_{0.0f};
  bool running_ = false;
};
