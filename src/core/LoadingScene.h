#pragma once
// The loading scene's one job: open the play scene shortly after the program starts.

#include "engine/engine.h"

class LoadingScene final : public Component {
 public:
  /// Seconds between the loading scene's first frame and the request for the play scene.
  static constexpr float kLoadDelay = 0.2f;

  void Awake() override;
  /// Schedules "LoadLevelScene".
  void Start() override;
  /// Asks for the scene "play"; the loading scene is replaced once it is ready. Asks only once.
  void LoadLevelScene();

 private:
  bool requested_ = false;
};
