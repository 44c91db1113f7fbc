#include "app/GameSession.h"

#include <filesystem>

#include "core/SceneLoader.h"
#include "platform/random.h"
#include "platform/render.h"
#include "platform/savestore.h"
#include "platform/sqlite/SqliteSaveStore.h"
#include "scene/SceneBuilder.h"

GameSession::GameSession(Options options) : options_(std::move(options)) {
  data_ = SceneData::Load(options_.assetsDir);
  std::error_code ec;
  std::filesystem::create_directories(options_.saveDir, ec);
  Debug::SetLogFile((std::filesystem::path(options_.saveDir) / "log.txt").string());
  store_ = SqliteSaveStore::Open(options_.saveDir);
  if (store_) SaveStores::SetCurrent(store_.get());
  Random::InitState(options_.seed);
}

GameSession::~GameSession() {
  world_.reset();
  SaveStores::SetCurrent(nullptr);
  Debug::SetLogFile("");
}

void GameSession::Start() { BuildWorld(!options_.withLoadingScene); }

void GameSession::BuildWorld(bool play) {
  world_.reset();
  world_ = std::make_unique<World>();
  world_->screenWidth = options_.screenWidth;
  world_->screenHeight = options_.screenHeight;
  if (options_.network == "online")
    world_->reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
  else if (options_.network == "offline")
    world_->reachability = NetworkReachability::NotReachable;
  else
    world_->reachability = Application::ProbeMachineNetwork();
  world_->System<InputSystem>().SetBackend(&combined_);
  inPlay_ = play;
  if (play && options_.beforePlayScene) {
    auto hook = std::move(options_.beforePlayScene);
    options_.beforePlayScene = nullptr;
    hook();
  }
  if (play)
    BuildPlayScene(*world_, data_);
  else
    BuildLoadingSceneObjects(*world_, data_);
}

void GameSession::Frame(float dt) {
  world_->Tick(dt);
  std::string next;
  if (SceneLoader::TakeRequest(next) && next == "play") BuildWorld(true);
}

void GameSession::RunFor(float seconds) {
  const double end = world_->time + seconds;
  while (world_->time + 1e-6 < end && !world_->quitRequested) Frame(1.0f / 60.0f);
}

Camera* GameSession::camera() const { return world_ ? Camera::MainOf(*world_) : nullptr; }

void GameSession::SetScreenSize(int w, int h) {
  options_.screenWidth = w;
  options_.screenHeight = h;
  if (world_) {
    world_->screenWidth = w;
    world_->screenHeight = h;
  }
}

void GameSession::SetInputBackend(InputBackend* backend) {
  combined_.window = backend;
}
