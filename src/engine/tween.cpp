/*
 * Animates transforms and float values over time from a pool of reusable records. The DO functions
 * take a record from a world's TweenSystem, store the end values in it and return a small handle
 * of index and serial. Each frame OnTweens steps the live records: a record reads its start values
 * once its delay is over, then turns elapsed time into an eased fraction, writes the target and
 * runs its callbacks. Ending a tween only marks its record dead, because active_ may be being
 * walked by index at that moment. Compact later takes dead records out of active_ and activeKeys_,
 * which must stay in step, and puts them on the free list.
 */
#include "engine/tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr size_t kPathReserve = 8;

// Process-wide so that a handle can never match a record of another world's system.
uint64_t NextSerial() {
  // Incremented before it is returned, so the first serial is 1 and 0 stays free to mean a handle
  // without a tween.
  static uint64_t serial = 0;
  return ++serial;
}

// Four parabolas that touch 1 where they join, each later dip being shallower. For t = 0.5 the
// second one applies: t becomes about -0.045 and the result is 0.0156 + 0.75 = 0.7656.
float BounceOut(float t) {
  constexpr float n1 = 7.5625f;
  constexpr float d1 = 2.75f;
  if (t < 1.0f / d1) return n1 * t * t;
  if (t < 2.0f / d1) {
    t -= 1.5f / d1;
    return n1 * t * t + 0.75f;
  }
  if (t < 2.5f / d1) {
    t -= 2.25f / d1;
    return n1 * t * t + 0.9375f;
  }
  t -= 2.625f / d1;
  return n1 * t * t + 0.984375f;
}

// A quaternion and its negative are the same rotation, so the sign of the dot product is dropped
// to get the shorter angle. Rounding can push the dot slightly above 1, where acos would give NaN,
// hence the min. A dot of 0.7071 gives 2 * 45 = 90 degrees.
float AngleDegrees(const Quaternion& a, const Quaternion& b) {
  float d = std::fabs(glm::dot(a, b));
  d = std::min(d, 1.0f);
  return glm::degrees(2.0f * std::acos(d));
}

}  // namespace

// Some curves miss their ends slightly, so they rely on EaseValue to settle 0 and 1: InExpo at 0
// would give 2^-10, about 0.001. The Back and Elastic curves leave the range 0 to 1 on the way,
// and whatever consumes the result has to accept that.
float EaseCurve(Ease ease, float t) {
  constexpr float pi = std::numbers::pi_v<float>;
  constexpr float c1 = 1.70158f;
  constexpr float c2 = c1 * 1.525f;
  constexpr float c3 = c1 + 1.0f;
  constexpr float c4 = 2.0f * pi / 3.0f;
  constexpr float c5 = 2.0f * pi / 4.5f;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0f - std::cos(t * pi / 2.0f);
    case Ease::OutSine: return std::sin(t * pi / 2.0f);
    case Ease::InOutSine: return -(std::cos(pi * t) - 1.0f) / 2.0f;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
    // The InOut curves are two halves that meet at 0.5. Here t = 0.75 gives 1 - 0.5 * 0.5 / 2 =
    // 0.875.
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1.0f - std::pow(1.0f - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: return 1.0f - std::pow(1.0f - t, 4.0f);
    case Ease::InOutQuart: return t < 0.5f ? 8.0f * t * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 4.0f) / 2.0f;
    case Ease::InExpo: return std::pow(2.0f, 10.0f * t - 10.0f);
    case Ease::OutExpo: return 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
      return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) / 2.0f : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) / 2.0f;
    case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc: return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
    case Ease::InOutCirc:
      return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) / 2.0f
                      : (std::sqrt(1.0f - std::pow(-2.0f * t + 2.0f, 2.0f)) + 1.0f) / 2.0f;
    // c3 is c1 + 1, so the curve still ends at 1. At t = 0.5 it gives 0.338 - 0.425, about -0.09,
    // which is the pull back below the start.
    case Ease::InBack: return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack: return 1.0f + c3 * std::pow(t - 1.0f, 3.0f) + c1 * std::pow(t - 1.0f, 2.0f);
    case Ease::InOutBack:
      return t < 0.5f ? (std::pow(2.0f * t, 2.0f) * ((c2 + 1.0f) * 2.0f * t - c2)) / 2.0f
                      : (std::pow(2.0f * t - 2.0f, 2.0f) * ((c2 + 1.0f) * (t * 2.0f - 2.0f) + c2) + 2.0f) / 2.0f;
    case Ease::InElastic: return -std::pow(2.0f, 10.0f * t - 10.0f) * std::sin((t * 10.0f - 10.75f) * c4);
    case Ease::OutElastic: return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * c4) + 1.0f;
    case Ease::InOutElastic:
      return t < 0.5f ? -(std::pow(2.0f, 20.0f * t - 10.0f) * std::sin((20.0f * t - 11.125f) * c5)) / 2.0f
                      : (std::pow(2.0f, -20.0f * t + 10.0f) * std::sin((20.0f * t - 11.125f) * c5)) / 2.0f + 1.0f;
    case Ease::InBounce: return 1.0f - BounceOut(1.0f - t);
    case Ease::OutBounce: return BounceOut(t);
    case Ease::InOutBounce:
      return t < 0.5f ? (1.0f - BounceOut(1.0f - 2.0f * t)) / 2.0f : (1.0f + BounceOut(2.0f * t - 1.0f)) / 2.0f;
  }
  // Reached only by a value that is none of the enumerators; it is treated as linear.
  return t;
}

