#pragma once
// Shared fixtures for tests that drive the game headless.
//
// PlayWorld: the whole play scene built from the source tree's assets/play.json (every subsystem that
// is present), on an in-memory save store that outlives the world, so a test can quit, build a new
// world on the same store and see what a restart brings back. A store without the "Guide" key gets
// "Guide" true first, so the board is free from the start; a test of the first-run tutorial stores
// "Guide" false before building the world. Touches go through the real input path:
// Tap/Drag take a target name of BoardTargets ("slot:3", "base:0", "buy", "bin", "aim:0,30" ...),
// project it through the main camera and feed scripted touches, one event a frame, then let the game
// settle.
//
// TowerWorld: the smallest world in which towers work: the pool with the tower templates, the save
// store, the play state and the event bus. Bullets are counted, not flown: each bullet name is an empty
// template, so SpawnedCount tells how many shots were fired.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "platform/headless/MemorySaveStore.h"
#include "engine/input.h"
#include "scene/SceneData.h"

class HebingRect;
class Pool;
class Tower;
class Camera;

namespace testsupport {

/// The scene data of the source tree (assets/play.json and its includes), loaded once per process.
const SceneData& Assets();

class PlayWorld {
 public:
  /// Builds and starts the play scene: the start-up sequence has run when this returns.
  explicit PlayWorld(MemorySaveStore& store, uint64_t seed = 1, bool online = true);
  ~PlayWorld();
  PlayWorld(const PlayWorld&) = delete;
  PlayWorld& operator=(const PlayWorld&) = delete;

  World& world() { return *world_; }
  ScriptedInput& input() { return input_; }
  Camera* camera() const;

  /// Frames of 1/60 s.
  void Frames(int n);
  /// Frames until `seconds` of game time have passed.
  void Run(float seconds);
  /// Frames until every queued touch has been seen, plus `extra` frames.
  void Settle(int extra = 2);

  /// Screen pixels of a target (fails the current test when it cannot be reached).
  Vector2 Screen(const std::string& target);
  void Tap(const std::string& target);
  /// Press on `from`, move over several frames, release on `to`.
  void Drag(const std::string& from, const std::string& to, int steps = 8);
  /// The same with the release at a screen point (e.g. off the board).
  void DragTo(const std::string& from, Vector2 to, int steps = 8);

  HebingRect* Slot(int i) const;
  HebingRect* Base(int i) const;
  /// 0 empty, -1 box, else the level (1..50).
  int SlotLevel(int i) const;
  int BaseLevel(int i) const;
  /// Sends the quit notification (the save-all runs).
  void Quit();

 private:
  MemorySaveStore& store_;
  std::unique_ptr<World> world_;
  ScriptedInput input_;
};

class TowerWorld {
 public:
  TowerWorld();
  ~TowerWorld();
  World& world() { return *world_; }
  Pool& pool();
  /// A tower of level 1..50 taken from the pool at `pos`.
  Tower* SpawnTower(int level, const Vector3& pos = Vector3(0.0f, 0.3f, 7.5f));
  /// An object in lane `lane` standing for an enemy with this health (an Enemy component).
  GameObject* AddEnemy(int lane, const Vector3& pos, int64_t health);
  /// Bullets of a tower level fired up to now and still out.
  int Shots(int level);
  /// Physics steps of 0.02 s.
  void Steps(int n);

 private:
  MemorySaveStore store_;
  std::unique_ptr<World> world_;
};

}  // namespace testsupport
