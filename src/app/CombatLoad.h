#pragma once
// The play scene under a fixed combat load, built directly: towers of given levels on the firing
// bases (from the save store, as a returning player would have them), the lanes kept filled with
// enemies standing at their places (refilled as they die, so the load stays constant), the waves and
// everything else running as in play. The benchmarks measure these loads headless, and
// `mergelanes --frames N --load mid|peak` draws them in a window.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/headless/MemorySaveStore.h"
#include "engine/input.h"

class SceneData;

class CombatLoad {
 public:
  struct Shape {
    /// Tower level index on each base, -1 for none.
    std::vector<int32_t> bases;
    bool doubleSpeed = false;
    /// Enemies kept standing in each lane (0..8) and the share of them, in percent, that one shot kills.
    int perLane = 0;
    int weakPercent = 50;
  };

  /// Three bases of level-45 towers under double speed, five enemies per lane (40), about 60 bullets.
  static Shape Mid();
  /// Five level-50 towers under double speed, eight full lanes (64 enemies) of which half die to one
  /// shot, so that about 150 money drops are in flight.
  static Shape Peak();
  /// The peak with every enemy dying to one shot: about 1,900 money drops in flight.
  static Shape OneShot();
  /// "mid", "peak" or "oneshot"; false for another name.
  static bool ByName(const std::string& name, Shape& out);

  /// `visual` keeps particle motion on (a window draws the load); headless runs turn it off.
  CombatLoad(const SceneData& data, const Shape& shape, bool visual = false, int screenW = 1080, int screenH = 1920);
  ~CombatLoad();
  CombatLoad(const CombatLoad&) = delete;
  CombatLoad& operator=(const CombatLoad&) = delete;

  World& world() { return *world_; }
  InputSystem& input() { return world_->System<InputSystem>(); }

  /// One frame of `dt` seconds of the game, then the lanes are topped up.
  void Frame(float dt = kFrame);

  int Count(const std::string& poolTemplate) const;
  int Bullets() const;
  int Enemies() const;
  int MoneyDrops() const;

  static constexpr float kFrame = 1.0f / 60.0f;

 private:
  void Refill();

  Shape shape_;
  bool visual_;
  MemorySaveStore store_;
  std::unique_ptr<World> world_;
  ScriptedInput input_;
  int64_t strong_ = 1;
};
