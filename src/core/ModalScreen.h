#pragma once
// Marks a screen object as modal: while it is active in the hierarchy the board takes no touch
// (PlayDatas::bIsOpenUI). Screens set the flag when they open; when one closes it calls ReleaseBoard,
// which clears the flag only if no other modal screen is still shown, so closing one popup never frees
// the board under another popup, the menu, an advert or the tutorial's first step.

#include <vector>

#include "engine/engine.h"

class ModalScreen final : public Component {
 public:
  /// True while any modal screen other than `except` is active in the hierarchy.
  static bool AnyShown(const GameObject* except = nullptr);
  /// Sets the board-blocking flag.
  static void BlockBoard();
  /// After a modal screen has been hidden (or is about to be, as `closing`): clears the
  /// board-blocking flag unless another modal screen is still shown.
  static void ReleaseBoard(const GameObject* closing = nullptr);

  void Awake() override;
  void OnDestroy() override;
};