// State of one tween, reused by many in turn. The kind decides which values count: from and to for
// whole vectors, ffrom and fto for one axis or a float, qfrom and qto for rotations by quaternion,
// path and pathDist for paths.
struct TweenSystem::Record {
  // A record goes from Free to Alive in Create, to Dead in MarkDead, and back to Free in Compact.
  // A Dead one still has its entry in active_.
  enum class State : uint8_t { Free, Alive, Dead };
  enum class Kind : uint8_t {
    Move,
    MoveAxis,
    LocalMove,
    LocalMoveAxis,
    Scale,
    ScaleAxis,
    Rotate,
    LocalRotate,
    LookAt,
    Path,
    LocalPath,
    Float
  };

  uint64_t serial = 0;
  State state = State::Free;
  Kind kind = Kind::Float;
  // Index into a Vector3: 0 is x, 1 is y, 2 is z.
  uint8_t axis = 0;
  RotateMode rotateMode = RotateMode::Fast;
  Ease ease = kDefaultEase;
  LoopType loopType = LoopType::Restart;
  bool speedBased = false;
  bool unscaled = false;
  bool paused = false;
  bool started = false;
  int loops = 1;
  int completedLoops = 0;
  float duration = 0.0f;  // per cycle; a speed until start when speedBased
  // Time within the current cycle only; Step takes a full duration off it whenever a cycle ends.
  float elapsed = 0.0f;
  float delayLeft = 0.0f;
  float timeScale = 1.0f;

  Transform* transform = nullptr;  // what a transform tween moves; what a record answers to is in activeKeys_

  // The end is set at creation, the start in StartUp. For rotations `to` holds Euler angles, for
  // LookAt the world point to face.
  Vector3 from{0.0f}, to{0.0f};
  float ffrom = 0.0f, fto = 0.0f;
  Quaternion qfrom{1, 0, 0, 0}, qto{1, 0, 0, 0};
  Vector3 up{0, 1, 0};
  std::vector<Vector3> path;    // path[0] is the start, filled at start-up
  std::vector<float> pathDist;  // cumulative length at each point
  size_t pathSegment = 1;       // end point of the segment the last sample fell on

  std::function<float()> getter;
  std::function<void(float)> setter;
  TweenCallback onUpdate, onComplete, onStepComplete;

  // Leaves serial, kind and the start and end values alone, since Create, the factories and
  // StartUp write the ones a new tween uses. Any new field with a default that a factory does not
  // set must be added here, or it leaks into the next tween.
  void Reset() {
    state = State::Free;
    axis = 0;
    rotateMode = RotateMode::Fast;
    ease = kDefaultEase;
    loopType = LoopType::Restart;
    speedBased = unscaled = paused = started = false;
    loops = 1;
    completedLoops = 0;
    duration = elapsed = delayLeft = 0.0f;
    timeScale = 1.0f;
    transform = nullptr;
    // clear keeps the capacity, so a reused record can take a path of the same length without
    // allocating.
    path.clear();
    pathDist.clear();
    pathSegment = 1;
    // Dropping the functions also releases whatever they captured.
    getter = nullptr;
    setter = nullptr;
    onUpdate = nullptr;
    onComplete = nullptr;
    onStepComplete = nullptr;
  }
};

