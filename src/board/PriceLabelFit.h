#pragma once
// Gives the buy button's price label room for the longest figure a price can have ("$888.8 MB"):
// the label stacks the figure over its unit and is sized and centred on the screen in the gap
// between the screen's edge (less a margin) and the merge slots, at most `fMaxEmSize` canvas units
// tall. The label's world position is kept; only its size and its offset on the screen change.
// Nothing is laid out while nobody sees the frame (headless runs).

#include <string>
#include <vector>

#include "engine/engine.h"

class Camera;
class TextMesh;

class PriceLabelFit final : public Component {
 public:
  TextMesh* txtPrice = nullptr;
  /// The merge slots the label keeps clear of.
  std::vector<Transform*> tranSlots;
  /// The widest text a price can show.
  std::string strWidest = "$888.8 MB";
  /// Largest em box and the margins, canvas units (1080-wide canvas).
  float fMaxEmSize = 52.0f;
  float fSideMargin = 12.0f;
  float fSlotGap = 10.0f;
  float fCanvasWidth = 1080.0f;

  struct Rect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };

  void LateUpdate() override;
  /// Sizes and places the label now, seen from `cam` (the main camera when null).
  void Apply(const Camera* cam = nullptr);
  /// The screen rectangle (pixels, origin bottom left) `text` takes with the current layout.
  Rect ScreenRect(const std::string& text, const Camera* cam = nullptr) const;
  /// The screen rectangle of a slot's mesh bounds.
  static Rect SlotRect(const Camera& cam, Transform* slot);
};
