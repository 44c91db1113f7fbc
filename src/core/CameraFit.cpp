/*
 * Measures the field as a rectangle of view tangents, solves for the lens that puts this rectangle
 * in the free part of the screen, and writes the lens to the main camera. Apply runs these steps
 * in that order and records the screen size and camera position it used. LateUpdate compares the
 * record with the present values and calls Apply again when they differ. A change of camera
 * rotation, margins or field roots does not start a refit, so it needs its own call to Apply.
 */
#include "core/CameraFit.h"

#include <algorithm>
#include <cmath>

#include "engine/render.h"

namespace {
constexpr float kRadToDeg = 57.29577951308232f;
constexpr float kDegToRad = 1.0f / kRadToDeg;

void Include(const Camera& cam, const Vector3& p, CameraFit::Extent& e, bool& any) {
  const Vector3 local = glm::inverse(cam.transform->rotation()) * (p - cam.transform->position());
  // The tangents divide by depth: near zero they would grow without bound, and behind the camera
  // they would come out mirrored.
  if (local.z <= 1e-3f) return;
  const float tx = local.x / local.z, ty = local.y / local.z;
  // The first point replaces the zeros of a new Extent; merging with them would stretch the field
  // to the view axis.
  if (!any) {
    e = {tx, tx, ty, ty};
    any = true;
    return;
  }
  e.minX = std::min(e.minX, tx), e.maxX = std::max(e.maxX, tx);
  e.minY = std::min(e.minY, ty), e.maxY = std::max(e.maxY, ty);
}

void Walk(const Camera& cam, Transform* t, CameraFit::Extent& e, bool& any) {
  if (!t || !t->gameObject->activeInHierarchy()) return;
  if (const MeshRenderer* mr = t->gameObject->GetComponent<MeshRenderer>()) {
    Vector3 mn, mx;
    // Under a tilted camera any corner can be the outermost one, so all eight are projected; the
    // low three bits of i pick min or max for x, y and z.
    if (mr->enabled() && mr->WorldBounds(mn, mx))
      for (int i = 0; i < 8; ++i)
        Include(cam, Vector3((i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z), e, any);
  }
  for (int i = 0; i < t->childCount(); ++i) Walk(cam, t->GetChild(i), e, any);
}
}  // namespace

CameraFit::Extent CameraFit::Measure(const Camera& cam, const std::vector<Transform*>& roots) {
  Extent e;
  bool any = false;
  for (Transform* r : roots) Walk(cam, r, e, any);
  return e;
}

CameraFit::Lens CameraFit::Solve(const Extent& e, int w, int h, const Margins& m, float canvas, float minFov,
                                 float maxFov) {
  const float W = static_cast<float>(std::max(1, w)), H = static_cast<float>(std::max(1, h));
  const float px = W / std::max(1.0f, canvas);  // pixels per canvas unit
  const float aspect = W / H;
  // The free rectangle in normalised device coordinates (-1 .. 1 across the screen).
  const float top = 1.0f - 2.0f * m.top * px / H, bottom = -1.0f + 2.0f * m.bottom * px / H;
  const float right = 1.0f - 2.0f * m.side * px / W, left = -right;
  // The floor keeps the divisions below finite when the margins use up the whole screen.
  const float spanY = std::max(top - bottom, 0.05f), spanX = std::max(right - left, 0.05f);
  // On screen, ndc = tangent / tanHalf (x also / aspect) + 2 shift: the larger of the two needs wins.
  float tanHalf = std::max((e.maxY - e.minY) / spanY, (e.maxX - e.minX) / (spanX * aspect));
  // With a positive minFov this also keeps tanHalf above zero for an empty extent, which the shift
  // divides by. At maxFov a large field may reach into the margins.
  tanHalf = std::clamp(tanHalf, std::tan(minFov * 0.5f * kDegToRad), std::tan(maxFov * 0.5f * kDegToRad));
  Lens lens;
  lens.fieldOfView = 2.0f * std::atan(tanHalf) * kRadToDeg;
  // The formula above, solved for the shift that brings the field's centre to the centre of the
  // free rectangle. With bottom -1, top 0.8 and a field centred on the view axis, shift.y is 0.5 *
  // -0.1 = -0.05.
  lens.shift.x = 0.5f * ((left + right) * 0.5f - (e.minX + e.maxX) * 0.5f / (tanHalf * aspect));
  lens.shift.y = 0.5f * ((bottom + top) * 0.5f - (e.minY + e.maxY) * 0.5f / tanHalf);
  return lens;
}

void CameraFit::Start() { Apply(); }

void CameraFit::LateUpdate() {
  const Camera* cam = Camera::main();
  if (!cam) return;
  if (!fitted_ || fittedW_ != Application::ScreenWidth() || fittedH_ != Application::ScreenHeight() ||
      fittedPos_ != cam->transform->position())
    Apply();
}

void CameraFit::Apply() {
  Camera* cam = Camera::main();
  if (!cam) return;
  const int w = Application::ScreenWidth(), h = Application::ScreenHeight();
  const Lens lens = Solve(Measure(*cam, tranFieldRoots), w, h, margins, canvasWidth, minFieldOfView, maxFieldOfView);
  cam->fieldOfView = lens.fieldOfView;
  cam->lensShift = lens.shift;
  fitted_ = true;
  fittedW_ = w, fittedH_ = h;
  fittedPos_ = cam->transform->position();
}