namespace {
using Record = TweenSystem::Record;

/// A vector tween starts from `from`; the distance to its end is returned.
float StartFrom(Record* r, const Vector3& from) {
  r->from = from;
  return glm::length(r->to - r->from);
}

/// A one-axis tween starts from that axis of `from`; the distance to its end is returned.
float StartFromAxis(Record* r, const Vector3& from) {
  r->ffrom = from[r->axis];
  return std::fabs(r->fto - r->ffrom);
}

// Reads the start values from the target as it is now and measures the distance to the end, which
// only speed-based tweens need. Runs once per tween, from Step after the delay or from KillRecord
// when an unstarted tween is completed.
void StartUp(Record* r) {
  float distance = 0.0f;
  Transform* t = r->transform;
  switch (r->kind) {
    case Record::Kind::Move: distance = StartFrom(r, t->position()); break;
    case Record::Kind::LocalMove: distance = StartFrom(r, t->localPosition()); break;
    case Record::Kind::MoveAxis: distance = StartFromAxis(r, t->position()); break;
    case Record::Kind::LocalMoveAxis: distance = StartFromAxis(r, t->localPosition()); break;
    case Record::Kind::Scale: distance = StartFrom(r, t->localScale()); break;
    case Record::Kind::ScaleAxis: distance = StartFromAxis(r, t->localScale()); break;
    case Record::Kind::Rotate:
    case Record::Kind::LocalRotate: {
      bool local = r->kind == Record::Kind::LocalRotate;
      if (r->rotateMode == RotateMode::FastBeyond360) {
        r->from = local ? t->localEulerAngles() : t->eulerAngles();
        // The axis that turns furthest sets the distance. From (0, 0, 0) to (0, 720, 90) it is
        // 720, so a speed of 360 lasts 2 seconds.
        Vector3 d = glm::abs(r->to - r->from);
        distance = std::max(d.x, std::max(d.y, d.z));
      } else {
        r->qfrom = local ? t->localRotation() : t->rotation();
        // As a quaternion the end loses its full turns: going from 0 to 350 degrees about one axis
        // is a turn of 10 degrees.
        r->qto = Quat::Euler(r->to);
        distance = AngleDegrees(r->qfrom, r->qto);
      }
      break;
    }
    case Record::Kind::LookAt: {
      r->qfrom = t->rotation();
      Vector3 dir = r->to - t->position();
      // A point at the transform's own position gives no direction to look in, so the rotation is
      // held as it is.
      r->qto = glm::length(dir) > 1e-6f ? Quat::LookRotation(dir, r->up) : r->qfrom;
      distance = AngleDegrees(r->qfrom, r->qto);
      break;
    }
    case Record::Kind::Path:
    case Record::Kind::LocalPath: {
      // Overwrites the placeholder that PathTween put first, which also guarantees that the path
      // is not empty here.
      r->path[0] = r->kind == Record::Kind::Path ? t->position() : t->localPosition();
      r->pathDist.resize(r->path.size());
      float acc = 0.0f;
      r->pathDist[0] = 0.0f;
      r->pathSegment = 1;
      // Running length up to each point: segments of length 3 and 1 give pathDist {0, 3, 4}.
      for (size_t i = 1; i < r->path.size(); ++i) {
        acc += glm::length(r->path[i] - r->path[i - 1]);
        r->pathDist[i] = acc;
      }
      distance = acc;
      break;
    }
    case Record::Kind::Float:
      r->ffrom = r->getter ? r->getter() : 0.0f;
      distance = std::fabs(r->fto - r->ffrom);
      break;
  }
  // Until now duration held a speed: a distance of 10 at speed 4 becomes 2.5 seconds. A speed of 0
  // gives duration 0, so a cycle is over in a single tick.
  if (r->speedBased) r->duration = r->duration > 0.0f ? distance / r->duration : 0.0f;
  r->started = true;
}

// Point at fraction f of the path's total length. With pathDist {0, 3, 4} and f = 0.875, s is 3.5,
// which falls in segment 2 at u = 0.5. Eases that overshoot pass f below 0 or above 1, and the
// point then runs on in a straight line past the first or last point.
Vector3 PathPoint(Record* r, float f) {
  const auto& p = r->path;
  const auto& d = r->pathDist;
  // The tween was given no points, so only the start exists and the target stays there.
  if (p.size() == 1) return p[0];
  float total = d.back();
  float s = f * total;
  if (s <= 0.0f) {
    Vector3 dir = p[1] - p[0];
    float len = d[1];
    return len > 0.0f ? p[0] + dir * (s / len) : p[0];
  }
  if (s >= total) {
    size_t n = p.size();
    float len = d[n - 1] - d[n - 2];
    // With pathDist {0, 3, 4} and f = 1.1, s is 4.4, so the point lies 0.4 of the last segment
    // beyond the end.
    return len > 0.0f ? p[n - 1] + (p[n - 1] - p[n - 2]) * ((s - total) / len) : p[n - 1];
  }
  // The segment of the first point beyond s. A tween walks its path a little further every frame,
  // so the last segment or the next one almost always holds s; any other s (and NaN) is searched.
  auto holds = [&d, s](size_t k) { return k < d.size() && d[k - 1] <= s && s < d[k]; };
  size_t i = r->pathSegment;
  if (!holds(i)) {
    if (holds(i + 1)) {
      ++i;
    } else {
      i = static_cast<size_t>(std::upper_bound(d.begin(), d.end(), s) - d.begin());
      // For NaN the search returns the end of the list; the clamp brings the index back to a real
      // segment.
      i = std::clamp<size_t>(i, 1, p.size() - 1);
    }
  }
  r->pathSegment = i;
  float len = d[i] - d[i - 1];
  float u = len > 0.0f ? (s - d[i - 1]) / len : 1.0f;
  return glm::mix(p[i - 1], p[i], u);
}

// Sets the target to the eased fraction f (0 = start values, 1 = end values; may overshoot).
void ApplyFraction(Record* r, float f) {
  Transform* t = r->transform;
  switch (r->kind) {
    case Record::Kind::Move: t->SetPosition(glm::mix(r->from, r->to, f)); break;
    case Record::Kind::LocalMove: t->SetLocalPosition(glm::mix(r->from, r->to, f)); break;
    case Record::Kind::MoveAxis: {
      // The position is read again on every tick and only one component is replaced, so tweens on
      // other axes, such as DOMoveX beside DOMoveY, can run on the same transform together.
      Vector3 p = t->position();
      p[r->axis] = r->ffrom + (r->fto - r->ffrom) * f;
      t->SetPosition(p);
      break;
    }
    case Record::Kind::LocalMoveAxis: {
      Vector3 p = t->localPosition();
      p[r->axis] = r->ffrom + (r->fto - r->ffrom) * f;
      t->SetLocalPosition(p);
      break;
    }
    case Record::Kind::Scale: t->SetLocalScale(glm::mix(r->from, r->to, f)); break;
    case Record::Kind::ScaleAxis: {
      Vector3 s = t->localScale();
      s[r->axis] = r->ffrom + (r->fto - r->ffrom) * f;
      t->SetLocalScale(s);
      break;
    }
    case Record::Kind::Rotate:
    case Record::Kind::LocalRotate: {
      // Mixing the angles themselves keeps full turns, which slerp between two rotations cannot
      // express.
      Quaternion q = r->rotateMode == RotateMode::FastBeyond360 ? Quat::Euler(glm::mix(r->from, r->to, f))
                                                                : glm::slerp(r->qfrom, r->qto, f);
      if (r->kind == Record::Kind::LocalRotate) t->SetLocalRotation(q);
      else t->SetRotation(q);
      break;
    }
    case Record::Kind::LookAt: t->SetRotation(glm::slerp(r->qfrom, r->qto, f)); break;
    case Record::Kind::Path: t->SetPosition(PathPoint(r, f)); break;
    case Record::Kind::LocalPath: t->SetLocalPosition(PathPoint(r, f)); break;
    case Record::Kind::Float:
      if (r->setter) r->setter(r->ffrom + (r->fto - r->ffrom) * f);
      break;
  }
}

// Applies linear fraction tau of cycle number `cycle`.
void ApplyCycle(Record* r, float tau, int cycle) {
  // Cycles count from 0, so 1, 3 and so on run backwards. The fraction is flipped before easing:
  // tau 0.25 in cycle 1 gives the eased value of 0.75, and the way back retraces the way out.
  bool backwards = r->loopType == LoopType::Yoyo && (cycle % 2) == 1;
  ApplyFraction(r, EaseValue(r->ease, backwards ? 1.0f - tau : tau));
}

}  // namespace

