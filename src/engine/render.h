#pragma once
// Render components: the camera, mesh renderers with their materials, the directional light, line and
// trail renderers. They are plain data here; a display backend (the GL renderer) reads the active ones
// of a world every frame, and headless runs draw nothing at all.
//
// Every live component of these kinds sits in a class-wide list (RenderList<T>::All()), across worlds;
// the renderer keeps the ones whose object belongs to the world it draws and is active and enabled.
// The lists are kept by constructor and destructor, so no component ever outlives its entry.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/mesh.h"
#include "engine/physics.h"

/// Class-wide list of every live T. Main thread only, like everything in the engine. T passes its own
/// `this` from its constructor, so nothing is cast while the object is only half built or half gone.
template <class T>
class RenderList {
 public:
  static const std::vector<T*>& All() { return list_; }

 protected:
  explicit RenderList(T* self) {
    index_ = list_.size();
    list_.push_back(self);
    owners_.push_back(this);
  }
  ~RenderList() {
    const size_t last = list_.size() - 1;
    list_[index_] = list_[last];
    owners_[index_] = owners_[last];
    owners_[index_]->index_ = index_;
    list_.pop_back();
    owners_.pop_back();
  }
  RenderList(const RenderList&) = delete;
  RenderList& operator=(const RenderList&) = delete;

 private:
  static inline std::vector<T*> list_;
  static inline std::vector<RenderList*> owners_;
  size_t index_ = 0;
};

/// Material properties by name, as shaders know them. "_Color" is the main colour (it multiplies the
/// mesh's vertex colours); "_EmissionColor" (rgb) is added unlit on top, for glowing parts.
/// "_PanelSizeX", "_PanelSizeY" and "_PanelOffsetAndSharpness" clip the model to a screen rectangle
/// given in fractions of the screen (left, bottom, width, height) with a soft edge whose sharpness is
/// rectangle size over edge width (1000 for a hard edge).
/// "_StripeColor" (rgb) paints ground markings on an opaque mesh's local x-z plane, smoothed over each
/// pixel's footprint so that long thin lines neither stair-step nor flicker between one pixel and two:
/// with "_StripeShape" (x: width of the band inside each x edge of the mesh's bounds, y: half width
/// of the dashes centred on the bounds' middle) and "_StripeDashes" (x: dash length along z, y: their
/// period, z: local z where the first begins). Such a mesh is painted, not modelled: it casts no shadow.
/// Other names are stored and read back only.
class Material {
 public:
  /// Stable identifier of a property name for this run of the program.
  static int PropertyToID(std::string_view name);

  Color color{1.0f};

  void SetColor(std::string_view name, const Color& c) { SetVector(PropertyToID(name), c); }
  void SetColor(int id, const Color& c) { SetVector(id, c); }
  Color GetColor(std::string_view name) const { return GetVector(PropertyToID(name)); }
  Color GetColor(int id) const { return GetVector(id); }
  void SetFloat(std::string_view name, float v) { SetFloat(PropertyToID(name), v); }
  void SetFloat(int id, float v);
  float GetFloat(std::string_view name) const { return GetFloat(PropertyToID(name)); }
  float GetFloat(int id) const;
  void SetVector(std::string_view name, const Vector4& v) { SetVector(PropertyToID(name), v); }
  void SetVector(int id, const Vector4& v);
  Vector4 GetVector(std::string_view name) const { return GetVector(PropertyToID(name)); }
  /// Unset properties read as zero (colours as transparent black), except "_Color".
  Vector4 GetVector(int id) const;
  bool HasProperty(std::string_view name) const { return HasProperty(PropertyToID(name)); }
  bool HasProperty(int id) const;

  /// Cheap reads for the renderer.
  const Vector4* Find(int id) const;
  static int ColorID();
  static int EmissionColorID();
  static int PanelSizeXID();
  static int PanelSizeYID();
  static int PanelOffsetAndSharpnessID();
  static int StripeColorID();
  static int StripeShapeID();
  static int StripeDashesID();

 private:
  struct Property {
    int id;
    Vector4 value;
  };
  std::vector<Property> properties_;
};

/// Draws a mesh at its object's transform. The colour drawn is vertex colour x material colour, lit by
/// the scene's directional light. A material colour with alpha below 1 is drawn blended, after the
/// opaque scene.
class MeshRenderer final : public Component, public RenderList<MeshRenderer> {
 public:
  MeshRenderer() : RenderList<MeshRenderer>(this) {}
  MeshPtr mesh;
  Material material;
  bool castShadows = true;
  bool receiveShadows = true;

  // Shorthands for the material, as scripts are used to them.
  const Color& color() const { return material.color; }
  void SetColor(const Color& c) { material.color = c; }
  void SetColor(std::string_view name, const Color& c) { material.SetColor(name, c); }
  Color GetColor(std::string_view name) const { return material.GetColor(name); }
  void SetFloat(std::string_view name, float v) { material.SetFloat(name, v); }
  float GetFloat(std::string_view name) const { return material.GetFloat(name); }
  void SetVector(std::string_view name, const Vector4& v) { material.SetVector(name, v); }

  /// World-space axis-aligned bounds of the mesh at the current pose; false when there is no mesh.
  bool WorldBounds(Vector3& outMin, Vector3& outMax) const;
};

