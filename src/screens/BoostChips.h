#pragma once
// The running boosts at a glance: under the top bar, one chip for each boost that runs, with its name
// and the time it has left ("x2 POWER 0:42", "x2 SPEED 0:09", "x5 MONEY 0:31"). A chip shows while its
// boost's flag is set and goes the moment the boost ends; the shown chips sit side by side, centred.

#include <array>
#include <string>

#include "engine/engine.h"
#include "engine/ui.h"

class BoostChips final : public Component {
 public:
  static inline BoostChips* _instance = nullptr;

  enum Kind { kPower = 0, kSpeed = 1, kMoney = 2, kKinds = 3 };
  struct Chip {
    GameObject* obj = nullptr;
    UILabel* label = nullptr;
    /// The boost's name, before the clock ("x2 POWER").
    std::string strName;
    int shownSeconds = -1;
  };
  std::array<Chip, kKinds> chips;
  /// Width of a chip and the gap between two, canvas units.
  float fWidth = 300.0f;
  float fGap = 14.0f;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  /// Whether the boost of `kind` runs now, and the seconds it has left (scaled time).
  static bool Running(Kind kind);
  static float Remaining(Kind kind);
  /// The clock of a chip: whole seconds rounded up, as M:SS ("0:42", "1:00"), so that a running
  /// boost never reads 0:00; negative or absurd values read as 0:00 and 99:59 at most.
  static std::string Clock(float seconds);
  bool shown(Kind kind) const { return chips[kind].obj && chips[kind].obj->activeSelf(); }
  const std::string& text(Kind kind) const;

 private:
  unsigned shownMask_ = 0;
};