// --- TweenSystem ------------------------------------------------------------------------------------

TweenSystem::TweenSystem() {
  // Makes room in the lists only; the records themselves are allocated by Reserve or by Create.
  records_.reserve(256);
  active_.reserve(256);
  activeKeys_.reserve(256);
  free_.reserve(256);
}

TweenSystem::~TweenSystem() = default;

TweenSystem* TweenSystem::Current() {
  World* w = World::Current();
  return w ? &w->System<TweenSystem>() : nullptr;
}

void TweenSystem::Reserve(size_t count) {
  active_.reserve(count);
  activeKeys_.reserve(count);
  free_.reserve(count);
  // The lists above are still reserved when enough records exist already, since they can have less
  // room than that.
  if (records_.size() >= count) return;
  records_.reserve(count);
  // Handed out in index order, as records made on demand would be.
  const size_t first = records_.size();
  for (size_t i = first; i < count; ++i) {
    records_.push_back(std::make_unique<Record>());
    records_.back()->path.reserve(kPathReserve);
    records_.back()->pathDist.reserve(kPathReserve);
  }
  // Create takes from the back of free_, so the indices go in backwards: reserving 4 on an empty
  // pool pushes 3, 2, 1, 0 and the first tween gets 0.
  for (size_t i = count; i-- > first;) free_.push_back(static_cast<uint32_t>(i));
}

// Hands out a live record through `out` together with its handle; the caller must still fill in
// kind, end values and duration before the next tick. The index goes to the end of active_, and
// its keys to the same place in activeKeys_.
Tween TweenSystem::Create(Record*& out, const void* target, Transform* transform, GameObject* owner) {
  // Records that died since the last compaction go back to the free list first, as they would have
  // right after the kill that ended them.
  // Not while a pass walks active_ by index (the frame's, or a kill's completion callbacks).
  if (free_.empty() && !ticking_ && walking_ == 0) Compact();
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(records_.size());
    // Records are held by pointer, so a Record* in use by Step or KillRecord stays valid when a
    // callback starts a tween and this vector grows.
    records_.push_back(std::make_unique<Record>());
    // Any record may later carry a path: give it room for the game's longest (the six-point money
    // flight plus its start) now, so reuse never allocates mid-play.
    records_.back()->path.reserve(kPathReserve);
    records_.back()->pathDist.reserve(kPathReserve);
  }
  Record* r = records_[index].get();
  r->Reset();
  r->transform = transform;
  r->state = Record::State::Alive;
  // A fresh serial turns every older handle to this slot into a dead one.
  r->serial = NextSerial();
  active_.push_back(index);
  activeKeys_.push_back(Keys{target, transform, owner, transform ? transform->gameObject : nullptr});
  // Must be undone with the same keys when the entry leaves active_, or the bucket would never
  // read as empty again.
  CountKeys(activeKeys_.back(), +1);
  out = r;
  return Tween(index, r->serial);
}

