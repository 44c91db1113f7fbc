/*
 * Implements the material property table, mesh bounds, the choice of sun and main camera, the
 * camera's screen and world conversions, and the point storage of lines and trails. Results are
 * worked out on demand from component fields and transforms; nothing is drawn here. Property names
 * become integer ids through one table shared by the process, and a material then searches its own
 * short list by id. The point conversions and the projection matrix repeat the same field of view,
 * aspect and lens shift arithmetic, so picking matches the picture only while they change
 * together.
 */
#include "engine/render.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/particles.h"

// ---------------------------------------------------------------------------------------------
// Material

namespace {
// Together with std::equal_to<>, the transparent hash lets find() take a string_view, so looking
// up a known name allocates no std::string.
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Built on first call, so static initialisers elsewhere may ask for ids whatever their order.
std::unordered_map<std::string, int, NameHash, std::equal_to<>>& PropertyIds() {
  static std::unordered_map<std::string, int, NameHash, std::equal_to<>> ids;
  return ids;
}
}  // namespace

int Material::PropertyToID(std::string_view name) {
  auto& ids = PropertyIds();
  if (auto it = ids.find(name); it != ids.end()) return it->second;
  // Entries are not removed, so size + 1 is always unused: with two names known, the third gets 3.
  // Ids start at 1 and depend on the order of first requests, so they must not be stored between
  // runs.
  const int id = static_cast<int>(ids.size()) + 1;
  ids.emplace(std::string(name), id);
  return id;
}

// The name is looked up once and the id kept in a static, which spares the per-property calls
// below a hash each time.
int Material::ColorID() {
  static const int id = PropertyToID("_Color");
  return id;
}
int Material::EmissionColorID() {
  static const int id = PropertyToID("_EmissionColor");
  return id;
}
int Material::StripeColorID() {
  static const int id = PropertyToID("_StripeColor");
  return id;
}
int Material::StripeShapeID() {
  static const int id = PropertyToID("_StripeShape");
  return id;
}
int Material::StripeDashesID() {
  static const int id = PropertyToID("_StripeDashes");
  return id;
}
int Material::PanelSizeXID() {
  static const int id = PropertyToID("_PanelSizeX");
  return id;
}
int Material::PanelSizeYID() {
  static const int id = PropertyToID("_PanelSizeY");
  return id;
}
int Material::PanelOffsetAndSharpnessID() {
  static const int id = PropertyToID("_PanelOffsetAndSharpness");
  return id;
}

// Returns a pointer into properties_, which a later SetVector that adds a property may invalidate.
// "_Color" is kept in the color field instead, so asking for ColorID() here gives null.
const Vector4* Material::Find(int id) const {
  for (const Property& p : properties_)
    if (p.id == id) return &p.value;
  return nullptr;
}

// Overwrites an existing entry before thinking of appending, which keeps one entry per id; Find
// relies on that by stopping at the first match.
void Material::SetVector(int id, const Vector4& v) {
  if (id == ColorID()) {
    color = v;
    return;
  }
  for (Property& p : properties_)
    if (p.id == id) {
      p.value = v;
      return;
    }
  properties_.push_back({id, v});
}

Vector4 Material::GetVector(int id) const {
  if (id == ColorID()) return color;
  const Vector4* v = Find(id);
  return v ? *v : Vector4(0.0f);
}

void Material::SetFloat(int id, float v) {
  if (id == ColorID()) {
    // For the main colour the float becomes a whole Color, while other properties store it as (v,
    // 0, 0, 0), where GetFloat reads it back from x.
    color = Color(v);
    return;
  }
  SetVector(id, Vector4(v, 0.0f, 0.0f, 0.0f));
}

float Material::GetFloat(int id) const { return GetVector(id).x; }

bool Material::HasProperty(int id) const { return id == ColorID() || Find(id) != nullptr; }

// ---------------------------------------------------------------------------------------------
// MeshRenderer

