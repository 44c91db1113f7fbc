#pragma once
// CPU particle effects. A ParticleSystem component emits particles from a shape (rate over time and
// timed bursts), ages them on scaled game time and exposes them to the renderer, which draws each as a
// camera-facing quad (position, size, colour, rotation). Effects nest: the particle systems on child
// objects are "child systems", reached by the withChildren forms of Play, Stop, Clear and IsAlive.
//
//   ps->Stop(); ps->Clear(); ps->Play();                 // restart an effect and its children
//   ParticleSystem::MainModule* psMain = &ps->main;      // a handle to the main settings
//   psMain->startColor = Color(1, 0, 0, 1);
//   psMain->startSizeY = 3.0f;                           // with startSize3D
//
// Lifecycle: an object's activation restarts the effect when main.playOnAwake is set (at the next
// simulation step, so set-up code after AddComponent still counts; IsAlive is already true meanwhile);
// deactivation clears it. Inactive systems are not simulated and are never alive.
// Simulation: once a frame, in the tween phase (after Update, before LateUpdate), so LateUpdate sees
// this frame's particles. Particles come from a fixed array of main.maxParticles reserved at the first
// Play: no allocation per frame. Randomness comes from each system's own generator (seeded in creation
// order per world), never from the game's Random, so effects never change a replayed game.

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/engine.h"

/// A value that is a constant or drawn uniformly between two constants.
struct MinMaxCurve {
  enum class Mode : uint8_t { Constant, TwoConstants };
  MinMaxCurve() = default;
  MinMaxCurve(float c) : constant(c), constantMin(c), constantMax(c) {}  // NOLINT: implicit like a float
  MinMaxCurve(float min, float max) : mode(Mode::TwoConstants), constant(max), constantMin(min), constantMax(max) {}
  Mode mode = Mode::Constant;
  float constant = 0.0f;
  float constantMin = 0.0f;
  float constantMax = 0.0f;
  /// The value for a uniform draw u in [0, 1].
  float Evaluate(float u) const {
    return mode == Mode::Constant ? constant : constantMin + (constantMax - constantMin) * u;
  }
};

/// A colour that is a constant or drawn between two colours.
struct MinMaxGradient {
  enum class Mode : uint8_t { OneColor, TwoColors };
  MinMaxGradient() = default;
  MinMaxGradient(const ::Color& c) : color(c), colorMin(c), colorMax(c) {}  // NOLINT: implicit like a colour
  MinMaxGradient(const ::Color& a, const ::Color& b) : mode(Mode::TwoColors), color(b), colorMin(a), colorMax(b) {}
  Mode mode = Mode::OneColor;
  ::Color color{1.0f};
  ::Color colorMin{1.0f};
  ::Color colorMax{1.0f};
  ::Color Evaluate(float u) const { return mode == Mode::OneColor ? color : colorMin + (colorMax - colorMin) * u; }
};

/// Piecewise-linear colour over a 0..1 life fraction; no keys means white.
struct Gradient {
  struct Key {
    float time;
    ::Color color;
  };
  std::vector<Key> keys;  // sorted by time; set up at scene build time
  ::Color Evaluate(float t) const;
};

/// Piecewise-linear value over a 0..1 life fraction; no keys means 1.
struct Curve {
  struct Key {
    float time;
    float value;
  };
  std::vector<Key> keys;  // sorted by time
  float Evaluate(float t) const;
};

enum class ParticleSystemSimulationSpace : uint8_t { Local, World };
enum class ParticleSystemShapeType : uint8_t { Point, Sphere, Hemisphere, Cone, Box, Circle };
enum class ParticleSystemStopBehavior : uint8_t { StopEmitting, StopEmittingAndClear };
/// How the renderer draws each particle's quad.
enum class ParticleShape : uint8_t { SoftCircle, Circle, Square, Spark, Ring, Star };