// The index can be out of range for a handle from another world's system. A matching serial is not
// enough either, as a dead record keeps its serial until the slot is used again.
TweenSystem::Record* TweenSystem::Resolve(const Tween& h) const {
  if (h.serial_ == 0 || h.index_ >= records_.size()) return nullptr;
  Record* r = records_[h.index_].get();
  return (r->serial == h.serial_ && r->state == Record::State::Alive) ? r : nullptr;
}

void TweenSystem::MarkDead(Record* r) {
  r->state = Record::State::Dead;
  anyDead_ = true;
}

// Without complete the tween just stops where it is. With it the target jumps to the end of the
// last cycle and OnComplete runs, but neither OnUpdate nor OnStepComplete does.
void TweenSystem::KillRecord(Record* r, bool complete) {
  if (r->state != Record::State::Alive) return;
  if (!complete) {
    MarkDead(r);
    return;
  }
  // A tween still waiting out its delay has no start values yet, and a Yoyo tween may need to end
  // on them.
  if (!r->started) StartUp(r);
  // Dead before the end value and the callback, so a callback that kills the same target again
  // does not complete this tween twice.
  MarkDead(r);
  // With 2 loops the last cycle is 1, which under Yoyo runs backwards and leaves the start values.
  // An endless tween completes the cycle it is in.
  int lastCycle = r->loops < 0 ? r->completedLoops : std::max(1, r->loops) - 1;
  ApplyCycle(r, 1.0f, lastCycle);
  if (r->onComplete) r->onComplete();
}

int TweenSystem::KillTarget(const void* target, bool complete) {
  // A zero count proves that no entry has this key. A nonzero count may come from another address
  // in the same bucket, so the scan below still compares the pointers.
  if (!target || !MayHaveKey(target)) return 0;
  int n = 0;
  // Indices only: a completion callback may start tweens and grow active_ and activeKeys_.
  size_t count = active_.size();
  // Keeps Create and KillAll from compacting while a completion callback runs, which would shift
  // the entries under i. It is a counter because such a callback can start another kill.
  ++walking_;
  for (size_t i = 0; i < count; ++i) {
    if (!activeKeys_[i].Match(target)) continue;
    Record* r = records_[active_[i]].get();
    if (r->state != Record::State::Alive) continue;
    KillRecord(r, complete);
    ++n;
  }
  --walking_;
  // The dead records are returned to the free list by the next compaction (the frame's, or a
  // creation that finds the list empty): compacting after every kill walked every live record each
  // time, thousands of them in a shower of money.
  return n;
}

// Tweens that completion callbacks start lie beyond `count` and survive. Inside a tick or another
// kill the compaction is left for later, because the outer loop still walks active_ by index.
int TweenSystem::KillAll(bool complete) {
  int n = 0;
  size_t count = active_.size();
  ++walking_;
  for (size_t i = 0; i < count; ++i) {
    Record* r = records_[active_[i]].get();
    if (r->state != Record::State::Alive) continue;
    KillRecord(r, complete);
    ++n;
  }
  --walking_;
  if (!ticking_ && walking_ == 0) Compact();
  return n;
}

// Dead records keep their keys and bucket counts until they are compacted, so a matching key has
// to be checked for state as well.
bool TweenSystem::HasTarget(const void* target) const {
  if (!target || !MayHaveKey(target)) return false;
  for (size_t i = 0; i < active_.size(); ++i)
    if (activeKeys_[i].Match(target) && records_[active_[i]]->state == Record::State::Alive) return true;
  return false;
}

int TweenSystem::activeCount() const {
  int n = 0;
  for (uint32_t i : active_)
    if (records_[i]->state == Record::State::Alive) ++n;
  return n;
}

