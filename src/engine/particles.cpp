/*
 * Simulates particle effects on the CPU. A ParticleSystem registers with its world's
 * ParticleSimulator on Awake; Play, Emit or enabling puts it on the live list, and OnTweens steps
 * that list and drops the systems that have finished. Each step ages and retires the particles
 * already out, then emits new ones. The first count_ slots of life_ and particles_ describe the
 * same particles, so both arrays must be changed together while effects are drawn. With visual
 * simulation off only life_ is kept up, yet the random draws stay the same.
 */
#include "engine/particles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// Shared by every system in the process. When false, positions, sizes and colours are not
// computed, but particle counts and lifetimes still are.
bool gVisualSimulation = true;
constexpr float kGravity = 9.81f;
}  // namespace

// Linear between neighbouring keys, which must be in ascending time order; outside their range the
// nearest end key holds. With keys at 0.2 and 0.6, t = 0.3 gives u = 0.25, a quarter of the way to
// the second colour. No keys means white, which leaves a colour unchanged when multiplied.
Color Gradient::Evaluate(float t) const {
  if (keys.empty()) return Color(1.0f);
  if (t <= keys.front().time) return keys.front().color;
  if (t >= keys.back().time) return keys.back().color;
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].time) {
      float span = keys[i].time - keys[i - 1].time;
      float u = span > 0.0f ? (t - keys[i - 1].time) / span : 1.0f;
      return glm::mix(keys[i - 1].color, keys[i].color, u);
    }
  }
  return keys.back().color;
}

// Follows the same key rules as Gradient::Evaluate. An empty curve gives 1, the neutral value for
// a multiplier.
float Curve::Evaluate(float t) const {
  if (keys.empty()) return 1.0f;
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].time) {
      float span = keys[i].time - keys[i - 1].time;
      float u = span > 0.0f ? (t - keys[i - 1].time) / span : 1.0f;
      return keys[i - 1].value + (keys[i].value - keys[i - 1].value) * u;
    }
  }
  return keys.back().value;
}

// Setting index 3 on an empty list makes four entries, the first three blank. A negative index is
// ignored.
void ParticleSystem::TextureSheetAnimationModule::SetSprite(int index, const std::string& name) {
  if (index < 0) return;
  if (sprites.size() <= static_cast<size_t>(index)) sprites.resize(static_cast<size_t>(index) + 1);
  sprites[static_cast<size_t>(index)] = name;
}

ParticleSystem::ParticleSystem() = default;
ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::Awake() {
  if (gameObject && gameObject->world()) gameObject->world()->System<ParticleSimulator>().Register(this);
}

void ParticleSystem::OnEnable() {
  // The start waits for the next simulation step, so that code building the effect right after
  // AddComponent (which runs this hook) can still switch playOnAwake off or change the settings.
  count_ = 0;
  playing_ = emitting_ = paused_ = false;
  awakePlayPending_ = true;
  Wake();
}

// Before Awake there is no simulator to tell; Register wakes a system that was started earlier.
void ParticleSystem::Wake() {
  if (simulator_) simulator_->Wake(this);
}

// The system may still be on the live list here. The cleared state makes it idle, so the next
// OnTweens drops it.
void ParticleSystem::OnDisable() {
  count_ = 0;
  playing_ = emitting_ = paused_ = false;
  awakePlayPending_ = false;
}

// Uses up the pending start whether or not playOnAwake is set, so one enabling starts the effect
// at most once. Children are left out because each system carries its own pending flag.
bool ParticleSystem::TakeAwakePlay() {
  if (!awakePlayPending_) return false;
  awakePlayPending_ = false;
  if (!main.playOnAwake) return false;
  Play(false);
  return true;
}

void ParticleSystem::OnDestroy() {
  if (gameObject && gameObject->world())
    if (auto* sim = gameObject->world()->GetSystem<ParticleSimulator>()) sim->Unregister(this);
}

template <class F>
void ParticleSystem::ForSelfAndChildren(bool withChildren, F&& f) {
  f(this);
  if (!withChildren || !transform) return;
  // Depth-first over every descendant, whatever lies between (plain objects included).
  struct Walk {
    static void Go(Transform* t, F& fn) {
      for (Transform* ch : t->children()) {
        if (auto* ps = ch->gameObject->GetComponent<ParticleSystem>()) fn(ps);
        Go(ch, fn);
      }
    }
  };
  Walk::Go(transform, f);
}

