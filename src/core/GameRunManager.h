#pragma once
// The start-up sequencer of the play scene: on its first frame it initialises every manager in a
// fixed order, lays out the saved game again and starts the enemy waves.

#include "core/Hook.h"
#include "engine/engine.h"

class GameRunManager final : public Component {
 public:
  static inline GameRunManager* _instance = nullptr;
  /// The steps of the start-up sequence that belong to the folders above, in their order: every
  /// manager's InitAll after the pool's (save store first, then play state, spawner, double-speed
  /// bar, popups, play field, input); the layout of the saved game (display tower, firing bases,
  /// merge slots); the tutorial's start; the first enemy wave.
  static inline Hook<> initManagers;
  static inline Hook<> layOutSavedGame;
  static inline Hook<> startGuide;
  static inline Hook<> startWaves;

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