// Advances one tween by dt: waits out the delay, starts it, then finishes as many cycles as the
// elapsed time covers. With a duration of 0.3 and 0.7 elapsed, two cycles end and the third is
// applied at 0.1, if the loops allow it.
void TweenSystem::Step(Record* r, float dt) {
  if (r->paused) return;
  float d = dt * r->timeScale;
  if (!r->started) {
    if (r->delayLeft > 0.0f) {
      r->delayLeft -= d;
      if (r->delayLeft > 0.0f) return;
      // The time left over after the delay is played at once: 0.1 of delay and a tick of 0.16 give
      // 0.06 to the first cycle.
      d = -r->delayLeft;
      r->delayLeft = 0.0f;
    }
    StartUp(r);
  }
  const uint64_t serial = r->serial;
  // Callbacks may kill this very tween. Each one that is followed by more work on the record is
  // therefore checked afterwards, by serial as well as state, so that a reused record does not
  // pass for this one.
  auto alive = [r, serial] { return r->state == Record::State::Alive && r->serial == serial; };
  r->elapsed += d;
  // At most one zero-length cycle per frame, so an endless loop of zero duration cannot hang.
  for (int guard = 0;; ++guard) {
    if (r->duration > 0.0f && r->elapsed < r->duration) {
      ApplyCycle(r, r->elapsed / r->duration, r->completedLoops);
      if (r->onUpdate) r->onUpdate();
      return;
    }
    // The exact end of the cycle is written before the callbacks run, so they see the target there
    // however far the tick overshot.
    ApplyCycle(r, 1.0f, r->completedLoops);
    ++r->completedLoops;
    // With loops at -1 this stays false, and only a kill ends the tween.
    const bool last = r->loops >= 0 && r->completedLoops >= std::max(1, r->loops);
    if (r->onUpdate) {
      r->onUpdate();
      if (!alive()) return;
    }
    if (r->onStepComplete) {
      r->onStepComplete();
      if (!alive()) return;
    }
    if (last) {
      // Marked first, so within OnComplete the handle is already dead and killing it does nothing.
      MarkDead(r);
      if (r->onComplete) r->onComplete();
      return;
    }
    // The guard bounds the catching up when a very short cycle meets a long tick: past 1000 rounds
    // the remaining time is dropped.
    if (r->duration <= 0.0f || guard > 1000) {
      r->elapsed = 0.0f;
      return;
    }
    // The remainder carries over, so loops keep their rhythm whatever the frame length.
    r->elapsed -= r->duration;
  }
}

void TweenSystem::OnTweens(float dt, float unscaledDt) {
  // What died since the last frame is free for the tweens this pass's callbacks start.
  Compact();
  // Holds off the compaction in Create and KillAll for as long as the loop below relies on its
  // indices.
  ticking_ = true;
  // Tweens started during this pass (by callbacks) are past `count` and first run next frame.
  const size_t count = active_.size();
  for (size_t i = 0; i < count; ++i) {
    Record* r = records_[active_[i]].get();
    // A callback earlier in this pass may have ended this tween.
    if (r->state != Record::State::Alive) continue;
    Step(r, r->unscaled ? unscaledDt : dt);
  }
  ticking_ = false;
  Compact();
}

void TweenSystem::Compact() {
  // Most frames end no tween: then there is nothing to return to the free list.
  if (!anyDead_) return;
  anyDead_ = false;
  size_t w = 0;
  for (size_t i = 0; i < active_.size(); ++i) {
    uint32_t idx = active_[i];
    Record* r = records_[idx].get();
    if (r->state == Record::State::Alive) {
      // Survivors move down in order. If active_ is {4, 7, 2} and 7 is dead, it becomes {4, 2} and
      // 7 goes to the free list. The keys have to move along with their index.
      activeKeys_[w] = activeKeys_[i];
      active_[w++] = idx;
    } else {
      CountKeys(activeKeys_[i], -1);
      r->Reset();
      free_.push_back(idx);
    }
  }
  active_.resize(w);
  activeKeys_.resize(w);
}

// Compares stored addresses and does not follow the transform pointer. The tweens are only marked,
// so no callback runs and active_ keeps its order, even when the object is destroyed in the middle
// of a tick.
void TweenSystem::OnObjectDestroyed(GameObject* obj) {
  for (size_t i = 0; i < active_.size(); ++i) {
    const Keys& k = activeKeys_[i];
    if (k.owner != obj && k.transformObject != obj) continue;
    Record* r = records_[active_[i]].get();
    if (r->state == Record::State::Alive) MarkDead(r);
  }
}

// Only the target key can be a component here; tweens of a transform end through its object
// instead.
void TweenSystem::OnComponentDestroyed(::Component* c) {
  for (size_t i = 0; i < active_.size(); ++i) {
    if (activeKeys_[i].target != c) continue;
    Record* r = records_[active_[i]].get();
    if (r->state == Record::State::Alive) MarkDead(r);
  }
}

// --- Tween handle ------------------------------------------------------------------------------------

namespace {
// Looks in the current world only, and treats a missing world or tween system as a dead handle.
Record* ResolveCurrent(const Tween& h) {
  if (h.serial() == 0) return nullptr;
  World* w = World::Current();
  if (!w) return nullptr;
  TweenSystem* s = w->GetSystem<TweenSystem>();
  return s ? s->Resolve(h) : nullptr;
}
}  // namespace

