/*
 * The engine behind an on-screen UI: it turns the transform tree under each canvas root into
 * sorted quads, and answers which object lies under a point. Drawing and hit testing share one
 * recursive walk, Traverse, which carries the matrix, alpha, clip rectangle and panel rank down
 * from parent to child. BuildDrawList collects the walk's items, sorts them and lets each widget
 * write into a UIDrawList, whose current matrix and clip must be set before the widget fills it.
 * HitTestUI keeps only the topmost collider, ranked by the same kind of key. UISystem holds raw
 * pointers to roots, toggles and anchors, so they have to be dropped when the components are
 * destroyed.
 */
#include "engine/ui.h"
// The canvas, panels and the widget base, the draw list and the UI system's walk of the widget
// tree for drawing and hit tests. The widgets are in ui_widgets.cpp, pointer input in ui_input.cpp,
// the tweeners in ui_tweeners.cpp.

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/input.h"

// ---------------------------------------------------------------------------------------------------
// Geometry helpers

Vector2 UIPivotOffset(UIPivot p) {
  switch (p) {
    case UIPivot::TopLeft: return {0.0f, 1.0f};
    case UIPivot::Top: return {0.5f, 1.0f};
    case UIPivot::TopRight: return {1.0f, 1.0f};
    case UIPivot::Left: return {0.0f, 0.5f};
    case UIPivot::Center: return {0.5f, 0.5f};
    case UIPivot::Right: return {1.0f, 0.5f};
    case UIPivot::BottomLeft: return {0.0f, 0.0f};
    case UIPivot::Bottom: return {0.5f, 0.0f};
    case UIPivot::BottomRight: return {1.0f, 0.0f};
  }
  // Reached only by a value outside the enum, which is treated as centred.
  return {0.5f, 0.5f};
}

UIRect UIRect::Intersect(const UIRect& o) const {
  UIRect r{std::max(xMin, o.xMin), std::max(yMin, o.yMin), std::min(xMax, o.xMax), std::min(yMax, o.yMax)};
  // Rectangles that do not meet would come out inverted, so they collapse to zero size: x ranges
  // 0..10 and 20..30 give 20..10, which becomes 20..20.
  if (r.xMax < r.xMin) r.xMax = r.xMin;
  if (r.yMax < r.yMin) r.yMax = r.yMin;
  return r;
}

UIRect UIRect::Everything() {
  // Large but finite: with infinite edges, center() would add opposite infinities and give NaN.
  constexpr float k = 1e9f;
  return {-k, -k, k, k};
}

