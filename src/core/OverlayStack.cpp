/*
 * Lays out the shown overlays in each LateUpdate by hanging them, in list order, from a cursor
 * that starts below the top strip. Each one is measured by the union of its widget rectangles, and
 * the cursor then moves down by that height plus the gap.
 */
#include "core/OverlayStack.h"

#include <algorithm>
#include <limits>

#include "engine/render.h"

namespace {

void GrowWidgets(Transform* t, UIRect& r, bool& any) {
  // Stops at an inactive object, so nothing beneath it adds to the size.
  if (!t->gameObject->activeSelf()) return;
  if (const UIWidget* w = t->gameObject->GetComponent<UIWidget>()) {
    const UIRect q = w->uiRect();
    // An empty rectangle would still pull the union out to its position.
    if (q.width() > 0.0f && q.height() > 0.0f) {
      r = any ? UIRect{std::min(r.xMin, q.xMin), std::min(r.yMin, q.yMin), std::max(r.xMax, q.xMax),
                       std::max(r.yMax, q.yMax)}
              : q;
      any = true;
    }
  }
  for (int i = 0; i < t->childCount(); ++i) GrowWidgets(t->GetChild(i), r, any);
}

}  // namespace

void OverlayStack::Awake() { _instance = this; }

void OverlayStack::OnDestroy() {
  if (_instance == this) _instance = nullptr;
}

void OverlayStack::LateUpdate() { Apply(); }

UIRect OverlayStack::RestRect(GameObject* overlay) {
  UIRect r;
  bool any = false;
  if (!overlay) return r;
  // Measured at scale 1, so that a pop-in animation in progress does not change the room it takes.
  Transform* t = overlay->transform();
  const Vector3 scale = t->localScale();
  const bool scaled = scale != Vector3(1.0f);
  if (scaled) t->SetLocalScale(Vector3(1.0f));
  GrowWidgets(t, r, any);
  if (scaled) t->SetLocalScale(scale);
  return any ? r : UIRect{};
}

// Without a root or camera, or with the point not in front of the camera, the result is the lowest
// float, which stands for no limit.
float OverlayStack::LaneLimit() const {
  const UIRoot* root = UIRoot::Find(gameObject);
  const Camera* cam = Camera::main();
  if (!root || !cam) return -std::numeric_limits<float>::max();
  const Vector3 s = cam->WorldToScreenPoint(vecLaneThird);
  if (s.z <= 0.0f) return -std::numeric_limits<float>::max();
  return root->ScreenToUI(Vector2(s.x, s.y)).y;
}

void OverlayStack::Apply() {
  const UIRoot* root = UIRoot::Find(gameObject);
  if (!root) return;
  float cursor = root->virtualSize().y * 0.5f - fTop;
  for (GameObject* o : lstOverlays) {
    if (!o || !o->activeInHierarchy()) continue;
    Transform* t = o->transform();
    const UIRect r = RestRect(o);
    // An overlay without visible size takes neither room nor a gap.
    if (r.height() <= 0.0f) continue;
    // Where the overlay's top edge lies above its own origin, so that it can be hung from the cursor.
    const Vector3 at = t->localPosition();
    const float above = r.yMax - at.y;
    // With the origin at -60 and the top edge at 40, above is 100; a cursor of 600 then gives y =
    // 500, which puts the top edge at 600.
    const float y = cursor - above;
    // Writes the position only when it differs, so a settled stack leaves the transforms
    // untouched.
    if (at.x != 0.0f || at.y != y) t->SetLocalPosition(Vector3(0.0f, y, at.z));
    cursor -= r.height() + fGap;
  }
}