// Borrows the non-const walk; the wrapper hands f const pointers, so the systems stay read-only to
// the callback.
template <class F>
void ParticleSystem::ForSelfAndChildren(bool withChildren, F&& f) const {
  const_cast<ParticleSystem*>(this)->ForSelfAndChildren(
      withChildren, [&](ParticleSystem* ps) { f(static_cast<const ParticleSystem*>(ps)); });
}

// The size of life_ is the limit EmitOne checks, so a changed maxParticles takes hold only when
// this runs, not on every step. Lowering it from 50 to 20 with 35 particles out cuts count_ to 20
// and drops the slots at the end.
void ParticleSystem::EnsureCapacity() {
  size_t want = static_cast<size_t>(std::max(1, main.maxParticles));
  if (life_.size() != want) life_.resize(want);
  if (gVisualSimulation && particles_.size() != want) particles_.resize(want);
  if (count_ > static_cast<int>(want)) count_ = static_cast<int>(want);
}

void ParticleSystem::ReserveBuffers() {
  EnsureCapacity();
  burstDone_.reserve(emission.bursts.size());
}

void ParticleSystem::Play(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem* ps) {
    ps->paused_ = false;
    ps->awakePlayPending_ = false;
    // An effect that is still emitting is only unpaused. Otherwise its clock, delay and bursts
    // restart, while particles left from the earlier run stay out.
    if (ps->playing_ && ps->emitting_) return;
    ps->EnsureCapacity();
    ps->playing_ = true;
    ps->emitting_ = true;
    ps->time_ = 0.0f;
    ps->delayLeft_ = std::max(0.0f, ps->main.startDelay);
    ps->emitAccumulator_ = 0.0f;
    ps->burstDone_.assign(ps->emission.bursts.size(), 0);
    ps->Wake();
  });
}

// Without the clear, particles already out keep ageing until they die, since a nonzero count_
// holds the system on the live list. Dropping paused_ matters for that: a paused system would
// never age them.
void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior b) {
  ForSelfAndChildren(withChildren, [b](ParticleSystem* ps) {
    ps->playing_ = ps->emitting_ = ps->paused_ = false;
    ps->awakePlayPending_ = false;
    if (b == ParticleSystemStopBehavior::StopEmittingAndClear) ps->count_ = 0;
  });
}

void ParticleSystem::Pause(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem* ps) {
    if (ps->playing_ || ps->count_ > 0) ps->paused_ = true;
  });
}

void ParticleSystem::Clear(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem* ps) {
    ps->count_ = 0;
    if (!ps->emitting_) ps->playing_ = false;  // a finished one-shot has nothing left to wait for
  });
}

// A start still pending from playOnAwake counts as alive, so an effect checked right after it is
// created is not taken for finished. An inactive object is not alive itself, but its descendants
// are still asked.
bool ParticleSystem::IsAlive(bool withChildren) const {
  auto selfAlive = [](const ParticleSystem* ps) {
    if (!ps->gameObject || !ps->gameObject->activeInHierarchy()) return false;
    return (ps->playing_ && ps->emitting_) || ps->count_ > 0 || (ps->awakePlayPending_ && ps->main.playOnAwake);
  };
  if (selfAlive(this)) return true;
  if (!withChildren || !transform) return false;
  // Depth-first over every descendant, as ForSelfAndChildren walks them, stopping at the first alive.
  struct Walk {
    static bool Any(const Transform* t, const decltype(selfAlive)& alive) {
      for (const Transform* ch : t->children()) {
        if (const auto* ps = ch->gameObject->GetComponent<ParticleSystem>(); ps && alive(ps)) return true;
        if (Any(ch, alive)) return true;
      }
      return false;
    }
  };
  return Walk::Any(transform, selfAlive);
}

// In world space EmitOne has already stored world coordinates, so the identity is right there.
Matrix4x4 ParticleSystem::simulationToWorld() const {
  if (main.simulationSpace == ParticleSystemSimulationSpace::World || !transform) return Matrix4x4(1.0f);
  return transform->localToWorldMatrix();
}

