#pragma once
// Tweens: move, scale, rotate, look-at, path and float animations of scene objects, ticked once a frame
// in the tween phase of World::Tick (after Update and the due named calls, before LateUpdate).
//
//   DOLocalMoveX(t, 0.5f, 0.3f).SetLoops(2, LoopType::Yoyo).OnComplete([this] { LevelUpHebingEFX(); });
//   tranMove = DOMoveZ(t, 10.0f, fMoveSpeed).SetSpeedBased().SetEase(Ease::Linear).OnUpdate([this] { ... });
//   Tweens::Kill(transform);   // stop every tween of that transform without completing it
//
// Contract:
// - Time: scaled game time times the tween's own timeScale, or unscaled time after SetUpdate(true).
// - Start values are taken when the tween starts playing, i.e. on its first tick after the delay, so
//   the settings chained right after creation (speed, ease, loops) are all in place by then.
// - Loops: n total cycles, -1 forever. Restart jumps back to the start values, Yoyo plays backwards
//   on every second cycle. The delay is waited once, before the first cycle.
// - Callbacks: OnUpdate after every tick's value is applied, OnStepComplete after every finished
//   cycle, OnComplete once at the very end (also from Kill(true)). Callbacks may start and kill tweens,
//   including their own. A tween started inside a callback first runs on the next frame.
// - Handles carry a serial that is unique in the process: a killed or finished tween's handle, a
//   default-constructed handle and a handle from another world are all dead, and every operation on a
//   dead handle does nothing.
// - Tweens die with their target: the target object's destruction (or the target component's, for
//   To() with a component as target) kills them silently.
// - Records are pooled: starting and finishing tweens allocates nothing once the pool has grown
//   (callbacks that capture no more than two pointers fit std::function's inline buffer).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/engine.h"

enum class Ease : uint8_t {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};
/// The ease a tween gets when none is set.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

/// The ease's curve at a linear fraction t strictly between 0 and 1 (EaseValue settles the rest).
float EaseCurve(Ease ease, float t);
/// Eased fraction for a linear fraction t in [0, 1]; every ease maps 0 to 0 and 1 to 1. Inline, as
/// the linear ease of every walk and path asks for nothing more.
inline float EaseValue(Ease ease, float t) {
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  return ease == Ease::Linear ? t : EaseCurve(ease, t);
}

enum class LoopType : uint8_t { Restart, Yoyo };

/// How a rotation tween reaches its end angles: Fast takes the shortest way (the end is a rotation),
/// FastBeyond360 interpolates the Euler angles literally, so 0 -> 359.9 is nearly one full turn.
enum class RotateMode : uint8_t { Fast, FastBeyond360 };

using TweenCallback = std::function<void()>;

/// Handle of one tween. Small value type; copy freely. See the contract above for dead handles.
class Tween {
 public:
  Tween() = default;

  bool IsActive() const;   // alive: waiting out its delay, playing or paused
  bool IsPlaying() const;  // alive and not paused
  explicit operator bool() const { return IsActive(); }

  Tween& SetEase(Ease e);
  /// n total cycles (0 and 1 both mean one), -1 forever.
  Tween& SetLoops(int n, LoopType type = LoopType::Restart);
  Tween& SetDelay(float seconds);
  /// The duration given at creation is a speed in units per second (distance for moves and paths,
  /// degrees for rotations, value units for floats); the duration follows from the start values.
  Tween& SetSpeedBased(bool speedBased = true);
  /// Runs on unscaled (real) time instead of scaled game time.
  Tween& SetUpdate(bool unscaledTime);
  Tween& SetTimeScale(float s);
  float timeScale() const;
  Tween& OnUpdate(TweenCallback cb);
  Tween& OnComplete(TweenCallback cb);
  Tween& OnStepComplete(TweenCallback cb);

  void Pause();
  void Play();
  /// Ends the tween. With complete, it first jumps to its end values and runs OnComplete.
  void Kill(bool complete = false);

  /// Seconds of the current cycle played up to now; 0 for a dead handle.
  float Elapsed() const;
  /// Duration of one cycle (known for speed-based tweens once started); 0 for a dead handle.
  float Duration() const;
  int CompletedLoops() const;

  uint32_t index() const { return index_; }
  uint64_t serial() const { return serial_; }
  bool operator==(const Tween& o) const { return index_ == o.index_ && serial_ == o.serial_; }

 private:
  friend class TweenSystem;
  Tween(uint32_t index, uint64_t serial) : index_(index), serial_(serial) {}
  uint32_t index_ = 0;
  uint64_t serial_ = 0;  // 0: never a live tween
};