struct Particle {
  Vector3 position{0.0f};  // in the system's simulation space (see ParticleSystem::simulationToWorld)
  Vector3 velocity{0.0f};
  Vector3 startSize{1.0f};
  Vector3 size{1.0f};  // current size: x width, y height of the quad (z unused by billboards)
  ::Color startColor{1.0f};
  ::Color color{1.0f};    // current colour
  float rotation = 0.0f;  // degrees about the view axis
  float angularVelocity = 0.0f;
  float age = 0.0f;
  float lifetime = 1.0f;
  float life01() const { return lifetime > 0.0f ? age / lifetime : 1.0f; }
};

class ParticleSystem final : public Component {
 public:
  struct MainModule {
    float duration = 5.0f;
    bool loop = true;
    bool playOnAwake = true;
    float startDelay = 0.0f;
    MinMaxCurve startLifetime = 5.0f;
    MinMaxCurve startSpeed = 5.0f;
    bool startSize3D = false;
    MinMaxCurve startSize = 1.0f;  // uniform size unless startSize3D
    MinMaxCurve startSizeX = 1.0f;
    MinMaxCurve startSizeY = 1.0f;
    MinMaxCurve startSizeZ = 1.0f;
    MinMaxCurve startRotation = 0.0f;  // degrees
    MinMaxGradient startColor = ::Color(1.0f);
    float gravityModifier = 0.0f;  // times 9.81 downwards
    float drag = 0.0f;             // per second, velocity falls by this fraction
    float simulationSpeed = 1.0f;
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    int maxParticles = 200;
  };
  struct Burst {
    float time = 0.0f;  // seconds into each cycle of the system
    MinMaxCurve count = 10.0f;
    int cycles = 1;  // repeats within one system cycle
    float repeatInterval = 0.01f;
    float probability = 1.0f;
  };
  struct EmissionModule {
    bool enabled = true;
    MinMaxCurve rateOverTime = 10.0f;
    std::vector<Burst> bursts;  // set up at scene build time
  };
  struct ShapeModule {
    bool enabled = true;
    ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
    float radius = 1.0f;
    float angle = 25.0f;         // cone half-angle in degrees
    bool emitFromShell = false;  // sphere/circle: on the surface only
    Vector3 boxSize{1.0f};
    Vector3 position{0.0f};        // offset of the shape in the object's space
    Vector3 rotation{0.0f};        // Euler degrees; the cone and box emit along the shape's +z
    float randomDirection = 0.0f;  // 0..1 blend of the direction towards a random one
  };
  struct ColorOverLifetimeModule {
    bool enabled = false;
    Gradient color;  // multiplies the start colour
  };
  struct SizeOverLifetimeModule {
    bool enabled = false;
    Curve size;  // multiplies the start size
  };
  struct RotationOverLifetimeModule {
    bool enabled = false;
    MinMaxCurve angularVelocity = 45.0f;  // degrees per second
  };
  struct TextureSheetAnimationModule {
    bool enabled = false;
    std::vector<std::string> sprites;  // named pictures of the UI atlas; the first is drawn
    void SetSprite(int index, const std::string& name);
    const std::string* sprite() const { return sprites.empty() ? nullptr : &sprites.front(); }
  };
  struct RendererModule {
    ParticleShape shape = ParticleShape::SoftCircle;
    bool additive = true;
    bool enabled = true;
    float lengthScale = 0.0f;  // > 0: stretch quads along the velocity (speed times this)
  };

  MainModule main;
  EmissionModule emission;
  ShapeModule shape;
  ColorOverLifetimeModule colorOverLifetime;
  SizeOverLifetimeModule sizeOverLifetime;
  RotationOverLifetimeModule rotationOverLifetime;
  TextureSheetAnimationModule textureSheetAnimation;
  RendererModule renderer;

  ParticleSystem();
  ~ParticleSystem() override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  /// Starts (or resumes) emitting. A system that is already playing carries on.
  void Play(bool withChildren = true);
  /// Ends emission; particles out live their time unless the behaviour clears them.
  void Stop(bool withChildren = true, ParticleSystemStopBehavior b = ParticleSystemStopBehavior::StopEmitting);
  void Pause(bool withChildren = true);
  /// Removes every particle out; playing state is unchanged.
  void Clear(bool withChildren = true);
  /// Emits `count` particles at once (bounded by maxParticles).
  void Emit(int count);
  /// Sizes the particle array to main.maxParticles and the burst records to the bursts, as the first
  /// Play would (pools call it when they build an instance).
  void ReserveBuffers();
  /// Playing, or still has particles; inactive systems are never alive.
  bool IsAlive(bool withChildren = true) const;
  /// Advances this system alone by `dt` seconds (tests and pre-warming).
  void Simulate(float dt);

