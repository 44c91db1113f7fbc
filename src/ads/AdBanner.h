#pragma once
// The game's drawing of the banner that the advertising service cannot draw itself: a full-width strip
// along the top edge of the canvas, shown while the service reports its banner up. The camera fit
// leaves the strip free (CheckScreen), so it covers nothing of the field. The strip takes the touches
// that land on it, as a real banner would.

#include "engine/engine.h"

class AdBanner final : public Component {
 public:
  /// The strip (starts hidden).
  GameObject* objBanner = nullptr;

  void Update() override;
  bool shown() const { return objBanner && objBanner->activeSelf(); }
};
