/*
 * Owns what a running game needs and swaps its worlds. The constructor loads the data and
 * publishes the store and services through process-wide current pointers, Start makes the first
 * world, and Frame ticks it and replaces it when a scene asks for play. Start has to come before
 * Frame, which uses the world without checking it. Options outlive each world, so BuildWorld can
 * give the next one the same screen, network and input.
 */
#include "app/GameSession.h"

#include <filesystem>

#include "app/QuitSignals.h"
#include "app/StartupClock.h"
#include "core/SceneLoader.h"
#include "engine/ads.h"
#include "engine/analytics.h"
#include "platform/headless/MemorySaveStore.h"
#include "engine/rating.h"
#include "platform/sim/JsonlAnalytics.h"
#include "platform/sim/SimAdService.h"
#include "platform/sim/SimRatingService.h"
#include "scene/AdsScene.h"
#include "scene/BalanceData.h"
#include "engine/random.h"
#include "engine/render.h"
#include "engine/savestore.h"
#include "platform/sqlite/SqliteSaveStore.h"
#include "scene/HudScene.h"
#include "scene/SceneBuilder.h"
#include "screens/AwayEarnings.h"

GameSession::GameSession(Options options) : options_(std::move(options)) {
  data_ = SceneData::Load(options_.assetsDir);
  // Every mode checks the same scene data: also the parts that only a window or a read-only store shows.
  CheckSceneData(data_, options_.screenWidth, options_.screenHeight);
  // After the scene's own data, so that an error there is the one reported.
  BalanceTables::SetCurrent(ReadBalanceTables(
      options_.tablesFile.empty() ? (std::filesystem::path(options_.assetsDir) / "balance.json").string()
                                  : options_.tablesFile));
  // A failure here does not throw; the steps below go on, and a store that does not open is
  // replaced by one in memory.
  std::error_code ec;
  std::filesystem::create_directories(options_.saveDir, ec);
  Debug::SetLogFile((std::filesystem::path(options_.saveDir) / "log.txt").string());
  if (options_.startingSave) {
    auto memory = std::make_unique<MemorySaveStore>();
    // The values go in before the store is made read-only.
    for (const SaveEntry& e : *options_.startingSave) memory->Write(e.key, e.value);
    memory->SetReadOnly(options_.startingSaveReadOnly);
    store_ = std::move(memory);
  } else {
    store_ = SqliteSaveStore::Open(options_.saveDir);
  }
  if (!store_) {
    // The reason is logged; the game still plays, and the player is told that nothing will be kept.
    auto memory = std::make_unique<MemorySaveStore>();
    memory->SetReadOnly(true);
    store_ = std::move(memory);
  }
  SaveStores::SetCurrent(store_.get());
  Random::InitState(options_.seed);
  // One answer for the whole session: the loading scene and the play scene see the same network.
  if (options_.network != "online" && options_.network != "offline")
    options_.network = Application::ProbeMachineNetwork() == NetworkReachability::NotReachable ? "offline" : "online";
  const std::filesystem::path dir(options_.saveDir);
  // An unknown name falls back to the timed fill; the default Config lasts until the play scene is
  // built.
  ads_ = std::make_unique<SimAdService>(SimAdService::FillFromName(options_.ads).value_or(SimAdService::Fill::Sim),
                                        SimAdService::Config{});
  Ads::SetCurrent(ads_.get());
  analytics_ = std::make_unique<JsonlAnalytics>((dir / "analytics.jsonl").string());
  Analytics::SetCurrent(analytics_.get());
  rating_ = std::make_unique<SimRatingService>((dir / "rating.json").string(), options_.ratingClock);
  Rating::SetCurrent(rating_.get());
}

// The world goes first, while its objects can still reach the services. The current pointers are
// cleared before the members they point to are destroyed.
GameSession::~GameSession() {
  world_.reset();
  Ads::SetCurrent(nullptr);
  Analytics::SetCurrent(nullptr);
  Rating::SetCurrent(nullptr);
  SaveStores::SetCurrent(nullptr);
  Debug::SetLogFile("");
}

void GameSession::Start() { BuildWorld(!options_.withLoadingScene); }

void GameSession::BuildWorld(bool play) {
  world_.reset();
  world_ = std::make_unique<World>();
  quitSent_ = false;
  world_->SetScreenSize(options_.screenWidth, options_.screenHeight);
  world_->SetReachability(options_.network == "offline" ? NetworkReachability::NotReachable
                                                        : NetworkReachability::ReachableViaLocalAreaNetwork);
  // Input is wired anew for each world, as the InputSystem belongs to the world.
  world_->System<InputSystem>().SetBackend(&combined_);
  world_->System<InputSystem>().SetTap(tap_);
  inPlay_ = play;
  justBuilt_ = true;
  if (play && options_.beforePlayScene) {
    // Moved out and cleared before the call, so it runs once and a hook set during the call is
    // kept for a later play scene.
    auto hook = std::move(options_.beforePlayScene);
    options_.beforePlayScene = nullptr;
    hook();
    StartupClock::Mark("ready for the play scene");
  }
  if (play) {
    AwayEarnings::awaySecondsOverride = options_.awaySeconds;
    BuildPlayScene(*world_, data_);
    StartupClock::Mark("play scene built");
    // The scene data has been checked by now; the simulated networks take their timings from it.
    ads_->SetConfig(ReadSimAdConfig(data_));
    if (options_.withLoadingScene) BuildStartFade(*world_, data_);
  } else {
    BuildLoadingSceneObjects(*world_, data_);
  }
}

// A signal ends the frame before any work or counting. A quit the game asked for goes ahead of a
// scene switch requested in the same frame.
void GameSession::Frame(float dt) {
  if (QuitSignalled()) {
    Quit();
    return;
  }
  justBuilt_ = false;
  ++frames_;
  if (observer_) observer_->BeforeFrame(*this, dt);
  // The services' own clocks run on real time, and their events arrive before the frame's work.
  ads_->Pump(dt);
  world_->Tick(dt);
  if (observer_) observer_->AfterFrame(*this);
  if (world_->quitRequested()) {
    Quit();
    return;
  }
  std::string next;
  if (SceneLoader::TakeRequest(next) && next == "play") BuildWorld(true);
}

// The 1e-6 absorbs rounding: for 0.05 s, three frames may add up to just under the end, and
// without it a fourth would run.
void GameSession::RunFor(float seconds) {
  const double end = world_->time() + seconds;
  while (world_->time() + 1e-6 < end && !world_->quitRequested()) Frame(1.0f / 60.0f);
}

// The flag is set first, so a nested call from the observer or the quit handlers returns at once.
// RequestQuit also makes quitRequested() true after a signal, which ends loops such as RunFor.
void GameSession::Quit() {
  if (!world_ || quitSent_) return;
  quitSent_ = true;
  if (observer_) observer_->BeforeQuit(*this);
  world_->RequestQuit();
  world_->SendQuit();
}

Camera* GameSession::camera() const { return world_ ? Camera::MainOf(*world_) : nullptr; }

// Kept in the options too, so the next world starts at this size.
void GameSession::SetScreenSize(int w, int h) {
  options_.screenWidth = w;
  options_.screenHeight = h;
  if (world_) {
    world_->SetScreenSize(w, h);
  }
}

// Worlds hold a pointer to combined_, so the change reaches the current one without rewiring.
void GameSession::SetInputBackend(InputBackend* backend) { combined_.window = backend; }

void GameSession::SetObserver(FrameObserver* observer, InputTap* tap) {
  observer_ = observer;
  tap_ = tap;
  if (world_) world_->System<InputSystem>().SetTap(tap_);
}