// The state must never be zero, because the shifts would then give zero forever; Register sees to
// that. The upper 24 bits fit a float exactly, and the result can be 0 or 1 inclusive.
float ParticleSystem::Rand01() {
  // xorshift32: cheap, and private to this system so effects never move the game's random stream.
  uint32_t x = rng_;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  rng_ = x;
  return static_cast<float>(x >> 8) * (1.0f / 16777215.0f);
}

// Works without Play: the wake is needed because playing_ may be false, and the new particles must
// still be stepped until they die.
void ParticleSystem::Emit(int count) {
  EnsureCapacity();
  for (int i = 0; i < count; ++i) EmitOne();
  if (count_ > 0) Wake();
}

void ParticleSystem::SkipDraws(int n) {
  for (int i = 0; i < n; ++i) Rand01();
}

// Leaves the generator exactly where EmitOne would, so headless and drawn runs get the same
// lifetimes. For a solid sphere with no random direction, four draws are skipped, the fifth sets
// the lifetime, and three more cover size, colour and rotation. Any draw added to or removed from
// EmitOne must be matched here.
void ParticleSystem::EmitLifetimeOnly() {
  // The draws EmitOne makes before the lifetime: the shape's, the random direction's, the speed's.
  int before = 1;
  if (shape.enabled) {
    switch (shape.shapeType) {
      case ParticleSystemShapeType::Point:
      case ParticleSystemShapeType::Cone: before += 2; break;
      case ParticleSystemShapeType::Sphere:
      case ParticleSystemShapeType::Hemisphere: before += shape.emitFromShell ? 2 : 3; break;
      case ParticleSystemShapeType::Box: before += 3; break;
      case ParticleSystemShapeType::Circle: before += shape.emitFromShell ? 1 : 2; break;
    }
    if (shape.randomDirection > 0.0f) before += 2;
  }
  SkipDraws(before);
  life_[static_cast<size_t>(count_++)] = Vector2(0.0f, std::max(0.001f, main.startLifetime.Evaluate(Rand01())));
  // And after it: size, colour, rotation and spin.
  SkipDraws((main.startSize3D ? 3 : 1) + 2 + (rotationOverLifetime.enabled ? 1 : 0));
}

