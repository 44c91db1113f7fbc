#pragma once
// One layout rule for the play screen's cards, hints and notices (the unlock card, the tutorial's
// hint, the board-full and save notices): each shown one is centred across the screen and stacked
// from the top strip (banner, top bar and boost chips) downwards in a fixed order of precedence, a
// gap apart, so that none overlaps another or the top strip; and the stack stays above the lanes'
// last third, where enemies arrive, as long as it fits there. Hidden overlays take no room.
//
// The rule moves each overlay's root object (its local position in the UI root); the overlay's own
// tweens (pop-in scale, fades) are left alone.

#include <vector>

#include "engine/engine.h"
#include "engine/ui.h"

class OverlayStack final : public Component {
 public:
  static inline OverlayStack* _instance = nullptr;

  /// The overlays in order of precedence (first placed highest); null entries are skipped.
  std::vector<GameObject*> lstOverlays;
  /// Canvas units kept free from the screen's top edge, and between two overlays.
  float fTop = 330.0f;
  float fGap = 16.0f;
  /// A world point where the lanes' last third begins; the stack stays above its place on the screen.
  Vector3 vecLaneThird{0.0f, 0.0f, 28.5f};

  void Awake() override;
  void OnDestroy() override;
  void LateUpdate() override;
  /// Places every shown overlay now.
  void Apply();

  /// An overlay's rectangle in UI space: the union of its widgets' rectangles at its pose now, as
  /// the overlay is at rest (scale 1); empty when it has no widget.
  static UIRect RestRect(GameObject* overlay);
  /// The UI height below which the stack should not reach (the lanes' last third).
  float LaneLimit() const;
};
