/*
 * Requests the play scene through a delayed named call, which Awake registers before Start
 * schedules it.
 */
#include "core/LoadingScene.h"

#include "core/SceneLoader.h"

void LoadingScene::Awake() {
  RegisterCall("LoadLevelScene", [this] { LoadLevelScene(); });
}

void LoadingScene::Start() { Invoke("LoadLevelScene", kLoadDelay); }

void LoadingScene::LoadLevelScene() {
  if (requested_) return;
  requested_ = true;
  SceneLoader::LoadSceneAsync("play");
}