bool MeshRenderer::WorldBounds(Vector3& outMin, Vector3& outMax) const {
  // On false both outputs are left untouched, so the caller must not read them.
  if (!mesh || !transform) return false;
  const Matrix4x4 m = transform->localToWorldMatrix();
  const Vector3 c = (mesh->boundsMin + mesh->boundsMax) * 0.5f;
  const Vector3 e = (mesh->boundsMax - mesh->boundsMin) * 0.5f;
  const Vector3 wc = Vector3(m * Vector4(c, 1.0f));
  // Extent of a transformed box: sum of the absolute column contributions.
  Vector3 we(0.0f);
  // Without the absolute value, a rotation's negative terms would shrink the box. Half extents (1,
  // 2, 0) turned 45 degrees about z give x = 0.707 * 1 + 0.707 * 2, about 2.12. Only the first
  // three columns are used, since translation is already in the centre.
  for (int i = 0; i < 3; ++i) we += glm::abs(Vector3(m[i])) * e[i];
  outMin = wc - we;
  outMax = wc + we;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Light

Light* Light::Sun(const World& world) {
  for (Light* l : All())
    if (l->type == LightType::Directional && l->gameObject && l->gameObject->world() == &world &&
        l->isActiveAndEnabled())
      return l;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Camera

Camera* Camera::main() {
  World* w = World::Current();
  return w ? MainOf(*w) : nullptr;
}

Camera* Camera::MainOf(const World& world) {
  Camera* first = nullptr;
  for (Camera* c : All()) {
    if (!c->gameObject || c->gameObject->world() != &world || !c->isActiveAndEnabled()) continue;
    // A tagged camera wins at once, even over untagged ones earlier in the list; the first usable
    // camera is only the fallback.
    if (c->gameObject->CompareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

int Camera::pixelWidth() const {
  const World* w = gameObject ? gameObject->world() : World::Current();
  // At least 1, so that aspect() and the conversions never divide by a zero screen size.
  return w ? std::max(1, w->screenWidth()) : 1;
}

int Camera::pixelHeight() const {
  const World* w = gameObject ? gameObject->world() : World::Current();
  return w ? std::max(1, w->screenHeight()) : 1;
}

float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
}

Ray Camera::ScreenPointToRay(const Vector3& s) const {
  const float tanHalf = std::tan(fieldOfView * 0.5f * kDegToRad);
  // Maps pixels 0..width to -1..1, then takes off the lens shift, doubled because that range is 2
  // wide. At width 800, x = 600 gives 0.5; with a shift of 0.25 it gives 0, so the view axis
  // passes through pixel 600.
  const float nx = 2.0f * s.x / static_cast<float>(pixelWidth()) - 1.0f - 2.0f * lensShift.x;
  const float ny = 2.0f * s.y / static_cast<float>(pixelHeight()) - 1.0f - 2.0f * lensShift.y;
  const Vector3 local(nx * tanHalf * aspect(), ny * tanHalf, 1.0f);  // camera space, left-handed
  const Quaternion r = transform->rotation();
  const Vector3 dir = r * local;
  Ray ray;
  // dir still has depth 1 along the view axis here, so scaling it by the near distance lands
  // exactly on the near plane. Normalising first would pull off-centre origins in front of it.
  ray.origin = transform->position() + dir * nearClipPlane;
  ray.direction = glm::normalize(dir);
  return ray;
}

// Reverses ScreenToWorldPoint. Behind the camera the division by a negative depth mirrors x and y,
// so check the sign of the returned z, which is the true depth and not the clamped one.
Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  const float tanHalf = std::tan(fieldOfView * 0.5f * kDegToRad);
  const Vector3 local = glm::inverse(transform->rotation()) * (world - transform->position());
  const float z = local.z;
  // A point on the camera plane has no screen position; keep it finite.
  const float zs = std::fabs(z) < 1e-6f ? (z < 0.0f ? -1e-6f : 1e-6f) : z;
  const float nx = local.x / (zs * tanHalf * aspect()) + 2.0f * lensShift.x;
  const float ny = local.y / (zs * tanHalf) + 2.0f * lensShift.y;
  return Vector3((nx + 1.0f) * 0.5f * static_cast<float>(pixelWidth()),
                 (ny + 1.0f) * 0.5f * static_cast<float>(pixelHeight()), z);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& s) const {
  const float tanHalf = std::tan(fieldOfView * 0.5f * kDegToRad);
  const float nx = 2.0f * s.x / static_cast<float>(pixelWidth()) - 1.0f - 2.0f * lensShift.x;
  const float ny = 2.0f * s.y / static_cast<float>(pixelHeight()) - 1.0f - 2.0f * lensShift.y;
  // Multiplying by the depth undoes the perspective division; a depth of 0 gives the camera's own
  // position for every pixel.
  const Vector3 local(nx * tanHalf * aspect() * s.z, ny * tanHalf * s.z, s.z);
  return transform->position() + transform->rotation() * local;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  // Rigid pose only: a scaled camera object does not distort the view.
  const Matrix4x4 pose = glm::translate(Matrix4x4(1.0f), transform->position()) * glm::mat4_cast(transform->rotation());
  // The flip comes after the inverse pose, so it acts in camera space: for an unrotated camera at
  // the origin, (0, 0, 5) becomes (0, 0, -5), in front for GL.
  return glm::scale(Matrix4x4(1.0f), Vector3(1.0f, 1.0f, -1.0f)) * glm::inverse(pose);
}

Matrix4x4 Camera::projectionMatrix() const {
  // Column 2 is multiplied by eye z, which is -w, hence the minus signs below. A shift of 0.25
  // adds 0.5 after the divide, a quarter of the screen, as in WorldToScreenPoint.
  Matrix4x4 p = glm::perspective(fieldOfView * kDegToRad, aspect(), nearClipPlane, farClipPlane);
  // clip.w is the distance in front of the camera; adding shift x w moves every point alike on screen.
  p[2][0] = -2.0f * lensShift.x;
  p[2][1] = -2.0f * lensShift.y;
  return p;
}

// ---------------------------------------------------------------------------------------------
// LineRenderer

void LineRenderer::SetPositionCount(int n) { positions_.resize(static_cast<size_t>(std::max(0, n)), Vector3(0.0f)); }

// Does not grow the line: an index outside the current count is ignored, so SetPositionCount has
// to come first.
void LineRenderer::SetPosition(int index, const Vector3& p) {
  if (index < 0 || index >= positionCount()) return;
  positions_[static_cast<size_t>(index)] = p;
}

Vector3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) return Vector3(0.0f);
  return positions_[static_cast<size_t>(index)];
}

void LineRenderer::SetPositions(const std::vector<Vector3>& points) { positions_.assign(points.begin(), points.end()); }

Vector3 LineRenderer::WorldPosition(int index) const {
  const Vector3 p = GetPosition(index);
  return useWorldSpace || !transform ? p : transform->TransformPoint(p);
}

// ---------------------------------------------------------------------------------------------
// TrailRenderer

void TrailRenderer::LateUpdate() {
  // Nothing is drawn where particles do not move (headless runs): the trail keeps no points and
  // leaves the frame's late-update list for good.
  if (!ParticleSimulator::visualSimulation()) {
    Component::LateUpdate();
    return;
  }
  const World* w = gameObject->world();
  Sample(transform->position(), w ? w->time() : 0.0);
}

void TrailRenderer::Sample(const Vector3& position, double now) {
  // Samples sit oldest first, so the loop can stop at the first one young enough. This runs before
  // the emitting check so that a stopped trail still fades.
  while (count_ > 0 && now - points_[static_cast<size_t>(head_)].time > static_cast<double>(time)) {
    head_ = (head_ + 1) % kMaxPoints;
    --count_;
  }
  if (!emitting) return;
  // Measured from the last kept sample, not the last frame, so slow movement adds up until it is
  // due. An empty trail takes its first point at once.
  if (count_ > 0) {
    const Point& newest = GetPoint(count_ - 1);
    if (glm::length(position - newest.position) < minVertexDistance) return;
  }
  if (count_ == kMaxPoints) {  // full: the oldest sample goes
    head_ = (head_ + 1) % kMaxPoints;
    --count_;
  }
  // Wraps round the ring: with head_ 95 and 3 samples in slots 95, 0 and 1, the new one goes to
  // (95 + 3) % 96 = 2.
  points_[static_cast<size_t>((head_ + count_) % kMaxPoints)] = {position, now};
  ++count_;
}