void ParticleSystem::EmitOne() {
  // When the buffer is full the particle is dropped before any draw is made, in both modes alike.
  if (count_ >= static_cast<int>(life_.size())) return;
  if (!gVisualSimulation) {
    EmitLifetimeOnly();
    return;
  }
  constexpr float twoPi = 2.0f * std::numbers::pi_v<float>;
  // Taking z evenly from -1 to 1 spreads directions evenly over the sphere; z = 0.6 leaves a
  // circle of radius 0.8 for x and y. The max keeps rounding from putting a negative number under
  // the root.
  auto randomUnit = [this] {
    float z = Rand01() * 2.0f - 1.0f;
    float a = Rand01() * twoPi;
    float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return Vector3(r * std::cos(a), r * std::sin(a), z);
  };

  Vector3 pos(0.0f), dir(0.0f, 0.0f, 1.0f);
  if (shape.enabled) {
    switch (shape.shapeType) {
      case ParticleSystemShapeType::Point: dir = randomUnit(); break;
      case ParticleSystemShapeType::Sphere:
      case ParticleSystemShapeType::Hemisphere: {
        dir = randomUnit();
        if (shape.shapeType == ParticleSystemShapeType::Hemisphere) dir.z = std::fabs(dir.z);
        // Volume grows with the cube of the radius, so the cube root fills the ball evenly: a draw
        // of 0.125 lands at half the radius.
        float r = shape.emitFromShell ? shape.radius : shape.radius * std::cbrt(Rand01());
        pos = dir * r;
        break;
      }
      case ParticleSystemShapeType::Cone: {
        float a = Rand01() * twoPi;
        // Area grows with the square of the radius, so the root fills the disc evenly: a draw of
        // 0.25 lands halfway out.
        float rr = std::sqrt(Rand01());
        Vector3 n(rr * std::cos(a), rr * std::sin(a), 0.0f);
        pos = n * shape.radius;
        // The tilt grows from the axis to the rim: at 45 degrees the rim leaves at 45, and a point
        // halfway out at about 27. The clamp stays clear of 90 degrees, where the tangent has no
        // finite value.
        float spread = std::tan(glm::radians(std::clamp(shape.angle, 0.0f, 89.0f)));
        dir = glm::normalize(Vector3(n.x * spread, n.y * spread, 1.0f));
        break;
      }
      case ParticleSystemShapeType::Box:
        pos = (Vector3(Rand01(), Rand01(), Rand01()) - 0.5f) * shape.boxSize;
        dir = Vector3(0.0f, 0.0f, 1.0f);
        break;
      case ParticleSystemShapeType::Circle: {
        float a = Rand01() * twoPi;
        Vector3 n(std::cos(a), std::sin(a), 0.0f);
        float r = shape.emitFromShell ? shape.radius : shape.radius * std::sqrt(Rand01());
        pos = n * r;
        dir = n;
        break;
      }
    }
    if (shape.randomDirection > 0.0f) {
      Vector3 m = glm::mix(dir, randomUnit(), std::clamp(shape.randomDirection, 0.0f, 1.0f));
      // Opposite directions can cancel in the mix; a vector that short cannot be normalized
      // reliably, so the shape's own direction is kept.
      if (glm::length(m) > 1e-5f) dir = glm::normalize(m);
    }
    // Rotation comes before the offset, so shape.position itself is not turned by it.
    if (shape.rotation != Vector3(0.0f)) {
      Quaternion q = Quat::Euler(shape.rotation);
      pos = q * pos;
      dir = q * dir;
    }
    pos += shape.position;
  }
  // Placed once at birth, so a world-space particle does not follow the transform afterwards. The
  // direction takes only the rotation, which keeps scale out of the speed.
  if (main.simulationSpace == ParticleSystemSimulationSpace::World && transform) {
    pos = transform->TransformPoint(pos);
    dir = transform->rotation() * dir;
  }

  // Each life_ entry is a pair of age and lifetime. This pair, not the copy inside Particle,
  // decides when a particle is retired.
  life_[static_cast<size_t>(count_)] = Vector2(0.0f, 0.0f);
  Particle& p = particles_[static_cast<size_t>(count_++)];
  p.position = pos;
  p.velocity = dir * main.startSpeed.Evaluate(Rand01());
  // The floor keeps the lifetime positive even when the curve gives zero or less.
  p.lifetime = std::max(0.001f, main.startLifetime.Evaluate(Rand01()));
  p.age = 0.0f;
  life_[static_cast<size_t>(count_ - 1)].y = p.lifetime;
  if (main.startSize3D)
    p.startSize = Vector3(main.startSizeX.Evaluate(Rand01()), main.startSizeY.Evaluate(Rand01()),
                          main.startSizeZ.Evaluate(Rand01()));
  else p.startSize = Vector3(main.startSize.Evaluate(Rand01()));
  p.size = p.startSize;
  p.startColor = main.startColor.Evaluate(Rand01());
  p.color = p.startColor;
  p.rotation = main.startRotation.Evaluate(Rand01());
  p.angularVelocity = rotationOverLifetime.enabled ? rotationOverLifetime.angularVelocity.Evaluate(Rand01()) : 0.0f;
  // Particles born in a step are not aged until the next one, so their look at age zero has to be
  // set here.
  if (colorOverLifetime.enabled) p.color = p.startColor * colorOverLifetime.color.Evaluate(0.0f);
  if (sizeOverLifetime.enabled) p.size = p.startSize * sizeOverLifetime.size.Evaluate(0.0f);
}

void ParticleSystem::AgeLifetimes(float dt) {
  // Every age first, then the retirements: a particle's age gets the same single addition either
  // way, and a retired slot is refilled from the end as the drawn path does, so the particles left
  // and their order are the same. Adding (dt, 0) to the whole pair leaves the lifetime exact, and
  // keeps the first pass a plain run over contiguous floats.
  const Vector2 step(dt, 0.0f);
  Vector2* life = life_.data();
  const int n = count_;
  for (int i = 0; i < n; ++i) life[i] += step;
  for (int i = 0; i < count_;) {
    if (life[i].x >= life[i].y) {
      // The last particle fills the gap and i stays put, so the moved one is checked too. With
      // five out and slot 1 expired, slot 4 moves to slot 1 and count_ becomes 4.
      life[i] = life[--count_];
      continue;
    }
    ++i;
  }
}

