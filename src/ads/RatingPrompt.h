#pragma once
// The game's drawing of the rating service's prompt when the service cannot draw it (the simulated
// one): a small dialog asking the player to rate the game, with the service's two answers. It is a
// modal screen while it shows.

#include "engine/engine.h"

class RatingPrompt final : public Component {
 public:
  /// The dialog (starts hidden).
  GameObject* objDialog = nullptr;
  GameObject* btnRate = nullptr;
  GameObject* btnLater = nullptr;

  void Awake() override;
  /// Follows the service: shows the dialog while its prompt waits for an answer.
  void Update() override;
  bool shown() const { return objDialog && objDialog->activeSelf(); }

 private:
  void Show(bool on);
};
