#pragma once
// Says what the hazard took: at the moment of the deletion a short caption appears at the target
// ("Tower lost", "-20% money", "Power bar emptied" ...) and rises and fades over a couple of seconds.
// The first time a save sees the hazard, one more line explains what sets it off; the save then
// records that it has been explained.
//
// The caption is a screen widget placed over the target's point on the screen, kept inside the
// screen and clear of the top bar.

#include <string>

#include "boosts/RandomDel.h"
#include "engine/engine.h"
#include "engine/ui.h"

class HazardCaption final : public Component {
 public:
  static inline HazardCaption* _instance = nullptr;

  /// The object that moves and fades (plate, caption and explanation below it).
  GameObject* objRoot = nullptr;
  UISprite* sprPlate = nullptr;
  UILabel* lblCaption = nullptr;
  UILabel* lblExplain = nullptr;
  /// Caption texts by what was lost.
  std::string strTowerLost = "Tower lost";
  std::string strBoxLost = "Box lost";
  std::string strMoneyLost = "-20% money";
  std::string strPowerLost = "Power bar emptied";
  std::string strSpeedLost = "Speed bar emptied";
  /// Seconds on screen (the last `fFade` of them fading), with the explanation, and rise in canvas units.
  float fShowTime = 2.2f;
  float fExplainTime = 5.0f;
  float fFade = 0.5f;
  float fRise = 60.0f;
  /// Canvas units kept free along the screen's edges, and from the top edge (banner and top bar).
  float fEdge = 16.0f;
  float fTopReserved = 300.0f;
  /// Canvas units above the target's point where the caption's middle sits.
  float fAbove = 40.0f;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  /// The hazard deleted something of `type` at `where`.
  void Show(RandomDel::DelType type, bool box, const Vector3& where);
  const std::string& CaptionFor(RandomDel::DelType type, bool box) const;
  bool showing() const { return objRoot && objRoot->activeSelf(); }
  bool explaining() const { return showing() && lblExplain && lblExplain->gameObject->activeSelf(); }
  /// Where the caption sits, canvas units (UI space).
  Vector2 position() const { return start_; }

 private:
  float age_ = 0.0f;
  float life_ = 0.0f;
  Vector2 start_{0.0f};
};
