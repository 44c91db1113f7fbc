#pragma once
// The buy button as the player sees it: one screen-space button along the bottom edge that carries
// the chosen level's icon, the word and the price on one line ("BUY $26.9 K"), with the display
// tower standing on its plinth at the button's left end. It looks disabled while the money is short
// of the price; a press still reaches the board (the refusal's flash and sound are the board's).
//
// The press itself is the play field's: the button has no UI collider, so a touch on it passes to the
// input, whose ray meets the hit volume tagged "BtnBuyTower". This component keeps that volume under
// the button and the plinth on every screen shape, so the whole button, plinth included, buys.

#include <cstdint>
#include <string>

#include "engine/engine.h"
#include "engine/ui.h"

class BoxCollider;
class Camera;

class BuyButtonView final : public Component {
 public:
  static inline BuyButtonView* _instance = nullptr;

  /// The button's face (its rectangle is the button's), the level's icon and the one-line caption.
  UISprite* sprFace = nullptr;
  UISprite* sprIcon = nullptr;
  UILabel* lblCaption = nullptr;
  /// The hit volume tagged "BtnBuyTower" and the plinth with the display tower.
  GameObject* objHit = nullptr;
  Transform* tranStand = nullptr;
  /// Side of the plinth's square left of the face, and the gap between them, canvas units.
  float fStandSize = 150.0f;
  float fStandGap = 8.0f;
  /// Height of the hit volume above the ground, world units.
  float fHitHeight = 0.6f;
  std::string strWord = "BUY";
  Color colReady{0.27f, 0.76f, 0.35f, 1.0f};
  Color colShort{0.42f, 0.46f, 0.53f, 1.0f};
  Color colCaptionReady{1.0f};
  Color colCaptionShort{0.82f, 0.85f, 0.9f, 1.0f};

  void Awake() override;
  void OnDestroy() override;
  void LateUpdate() override;

  /// Brings caption, icon and look in line with the chosen level, its price and the money now.
  void Refresh();
  /// Puts the hit volume and the plinth under the button as `cam` (the main camera when null) sees it.
  void Fit(const Camera* cam = nullptr);

  /// The caption for a price: the word and the price in the game's one money format, one line.
  std::string Caption(int64_t price) const;
  /// Whether the money pays the price (equal is enough).
  static bool Affordable(int64_t money, int64_t price) { return money >= price; }
  bool looksReady() const { return ready_; }
  /// The button with its plinth, screen pixels (origin bottom left).
  UIRect ScreenRect() const;
  /// The plinth's square alone, screen pixels.
  UIRect StandScreenRect() const;

 private:
  UIRect StandUIRect() const;
  int32_t shownLevel_ = -1;
  int64_t shownPrice_ = -1;
  bool ready_ = false;
  bool lookSet_ = false;
  // The last fit, so that an unchanged screen moves nothing.
  UIRect fittedFor_{};
  Vector3 fittedCam_{0.0f};
  float fittedFov_ = -1.0f;
  Vector2 fittedShift_{0.0f};
  /// Everything the fit is worked out from, as of the last time it was: the button's place, size and
  /// pivot (its Transform's version covers every parent), the plinth's size, the screen and the
  /// camera. While none of it changes, neither does the fit, and it is not worked out again.
  struct FitInputs {
    const Camera* cam = nullptr;
    uint64_t faceVersion = 0, camVersion = 0;
    float width = 0.0f, height = 0.0f, standSize = 0.0f, standGap = 0.0f, hitHeight = 0.0f;
    UIPivot pivot = UIPivot::Center;
    int screenW = 0, screenH = 0, camW = 0, camH = 0;
    float fov = 0.0f, nearClip = 0.0f, aspect = 0.0f;
    Vector2 shift{0.0f};
    bool operator==(const FitInputs&) const = default;
  };
  FitInputs fitInputs_{};
  bool fitInputsKnown_ = false;
};
