#pragma once
// The first-run tutorial. On a save whose "Guide" flag is false it holds the board (step 1, a modal
// screen) until the player has taken two free level-1 towers with its own buy button, then shows three
// timed hand gestures while the board is already free: merge the two new towers (step 2), put the
// merged tower on a firing base (step 3), aim over the lanes (step 4). 11.8 s after the second tap it
// writes "Guide" true and never shows again.
//
// The hand is a UI object whose origin is the fingertip, so positions and the step-4 enlargement are
// about the point it touches. Steps 2 to 4 point at things of the 3D play field: their points are
// projected through the main camera into the canvas when each step begins, so they follow the
// camera's fit to the screen.

#include <array>
#include <cstdint>
#include <string>

#include "engine/engine.h"

class TweenAlpha;
class TweenPosition;
class UIBoxCollider;
class UILabel;
class UISprite;

class GameGuide final : public Component {
 public:
  static inline GameGuide* _instance = nullptr;

  /// The hand pointer: its local position is where the fingertip is, in canvas units.
  GameObject* objHand = nullptr;
  /// The hand's picture (a child of objHand); its alpha is animated by twAlpha.
  UISprite* sprHand = nullptr;
  /// The tutorial buy button and the collider that makes it take taps.
  GameObject* btnBuyTower = nullptr;
  UIBoxCollider* colBuyTower = nullptr;
  /// Fades the hand's picture; slides the hand between two canvas points.
  TweenAlpha* twAlpha = nullptr;
  TweenPosition* twMoveHand = nullptr;
  /// Taps counted on the tutorial buy button, 0 to 2.
  int32_t nBuyTowerCount = 0;

  /// The modal screen of step 1 (veil, caption, the buy button); hidden from step 2 on.
  GameObject* objBuyScreen = nullptr;
  /// Where the hand's tip rests in step 1, relative to the buy button's centre (canvas units).
  Vector2 vecBuyTapOffset{0.0f};
  /// The world point over the lanes that step 4 points at.
  Vector3 vecLanePoint{0.0f, 0.0f, 30.0f};
  /// The firing base that step 3 points at when it is free (else the first free one, else this).
  int32_t nSuggestedBase = 2;
  /// A line of text above the lanes during steps 2 to 4 (no touches), and its text for each of them.
  UILabel* lblHint = nullptr;
  std::array<std::string, 3> strHints;
  /// The plate behind the hint, sized to its text plus `vecHintPadding` on each side.
  UISprite* sprHintBack = nullptr;
  Vector2 vecHintPadding{0.0f};

  /// 1 to 4 while the tutorial runs, 0 before it started, when it was done already or has ended.
  int step() const { return step_; }

  void Awake() override;
  void OnDestroy() override;
  /// From step 2 on the hand and the hint give way to any screen the player opens (menu, popup,
  /// dialog): they are drawn above those screens, so they fade out while one is shown.
  void Update() override;

  /// Once per start of play, after the save store's InitAll and once the saved layout is restored.
  void StartGuide();
  /// Click handler of btnBuyTower.
  void OnBuyTower(GameObject* obj);

 private:
  void Setp1();
  void Setp2();
  void Setp3();
  void Setp4();
  void EndGuide();
  /// Canvas point of a world point through the main camera; `fallback` when it cannot be seen.
  Vector2 CanvasPoint(const Vector3& world, Vector2 fallback) const;
  /// Canvas point of the top of merge slot / firing base `index`.
  Vector2 PlacePoint(bool base, int index) const;
  void ShowHand(Vector2 tip, float scale);
  /// Shows the hint of step 2, 3 or 4.
  void ShowHint(int step);
  void Slide(Vector2 from, Vector2 to);

  int step_ = 0;
  /// Merge slots that received the two free towers (-1: the board was full).
  int32_t nFreeSlot_[2] = {-1, -1};
};
