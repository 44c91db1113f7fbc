#pragma once
// The start-up sequencer of the play scene: on its first frame it initialises every manager in a
// fixed order, lays out the saved game again and starts the enemy waves.

#include "engine/engine.h"

class GameRunManager final : public Component {
 public:
  static inline GameRunManager* _instance = nullptr;

  void Awake() override;
  void OnDestroy() override;
  void Start() override;

  /// Set once the start-up sequence has run (tests and tools wait for it).
  bool started() const { return started_; }

 private:
  void InitAll();
  void NewGame();
  void StartGame();
  void CheckAndRate();
  bool started_ = false;
};