bool Tween::IsActive() const { return ResolveCurrent(*this) != nullptr; }
// Also true while the delay is running, since only the pause flag is looked at.
bool Tween::IsPlaying() const {
  Record* r = ResolveCurrent(*this);
  return r && !r->paused;
}
Tween& Tween::SetEase(Ease e) {
  if (Record* r = ResolveCurrent(*this)) r->ease = e;
  return *this;
}
Tween& Tween::SetLoops(int n, LoopType type) {
  if (Record* r = ResolveCurrent(*this)) {
    // Every negative count is stored as -1, and 0 becomes 1. Lowering the count below the cycles
    // already done ends the tween at the end of its current cycle.
    r->loops = n < 0 ? -1 : std::max(1, n);
    r->loopType = type;
  }
  return *this;
}
// Replaces an earlier delay instead of adding to it, and does nothing once the tween has started.
Tween& Tween::SetDelay(float seconds) {
  if (Record* r = ResolveCurrent(*this))
    if (!r->started) r->delayLeft = std::max(0.0f, seconds);
  return *this;
}
// Refused after the start, because StartUp has by then settled whether duration is a speed or a
// time.
Tween& Tween::SetSpeedBased(bool speedBased) {
  if (Record* r = ResolveCurrent(*this))
    if (!r->started) r->speedBased = speedBased;
  return *this;
}
Tween& Tween::SetUpdate(bool unscaledTime) {
  if (Record* r = ResolveCurrent(*this)) r->unscaled = unscaledTime;
  return *this;
}
Tween& Tween::SetTimeScale(float s) {
  // Clamped so that a tween cannot run backwards. At 0 it stands still, its delay included, but
  // still counts as playing.
  if (Record* r = ResolveCurrent(*this)) r->timeScale = std::max(0.0f, s);
  return *this;
}
float Tween::timeScale() const {
  Record* r = ResolveCurrent(*this);
  return r ? r->timeScale : 0.0f;
}
Tween& Tween::OnUpdate(TweenCallback cb) {
  if (Record* r = ResolveCurrent(*this)) r->onUpdate = std::move(cb);
  return *this;
}
Tween& Tween::OnComplete(TweenCallback cb) {
  if (Record* r = ResolveCurrent(*this)) r->onComplete = std::move(cb);
  return *this;
}
Tween& Tween::OnStepComplete(TweenCallback cb) {
  if (Record* r = ResolveCurrent(*this)) r->onStepComplete = std::move(cb);
  return *this;
}
// Step returns before it touches the delay, so a pause holds the delay as well.
void Tween::Pause() {
  if (Record* r = ResolveCurrent(*this)) r->paused = true;
}
void Tween::Play() {
  if (Record* r = ResolveCurrent(*this)) r->paused = false;
}
void Tween::Kill(bool complete) {
  // No null checks are needed here: a resolved record proves that the current world and its system
  // exist.
  if (Record* r = ResolveCurrent(*this)) World::Current()->GetSystem<TweenSystem>()->KillRecord(r, complete);
}
float Tween::Elapsed() const {
  Record* r = ResolveCurrent(*this);
  return r ? r->elapsed : 0.0f;
}
float Tween::Duration() const {
  Record* r = ResolveCurrent(*this);
  // Before the start a speed-based tween still has its speed in this field, so 0 is returned
  // instead.
  return (r && (r->started || !r->speedBased)) ? r->duration : 0.0f;
}
int Tween::CompletedLoops() const {
  Record* r = ResolveCurrent(*this);
  return r ? r->completedLoops : 0;
}

// --- Factories ---------------------------------------------------------------------------------------

namespace {

// A transform without an object or a world yields a dead handle and a null r, so callers must test
// r before writing to it. The record lives in the transform's own world, while handle methods
// search the current one, so chained settings take effect only while the two are the same.
Tween MakeTransformTween(Transform* t, Record::Kind kind, float duration, Record*& r) {
  r = nullptr;
  if (!t || !t->gameObject || !t->gameObject->world()) return Tween();
  TweenSystem& sys = t->gameObject->world()->System<TweenSystem>();
  Tween h = sys.Create(r, nullptr, t, t->gameObject);
  r->kind = kind;
  // A negative duration becomes 0, which finishes a cycle in one tick.
  r->duration = std::max(0.0f, duration);
  return h;
}

Tween VecTween(Transform* t, Record::Kind kind, const Vector3& end, float duration) {
  Record* r;
  Tween h = MakeTransformTween(t, kind, duration, r);
  if (r) r->to = end;
  return h;
}

Tween AxisTween(Transform* t, Record::Kind kind, int axis, float end, float duration) {
  Record* r;
  Tween h = MakeTransformTween(t, kind, duration, r);
  if (r) {
    r->axis = static_cast<uint8_t>(axis);
    r->fto = end;
  }
  return h;
}

// Three points make a path of four entries, the first being the start. The points are copied, so
// the span needs to be valid only during the call.
Tween PathTween(Transform* t, Record::Kind kind, std::span<const Vector3> points, float duration) {
  Record* r;
  Tween h = MakeTransformTween(t, kind, duration, r);
  if (r) {
    r->path.reserve(points.size() + 1);
    r->path.push_back(Vector3(0.0f));  // the start, taken at start-up
    r->path.insert(r->path.end(), points.begin(), points.end());
  }
  return h;
}

}  // namespace