enum class LightType { Directional };
enum class LightShadows { None, Hard, Soft };

/// The scene's sun: shines along its transform's forward. Only the first active directional light of
/// a world is drawn. `shadows` None draws no shadows at all; Hard and Soft cast them from every
/// MeshRenderer with castShadows onto those with receiveShadows (Soft filters the edges wider).
class Light final : public Component, public RenderList<Light> {
 public:
  Light() : RenderList<Light>(this) {}
  LightType type = LightType::Directional;
  Color color{1.0f, 0.97f, 0.92f, 1.0f};
  float intensity = 1.0f;
  LightShadows shadows = LightShadows::Hard;
  /// 0: shadows invisible, 1: shadowed parts get ambient light only.
  float shadowStrength = 0.65f;

  /// The light the renderer uses for `world`: its first active, enabled directional light, or null.
  static Light* Sun(const World& world);
};

/// The view the scene is drawn from. It looks along its transform's forward (+z, left-handed world)
/// with a vertical field of view; the aspect is the world's screen width over height.
class Camera final : public Component, public RenderList<Camera> {
 public:
  Camera() : RenderList<Camera>(this) {}
  /// Vertical field of view in degrees.
  float fieldOfView = 60.0f;
  /// Off-centre view, as on a shift lens: moves the picture by these fractions of the screen's width
  /// and height (x right, y up) without turning the camera. (0, 0) looks through the screen's centre.
  Vector2 lensShift{0.0f};
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  /// The sky drawn behind everything: top of the screen to the horizon line.
  Color skyTopColor{0.33f, 0.62f, 0.93f, 1.0f};
  Color skyHorizonColor{0.80f, 0.91f, 0.98f, 1.0f};

  /// The camera of the current world tagged "MainCamera" (else its first active one), or null.
  static Camera* main();
  /// The same for a given world.
  static Camera* MainOf(const World& world);

  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  /// Ray from the near plane through a screen point (pixels, origin bottom left; z is ignored).
  Ray ScreenPointToRay(const Vector3& screenPixelsBottomLeft) const;
  /// Screen pixels (origin bottom left) of a world point; z is its distance in front of the camera
  /// along the view axis (negative behind it).
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  /// The world point at screen (x, y) that lies `screen.z` units in front of the camera.
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;

  /// GL view matrix: world to a right-handed eye space looking down -z (the z flip happens here).
  Matrix4x4 worldToCameraMatrix() const;
  /// GL projection matrix (clip z in -1..1).
  Matrix4x4 projectionMatrix() const;
};

/// A polyline drawn as a camera-facing ribbon, unlit; width and colour run from start to end.
class LineRenderer final : public Component, public RenderList<LineRenderer> {
 public:
  LineRenderer() : RenderList<LineRenderer>(this) {}
  /// When false, positions are local to the object's transform.
  bool useWorldSpace = true;
  bool loop = false;
  float startWidth = 0.1f;
  float endWidth = 0.1f;
  Color startColor{1.0f};
  Color endColor{1.0f};

  int positionCount() const { return static_cast<int>(positions_.size()); }
  void SetPositionCount(int n);
  void SetPosition(int index, const Vector3& p);
  Vector3 GetPosition(int index) const;
  void SetPositions(const std::vector<Vector3>& points);
  const std::vector<Vector3>& positions() const { return positions_; }
  void SetWidth(float start, float end) {
    startWidth = start;
    endWidth = end;
  }
  void SetColors(const Color& start, const Color& end) {
    startColor = start;
    endColor = end;
  }
  /// Position `index` in world space.
  Vector3 WorldPosition(int index) const;

 private:
  std::vector<Vector3> positions_;
};

/// Leaves a fading ribbon behind a moving object: its world position is sampled after every frame's
/// LateUpdate phase and each sample lives `time` seconds of scaled game time. Start is the newest
/// end (at the object), end the oldest. Turning the object off clears the trail, so a pooled object
/// taken out again elsewhere does not draw a streak from its old place. Where particles do not move
/// (ParticleSimulator::visualSimulation() off: headless runs) nothing is drawn and no point is kept.
class TrailRenderer final : public Component, public RenderList<TrailRenderer> {
 public:
  TrailRenderer() : RenderList<TrailRenderer>(this) {}
  static constexpr int kMaxPoints = 96;
  struct Point {
    Vector3 position;
    double time;
  };

  float time = 0.5f;
  float startWidth = 0.25f;
  float endWidth = 0.0f;
  Color startColor{1.0f};
  Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
  /// A new sample is kept only once the object has moved this far from the last one.
  float minVertexDistance = 0.1f;
  /// While false nothing new is added; what is there fades out.
  bool emitting = true;

  void Clear() { count_ = 0; }
  int positionCount() const { return count_; }
  /// Sample `i`, 0 being the oldest.
  const Point& GetPoint(int i) const { return points_[static_cast<size_t>((head_ + i) % kMaxPoints)]; }

  void LateUpdate() override;
  void OnDisable() override { Clear(); }
  /// Drops samples older than `time` at game time `now` and adds `position` when due.
  void Sample(const Vector3& position, double now);

 private:
  Point points_[kMaxPoints]{};
  int head_ = 0;  // index of the oldest sample
  int count_ = 0;
};
