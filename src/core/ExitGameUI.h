#pragma once
// The exit dialog: "Yes" quits, "No" hides it. It starts hidden.

#include "engine/engine.h"

class ExitGameUI final : public Component {
 public:
  GameObject* btnYes = nullptr;
  GameObject* btnNo = nullptr;

  /// Attaches the buttons and hides the dialog (set the buttons before the dialog becomes active).
  void Awake() override;
  void OnYes();
  void OnNo();
};
