/*
 * Works in screen pixels: Apply projects the label and the slot meshes, finds the free gap around
 * the label and converts the em size that fits back into a character size at the label's depth.
 * ScreenRect runs the same conversion the other way from the stored size and offset, so a change
 * to one formula must be matched in the other.
 */
#include "board/PriceLabelFit.h"

#include <algorithm>
#include <cmath>

#include "combat/HealthLabelLayout.h"
#include "engine/particles.h"
#include "engine/render.h"
#include "engine/text3d.h"

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// The first point replaces the rectangle; growing from its zero default would always include the
// screen's corner.
void Grow(PriceLabelFit::Rect& r, bool& any, const Vector3& s) {
  if (!any) {
    r = {s.x, s.y, s.x, s.y};
    any = true;
    return;
  }
  r.x0 = std::min(r.x0, s.x), r.y0 = std::min(r.y0, s.y), r.x1 = std::max(r.x1, s.x), r.y1 = std::max(r.y1, s.y);
}

void GrowMeshes(const Camera& cam, Transform* t, PriceLabelFit::Rect& r, bool& any) {
  if (const MeshRenderer* mr = t->gameObject->GetComponent<MeshRenderer>()) {
    Vector3 mn, mx;
    // The bits of i pick the box corner: 5 is max x, min y, max z. Perspective can make any of the
    // eight the outermost.
    if (mr->WorldBounds(mn, mx))
      for (int i = 0; i < 8; ++i)
        Grow(r, any,
             cam.WorldToScreenPoint(Vector3((i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z)));
  }
  for (int i = 0; i < t->childCount(); ++i) GrowMeshes(cam, t->GetChild(i), r, any);
}
}  // namespace

PriceLabelFit::Rect PriceLabelFit::SlotRect(const Camera& cam, Transform* slot) {
  Rect r;
  bool any = false;
  if (slot) GrowMeshes(cam, slot, r, any);
  return r;
}

void PriceLabelFit::LateUpdate() {
  if (ParticleSimulator::visualSimulation()) Apply();
}

void PriceLabelFit::Apply(const Camera* cam) {
  if (!cam) cam = Camera::main();
  if (!cam || !txtPrice) return;
  const float w = static_cast<float>(cam->pixelWidth()), h = static_cast<float>(cam->pixelHeight());
  const float unit = w / fCanvasWidth;
  const Vector3 s = cam->WorldToScreenPoint(txtPrice->transform->position());
  // At or before the near plane the projection is of no use, so the previous layout stays.
  if (s.z <= cam->nearClipPlane) return;
  // The gap: from the screen's left edge to the nearest slot on the label's right (or mirrored).
  float left = fSideMargin * unit, right = w - fSideMargin * unit;
  for (Transform* slot : tranSlots) {
    const Rect r = SlotRect(*cam, slot);
    // A slot whose rectangle spans the label's x narrows neither side.
    if (r.x0 >= s.x) right = std::min(right, r.x0 - fSlotGap * unit);
    if (r.x1 <= s.x) left = std::max(left, r.x1 + fSlotGap * unit);
  }
  const Vector2 widest = HealthLabelLayout::BoxPx(strWidest, 1.0f);
  // The width is measured at one pixel per em, so a 200 pixel gap and a text 5 em wide give 40
  // pixels, subject to the cap.
  const float emPx = std::max(1.0f, std::min(fMaxEmSize * unit, (right - left) / std::max(widest.x, 1e-3f)));
  const float tanHalf = std::tan(cam->fieldOfView * 0.5f * kDegToRad);
  const float scale = std::max(1e-4f, txtPrice->transform->lossyScale().y);
  // The bracket is world units per pixel at the label's depth; dividing by the scale cancels what
  // the transform applies again.
  txtPrice->characterSize = emPx * (2.0f * s.z * tanHalf / h) / scale;
  txtPrice->spaceBreaksLine = true;
  txtPrice->anchor = TextAnchor::MiddleCenter;
  // Kept above the screen's bottom edge by the side margin, however the field is framed.
  const float half = HealthLabelLayout::BoxPx(strWidest, emPx).y * 0.5f;
  const float lift = std::max(0.0f, fSideMargin * unit + half - s.y);
  txtPrice->offset = Vector2(((left + right) * 0.5f - s.x) / emPx, lift / emPx);
}

PriceLabelFit::Rect PriceLabelFit::ScreenRect(const std::string& text, const Camera* cam) const {
  if (!cam) cam = Camera::main();
  if (!cam || !txtPrice) return {};
  const Vector3 s = cam->WorldToScreenPoint(txtPrice->transform->position());
  const float tanHalf = std::tan(cam->fieldOfView * 0.5f * kDegToRad);
  const float pxPerWorld = static_cast<float>(cam->pixelHeight()) / (2.0f * s.z * tanHalf);
  const float emPx = txtPrice->characterSize * txtPrice->transform->lossyScale().y * pxPerWorld;
  const Vector2 box = HealthLabelLayout::BoxPx(text, emPx);
  const float cx = s.x + txtPrice->offset.x * emPx, cy = s.y + txtPrice->offset.y * emPx;
  return {cx - box.x * 0.5f, cy - box.y * 0.5f, cx + box.x * 0.5f, cy + box.y * 0.5f};
}
