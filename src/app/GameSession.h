#pragma once
// One running game: the scene data, the save store and the current scene's world. Every mode of the
// executable (play, headless, script, sim, screenshot) drives the game through this.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/savestore.h"
#include "scene/SceneData.h"

class SimAdService;
class AnalyticsService;
class Camera;
class RatingService;
class SaveStore;

class GameSession;

/// Follows a session frame by frame (a recording of play, or the check of one being replayed).
class FrameObserver {
 public:
  virtual ~FrameObserver() = default;
  /// Before the frame's work, with the frame's time step in real seconds.
  virtual void BeforeFrame(GameSession& session, float dt) = 0;
  /// After the frame's work, before a scene switch or the quit it may have asked for.
  virtual void AfterFrame(GameSession& session) = 0;
  /// Just before the quit notification goes out.
  virtual void BeforeQuit(GameSession& session) = 0;
};

class GameSession {
 public:
  struct Options {
    std::string assetsDir;
    std::string saveDir;
    uint64_t seed = 1;
    /// "auto" probes the machine once, when the session opens; "online" / "offline" force the answer.
    std::string network = "auto";
    /// The simulated ad networks: "sim" (timed fill), "always" (an advert whenever none is shown) or
    /// "never".
    std::string ads = "sim";
    /// Seconds the start counts as away since the last departure (earnings while away); unset: the
    /// clock and the stored departure decide.
    std::optional<double> awaySeconds;
    int screenWidth = 1080;
    int screenHeight = 1920;
    /// With a window the loading scene comes first; headless modes start in the play scene.
    bool withLoadingScene = false;
    /// Runs once, just before the play scene is first built (e.g. to wait for a sound device being
    /// opened meanwhile: clips are made for the backend present when the scene is built).
    std::function<void()> beforePlayScene;
    /// When set, the game plays on these stored values in memory instead of the save folder's store
    /// (a replay starts from the save its recording started from, and writes nothing back).
    std::optional<std::vector<SaveEntry>> startingSave;
    /// With startingSave: play as on a store that cannot be written.
    bool startingSaveReadOnly = false;
    /// The balance tables' file; empty: balance.json of the assets folder.
    std::string tablesFile;
    /// Unix seconds for the rating service's limits; empty: the system clock.
    std::function<int64_t()> ratingClock;
  };

  /// Loads the scene data (throws SceneDataError), opens the save store and the services of the save
  /// folder (adverts, analytics into analytics.jsonl, rating with its state in rating.json).
  explicit GameSession(Options options);
  ~GameSession();

  /// Builds the first scene (loading or play).
  void Start();
  /// One frame of `dt` real seconds; switches scenes when one asked for it.
  void Frame(float dt);
  /// Runs frames of 1/60 s until `seconds` of game time have passed or the game asked to quit.
  void RunFor(float seconds);

  World& world() { return *world_; }
  const SceneData& data() const { return data_; }
  const Options& options() const { return options_; }
  /// Touches fed by scripts, tests and the bot (also active in play mode, beside the real pointer).
  ScriptedInput& scripted() { return scripted_; }
  Camera* camera() const;
  bool inPlayScene() const { return inPlay_; }
  /// True from the building of a scene until its first frame has run: nothing of it is in place yet
  /// (no start-up, no labels), so a window keeps showing the previous frame.
  bool sceneJustBuilt() const { return justBuilt_; }
  bool quitRequested() const { return world_ && world_->quitRequested(); }
  /// Sends the quit notification (the save-all runs) to the current scene, once per scene: a quit
  /// the game asked for (the dialogs' buttons) is sent by Frame, so every mode saves on every path.
  void Quit();
  /// Sets the screen size seen by the game (the window's drawable size in play mode).
  void SetScreenSize(int w, int h);
  /// Sets Options::beforePlayScene.
  void OnBeforePlayScene(std::function<void()> fn) { options_.beforePlayScene = std::move(fn); }
  /// Input backend of a window; null returns to scripted input only.
  void SetInputBackend(InputBackend* backend);
  /// Not owned; null stops the reports. `tap` also sees every input event of every scene.
  void SetObserver(FrameObserver* observer, InputTap* tap);
  /// The store the game plays on (the save folder's, or the starting save's in memory).
  const SaveStore& store() const { return *store_; }
  /// Frames run up to now, over every scene.
  uint64_t frames() const { return frames_; }

 private:
  void BuildWorld(bool play);
  Options options_;
  SceneData data_;
  std::unique_ptr<SaveStore> store_;
  std::unique_ptr<SimAdService> ads_;
  std::unique_ptr<AnalyticsService> analytics_;
  std::unique_ptr<RatingService> rating_;
  std::unique_ptr<World> world_;
  ScriptedInput scripted_;
  /// Feeds the window's pointer and the scripted touches into one input state.
  class CombinedInput : public InputBackend {
   public:
    explicit CombinedInput(ScriptedInput& s) : scripted(s) {}
    void Poll(InputSystem& input) override {
      if (window) window->Poll(input);
      scripted.Poll(input);
    }
    ScriptedInput& scripted;
    InputBackend* window = nullptr;
  };
  CombinedInput combined_{scripted_};
  FrameObserver* observer_ = nullptr;
  InputTap* tap_ = nullptr;
  uint64_t frames_ = 0;
  bool inPlay_ = false;
  bool justBuilt_ = false;
  bool quitSent_ = false;
};