void ParticleSystem::Simulate(float dt) {
  TakeAwakePlay();
  if (paused_ || dt < 0.0f) return;  // a zero step still fires the bursts due at a cycle's start
  // A negative speed counts as zero, so the effect stands still rather than running backwards.
  dt *= std::max(0.0f, main.simulationSpeed);

  // Age, retire and (when drawn) move the particles already out.
  const bool visual = gVisualSimulation;
  Vector3 gravity(0.0f);
  if (visual && main.gravityModifier != 0.0f) {
    gravity = Vector3(0.0f, -kGravity * main.gravityModifier, 0.0f);
    // Local particles move in the transform's axes, so gravity is turned into those axes to keep
    // pulling down in the world.
    if (main.simulationSpace == ParticleSystemSimulationSpace::Local && transform)
      gravity = glm::inverse(transform->rotation()) * gravity;
  }
  // Drag 2 over a step of 0.1 keeps 0.8 of the velocity. The clamp stops a long step from
  // reversing it.
  const float dragFactor = main.drag > 0.0f ? std::max(0.0f, 1.0f - main.drag * dt) : 1.0f;
  // Drawn again after a stretch headless: the particles out then take up their look from scratch.
  if (visual && particles_.size() < life_.size()) particles_.resize(life_.size());
  if (!visual) {
    AgeLifetimes(dt);
  } else {
    for (int i = 0; i < count_;) {
      Vector2& life = life_[static_cast<size_t>(i)];
      life.x += dt;
      if (life.x >= life.y) {
        // The particle moved in from the end has not been aged yet this step; staying on the same
        // i gives it its one addition of dt.
        life = life_[static_cast<size_t>(--count_)];
        particles_[static_cast<size_t>(i)] = particles_[static_cast<size_t>(count_)];
        continue;
      }
      Particle& p = particles_[static_cast<size_t>(i)];
      // Copied from life_ because the headless path ages only that array, which leaves these
      // fields behind.
      p.age = life.x;
      p.lifetime = life.y;
      p.velocity = (p.velocity + gravity * dt) * dragFactor;
      p.position += p.velocity * dt;
      p.rotation += p.angularVelocity * dt;
      float t = p.life01();
      p.size = sizeOverLifetime.enabled ? p.startSize * sizeOverLifetime.size.Evaluate(t) : p.startSize;
      p.color = colorOverLifetime.enabled ? p.startColor * colorOverLifetime.color.Evaluate(t) : p.startColor;
      ++i;
    }
  }

  // Emission.
  if (playing_ && emitting_) {
    float t = dt;
    if (delayLeft_ > 0.0f) {
      delayLeft_ -= t;
      if (delayLeft_ > 0.0f) return;
      // Only the time left after the delay emits: a delay of 0.05 in a step of 0.08 leaves 0.03.
      t = -delayLeft_;
      delayLeft_ = 0.0f;
    }
    const float duration = std::max(0.0f, main.duration);
    float prev = time_;
    float now = time_ + t;
    // Each pass covers one stretch of a cycle. With duration 1, time_ 0.9 and a step of 0.3, the
    // first pass emits for 0.9 to 1.0 and the second for 0 to 0.2. The guard bounds the work when
    // a step spans many short cycles.
    for (int guard = 0; guard < 64; ++guard) {
      float segEnd = std::min(now, duration);
      if (emission.enabled) {
        float rate = emission.rateOverTime.Evaluate(Rand01());
        if (rate > 0.0f && segEnd > prev) {
          // The fraction carries over between steps: at 0.16 particles a step from empty, the
          // seventh step reaches 1.12, emits one and keeps 0.12.
          emitAccumulator_ += rate * (segEnd - prev);
          int n = static_cast<int>(emitAccumulator_);
          emitAccumulator_ -= static_cast<float>(n);
          for (int k = 0; k < n; ++k) EmitOne();
        }
        // The burst list can change length after Play, and the counts must match it before they
        // are indexed.
        if (burstDone_.size() != emission.bursts.size()) burstDone_.assign(emission.bursts.size(), 0);
        for (size_t b = 0; b < emission.bursts.size(); ++b) {
          const Burst& burst = emission.bursts[b];
          // Catches up on every repeat due by segEnd. With time 0.2, interval 0.1 and three
          // cycles, a first step reaching 0.35 fires the repeats at 0.2 and 0.3.
          while (burstDone_[b] < std::max(1, burst.cycles) &&
                 burst.time + static_cast<float>(burstDone_[b]) * burst.repeatInterval <= segEnd) {
            // Counted before the probability roll, so a failed roll uses up its repeat instead of
            // being rolled again.
            ++burstDone_[b];
            if (burst.probability < 1.0f && Rand01() > burst.probability) continue;
            int n = static_cast<int>(std::lround(burst.count.Evaluate(Rand01())));
            for (int k = 0; k < n; ++k) EmitOne();
          }
        }
      }
      if (now < duration) {
        time_ = now;
        break;
      }
      // A looping effect of zero duration would never use up any time, so it ends like a one-shot
      // after firing the bursts due at time zero.
      if (main.loop && duration > 0.0f) {
        now -= duration;
        prev = 0.0f;
        time_ = 0.0f;
        std::fill(burstDone_.begin(), burstDone_.end(), 0);
        continue;
      }
      time_ = duration;
      // playing_ stays true until the last particle has died.
      emitting_ = false;
      break;
    }
  }
  // A finished one-shot effect stops playing when its last particle dies.
  if (playing_ && !emitting_ && count_ == 0) playing_ = false;
}