// --- Transform tweens (the transform's object is the tween's target) ------------------------------
Tween DOMove(Transform* t, const Vector3& end, float duration);
Tween DOMoveX(Transform* t, float end, float duration);
Tween DOMoveY(Transform* t, float end, float duration);
Tween DOMoveZ(Transform* t, float end, float duration);
Tween DOLocalMove(Transform* t, const Vector3& end, float duration);
Tween DOLocalMoveX(Transform* t, float end, float duration);
Tween DOLocalMoveY(Transform* t, float end, float duration);
Tween DOLocalMoveZ(Transform* t, float end, float duration);
/// Local scale.
Tween DOScale(Transform* t, float end, float duration);
Tween DOScale(Transform* t, const Vector3& end, float duration);
Tween DOScaleX(Transform* t, float end, float duration);
Tween DOScaleY(Transform* t, float end, float duration);
Tween DOScaleZ(Transform* t, float end, float duration);
/// World rotation to Euler angles in degrees.
Tween DORotate(Transform* t, const Vector3& endEuler, float duration, RotateMode mode = RotateMode::Fast);
Tween DOLocalRotate(Transform* t, const Vector3& endEuler, float duration, RotateMode mode = RotateMode::Fast);
/// Turns the world rotation to face a world point (shortest way), keeping `up` as up where it can.
Tween DOLookAt(Transform* t, const Vector3& worldPoint, float duration, const Vector3& up = Vector3(0, 1, 0));
/// Linear path in world space from the current position through `points`, at constant speed along
/// its length (the ease shapes progress along the whole path). The points are copied.
Tween DOPath(Transform* t, std::span<const Vector3> points, float duration);
Tween DOLocalPath(Transform* t, std::span<const Vector3> points, float duration);

// --- Float tweens ---------------------------------------------------------------------------------
/// Any float through a getter and a setter: volume fades, UI fill levels. `target` identifies the
/// tween for Tweens::Kill(target); a Component target also ends the tween when it is destroyed, and a
/// GameObject owner does the same for its object.
Tween DOFloat(std::function<float()> getter, std::function<void(float)> setter, float end, float duration,
              const void* target = nullptr, GameObject* owner = nullptr);

struct Tweens {
  static Tween To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration,
                  const void* target = nullptr, GameObject* owner = nullptr) {
    return DOFloat(std::move(getter), std::move(setter), end, duration, target, owner);
  }
  /// Kills every tween of this target (a Transform, a Component, a GameObject owning the tweens or any
  /// id given to DOFloat). Returns how many were killed.
  static int Kill(const void* target, bool complete = false);
  static int KillAll(bool complete = false);
  static bool IsTweening(const void* target);
  static int ActiveCount();
};

/// The per-world tween service. Game code uses the functions above; they reach the current world's
/// system (created on first use).
class TweenSystem : public WorldSystem {
 public:
  TweenSystem();
  ~TweenSystem() override;

  void OnTweens(float dt, float unscaledDt) override;
  void OnObjectDestroyed(GameObject* obj) override;
  void OnComponentDestroyed(Component* c) override;

  int activeCount() const;
  /// Tween records ever allocated (alive or free); for allocation tests.
  size_t capacity() const { return records_.size(); }
  /// Allocates records (and the lists that track them) up to `count`, so that play with up to that
  /// many tweens at once allocates nothing.
  void Reserve(size_t count);

  struct Record;  // defined in tween.cpp
  Record* Resolve(const Tween& h) const;
  /// A new live record for `target`, `transform` and `owner` (what Kill and IsTweening match).
  Tween Create(Record*& out, const void* target, Transform* transform, GameObject* owner);
  int KillTarget(const void* target, bool complete);
  int KillAll(bool complete);
  bool HasTarget(const void* target) const;
  void KillRecord(Record* r, bool complete);

  /// The current world's system; null when there is no current world.
  static TweenSystem* Current();

 private:
  void Step(Record* r, float dt);
  /// Ends a live record; Compact returns it to the free list.
  void MarkDead(Record* r);
  void Compact();

  /// What a record answers to (kills, IsTweening and the destroy hooks match these), kept beside
  /// its entry of active_: a kill scans these few contiguous words in order instead of every record
  /// it could match (thousands of money flights at once).
  struct Keys {
    const void* target = nullptr;
    const void* transform = nullptr;
    const void* owner = nullptr;
    const GameObject* transformObject = nullptr;  // the object of `transform`, for its destruction
    bool Match(const void* p) const { return target == p || transform == p || owner == p; }
  };

  std::vector<std::unique_ptr<Record>> records_;
  /// Indices of records that are alive or died since the last compaction, in the order they were
  /// started; activeKeys_[i] is what active_[i] answers to.
  std::vector<uint32_t> active_;
  std::vector<Keys> activeKeys_;
  /// How many keys of the records in active_ fall in each of a few thousand buckets by address: a
  /// kill of a target in an empty bucket answers at once (half the kills of a busy frame ask for a
  /// target that has no tween).
  static constexpr int kKeyBucketBits = 12;
  std::array<uint32_t, size_t{1} << kKeyBucketBits> keyCounts_{};
  static size_t KeyBucket(const void* p) {
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(p) * 0x9E3779B97F4A7C15ull) >> (64 - kKeyBucketBits));
  }
  void CountKeys(const Keys& k, int delta) {
    for (const void* p : {k.target, k.transform, k.owner})
      if (p) keyCounts_[KeyBucket(p)] += static_cast<uint32_t>(delta);
  }
  bool MayHaveKey(const void* p) const { return keyCounts_[KeyBucket(p)] != 0; }
  std::vector<uint32_t> free_;
  bool ticking_ = false;
  int walking_ = 0;       // kills walking active_ by index, which a compaction would shift
  bool anyDead_ = false;  // some record in active_ died since the last Compact
};