  bool isPlaying() const { return playing_ && !paused_; }
  bool isEmitting() const { return playing_ && emitting_ && !paused_; }
  bool isPaused() const { return paused_; }
  bool isStopped() const { return !playing_ && count_ == 0; }
  /// Seconds into the current cycle.
  float time() const { return time_; }
  int particleCount() const { return count_; }
  /// The particles out, as drawn (empty where nothing is drawn: headless runs keep only their ages).
  std::span<const Particle> particles() const {
    return {particles_.data(), std::min(particles_.size(), static_cast<size_t>(count_))};
  }
  /// Maps particle positions to world space (identity for world-space simulation).
  Matrix4x4 simulationToWorld() const;

  // Convenience mirrors of the main module.
  const MinMaxGradient& startColor() const { return main.startColor; }
  void SetStartColor(const ::Color& c) { main.startColor = c; }
  const MinMaxCurve& startSize() const { return main.startSize; }
  void SetStartSize(float s) { main.startSize = s; }

 private:
  template <class F>
  void ForSelfAndChildren(bool withChildren, F&& f);
  template <class F>
  void ForSelfAndChildren(bool withChildren, F&& f) const;
  void EnsureCapacity();
  void EmitOne();
  /// EmitOne where nothing is drawn: the same draws from the system's generator and the same
  /// lifetime, without the particle's shape, motion and colour.
  void EmitLifetimeOnly();
  /// The ageing and retiring of a step where nothing is drawn: only the lifetimes are kept.
  void AgeLifetimes(float dt);
  float Rand01();
  void SkipDraws(int n);
  bool TakeAwakePlay();
  /// Tells the simulator that this system has something to simulate.
  void Wake();

  std::vector<Particle> particles_;  // sized only where particles are drawn
  std::vector<Vector2> life_;        // per particle out: age and lifetime, seconds; always kept
  int count_ = 0;
  bool playing_ = false;
  bool emitting_ = false;
  bool paused_ = false;
  bool awakePlayPending_ = false;  // activated with playOnAwake: starts at the next simulation step
  float time_ = 0.0f;              // seconds into the current cycle (after the start delay)
  float delayLeft_ = 0.0f;
  float emitAccumulator_ = 0.0f;
  std::vector<int> burstDone_;  // cycles of each burst fired in this system cycle
  uint32_t rng_ = 0x9e3779b9u;
  class ParticleSimulator* simulator_ = nullptr;  // the one it is registered with
  bool inLive_ = false;                           // in the simulator's list of systems to step
  friend class ParticleSimulator;
};

/// The per-world particle service: simulates every live ParticleSystem once a frame. Only systems
/// that play, hold particles or wait to start are stepped: the many idle ones of pooled effects cost
/// nothing.
class ParticleSimulator : public WorldSystem {
 public:
  void OnTweens(float dt, float unscaledDt) override;
  void OnComponentDestroyed(Component* c) override;
  void Register(ParticleSystem* ps);
  void Unregister(ParticleSystem* ps);
  const std::vector<ParticleSystem*>& systems() const { return systems_; }
  /// When false, particles are born and age (so IsAlive and every timing stay the same) but their
  /// positions, sizes and colours are not computed: for headless runs where nothing is drawn.
  static void SetVisualSimulation(bool on);
  static bool visualSimulation();
  /// Systems stepped this frame (playing, holding particles or waiting to start).
  size_t liveCount() const { return live_.size(); }

 private:
  friend class ParticleSystem;
  void Wake(ParticleSystem* ps);
  std::vector<ParticleSystem*> systems_;
  std::vector<ParticleSystem*> live_;
  uint32_t nextSeed_ = 1;
};