// --- ParticleSimulator -----------------------------------------------------------------------------

void ParticleSimulator::SetVisualSimulation(bool on) { gVisualSimulation = on; }
bool ParticleSimulator::visualSimulation() { return gVisualSimulation; }

void ParticleSimulator::Register(ParticleSystem* ps) {
  // A second registration must not add a duplicate entry or reseed the generator.
  if (std::find(systems_.begin(), systems_.end(), ps) != systems_.end()) return;
  // Seeds follow creation order, so the same scene gives the same effects.
  uint32_t seed = nextSeed_++ * 0x9e3779b9u;
  // Zero is replaced because Rand01 cannot leave a zero state.
  ps->rng_ = seed ? seed : 1u;
  systems_.push_back(ps);
  live_.reserve(systems_.capacity());  // waking a system never allocates mid-play
  ps->simulator_ = this;
  // Played or emitted before it first woke up.
  if (ps->playing_ || ps->count_ > 0 || ps->awakePlayPending_) Wake(ps);
}

// Harmless to repeat, as both OnDestroy and OnComponentDestroyed can lead here: the second call
// finds no entry and inLive_ already false.
void ParticleSimulator::Unregister(ParticleSystem* ps) {
  auto it = std::find(systems_.begin(), systems_.end(), ps);
  if (it != systems_.end()) systems_.erase(it);
  if (ps->inLive_) live_.erase(std::find(live_.begin(), live_.end(), ps));
  ps->inLive_ = false;
  ps->simulator_ = nullptr;
}

// inLive_ mirrors membership of live_, which prevents duplicates without a search.
void ParticleSimulator::Wake(ParticleSystem* ps) {
  if (ps->inLive_) return;
  ps->inLive_ = true;
  live_.push_back(ps);
}

void ParticleSimulator::OnComponentDestroyed(Component* c) {
  if (auto* ps = dynamic_cast<ParticleSystem*>(c)) Unregister(ps);
}

// Packs the list in place while stepping it: if B finishes among A, B and C, C moves into B's slot
// and the list shrinks to two. A system stays marked inLive_ during its own step, so a Play from
// inside Simulate cannot grow the list.
void ParticleSimulator::OnTweens(float dt, float /*unscaledDt*/) {
  // Each system draws from its own generator, so the order they are stepped in changes nothing.
  size_t keep = 0;
  for (size_t i = 0; i < live_.size(); ++i) {
    ParticleSystem* ps = live_[i];
    const bool idle = !ps->playing_ && ps->count_ == 0 && !ps->awakePlayPending_;
    // A system that is inactive but not idle is left unstepped and stays on the list, ready to
    // carry on.
    if (!idle && ps->enabled() && ps->gameObject->activeInHierarchy()) ps->Simulate(dt);
    // Asked again because the step may have just retired the last particle or used up a pending
    // start.
    if (!ps->playing_ && ps->count_ == 0 && !ps->awakePlayPending_) {
      ps->inLive_ = false;
    } else {
      live_[keep++] = ps;
    }
  }
  live_.resize(keep);
}