namespace {

Matrix4x4 LocalMatrix(const Transform* t) {
  // The product is translate * rotate * scale, so a point is scaled first, then rotated, then
  // moved.
  Matrix4x4 m = glm::translate(Matrix4x4(1.0f), t->localPosition());
  m = m * glm::mat4_cast(t->localRotation());
  return glm::scale(m, t->localScale());
}

UIRect MapRect(const Matrix4x4& m, const UIRect& r) {
  const Vector2 c[4] = {{r.xMin, r.yMin}, {r.xMax, r.yMin}, {r.xMax, r.yMax}, {r.xMin, r.yMax}};
  // Starts inside out so that the first corner sets all four edges. All four corners are mapped
  // because a rotation can make any of them the extreme one; a 100 x 100 square turned by 45
  // degrees yields a box about 141 wide.
  UIRect out{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
             -std::numeric_limits<float>::max()};
  for (const Vector2& p : c) {
    const Vector4 q = m * Vector4(p, 0.0f, 1.0f);
    out.xMin = std::min(out.xMin, q.x);
    out.yMin = std::min(out.yMin, q.y);
    out.xMax = std::max(out.xMax, q.x);
    out.yMax = std::max(out.yMax, q.y);
  }
  return out;
}

/// Product of the alphas of `t`'s object's enclosing widgets and panels (excluding `t` itself).
float AncestorAlpha(const Transform* t) {
  float a = 1.0f;
  for (const Transform* p = t->parent(); p; p = p->parent()) {
    if (const auto* w = p->gameObject->GetComponent<UIWidget>()) a *= w->alpha();
    if (const auto* pn = p->gameObject->GetComponent<UIPanel>()) a *= pn->alpha();
    // The test comes after the multiplications, so a widget or panel on the root's own object
    // still counts.
    if (p->gameObject->GetComponent<UIRoot>()) break;
  }
  return a;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// UIRoot

float UIRoot::pixelSizeAdjustment() const {
  const int w = gameObject ? gameObject->world()->screenWidth() : Application::ScreenWidth();
  // The width is raised to at least 1 to avoid dividing by zero. A manualWidth of 1080 on a screen
  // 720 pixels wide gives 1.5 units per pixel.
  return static_cast<float>(manualWidth) / static_cast<float>(std::max(1, w));
}

Vector2 UIRoot::virtualSize() const {
  const World* w = gameObject ? gameObject->world() : World::Current();
  const float sw = static_cast<float>(w ? w->screenWidth() : 1080),
              sh = static_cast<float>(w ? w->screenHeight() : 1920);
  const float k = pixelSizeAdjustment();
  return {sw * k, sh * k};
}

// Moves the origin from the bottom left corner to the centre, then scales. On a 720 x 1280 screen
// with manualWidth 1080, pixel (0, 0) becomes (-540, -960).
Vector2 UIRoot::ScreenToUI(Vector2 s) const {
  const World* w = gameObject->world();
  const float k = pixelSizeAdjustment();
  return {(s.x - static_cast<float>(w->screenWidth()) * 0.5f) * k,
          (s.y - static_cast<float>(w->screenHeight()) * 0.5f) * k};
}

// Undoes ScreenToUI in the reverse order: scale back first, then shift. It divides by the
// adjustment, so manualWidth must not be zero.
Vector2 UIRoot::UIToScreen(Vector2 u) const {
  const World* w = gameObject->world();
  const float k = pixelSizeAdjustment();
  return {u.x / k + static_cast<float>(w->screenWidth()) * 0.5f,
          u.y / k + static_cast<float>(w->screenHeight()) * 0.5f};
}

UIRoot* UIRoot::Find(const GameObject* obj) {
  for (const Transform* t = obj ? obj->transform() : nullptr; t; t = t->parent())
    if (auto* r = t->gameObject->GetComponent<UIRoot>()) return r;
  return nullptr;
}

float UIRoot::GetPixelSizeAdjustment(const GameObject* obj) {
  if (UIRoot* r = Find(obj)) return r->pixelSizeAdjustment();
  if (UISystem* s = UISystem::Current()) return s->pixelSizeAdjustment();
  return 1080.0f / static_cast<float>(std::max(1, Application::ScreenWidth()));
}

void UIRoot::Awake() {
  World* w = gameObject->world();
  // The InputSystem is requested first because the UISystem reads the pointer from it.
  w->System<InputSystem>();
  w->System<UISystem>().AddRoot(this);
}

void UIRoot::OnDestroy() {
  if (auto* s = gameObject->world()->GetSystem<UISystem>()) s->RemoveRoot(this);
}

// ---------------------------------------------------------------------------------------------------
// UIPanel

float UIPanel::finalAlpha() const { return alpha_ * AncestorAlpha(transform); }

Vector4 UIPanel::finalClipRegion() const {
  return {baseClipRegion.x + clipOffset.x, baseClipRegion.y + clipOffset.y, baseClipRegion.z, baseClipRegion.w};
}

UIRect UIPanel::clipRectInUI() const {
  if (!hasClipping()) return UIRect::Everything();
  const Vector4 c = finalClipRegion();
  // Turns centre and size into edges: the default region (0, 0, 400, 300) becomes -200..200 by
  // -150..150.
  const UIRect local{c.x - c.z * 0.5f, c.y - c.w * 0.5f, c.x + c.z * 0.5f, c.y + c.w * 0.5f};
  UIRect r = MapRect(UISystem::LocalToUI(transform), local);
  // Enclosing clipping panels cut further.
  for (const Transform* p = transform->parent(); p; p = p->parent())
    if (auto* outer = p->gameObject->GetComponent<UIPanel>()) {
      if (outer->hasClipping()) r = r.Intersect(outer->clipRectInUI());
      break;
    }
  return r;
}

bool UIPanel::IsVisible(Vector2 p) const { return !hasClipping() || clipRectInUI().Contains(p); }

UIRect UIPanel::ContentBounds() const {
  std::vector<UIWidget*> widgets;
  gameObject->GetComponentsInChildren<UIWidget>(widgets, false);
  // Takes widget rectangles from UI space back into the panel's space. The panel's matrix must be
  // invertible, so no scale on the way up to the root may be zero.
  const Matrix4x4 inv = glm::inverse(UISystem::LocalToUI(transform));
  bool any = false;
  // Stays a zero rectangle when there are no widgets. The flag keeps that zero out of the union: a
  // lone widget at x 100..200 gives 100..200, not 0..200.
  UIRect b{};
  for (UIWidget* w : widgets) {
    const UIRect r = MapRect(inv * UISystem::LocalToUI(w->transform), w->localRect());
    if (!any) {
      b = r;
      any = true;
    } else {
      b = {std::min(b.xMin, r.xMin), std::min(b.yMin, r.yMin), std::max(b.xMax, r.xMax), std::max(b.yMax, r.yMax)};
    }
  }
  return b;
}

// Shifts clipOffset against the drag and the panel's position along with it by the same amount, so
// the window stands still while the contents move. The two cancel for a panel without scale or
// rotation of its own, because the offset is in the panel's space and the position in its
// parent's.
void UIPanel::Scroll(Vector2 delta) {
  if (scroll == UIScrollMovement::None) return;
  if (scroll == UIScrollMovement::Horizontal) delta.y = 0;
  if (scroll == UIScrollMovement::Vertical) delta.x = 0;
  // Recorded once, before the first movement, and kept by later scrolls, so ResetScroll returns to
  // this point.
  if (!scrollOriginSet_) {
    scrollOriginSet_ = true;
    scrollOriginPos_ = transform->localPosition();
    scrollOriginOffset_ = clipOffset;
  }
  const UIRect content = ContentBounds();
  const float w = baseClipRegion.z, h = baseClipRegion.w;
  Vector2 off = clipOffset - delta;
  // Keep the clip window inside the contents; contents smaller than the window stay at its top/left.
  auto clampAxis = [](float v, float lo, float hi, bool smaller, float start) {
    // Also protects std::clamp, which requires lo <= hi: contents narrower than the window would
    // give the limits in the wrong order.
    if (smaller) return start;
    return std::clamp(v, lo, hi);
  };
  // The limits are for the offset, so the base centre is subtracted. Contents at x -500..500 with
  // a window 400 wide centred on 0 allow -300..300.
  off.x = clampAxis(off.x, content.xMin + w * 0.5f - baseClipRegion.x, content.xMax - w * 0.5f - baseClipRegion.x,
                    content.width() <= w, content.xMin + w * 0.5f - baseClipRegion.x);
  // With y up, the start is the upper limit. Contents at y -900..100 and a window 300 high centred
  // on 0 allow -750..-50, and contents that fit rest at the top edge.
  off.y = clampAxis(off.y, content.yMin + h * 0.5f - baseClipRegion.y, content.yMax - h * 0.5f - baseClipRegion.y,
                    content.height() <= h, content.yMax - h * 0.5f - baseClipRegion.y);
  // Clamping can shift an axis even when its delta is zero, so the locked axis gets its old offset
  // back.
  if (scroll == UIScrollMovement::Horizontal) off.y = clipOffset.y;
  if (scroll == UIScrollMovement::Vertical) off.x = clipOffset.x;
  // The movement left after clamping, not the requested delta; using the delta would push the
  // panel past its window at the limits.
  const Vector2 moved = off - clipOffset;
  clipOffset = off;
  transform->SetLocalPosition(transform->localPosition() - Vector3(moved, 0.0f));
}

// Position and offset are restored together, as changing one alone would move the window on the
// screen. Before any scroll there is nothing recorded and nothing happens.
void UIPanel::ResetScroll() {
  if (!scrollOriginSet_) return;
  transform->SetLocalPosition(scrollOriginPos_);
  clipOffset = scrollOriginOffset_;
}

UIPanel* UIPanel::Find(const Transform* t) {
  for (; t; t = t->parent())
    if (auto* p = t->gameObject->GetComponent<UIPanel>()) return p;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// UIWidget

void UIWidget::Awake() { gameObject->world()->System<UISystem>(); }

// Places the rectangle so that the pivot falls on the object's origin. A 100 x 40 widget with a
// TopLeft pivot, offset (0, 1), covers x 0..100 and y -40..0.
UIRect UIWidget::localRect() const {
  const Vector2 o = UIPivotOffset(pivot);
  const float x0 = -o.x * width, y0 = -o.y * height;
  return {x0, y0, x0 + width, y0 + height};
}

UIRect UIWidget::uiRect() const { return MapRect(UISystem::LocalToUI(transform), localRect()); }

float UIWidget::finalAlpha() const {
  float a = color.a * AncestorAlpha(transform);
  // AncestorAlpha starts at the parent, so a panel on this same object has to be multiplied in
  // here.
  if (const auto* own = gameObject->GetComponent<UIPanel>()) a *= own->alpha();
  return a;
}

// ---------------------------------------------------------------------------------------------------
// UIDrawList

void UIDrawList::AddQuad(Vector2 p0, Vector2 p1, Vector2 uv0, Vector2 uv1, const Color& c, UIQuadKind kind,
                         float edge) {
  const Vector2 p[4] = {{p0.x, p0.y}, {p1.x, p0.y}, {p1.x, p1.y}, {p0.x, p1.y}};
  const Vector2 uv[4] = {{uv0.x, uv0.y}, {uv1.x, uv0.y}, {uv1.x, uv1.y}, {uv0.x, uv1.y}};
  AddQuad(p, uv, c, kind, edge);
}

void UIDrawList::AddQuad(const Vector2 p[4], const Vector2 uv[4], const Color& c, UIQuadKind kind, float edge) {
  // Fully transparent quads are dropped, so one call does not necessarily add a quad.
  if (c.a <= 0.0f) return;
  Vector2 q[4];
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (int i = 0; i < 4; ++i) {
    const Vector4 m = matrix * Vector4(p[i], 0.0f, 1.0f);
    q[i] = {m.x, m.y};
    x0 = std::min(x0, m.x);
    y0 = std::min(y0, m.y);
    x1 = std::max(x1, m.x);
    y1 = std::max(y1, m.y);
  }
  // Wholly clipped or off the canvas: nothing to draw.
  if (x1 < clip.xMin || x0 > clip.xMax || y1 < clip.yMin || y0 > clip.yMax) return;
  // The canvas is centred on the origin, so it reaches half its size each way.
  const float hw = canvasSize.x * 0.5f, hh = canvasSize.y * 0.5f;
  if (x1 < -hw || x0 > hw || y1 < -hh || y0 > hh) return;
  // Brings the 1e9 edges of Everything() down to 1e6, still far outside a normal canvas.
  const float cmx = std::max(clip.xMin, -1e6f), cmy = std::max(clip.yMin, -1e6f);
  const float cMx = std::min(clip.xMax, 1e6f), cMy = std::min(clip.yMax, 1e6f);
  // A partly clipped quad is added whole. Each corner carries the clip rectangle and softness, so
  // quads with different clips can share one vertex list.
  for (int i = 0; i < 4; ++i)
    vertices.push_back({q[i].x, q[i].y, uv[i].x, uv[i].y, c.r, c.g, c.b, c.a, static_cast<float>(kind), edge, cmx, cmy,
                        cMx, cMy, softness.x, softness.y});
}

// ---------------------------------------------------------------------------------------------------
// UISystem

UISystem* UISystem::Current() {
  World* w = World::Current();
  return w ? w->GetSystem<UISystem>() : nullptr;
}

// Ignores duplicates, which would make the walk visit a root twice. Registration order matters:
// the first root with an object sets the scale for screen conversion.
void UISystem::AddRoot(UIRoot* r) {
  if (std::find(roots_.begin(), roots_.end(), r) == roots_.end()) roots_.push_back(r);
}
void UISystem::RemoveRoot(UIRoot* r) { roots_.erase(std::remove(roots_.begin(), roots_.end(), r), roots_.end()); }
void UISystem::AddToggle(UIToggle* t) {
  if (std::find(toggles_.begin(), toggles_.end(), t) == toggles_.end()) toggles_.push_back(t);
}
void UISystem::RemoveToggle(UIToggle* t) {
  toggles_.erase(std::remove(toggles_.begin(), toggles_.end(), t), toggles_.end());
}

void UISystem::AddAnchor(UIAnchor* a) {
  if (std::find(anchors_.begin(), anchors_.end(), a) == anchors_.end()) anchors_.push_back(a);
}

void UISystem::RemoveAnchor(UIAnchor* a) {
  anchors_.erase(std::remove(anchors_.begin(), anchors_.end(), a), anchors_.end());
}

bool UISystem::CoversScreen() const {
  for (const UIAnchor* a : anchors_)
    if (a->coversScreen()) return true;
  return false;
}

// Compares addresses only, after casting the stored pointers up to Component, so the type of `c`
// need not be known.
void UISystem::OnComponentDestroyed(Component* c) {
  roots_.erase(std::remove_if(roots_.begin(), roots_.end(), [c](UIRoot* r) { return static_cast<Component*>(r) == c; }),
               roots_.end());
  toggles_.erase(
      std::remove_if(toggles_.begin(), toggles_.end(), [c](UIToggle* t) { return static_cast<Component*>(t) == c; }),
      toggles_.end());
  anchors_.erase(
      std::remove_if(anchors_.begin(), anchors_.end(), [c](UIAnchor* a) { return static_cast<Component*>(a) == c; }),
      anchors_.end());
  if (static_cast<Component*>(coastPanel_) == c) coastPanel_ = nullptr;
  // The scrolling flag is cleared together with the pointer, so no scroll stays in progress
  // without a panel.
  if (static_cast<Component*>(scrollPanel_) == c) {
    scrollPanel_ = nullptr;
    scrolling_ = false;
  }
}

// The pointers are simply forgotten; the dying object gets no hover or press event.
void UISystem::OnObjectDestroyed(GameObject* obj) {
  if (hovered_ == obj) hovered_ = nullptr;
  if (pressed_ == obj) pressed_ = nullptr;
}

float UISystem::pixelSizeAdjustment() const {
  for (UIRoot* r : roots_)
    if (r->gameObject) return r->pixelSizeAdjustment();
  return 1080.0f / static_cast<float>(std::max(1, Application::ScreenWidth()));
}

Vector2 UISystem::ScreenToUI(Vector2 s) const {
  for (UIRoot* r : roots_)
    if (r->gameObject) return r->ScreenToUI(s);
  const float k = pixelSizeAdjustment();
  return {(s.x - static_cast<float>(Application::ScreenWidth()) * 0.5f) * k,
          (s.y - static_cast<float>(Application::ScreenHeight()) * 0.5f) * k};
}

// Multiplies each parent's matrix in from the left and stops before the root's own transform,
// since UI space is the root's local space. Without a root the product runs to the top of the
// hierarchy.
Matrix4x4 UISystem::LocalToUI(const Transform* t) {
  Matrix4x4 m(1.0f);
  for (; t; t = t->parent()) {
    if (t->gameObject->GetComponent<UIRoot>()) return m;
    m = LocalMatrix(t) * m;
  }
  return m;
}

// State of one walk over all roots, for either drawing (`items` set) or hit testing (`hitTest` and
// `point` set).
struct UISystem::Walk {
  std::vector<DrawItem>* items = nullptr;  // drawing
  // Hit-testing.
  bool hitTest = false;
  Vector2 point{0.0f};
  Hit best;
  // Both counters run on from root to root, so a later root ranks above an earlier one when depths
  // are equal. Panel numbers start at 1; 0 stands for widgets outside any panel.
  int order = 0;
  int panels = 0;
};

namespace {
// Compares key by key, the first difference deciding: a widget of depth 0 in a panel of depth 2
// lies above a widget of depth 100 in a panel of depth 1.
bool Above(int pd, int po, int wd, int o, int bpd, int bpo, int bwd, int bo) {
  if (pd != bpd) return pd > bpd;
  if (po != bpo) return po > bpo;
  if (wd != bwd) return wd > bwd;
  return o > bo;
}
// Gives a collider without a widget the rank of the highest widget below it. Inactive branches are
// skipped, and the lowest int means none was found.
int MaxDepthBelow(const GameObject* obj) {
  int best = std::numeric_limits<int>::min();
  for (const Transform* ch : obj->transform()->children()) {
    if (!ch->gameObject->activeSelf()) continue;
    if (const auto* w = ch->gameObject->GetComponent<UIWidget>()) best = std::max(best, w->depth);
    best = std::max(best, MaxDepthBelow(ch->gameObject));
  }
  return best;
}
}  // namespace

void UISystem::Traverse(Transform* t, const Matrix4x4& parent, float alpha, int panelDepth, int panelOrder,
                        const UIRect& clip, Vector2 soft, Walk& w) const {
  GameObject* g = t->gameObject;
  // Cuts off the whole branch. Testing activeSelf is enough because the callers check the root
  // with activeInHierarchy and the walk passes only through active parents.
  if (!g->activeSelf()) return;
  const Matrix4x4 m = parent * LocalMatrix(t);
  UIRect c = clip;
  // The depth, order and alpha are by-value parameters, so the changes reach this object and its
  // descendants but not its siblings. The panel comes before the widget, so a widget on the same
  // object belongs to it. A disabled panel leaves its contents in the enclosing one.
  if (UIPanel* p = g->GetComponent<UIPanel>(); p && p->enabled()) {
    panelDepth = p->depth;
    panelOrder = ++w.panels;
    alpha *= p->alpha();
    if (p->hasClipping()) {
      const Vector4 r = p->finalClipRegion();
      c = c.Intersect(MapRect(m, {r.x - r.z * 0.5f, r.y - r.w * 0.5f, r.x + r.z * 0.5f, r.y + r.w * 0.5f}));
      // Nested clips keep the wider fade on each axis.
      soft = glm::max(soft, p->clipSoftness);
    }
  }
  UIWidget* widget = g->GetComponent<UIWidget>();
  // A disabled widget is neither drawn nor multiplied into the alpha, but its children are still
  // walked.
  if (widget && !widget->enabled()) widget = nullptr;
  // Counted before the children, so at equal depth a child ranks above its parent and a later
  // sibling above an earlier one.
  const int order = ++w.order;
  if (widget) alpha *= widget->alpha();
  if (w.hitTest) {
    if (auto* col = g->GetComponent<UIBoxCollider>(); col && col->enabled()) {
      // The point is brought into local space, so a rotated collider is tested by its true shape
      // rather than its bounding box. The clip is already in UI space and takes the original
      // point. Alpha plays no part, so a fully faded object still takes touches.
      const Vector4 q = glm::inverse(m) * Vector4(w.point, 0.0f, 1.0f);
      if (col->localRect().Contains({q.x, q.y}) && c.Contains(w.point)) {
        int wd = widget ? widget->depth : MaxDepthBelow(g);
        if (wd == std::numeric_limits<int>::min()) wd = 0;
        if (!w.best.obj || Above(panelDepth, panelOrder, wd, order, w.best.panelDepth, w.best.panelOrder,
                                 w.best.widgetDepth, w.best.order))
          w.best = {g, panelDepth, panelOrder, wd, order};
      }
    }
  } else if (widget && w.items && alpha > 0.0f) {
    w.items->push_back({widget, panelDepth, panelOrder, widget->depth, order, m, c, soft, alpha});
  }
  for (Transform* ch : t->children()) Traverse(ch, m, alpha, panelDepth, panelOrder, c, soft, w);
}

GameObject* UISystem::HitTestUI(Vector2 p) const {
  Walk w;
  w.hitTest = true;
  w.point = p;
  // The walk starts at the root's children with an identity matrix, so components on the root's
  // own object are neither hit nor, in BuildDrawList, drawn.
  for (UIRoot* r : roots_) {
    if (!r->gameObject || !r->gameObject->activeInHierarchy() || !r->enabled()) continue;
    for (Transform* ch : r->transform->children())
      Traverse(ch, Matrix4x4(1.0f), 1.0f, 0, 0, UIRect::Everything(), {0, 0}, w);
  }
  return w.best.obj;
}

GameObject* UISystem::HitTestScreen(Vector2 s) const {
  if (roots_.empty()) return nullptr;
  return HitTestUI(ScreenToUI(s));
}

void UISystem::BuildDrawList(int screenW, int screenH, UIDrawList& out) {
  out.Clear();
  const float k = 1080.0f / static_cast<float>(std::max(1, screenW));
  float adj = k;
  for (UIRoot* r : roots_)
    if (r->gameObject) {
      // Computed from the width passed in, not from the root's pixelSizeAdjustment, which uses the
      // world's screen. For 720 x 1280 and manualWidth 1080 the factor is 1.5 and the canvas 1080
      // x 1920.
      adj = static_cast<float>(r->manualWidth) / static_cast<float>(std::max(1, screenW));
      break;
    }
  out.canvasSize = {static_cast<float>(screenW) * adj, static_cast<float>(screenH) * adj};
  // Clearing keeps the vector's capacity for the next frame.
  items_.clear();
  Walk w;
  w.items = &items_;
  for (UIRoot* r : roots_) {
    if (!r->gameObject || !r->gameObject->activeInHierarchy() || !r->enabled()) continue;
    for (Transform* ch : r->transform->children())
      Traverse(ch, Matrix4x4(1.0f), 1.0f, 0, 0, UIRect::Everything(), {0, 0}, w);
  }
  // Every item has its own traversal order, so the key is total and an unstable sort gives the same
  // list; unlike a stable sort it needs no buffer, so the frame allocates nothing.
  std::sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.panelDepth != b.panelDepth) return a.panelDepth < b.panelDepth;
    if (a.panelOrder != b.panelOrder) return a.panelOrder < b.panelOrder;
    if (a.widgetDepth != b.widgetDepth) return a.widgetDepth < b.widgetDepth;
    return a.order < b.order;
  });
  for (DrawItem& it : items_) {
    // AddQuad reads these three while Fill runs, so they must be set for each item beforehand.
    out.matrix = it.matrix;
    out.clip = it.clip;
    out.softness = it.softness;
    Color c = it.widget->color * it.widget->stateTint;
    // Replaces the alpha instead of multiplying it, because the walk has already included the
    // widget's own. A widget at 0.5 under a parent at 0.5 arrives as 0.25; multiplying again would
    // give 0.125.
    c.a = it.alpha * it.widget->stateTint.a;
    it.widget->Fill(out, c);
  }
}
