#pragma once
// The no-network dialog. Play needs a reachable network, so its only button quits the game. It
// starts hidden.

#include "engine/engine.h"

class NotNetworkInGame final : public Component {
 public:
  GameObject* btnClose = nullptr;

  /// Attaches the button and hides the dialog (set the button before the dialog becomes active).
  void Awake() override;
  void OnClose();
};