Tween DOMove(Transform* t, const Vector3& end, float duration) {
  return VecTween(t, Record::Kind::Move, end, duration);
}
Tween DOMoveX(Transform* t, float end, float duration) {
  return AxisTween(t, Record::Kind::MoveAxis, 0, end, duration);
}
Tween DOMoveY(Transform* t, float end, float duration) {
  return AxisTween(t, Record::Kind::MoveAxis, 1, end, duration);
}
Tween DOMoveZ(Transform* t, float end, float duration) {
  return AxisTween(t, Record::Kind::MoveAxis, 2, end, duration);
}
Tween DOLocalMove(Transform* t, const Vector3& end, float duration) {
  return VecTween(t, Record::Kind::LocalMove, end, duration);
}
Tween DOLocalMoveX(Transform* t, float end, float duration) {
  return AxisTween(t, Record::Kind::LocalMoveAxis, 0, end, duration);
}
Tween DOLocalMoveY(Transform* t, float end, float duration) {
  return AxisTween(t, Record::Kind::LocalMoveAxis, 1, end, duration);
}
Tween DOLocalMoveZ(Transform* t, float end, float duration) {
  return AxisTween(t, Record::Kind::LocalMoveAxis, 2, end, duration);
}
// One number scales all three axes to the same value.
Tween DOScale(Transform* t, float end, float duration) {
  return VecTween(t, Record::Kind::Scale, Vector3(end), duration);
}
Tween DOScale(Transform* t, const Vector3& end, float duration) {
  return VecTween(t, Record::Kind::Scale, end, duration);
}
Tween DOScaleX(Transform* t, float end, float duration) {
  return AxisTween(t, Record::Kind::ScaleAxis, 0, end, duration);
}
Tween DOScaleY(Transform* t, float end, float duration) {
  return AxisTween(t, Record::Kind::ScaleAxis, 1, end, duration);
}
Tween DOScaleZ(Transform* t, float end, float duration) {
  return AxisTween(t, Record::Kind::ScaleAxis, 2, end, duration);
}

Tween DORotate(Transform* t, const Vector3& endEuler, float duration, RotateMode mode) {
  Record* r;
  Tween h = MakeTransformTween(t, Record::Kind::Rotate, duration, r);
  if (r) {
    // Kept as angles for now; StartUp turns them into a quaternion or not, depending on the mode.
    r->to = endEuler;
    r->rotateMode = mode;
  }
  return h;
}
Tween DOLocalRotate(Transform* t, const Vector3& endEuler, float duration, RotateMode mode) {
  Record* r;
  Tween h = MakeTransformTween(t, Record::Kind::LocalRotate, duration, r);
  if (r) {
    r->to = endEuler;
    r->rotateMode = mode;
  }
  return h;
}
// The direction is worked out once, when the tween starts, from the position at that time.
// Movement after that does not change where it turns.
Tween DOLookAt(Transform* t, const Vector3& worldPoint, float duration, const Vector3& up) {
  Record* r;
  Tween h = MakeTransformTween(t, Record::Kind::LookAt, duration, r);
  if (r) {
    r->to = worldPoint;
    r->up = up;
  }
  return h;
}
Tween DOPath(Transform* t, std::span<const Vector3> points, float duration) {
  return PathTween(t, Record::Kind::Path, points, duration);
}
// The points are in the space of localPosition, and so is the start that is put before them.
Tween DOLocalPath(Transform* t, std::span<const Vector3> points, float duration) {
  return PathTween(t, Record::Kind::LocalPath, points, duration);
}

// Lives in the owner's world if there is one, otherwise in the current world; with neither, the
// handle is dead. The getter is read once, at the start. With neither target nor owner the tween
// can be killed only through its handle or KillAll.
Tween DOFloat(std::function<float()> getter, std::function<void(float)> setter, float end, float duration,
              const void* target, GameObject* owner) {
  World* w = owner && owner->world() ? owner->world() : World::Current();
  if (!w) return Tween();
  Record* r;
  Tween h = w->System<TweenSystem>().Create(r, target, nullptr, owner);
  r->kind = Record::Kind::Float;
  r->getter = std::move(getter);
  r->setter = std::move(setter);
  r->fto = end;
  r->duration = std::max(0.0f, duration);
  return h;
}

// --- Tweens facade -------------------------------------------------------------------------------------

int Tweens::Kill(const void* target, bool complete) {
  TweenSystem* s = TweenSystem::Current();
  return s ? s->KillTarget(target, complete) : 0;
}
int Tweens::KillAll(bool complete) {
  TweenSystem* s = TweenSystem::Current();
  return s ? s->KillAll(complete) : 0;
}
bool Tweens::IsTweening(const void* target) {
  TweenSystem* s = TweenSystem::Current();
  return s && s->HasTarget(target);
}
int Tweens::ActiveCount() {
  TweenSystem* s = TweenSystem::Current();
  return s ? s->activeCount() : 0;
}
