/*
 * Lays out, draws and drives a 2D interface hung on a transform tree. Drawing and hit-testing
 * share one walk below the registered roots: it carries matrix, alpha, clip and panel depth
 * downwards, and either collects widgets, which are sorted and turned into quads, or finds the
 * topmost collider under a point. Pointer input is converted to UI units, hit-tested and sent to
 * the hit object's receivers, or taken over by a scrolling panel. Tweeners change the same widgets
 * and transforms over time. A root takes part only after its Awake has registered it, and systems
 * hold raw pointers that must be dropped on destruction.
 */
#include "platform/ui.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/UIAtlas.h"
#include "platform/input.h"

// ---------------------------------------------------------------------------------------------------
// Geometry helpers

Vector2 UIPivotOffset(UIPivot p) {
  // The offset is a fraction of the rectangle measured from its bottom-left corner, with y up, so
  // the top row has y = 1. UIAnchor uses the same table for screen sides.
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
  // Reached only by a value outside the enum; it is treated as Center.
  return {0.5f, 0.5f};
}

// Rectangles that do not overlap give an empty one rather than a negative size: x ranges 0..10 and
// 20..30 first give 20..10, and xMax is then raised to 20.
UIRect UIRect::Intersect(const UIRect& o) const {
  UIRect r{std::max(xMin, o.xMin), std::max(yMin, o.yMin), std::min(xMax, o.xMax), std::min(yMax, o.yMax)};
  if (r.xMax < r.xMin) r.xMax = r.xMin;
  if (r.yMax < r.yMin) r.yMax = r.yMin;
  return r;
}

// Stands for "no clipping". The limits are large but finite, so the result can still be
// intersected like an ordinary rectangle.
UIRect UIRect::Everything() {
  constexpr float k = 1e9f;
  return {-k, -k, k, k};
}

namespace {

// The product scales first, then rotates, then moves. Traverse and LocalToUI both build on it, so
// hit-testing, drawing and coordinate mapping agree.
Matrix4x4 LocalMatrix(const Transform* t) {
  Matrix4x4 m = glm::translate(Matrix4x4(1.0f), t->localPosition());
  m = m * glm::mat4_cast(t->localRotation());
  return glm::scale(m, t->localScale());
}

// Gives the axis-aligned box around the four mapped corners, which is larger than the shape when
// `m` rotates: a 2 x 2 square turned by 45 degrees gives a box about 2.83 wide.
UIRect MapRect(const Matrix4x4& m, const UIRect& r) {
  const Vector2 c[4] = {{r.xMin, r.yMin}, {r.xMax, r.yMin}, {r.xMax, r.yMax}, {r.xMin, r.yMax}};
  // Starts inside out, so that the first corner replaces all four limits.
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
  // Starts at the parent, so callers multiply in the object's own alphas themselves. The object
  // that holds the UIRoot still counts before the walk ends.
  float a = 1.0f;
  for (const Transform* p = t->parent(); p; p = p->parent()) {
    if (const auto* w = p->gameObject->GetComponent<UIWidget>()) a *= w->alpha();
    if (const auto* pn = p->gameObject->GetComponent<UIPanel>()) a *= pn->alpha();
    if (p->gameObject->GetComponent<UIRoot>()) break;
  }
  return a;
}

UISystem* SystemOf(const Component* c) {
  // A component that is not attached to an object yet falls back on the current world; null when
  // there is none either.
  World* w = c->gameObject ? c->gameObject->world() : World::Current();
  return w ? &w->System<UISystem>() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// UIRoot

float UIRoot::pixelSizeAdjustment() const {
  // UI units per screen pixel. The canvas is always manualWidth units wide: with manualWidth 1080
  // on a screen 540 pixels wide this is 2. A width of 0 is raised to 1 to avoid dividing by zero.
  const int w = gameObject ? gameObject->world()->screenWidth : Application::ScreenWidth();
  return static_cast<float>(manualWidth) / static_cast<float>(std::max(1, w));
}

Vector2 UIRoot::virtualSize() const {
  const World* w = gameObject ? gameObject->world() : World::Current();
  // Without a world a 1080 x 1920 screen is assumed. The height follows the screen's shape, as
  // both axes use the same factor.
  const float sw = static_cast<float>(w ? w->screenWidth : 1080), sh = static_cast<float>(w ? w->screenHeight : 1920);
  const float k = pixelSizeAdjustment();
  return {sw * k, sh * k};
}

// UI coordinates have their origin at the screen's centre, and y is not flipped, so screen y must
// already run up. On a 540 x 960 screen with a factor of 2, (270, 480) becomes (0, 0) and (540,
// 960) becomes (540, 960).
Vector2 UIRoot::ScreenToUI(Vector2 s) const {
  const World* w = gameObject->world();
  const float k = pixelSizeAdjustment();
  return {(s.x - static_cast<float>(w->screenWidth) * 0.5f) * k, (s.y - static_cast<float>(w->screenHeight) * 0.5f) * k};
}

// The exact inverse of ScreenToUI; the two must change together.
Vector2 UIRoot::UIToScreen(Vector2 u) const {
  const World* w = gameObject->world();
  const float k = pixelSizeAdjustment();
  return {u.x / k + static_cast<float>(w->screenWidth) * 0.5f, u.y / k + static_cast<float>(w->screenHeight) * 0.5f};
}

// The search starts at `obj` itself, so a root finds itself. Null input gives null.
UIRoot* UIRoot::Find(const GameObject* obj) {
  for (const Transform* t = obj ? obj->transform() : nullptr; t; t = t->parent())
    if (auto* r = t->gameObject->GetComponent<UIRoot>()) return r;
  return nullptr;
}

// Falls back step by step: the object's own root, then the first root of the current system, then
// a canvas 1080 units wide.
float UIRoot::GetPixelSizeAdjustment(const GameObject* obj) {
  if (UIRoot* r = Find(obj)) return r->pixelSizeAdjustment();
  if (UISystem* s = UISystem::Current()) return s->pixelSizeAdjustment();
  return 1080.0f / static_cast<float>(std::max(1, Application::ScreenWidth()));
}

void UIRoot::Awake() {
  World* w = gameObject->world();
  w->System<InputSystem>();
  // Registration is what lets the walks reach this root's children. AddRoot ignores a root it
  // already holds, so a repeat does no harm.
  w->System<UISystem>().AddRoot(this);
}

void UIRoot::OnDestroy() {
  // Uses the nullable lookup, because the system may be absent by now; without the removal the
  // system would keep a dangling pointer.
  if (auto* s = gameObject->world()->GetSystem<UISystem>()) s->RemoveRoot(this);
}

// ---------------------------------------------------------------------------------------------------
// UIPanel

float UIPanel::finalAlpha() const { return alpha_ * AncestorAlpha(transform); }

Vector4 UIPanel::finalClipRegion() const {
  // x and y are the centre of the window in the panel's own space, z and w its full size. Only the
  // centre moves with clipOffset.
  return {baseClipRegion.x + clipOffset.x, baseClipRegion.y + clipOffset.y, baseClipRegion.z, baseClipRegion.w};
}

UIRect UIPanel::clipRectInUI() const {
  if (!hasClipping()) return UIRect::Everything();
  const Vector4 c = finalClipRegion();
  const UIRect local{c.x - c.z * 0.5f, c.y - c.w * 0.5f, c.x + c.z * 0.5f, c.y + c.w * 0.5f};
  // The window is compared in UI space as an upright box, so a rotated panel clips to the box
  // around its window, not to the turned shape.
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

// The result is in the panel's own space, the space of baseClipRegion and clipOffset, so Scroll
// can compare them directly. The inverse needs a panel whose scale is not zero on any axis.
UIRect UIPanel::ContentBounds() const {
  std::vector<UIWidget*> widgets;
  gameObject->GetComponentsInChildren<UIWidget>(widgets, false);
  const Matrix4x4 inv = glm::inverse(UISystem::LocalToUI(transform));
  // Marks that `b` holds a real rectangle. Merging with the initial value instead would pull the
  // bounds towards it even when no widget is there.
  bool any = false;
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

// Moves the panel by `delta` and the clip window by the opposite amount in the panel's space, so
// the contents slide while the window stays put on screen. This holds for a panel without scale or
// rotation of its own.
void UIPanel::Scroll(Vector2 delta) {
  if (scroll == UIScrollMovement::None) return;
  if (scroll == UIScrollMovement::Horizontal) delta.y = 0;
  if (scroll == UIScrollMovement::Vertical) delta.x = 0;
  // The first scroll records where the panel stood, before anything moves; ResetScroll returns to
  // this place.
  if (!scrollOriginSet_) {
    scrollOriginSet_ = true;
    scrollOriginPos_ = transform->localPosition();
    scrollOriginOffset_ = clipOffset;
  }
  const UIRect content = ContentBounds();
  const float w = baseClipRegion.z, h = baseClipRegion.w;
  // The window moves against the contents: a drag of +30 in y lowers the offset by 30, and the
  // position below then rises by 30.
  Vector2 off = clipOffset - delta;
  // Keep the clip window inside the contents; contents smaller than the window stay at its top/left.
  auto clampAxis = [](float v, float lo, float hi, bool smaller, float start) {
    // This case must come first: for contents smaller than the window the lower limit lies above
    // the upper one, and std::clamp is undefined for that.
    if (smaller) return start;
    return std::clamp(v, lo, hi);
  };
  // The window's centre must stay half a window inside the contents. With contents from 0 to 500,
  // a window 200 wide and a base x of 0, the offset may run from 100 to 400. Contents only 150
  // wide give the fixed offset 100, which lines up the left edges.
  off.x = clampAxis(off.x, content.xMin + w * 0.5f - baseClipRegion.x, content.xMax - w * 0.5f - baseClipRegion.x,
                    content.width() <= w, content.xMin + w * 0.5f - baseClipRegion.x);
  // y runs up, so contents that are too short line up with the window at yMax, their top, and not
  // at yMin.
  off.y = clampAxis(off.y, content.yMin + h * 0.5f - baseClipRegion.y, content.yMax - h * 0.5f - baseClipRegion.y,
                    content.height() <= h, content.yMax - h * 0.5f - baseClipRegion.y);
  // Clamping may have moved the locked axis even though its delta is zero, so its old offset is
  // put back.
  if (scroll == UIScrollMovement::Horizontal) off.y = clipOffset.y;
  if (scroll == UIScrollMovement::Vertical) off.x = clipOffset.x;
  // The movement left after clamping. At the end of the contents it is zero and the position does
  // not change, which is how OnPlatformEvents notices that coasting is over.
  const Vector2 moved = off - clipOffset;
  clipOffset = off;
  transform->SetLocalPosition(transform->localPosition() - Vector3(moved, 0.0f));
}

void UIPanel::ResetScroll() {
  // Nothing to undo before the first scroll. The recorded origin is kept afterwards, so later
  // resets return to the same place.
  if (!scrollOriginSet_) return;
  transform->SetLocalPosition(scrollOriginPos_);
  clipOffset = scrollOriginOffset_;
}

// The search starts at `t` itself. To go on outwards from a found panel, pass its parent, or the
// same panel is found again.
UIPanel* UIPanel::Find(const Transform* t) {
  for (; t; t = t->parent())
    if (auto* p = t->gameObject->GetComponent<UIPanel>()) return p;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// UIWidget

void UIWidget::Awake() { gameObject->world()->System<UISystem>(); }

// The transform's position is the pivot point, and the rectangle is laid around it: a 100 x 40
// widget with pivot TopLeft spans x 0..100 and y -40..0.
UIRect UIWidget::localRect() const {
  const Vector2 o = UIPivotOffset(pivot);
  const float x0 = -o.x * width, y0 = -o.y * height;
  return {x0, y0, x0 + width, y0 + height};
}

UIRect UIWidget::uiRect() const { return MapRect(UISystem::LocalToUI(transform), localRect()); }

float UIWidget::finalAlpha() const {
  // AncestorAlpha leaves out this object, so the alpha of a panel on the same object is multiplied
  // in below. The button tint in stateTint is not part of the result; BuildDrawList applies it.
  float a = color.a * AncestorAlpha(transform);
  if (const auto* own = gameObject->GetComponent<UIPanel>()) a *= own->alpha();
  return a;
}

// ---------------------------------------------------------------------------------------------------
// UILabel

UILabel::UILabel() {
  // A size of 0 means no limit in Refresh: no wrapping and no shrinking on that axis.
  width = 0;
  height = 0;
}

void UILabel::SetText(std::string_view t) {
  if (t == text_) return;
  text_.assign(t.data(), t.size());
  dirty_ = true;
  Refresh();  // metrics only: keeps a self-sizing label's rectangle right for colliders and layout
}

void UILabel::Refresh() {
  // The public fields can be changed directly, so they are compared with the values of the last
  // layout instead of relying on dirty_ alone. A dimension that the overflow mode computes itself
  // is left out: width and height for ResizeFreely, height for ResizeHeight.
  if (!dirty_ && cFontSize_ == fontSize && cStyle_ == fontStyle && cAlign_ == alignment && cOverflow_ == overflow &&
      cPivot_ == pivot && cSpacing_ == lineSpacing &&
      (overflow == UILabelOverflow::ResizeFreely || (cWidth_ == width && (overflow == UILabelOverflow::ResizeHeight || cHeight_ == height))))
    return;
  FontAtlas& font = FontAtlas::Shared();
  const float size = static_cast<float>(std::max(1, fontSize));
  const bool wraps = overflow == UILabelOverflow::ClampContent || overflow == UILabelOverflow::ResizeHeight;

  // Word wrapping at the rectangle's width.
  processed_.clear();
  // Each paragraph between line breaks is wrapped by itself, adding words as long as the measured
  // line fits. Without a width there is nothing to wrap to and the text is taken as it is.
  if (wraps && width > 0) {
    size_t i = 0;
    // The `<=` matters for text that ends in a line break: one more empty paragraph is handled, so
    // \"a\\n\" keeps its empty second line.
    while (i <= text_.size()) {
      size_t nl = text_.find('\n', i);
      if (nl == std::string::npos) nl = text_.size();
      const std::string_view para(text_.data() + i, nl - i);
      std::string line;
      size_t w = 0;
      while (w < para.size()) {
        // Two spaces in a row give an empty word. Inside a line this keeps the extra space; at the
        // start of a line it leaves the line empty, so leading spaces vanish.
        size_t sp = para.find(' ', w);
        if (sp == std::string_view::npos) sp = para.size();
        const std::string_view word = para.substr(w, sp - w);
        std::string trial = line.empty() ? std::string(word) : line + " " + std::string(word);
        // An empty line takes its word whatever its width, so a word wider than the label stays
        // whole on a line of its own and sticks out rather than being broken.
        if (!line.empty() && font.LineWidth(trial, size, fontStyle) > width) {
          processed_ += line;
          processed_ += '\n';
          line.assign(word.data(), word.size());
        } else {
          line = std::move(trial);
        }
        w = sp + 1;
      }
      processed_ += line;
      // The last paragraph ends here, before a line break is added that the text does not have.
      if (nl >= text_.size()) break;
      processed_ += '\n';
      i = nl + 1;
    }
    if (overflow == UILabelOverflow::ClampContent && height > 0) {
      const float lh = font.LineHeight(size) * lineSpacing;
      // The first line needs ascent plus descent, each further one a line height. With 20, 5 and
      // 30 in a height of 100, (100 - 25) / 30 = 2.5 gives 2 further lines, 3 in all. The small
      // addend keeps an exact fit from losing a line to rounding, and at least one line is kept.
      const int maxLines = std::max(1, static_cast<int>(std::floor((height - font.Ascent(size) - font.Descent(size)) / lh + 1e-3f)) + 1);
      size_t pos = 0;
      // Looks for the line break that ends the last allowed line. With two lines allowed,
      // \"a\\nb\\nc\" stops at index 3 and is cut to \"a\\nb\"; npos means the text has no more
      // lines than allowed.
      for (int l = 0; l < maxLines && pos != std::string::npos; ++l) {
        pos = processed_.find('\n', pos);
        if (pos != std::string::npos && l < maxLines - 1) ++pos;
      }
      if (pos != std::string::npos) processed_.resize(pos);
    }
  } else {
    processed_ = text_;
  }

  // Measured at full size; the shrink factor is found from this and applied afterwards.
  Vector2 sz = font.Measure(processed_, size, fontStyle, lineSpacing);
  scale_ = 1.0f;
  if (overflow == UILabelOverflow::ShrinkContent && sz.x > 0 && sz.y > 0) {
    // The tighter axis decides, and the text is never enlarged: 300 x 40 in a 150 x 100 rectangle
    // gives min(1, 0.5, 2.5) = 0.5.
    const float k = std::min({1.0f, width > 0 ? width / sz.x : 1.0f, height > 0 ? height / sz.y : 1.0f});
    scale_ = k;
    sz *= k;
  }
  printed_ = sz;
  // Rounded up, so that the text is never larger than the rectangle it defines.
  if (overflow == UILabelOverflow::ResizeFreely) {
    width = std::ceil(sz.x);
    height = std::ceil(sz.y);
  } else if (overflow == UILabelOverflow::ResizeHeight) {
    height = std::ceil(sz.y);
  }

  // Glyphs relative to the rectangle.
  float align = 0.5f;
  UILabelAlignment a = alignment;
  const Vector2 po = UIPivotOffset(pivot);
  // The pivot's side decides: pivots on the left edge align left, on the right edge right, and the
  // middle column centres.
  if (a == UILabelAlignment::Automatic) a = po.x < 0.25f ? UILabelAlignment::Left : po.x > 0.75f ? UILabelAlignment::Right : UILabelAlignment::Center;
  // Must come after the resizing above, because localRect reads the width and height just written.
  const UIRect r = localRect();
  float x = r.center().x;
  if (a == UILabelAlignment::Left) {
    align = 0.0f;
    x = r.xMin;
  } else if (a == UILabelAlignment::Right) {
    align = 1.0f;
    x = r.xMax;
  }
  // Vertically the block sits in the rectangle as the pivot says (top, middle or bottom).
  const float blockTop = po.y > 0.75f ? r.yMax : po.y < 0.25f ? r.yMin + sz.y : r.center().y + sz.y * 0.5f;
  // Glyphs are placed from the baseline, which lies one ascent below the top of the block; the
  // ascent shrinks with the text.
  const float baseline = blockTop - font.Ascent(size) * scale_;
  quads_.clear();
  // `align` and `x` are chosen as a pair: lines are laid out around zero and then moved to the
  // matching edge or the centre of the rectangle.
  font.Layout(processed_, size * scale_, fontStyle, align, lineSpacing, quads_);
  for (GlyphQuad& q : quads_) {
    q.p0 += Vector2(x, baseline);
    q.p1 += Vector2(x, baseline);
  }

  // Width and height are stored after a self-sizing mode has set them, so the label's own change
  // does not count as a new input on the next call.
  dirty_ = false;
  cFontSize_ = fontSize;
  cStyle_ = fontStyle;
  cAlign_ = alignment;
  cOverflow_ = overflow;
  cPivot_ = pivot;
  cWidth_ = width;
  cHeight_ = height;
  cSpacing_ = lineSpacing;
}

// May change width and height as a side effect when the label sizes itself; UIBoxCollider calls it
// for exactly that and drops the result.
Vector2 UILabel::printedSize() {
  Refresh();
  return printed_;
}

const std::string& UILabel::processedText() {
  Refresh();
  return processed_;
}

void UILabel::Fill(UIDrawList& out, const Color& c) {
  Refresh();
  if (quads_.empty()) return;
  const float size = static_cast<float>(std::max(1, fontSize)) * scale_;
  // The effect's quads go in before the text's own, so the text is drawn on top of its shadow or
  // outline.
  if (effect != UILabelEffect::None) {
    Color ec = effectColor;
    // The effect fades together with the label.
    ec.a *= c.a;
    if (effect == UILabelEffect::Shadow) {
      // y runs up, so the sign is turned: a positive distance in y drops the shadow below the
      // text.
      const Vector2 d(effectDistance.x, -effectDistance.y);
      for (const GlyphQuad& q : quads_) out.AddQuad(q.p0 + d, q.p1 + d, q.uv0, q.uv1, ec, UIQuadKind::Text, 0.5f);
    } else {
      // The outline uses the same quads at the same place, with another edge threshold. It depends
      // on the size the glyphs are really drawn at, hence the scaled size.
      const float edge = FontAtlas::OutlineEdge(effectDistance.x, size);
      for (const GlyphQuad& q : quads_) out.AddQuad(q.p0, q.p1, q.uv0, q.uv1, ec, UIQuadKind::Text, edge);
    }
  }
  for (const GlyphQuad& q : quads_) out.AddQuad(q.p0, q.p1, q.uv0, q.uv1, c, UIQuadKind::Text, 0.5f);
}

// ---------------------------------------------------------------------------------------------------
// UISprite

void UISprite::SetSpriteName(std::string_view name) {
  if (name == spriteName_) return;
  spriteName_.assign(name.data(), name.size());
  // Lets a new name log its own warning.
  warned_ = false;
}

// Looks the name up once and keeps the index until the name changes, so calling this for each draw
// is cheap. A negative index means there is no such picture; the warning appears once per name.
int UISprite::Resolve() {
  if (resolvedFor_ != spriteName_) {
    resolvedFor_ = spriteName_;
    index_ = UIAtlas::Shared().IndexOf(spriteName_);
    if (index_ < 0 && !warned_ && !spriteName_.empty()) {
      warned_ = true;
      Debug::LogWarning("UISprite '" + (gameObject ? gameObject->name : std::string()) + "': no picture named '" +
                        spriteName_ + "' in the UI atlas");
    }
  }
  return index_;
}

bool UISprite::hasPicture() { return Resolve() >= 0; }

void UISprite::MakePixelPerfect() {
  const int i = Resolve();
  // An unknown picture leaves the size as it was.
  if (i < 0) return;
  const UISpriteData& d = UIAtlas::Shared().sprites()[static_cast<size_t>(i)];
  width = static_cast<float>(d.width);
  height = static_cast<float>(d.height);
}

void UISprite::Fill(UIDrawList& out, const Color& c) {
  const int i = Resolve();
  if (i < 0) return;
  const UIAtlas& atlas = UIAtlas::Shared();
  const UISpriteData& d = atlas.sprites()[static_cast<size_t>(i)];
  const float iw = 1.0f / static_cast<float>(atlas.width()), ih = 1.0f / static_cast<float>(atlas.height());
  // Atlas rows run down; UI y runs up: v of the bottom edge is the larger one.
  const float u0 = static_cast<float>(d.x) * iw, u1 = static_cast<float>(d.x + d.width) * iw;
  // For a picture at row 100, 50 rows high, in an atlas 200 rows high, vTop is 0.5 and vBottom
  // 0.75.
  const float vTop = static_cast<float>(d.y) * ih, vBottom = static_cast<float>(d.y + d.height) * ih;

  UIRect r = localRect();
  const UIRect full = r;
  // drawRegion holds left, bottom, right and top as fractions of the full rectangle: {0, 0, 0.25,
  // 1} keeps the left quarter. UISlider uses this for its bar.
  r.xMin = full.xMin + full.width() * drawRegion.x;
  r.yMin = full.yMin + full.height() * drawRegion.y;
  r.xMax = full.xMin + full.width() * drawRegion.z;
  r.yMax = full.yMin + full.height() * drawRegion.w;
  if (r.width() <= 0 || r.height() <= 0) return;

  // Draws up to nine quads: corners that keep their size, edges stretched along one axis and a
  // stretched middle. The frame is fitted to the reduced rectangle, so a slider bar keeps both its
  // end caps.
  if (type == UISpriteType::Sliced && d.hasBorder()) {
    // Borders keep their size; when the rectangle is smaller than both borders, they shrink together.
    float bl = static_cast<float>(d.borderLeft), br = static_cast<float>(d.borderRight);
    float bb = static_cast<float>(d.borderBottom), bt = static_cast<float>(d.borderTop);
    // Borders of 30 and 10 in a width of 20 get the factor 0.5 and become 15 and 5; the middle
    // column is then empty.
    if (bl + br > r.width()) {
      const float k = r.width() / (bl + br);
      bl *= k;
      br *= k;
    }
    if (bb + bt > r.height()) {
      const float k = r.height() / (bb + bt);
      bb *= k;
      bt *= k;
    }
    const float xs[4] = {r.xMin, r.xMin + bl, r.xMax - br, r.xMax};
    const float ys[4] = {r.yMin, r.yMin + bb, r.yMax - bt, r.yMax};
    // The picture coordinates use the unshrunk borders, so a shrunk corner shows its whole picture
    // smaller instead of a cut-off part.
    const float us[4] = {u0, u0 + static_cast<float>(d.borderLeft) * iw, u1 - static_cast<float>(d.borderRight) * iw, u1};
    const float vs[4] = {vBottom, vBottom - static_cast<float>(d.borderBottom) * ih, vTop + static_cast<float>(d.borderTop) * ih, vTop};
    for (int yi = 0; yi < 3; ++yi)
      for (int xi = 0; xi < 3; ++xi) {
        // Borders of 0, or borders that use up the rectangle, leave empty cells.
        if (xs[xi + 1] - xs[xi] <= 0 || ys[yi + 1] - ys[yi] <= 0) continue;
        out.AddQuad({xs[xi], ys[yi]}, {xs[xi + 1], ys[yi + 1]}, {us[xi], vs[yi]}, {us[xi + 1], vs[yi + 1]}, c, UIQuadKind::Atlas);
      }
    return;
  }

  if (type == UISpriteType::Filled) {
    const float f = std::clamp(fillAmount, 0.0f, 1.0f);
    if (f <= 0.0f) return;
    if (fillDirection == UIFillDirection::Horizontal) {
      // Rectangle and picture are cut by the same fraction, so the picture is revealed, not
      // squeezed: at 0.25 a 100-wide sprite draws 25 units with the first quarter of its picture.
      // `invert` fills from the right edge instead.
      if (!invert)
        out.AddQuad({r.xMin, r.yMin}, {r.xMin + r.width() * f, r.yMax}, {u0, vBottom}, {u0 + (u1 - u0) * f, vTop}, c, UIQuadKind::Atlas);
      else
        out.AddQuad({r.xMax - r.width() * f, r.yMin}, {r.xMax, r.yMax}, {u1 - (u1 - u0) * f, vBottom}, {u1, vTop}, c, UIQuadKind::Atlas);
      return;
    }
    if (fillDirection == UIFillDirection::Vertical) {
      // Fills from the bottom, or from the top with `invert`, cutting the picture along with the
      // rectangle.
      if (!invert)
        out.AddQuad({r.xMin, r.yMin}, {r.xMax, r.yMin + r.height() * f}, {u0, vBottom}, {u1, vBottom + (vTop - vBottom) * f}, c,
                    UIQuadKind::Atlas);
      else
        out.AddQuad({r.xMin, r.yMax - r.height() * f}, {r.xMax, r.yMax}, {u0, vTop - (vTop - vBottom) * f}, {u1, vTop}, c,
                    UIQuadKind::Atlas);
      return;
    }
    // Radial: clockwise from 12 o'clock, one triangle per eighth of the turn.
    const Vector2 ctr = r.center();
    // Picture coordinates follow from the place within the rectangle, so each triangle shows the
    // part of the picture that belongs under it.
    auto uvAt = [&](Vector2 p) {
      const float tx = (p.x - r.xMin) / r.width(), ty = (p.y - r.yMin) / r.height();
      return Vector2(u0 + (u1 - u0) * tx, vBottom + (vTop - vBottom) * ty);
    };
    auto edgePoint = [&](float turn) {
      // Point on the rectangle's edge at `turn` (0..1) clockwise from the top.
      const float a = turn * 6.2831853f;
      const Vector2 dir(std::sin(a), std::cos(a));
      const float hx = r.width() * 0.5f, hy = r.height() * 0.5f;
      // Follows the direction until it meets the nearer pair of edges. In a 200 x 100 rectangle,
      // turn 0.25 points right and stops after 100. A component close to zero would divide by
      // almost nothing, so that pair of edges is put out of reach.
      const float k = std::min(std::abs(dir.x) > 1e-6f ? hx / std::abs(dir.x) : 1e9f, std::abs(dir.y) > 1e-6f ? hy / std::abs(dir.y) : 1e9f);
      return ctr + dir * k;
    };
    const float amount = f;
    // The last step is cut to the amount: at 0.3 the steps are 0..0.125, 0.125..0.25 and
    // 0.25..0.3.
    for (int s = 0; s < 8; ++s) {
      const float a0 = static_cast<float>(s) / 8.0f;
      if (a0 >= amount) break;
      const float a1 = std::min(amount, static_cast<float>(s + 1) / 8.0f);
      // `invert` mirrors the turn, so the first step becomes 0.875..1 and the fill grows
      // counterclockwise from the top.
      const float t0 = invert ? 1.0f - a1 : a0, t1 = invert ? 1.0f - a0 : a1;
      const Vector2 pa = edgePoint(t0), pb = edgePoint(t1);
      // The last corner is repeated, which folds the quad into a triangle, as the draw list takes
      // four corners per shape.
      const Vector2 p[4] = {ctr, pa, pb, pb};
      const Vector2 uv[4] = {uvAt(ctr), uvAt(pa), uvAt(pb), uvAt(pb)};
      out.AddQuad(p, uv, c, UIQuadKind::Atlas);
    }
    return;
  }

  // Simple (and sliced pictures without borders): the drawn region crops the picture too.
  const float tu0 = u0 + (u1 - u0) * drawRegion.x, tu1 = u0 + (u1 - u0) * drawRegion.z;
  const float tv0 = vBottom + (vTop - vBottom) * drawRegion.y, tv1 = vBottom + (vTop - vBottom) * drawRegion.w;
  // A Sliced picture without borders behaves as one with borders does: the whole picture is fitted
  // into the reduced rectangle. Other types show only the part that matches drawRegion.
  if (type == UISpriteType::Sliced)
    out.AddQuad({r.xMin, r.yMin}, {r.xMax, r.yMax}, {u0, vBottom}, {u1, vTop}, c, UIQuadKind::Atlas);
  else
    out.AddQuad({r.xMin, r.yMin}, {r.xMax, r.yMax}, {tu0, tv0}, {tu1, tv1}, c, UIQuadKind::Atlas);
}

// ---------------------------------------------------------------------------------------------------
// UIAnchor

void UIAnchor::Apply() {
  const UIRoot* root = UIRoot::Find(gameObject);
  World* w = gameObject->world();
  const float adj = root ? root->pixelSizeAdjustment() : 1080.0f / static_cast<float>(std::max(1, w->screenWidth));
  const Vector2 size(static_cast<float>(w->screenWidth) * adj, static_cast<float>(w->screenHeight) * adj);
  const Vector2 o = UIPivotOffset(side);
  const Vector3 old = transform->localPosition();
  // On a 1080 x 1920 canvas, TopRight gives (540, 960) plus the offset. The result is a local
  // position, so it meets the screen's side only when the parents add no movement or scale. z is
  // kept, as it is not part of the layout.
  const Vector3 pos((o.x - 0.5f) * size.x + offset.x, (o.y - 0.5f) * size.y + offset.y, old.z);
  // Leaves the transform untouched when nothing has moved.
  if (pos != old) transform->SetLocalPosition(pos);
  // The margin counts on both sides: a width of 1080 with a margin of 10 gives 1100, and a
  // negative margin leaves a gap.
  if (stretch)
    if (auto* widget = gameObject->GetComponent<UIWidget>())
      widget->SetDimensions(size.x + 2.0f * stretchMargin, size.y + 2.0f * stretchMargin);
}

// ---------------------------------------------------------------------------------------------------
// UIBoxCollider, UIButton

UIRect UIBoxCollider::localRect() const {
  // One positive dimension is enough for the collider's own size to win; otherwise it follows the
  // widget on the same object, moved by `center`. With neither it shrinks to a single point.
  if (size.x > 0 || size.y > 0)
    return {center.x - size.x * 0.5f, center.y - size.y * 0.5f, center.x + size.x * 0.5f, center.y + size.y * 0.5f};
  if (auto* w = gameObject->GetComponent<UIWidget>()) {
    // The label must be laid out first, or its rectangle may still be that of the old text.
    if (auto* label = dynamic_cast<UILabel*>(w)) label->printedSize();  // a self-sizing label's current size
    UIRect r = w->localRect();
    r.xMin += center.x;
    r.xMax += center.x;
    r.yMin += center.y;
    r.yMax += center.y;
    return r;
  }
  return {center.x, center.y, center.x, center.y};
}

UIButton* UIButton::Get(GameObject* obj) {
  if (!obj) return nullptr;
  // The collider is added even when the button already exists, because without one the object
  // cannot be hit and isEnabled() is false.
  if (!obj->GetComponent<UIBoxCollider>()) obj->AddComponent<UIBoxCollider>();
  if (auto* b = obj->GetComponent<UIButton>()) return b;
  return obj->AddComponent<UIButton>();
}

int UIButton::AddOnClick(ClickHandler fn) {
  // Handles count up and are not reused after a removal, so an old handle does not remove a later
  // listener.
  const int id = nextId_++;
  listeners_.push_back({id, std::move(fn)});
  return id;
}

void UIButton::RemoveOnClick(int handle) {
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [&](const Listener& l) { return l.id == handle; }),
                   listeners_.end());
}

void UIButton::ClearOnClick() { listeners_.clear(); }
int UIButton::listenerCount() const { return static_cast<int>(listeners_.size()); }

UIBoxCollider* UIButton::collider() const { return gameObject ? gameObject->GetComponent<UIBoxCollider>() : nullptr; }

// Both the button and its collider must be enabled; a button without a collider counts as
// disabled.
bool UIButton::isEnabled() const {
  const UIBoxCollider* c = collider();
  return enabled() && c && c->enabled();
}

void UIButton::SetIsEnabled(bool e) {
  // Switches the collider, not the component, so hit-testing passes over the button and objects
  // behind it can be hit.
  if (UIBoxCollider* c = collider()) c->SetEnabled(e);
  ApplyTint(e ? Color(1.0f) : disabledColor);
}

void UIButton::ApplyTint(const Color& c) {
  // An explicit tweenTarget wins over the widget on the button's own object. The tint is kept
  // apart from the widget's colour and multiplied in while drawing, so the original colour is not
  // lost.
  UIWidget* w = tweenTarget ? tweenTarget : (gameObject ? gameObject->GetComponent<UIWidget>() : nullptr);
  if (w) w->stateTint = c;
}

void UIButton::Click() {
  // A snapshot: listeners added or removed by a listener count from the next click.
  dispatch_.clear();
  dispatch_.insert(dispatch_.end(), listeners_.begin(), listeners_.end());
  for (size_t i = 0; i < dispatch_.size(); ++i)
    if (dispatch_[i].fn) dispatch_[i].fn(gameObject);
  dispatch_.clear();
}

void UIButton::OnUIPress(bool pressed) {
  if (!isEnabled()) return;
  ApplyTint(pressed ? pressedColor : Color(1.0f));
}
void UIButton::OnUIClick() {
  // The check is made here and not in Click(), so a direct call of Click() runs the listeners of a
  // disabled button too.
  if (isEnabled()) Click();
}
void UIButton::OnUIHover(bool over) {
  if (!isEnabled()) return;
  ApplyTint(over ? hoverColor : Color(1.0f));
}
void UIButton::OnDisable() {
  const UIBoxCollider* c = collider();
  // Clears a hover or press tint that would otherwise stay, but keeps the disabled look while the
  // collider is off.
  ApplyTint(!c || c->enabled() ? Color(1.0f) : disabledColor);
}

// ---------------------------------------------------------------------------------------------------
// UIToggle

void UIToggle::Awake() {
  // The system's list is how toggles of one group find each other, wherever they sit in the tree.
  if (UISystem* s = SystemOf(this)) s->AddToggle(this);
  // Brings the picture in line with the starting value without telling any listener.
  Show();
}

void UIToggle::OnDestroy() {
  if (auto* s = gameObject->world()->GetSystem<UISystem>()) s->RemoveToggle(this);
}

void UIToggle::SetValue(bool v) {
  // Switching off the chosen toggle of a group is refused unless optionCanBeNone is set, so a
  // click on it changes nothing.
  if (group == 0 || v || optionCanBeNone) Set(v, true);
}

// Changes the value without the rule of SetValue, which is how a group can switch its previous
// choice off. Setting the present value again does nothing and tells nobody.
void UIToggle::Set(bool state, bool notify) {
  if (value_ == state) return;
  // The others in the group go off first. Their listeners run before value_ changes here, so at
  // that moment they see this toggle still off. Group 0 means no group.
  if (state && group != 0) {
    if (UISystem* s = SystemOf(this)) {
      const std::vector<UIToggle*>& all = s->toggles();
      for (size_t i = 0; i < all.size(); ++i)
        if (all[i] != this && all[i]->group == group && all[i]->value_) all[i]->Set(false, notify);
    }
  }
  // Value and picture are both up to date before a listener runs, so it may read or set the
  // toggle.
  value_ = state;
  Show();
  if (notify) {
    // Runs from a copy, because a listener may add or remove listeners; such changes count from
    // the next notification.
    std::vector<std::pair<int, ChangeHandler>> snapshot = listeners_;
    for (auto& l : snapshot)
      if (l.second) l.second(this);
  }
}

void UIToggle::Show() {
  if (activeSprite) activeSprite->SetAlpha(value_ ? 1.0f : 0.0f);
  if (activeObject) activeObject->SetActive(value_);
}

int UIToggle::AddOnChange(ChangeHandler fn) {
  const int id = nextId_++;
  listeners_.emplace_back(id, std::move(fn));
  return id;
}

void UIToggle::RemoveOnChange(int handle) {
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [&](const auto& l) { return l.first == handle; }),
                   listeners_.end());
}

void UIToggle::OnUIClick() {
  const UIBoxCollider* c = gameObject->GetComponent<UIBoxCollider>();
  if (enabled() && c && c->enabled()) SetValue(!value_);
}

// ---------------------------------------------------------------------------------------------------
// UISlider

void UISlider::SetValue(float v) {
  v = std::clamp(v, 0.0f, 1.0f);
  // Snaps to evenly spaced values that include both ends: with 5 steps, 0.6 * 4 = 2.4 rounds to 2
  // and gives 0.5. With 0 or 1 steps the slider moves freely.
  if (numberOfSteps > 1) v = std::round(v * static_cast<float>(numberOfSteps - 1)) / static_cast<float>(numberOfSteps - 1);
  // The widgets are still brought up to date, as the foreground or the direction may have changed,
  // but listeners hear only of a new value.
  if (v == value_) {
    Apply();
    return;
  }
  value_ = v;
  Apply();
  std::vector<std::pair<int, ChangeHandler>> snapshot = listeners_;
  // value_ is read anew for each listener, so when one of them sets the slider, those after it get
  // the newer value.
  for (auto& l : snapshot)
    if (l.second) l.second(value_);
}

void UISlider::Apply() {
  UIWidget* fg = foregroundWidget;
  if (!fg) return;
  const float v = value_;
  auto* sprite = dynamic_cast<UISprite*>(fg);
  // A filled sprite shows the value through its fill amount; another widget is cut through
  // drawRegion instead.
  if (sprite && sprite->type == UISpriteType::Filled) {
    sprite->fillAmount = v;
    sprite->fillDirection = (direction == UISliderDirection::LeftToRight || direction == UISliderDirection::RightToLeft)
                                ? UIFillDirection::Horizontal
                                : UIFillDirection::Vertical;
    sprite->invert = direction == UISliderDirection::RightToLeft || direction == UISliderDirection::TopToBottom;
  } else {
    // The kept part starts at the side the slider starts from: at 0.25, RightToLeft gives {0.75,
    // 0, 1, 1}, the right quarter.
    switch (direction) {
      case UISliderDirection::LeftToRight: fg->drawRegion = {0, 0, v, 1}; break;
      case UISliderDirection::RightToLeft: fg->drawRegion = {1 - v, 0, 1, 1}; break;
      case UISliderDirection::BottomToTop: fg->drawRegion = {0, 0, 1, v}; break;
      case UISliderDirection::TopToBottom: fg->drawRegion = {0, 1 - v, 1, 1}; break;
    }
  }
  if (thumb) {
    // The full rectangle is used, which drawRegion does not change, so the thumb travels along the
    // whole bar and not along its visible part.
    const UIRect r = fg->localRect();
    Vector2 p(0.0f);
    switch (direction) {
      case UISliderDirection::LeftToRight: p = {r.xMin + r.width() * v, r.center().y}; break;
      case UISliderDirection::RightToLeft: p = {r.xMax - r.width() * v, r.center().y}; break;
      case UISliderDirection::BottomToTop: p = {r.center().x, r.yMin + r.height() * v}; break;
      case UISliderDirection::TopToBottom: p = {r.center().x, r.yMax - r.height() * v}; break;
    }
    // The thumb is placed in the foreground's space mapped into the thumb's parent.
    const Matrix4x4 toParent = glm::inverse(UISystem::LocalToUI(thumb->parent())) * UISystem::LocalToUI(fg->transform);
    const Vector4 q = toParent * Vector4(p, 0.0f, 1.0f);
    // The thumb's z is kept; only its place on the bar changes.
    thumb->SetLocalPosition({q.x, q.y, thumb->localPosition().z});
  }
}

int UISlider::AddOnChange(ChangeHandler fn) {
  const int id = nextId_++;
  listeners_.emplace_back(id, std::move(fn));
  return id;
}

void UISlider::RemoveOnChange(int handle) {
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [&](const auto& l) { return l.first == handle; }),
                   listeners_.end());
}

void UISlider::OnUIPress(bool pressed) {
  if (pressed) {
    if (UISystem* s = SystemOf(this)) {
      // A press carries no position, so the pointer is read from the input system and handled like
      // a drag: the slider jumps to the point at once.
      if (auto* in = gameObject->world()->GetSystem<InputSystem>()) OnUIDrag(s->ScreenToUI(in->position()));
    }
  }
}

void UISlider::OnUIDrag(Vector2 ui) {
  if (!foregroundWidget) return;
  // The pointer is taken into the foreground's own space, so the slider also works when moved,
  // scaled or rotated.
  const Matrix4x4 inv = glm::inverse(UISystem::LocalToUI(foregroundWidget->transform));
  const Vector4 l = inv * Vector4(ui, 0.0f, 1.0f);
  const UIRect r = foregroundWidget->localRect();
  float v = 0;
  switch (direction) {
    // For a bar from -100 to 100, a pointer at 50 gives 150 / 200 = 0.75. The lower bound on the
    // width avoids dividing by zero, and points beyond the ends are clamped in SetValue.
    case UISliderDirection::LeftToRight: v = (l.x - r.xMin) / std::max(1e-3f, r.width()); break;
    case UISliderDirection::RightToLeft: v = (r.xMax - l.x) / std::max(1e-3f, r.width()); break;
    case UISliderDirection::BottomToTop: v = (l.y - r.yMin) / std::max(1e-3f, r.height()); break;
    case UISliderDirection::TopToBottom: v = (r.yMax - l.y) / std::max(1e-3f, r.height()); break;
  }
  SetValue(v);
}

// ---------------------------------------------------------------------------------------------------
// UICamera

bool UICamera::IsOverUI() { return hoveredObject() != nullptr; }

// Tests the present pointer position anew instead of returning the hover state of the last event
// pass.
GameObject* UICamera::hoveredObject() {
  UISystem* s = UISystem::Current();
  World* w = World::Current();
  if (!s || !w) return nullptr;
  const auto* in = w->GetSystem<InputSystem>();
  return in ? s->HitTestScreen(in->position()) : nullptr;
}

GameObject* UICamera::HitTest(Vector2 screen) {
  UISystem* s = UISystem::Current();
  return s ? s->HitTestScreen(screen) : nullptr;
}

bool UICamera::pressStartedOverUI() {
  UISystem* s = UISystem::Current();
  return s && s->pressStartedOverUI();
}

// ---------------------------------------------------------------------------------------------------
// Tweeners

UITweener::UITweener() { SetEnabled(false); }

// Only the direction is set here; factor_ stays. A running tween therefore turns round where it
// is, without a new delay. One that has finished forwards still has factor 1, so ResetToBeginning
// is needed to see it again.
void UITweener::Play(bool forward) {
  amountPerDelta_ = forward ? 1.0f : -1.0f;
  if (!enabled()) {
    SetEnabled(true);
    started_ = false;
  }
  // Shows the starting value in this frame already, instead of leaving the old look until the next
  // Update.
  Advance();
}

void UITweener::ResetToBeginning() {
  started_ = false;
  // The beginning depends on the direction last played: a backward tween starts at 1. Clearing
  // started_ makes the delay count again.
  factor_ = amountPerDelta_ < 0 ? 1.0f : 0.0f;
  Sample(factor_, false);
}

void UITweener::Sample(float factor, bool isFinished) {
  // Clamped before easing, as the raw factor may run slightly past either end.
  const float f = std::clamp(factor, 0.0f, 1.0f);
  OnUpdate(EaseValue(method, f), isFinished);
}

void UITweener::Update() { Advance(); }

void UITweener::Advance() {
  World* w = gameObject ? gameObject->world() : World::Current();
  if (!w) return;
  const double now = ignoreTimeScale ? w->unscaledTime : w->time;
  const float dt = ignoreTimeScale ? w->unscaledDeltaTime : w->deltaTime;
  // The first call only fixes the start time and frame. Progress begins in a later frame, once the
  // delay has passed.
  if (!started_) {
    // Starting: nothing has elapsed yet; the value at the current factor is shown at once.
    started_ = true;
    startTime_ = now + std::max(0.0f, delay);
    startFrame_ = w->frameCount();
    Sample(factor_, false);
    return;
  }
  // Play and Update may both call this in the same frame; without the check that frame's time
  // would count twice.
  if (w->frameCount() == startFrame_) return;  // started earlier in this very frame
  if (now < startTime_) return;
  // In the frame where the delay runs out only the time after it counts: with a delay of 0.1 s and
  // frames of 0.06 s, the second frame adds 0.02 s, not 0.06.
  const float elapsed = static_cast<float>(std::min(static_cast<double>(dt), now - startTime_));
  // With a duration of 0.5 s, a frame of 0.1 s adds 0.2. A duration of 0 takes a step larger than
  // the whole range instead of dividing by zero.
  factor_ += duration <= 0.0f ? amountPerDelta_ * 2.0f : amountPerDelta_ * elapsed / duration;

  if (style == UITweenStyle::Loop) {
    // Keeps the overshoot, so that the loop does not lose time: 1.3 goes on at 0.3, and -0.2 at
    // 0.8.
    if (factor_ > 1.0f) factor_ -= std::floor(factor_);
    else if (factor_ < 0.0f) factor_ -= std::floor(factor_);
  } else if (style == UITweenStyle::PingPong) {
    if (factor_ > 1.0f) {
      // Turns back by the overshoot: 1.2 becomes 0.8 and the direction is reversed. At the lower
      // end -0.2 becomes 0.2 in the same way.
      factor_ = 1.0f - (factor_ - std::floor(factor_));
      amountPerDelta_ = -amountPerDelta_;
    } else if (factor_ < 0.0f) {
      factor_ = -factor_;
      factor_ -= std::floor(factor_);
      amountPerDelta_ = -amountPerDelta_;
    }
  }
  constexpr float kEps = 1e-5f;
  const bool forward = amountPerDelta_ > 0;
  // Only the Once style finishes, in whichever direction it runs. The tolerance stops rounding
  // from costing an extra frame at the end.
  if (style == UITweenStyle::Once && (duration <= 0.0f || (forward ? factor_ >= 1.0f - kEps : factor_ <= kEps))) {
    // Set to the exact end, so the last sample is the target itself and not a value near it.
    factor_ = forward ? 1.0f : 0.0f;
    Sample(factor_, true);
    Finish();
  } else {
    Sample(factor_, false);
  }
}

void UITweener::Finish() {
  // Disabled first, so that a callback may play the tweener again.
  SetEnabled(false);
  // A finish reached from inside a callback only switches the tweener off; running the list again
  // would disturb the one being worked through.
  if (dispatching_) return;
  // A callback may finish another tweener, so the outer one is remembered and put back at the end.
  UITweener* before = current;
  current = this;
  dispatching_ = true;
  running_.clear();
  running_.swap(onFinished_);  // callbacks added from here on wait for the next finish
  for (size_t i = 0; i < running_.size(); ++i) {
    if (running_[i].removed || !running_[i].fn) continue;
    running_[i].fn();  // it may remove itself or others: they are only marked
  }
  // Must be cleared before the lists are joined: HasOnFinished then looks only at onFinished_ and
  // no longer at running_, whose entries are being moved out.
  dispatching_ = false;
  // The callbacks that stayed, in their order, then those added meanwhile (without duplicate keys).
  added_.clear();
  added_.swap(onFinished_);
  for (Callback& c : running_)
    if (!c.removed) onFinished_.push_back(std::move(c));
  // A key added during the callbacks is dropped when the same key stayed. One that was removed and
  // then added again is kept, since its old entry is gone by now.
  for (Callback& c : added_)
    if (c.key.empty() || !HasOnFinished(c.key)) onFinished_.push_back(std::move(c));
  running_.clear();
  added_.clear();
  current = before;
}

bool UITweener::HasOnFinished(std::string_view key) const {
  // An empty key matches nothing: such callbacks may be added any number of times and can be
  // removed only by ClearOnFinished or SetOnFinished.
  if (key.empty()) return false;
  for (const Callback& c : onFinished_)
    if (c.key == key) return true;
  // While callbacks run, the list has been swapped into running_, so both have to be searched.
  if (dispatching_)
    for (const Callback& c : running_)
      if (!c.removed && c.key == key) return true;
  return false;
}

void UITweener::AddOnFinished(std::string key, std::function<void()> fn) {
  // The first callback under a key stays; adding the key again does not replace its function.
  // SetOnFinished replaces.
  if (HasOnFinished(key)) return;
  onFinished_.push_back({std::move(key), std::move(fn), false});
}

void UITweener::RemoveOnFinished(std::string_view key) {
  if (key.empty()) return;
  onFinished_.erase(std::remove_if(onFinished_.begin(), onFinished_.end(), [&](const Callback& c) { return c.key == key; }),
                    onFinished_.end());
  // Entries in running_ are marked and not erased, because Finish is going through that list and
  // the callback being run may be the one removed.
  if (dispatching_)
    for (Callback& c : running_)
      if (c.key == key) c.removed = true;
}

void UITweener::SetOnFinished(std::string key, std::function<void()> fn) {
  // Replaces the whole list, also during a finish: those still waiting in running_ are skipped,
  // and the new one waits for the next finish.
  ClearOnFinished();
  onFinished_.push_back({std::move(key), std::move(fn), false});
}

void UITweener::ClearOnFinished() {
  onFinished_.clear();
  if (dispatching_)
    for (Callback& c : running_) c.removed = true;
}

// TweenAlpha
float TweenAlpha::value() const {
  // A widget goes before a panel on the same object, and SetValue chooses in the same order, so
  // the tween writes what it has read.
  if (const auto* w = gameObject->GetComponent<UIWidget>()) return w->alpha();
  if (const auto* p = gameObject->GetComponent<UIPanel>()) return p->alpha();
  return 1.0f;
}
void TweenAlpha::SetValue(float v) {
  if (auto* w = gameObject->GetComponent<UIWidget>())
    w->SetAlpha(v);
  else if (auto* p = gameObject->GetComponent<UIPanel>())
    p->SetAlpha(v);
}
// The factor is already eased: from 0.2 to 1, a factor of 0.5 gives 0.6.
void TweenAlpha::OnUpdate(float t, bool) { SetValue(from + (to - from) * t); }
TweenAlpha* TweenAlpha::Begin(GameObject* obj, float duration, float alpha) {
  // An existing tween is used again, so two of them do not write to the same object. Its
  // callbacks, delay and style stay as they were.
  auto* tw = obj->GetComponent<TweenAlpha>();
  if (!tw) tw = obj->AddComponent<TweenAlpha>();
  // Starts from the value shown now, so that interrupting a tween does not make it jump. It must
  // be read before ResetToBeginning writes to the widget.
  tw->from = tw->value();
  tw->to = alpha;
  tw->duration = duration;
  tw->ResetToBeginning();
  tw->PlayForward();
  return tw;
}

// TweenColor
Color TweenColor::value() const {
  if (const auto* w = gameObject->GetComponent<UIWidget>()) return w->color;
  return Color(1.0f);
}
void TweenColor::SetValue(const Color& c) {
  // Writes all four channels, alpha included, but not the button tint. Objects without a widget
  // are left alone.
  if (auto* w = gameObject->GetComponent<UIWidget>()) w->color = c;
}
void TweenColor::OnUpdate(float t, bool) { SetValue(from + (to - from) * t); }
TweenColor* TweenColor::Begin(GameObject* obj, float duration, const Color& color) {
  auto* tw = obj->GetComponent<TweenColor>();
  if (!tw) tw = obj->AddComponent<TweenColor>();
  tw->from = tw->value();
  tw->to = color;
  tw->duration = duration;
  tw->ResetToBeginning();
  tw->PlayForward();
  return tw;
}

// TweenScale
void TweenScale::OnUpdate(float t, bool) { transform->SetLocalScale(from + (to - from) * t); }
TweenScale* TweenScale::Begin(GameObject* obj, float duration, const Vector3& scale) {
  auto* tw = obj->GetComponent<TweenScale>();
  if (!tw) tw = obj->AddComponent<TweenScale>();
  tw->from = obj->transform()->localScale();
  tw->to = scale;
  tw->duration = duration;
  tw->ResetToBeginning();
  tw->PlayForward();
  return tw;
}

// TweenPosition
void TweenPosition::OnUpdate(float t, bool) { transform->SetLocalPosition(from + (to - from) * t); }
TweenPosition* TweenPosition::Begin(GameObject* obj, float duration, const Vector3& pos) {
  auto* tw = obj->GetComponent<TweenPosition>();
  if (!tw) tw = obj->AddComponent<TweenPosition>();
  tw->from = obj->transform()->localPosition();
  tw->to = pos;
  tw->duration = duration;
  tw->ResetToBeginning();
  tw->PlayForward();
  return tw;
}

// ---------------------------------------------------------------------------------------------------
// UIDrawList

void UIDrawList::AddQuad(Vector2 p0, Vector2 p1, Vector2 uv0, Vector2 uv1, const Color& c, UIQuadKind kind, float edge) {
  // Corners go round the rectangle starting at p0, and each takes the picture coordinate of the
  // same corner. Exchanged values in uv0 and uv1 therefore flip the picture.
  const Vector2 p[4] = {{p0.x, p0.y}, {p1.x, p0.y}, {p1.x, p1.y}, {p0.x, p1.y}};
  const Vector2 uv[4] = {{uv0.x, uv0.y}, {uv1.x, uv0.y}, {uv1.x, uv1.y}, {uv0.x, uv1.y}};
  AddQuad(p, uv, c, kind, edge);
}

void UIDrawList::AddQuad(const Vector2 p[4], const Vector2 uv[4], const Color& c, UIQuadKind kind, float edge) {
  // Fully transparent shapes take no room in the vertex list.
  if (c.a <= 0.0f) return;
  Vector2 q[4];
  // The box is built after the transform, so a rotated quad is dropped only when its whole
  // bounding box is outside.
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
  // The origin is at the canvas centre, so the visible area reaches half its size to each side.
  const float hw = canvasSize.x * 0.5f, hh = canvasSize.y * 0.5f;
  if (x1 < -hw || x0 > hw || y1 < -hh || y0 > hh) return;
  // The huge limits of UIRect::Everything are brought down to a million units before they go into
  // the vertices.
  const float cmx = std::max(clip.xMin, -1e6f), cmy = std::max(clip.yMin, -1e6f);
  const float cMx = std::min(clip.xMax, 1e6f), cMy = std::min(clip.yMax, 1e6f);
  // Clip rectangle, softness, kind and edge are repeated in all four vertices, so text and atlas
  // quads with different clipping can follow each other in one list.
  for (int i = 0; i < 4; ++i)
    vertices.push_back({q[i].x, q[i].y, uv[i].x, uv[i].y, c.r, c.g, c.b, c.a, static_cast<float>(kind), edge, cmx, cmy, cMx,
                        cMy, softness.x, softness.y});
}

// ---------------------------------------------------------------------------------------------------
// UISystem

UISystem* UISystem::Current() {
  World* w = World::Current();
  return w ? w->GetSystem<UISystem>() : nullptr;
}

void UISystem::AddRoot(UIRoot* r) {
  if (std::find(roots_.begin(), roots_.end(), r) == roots_.end()) roots_.push_back(r);
}
void UISystem::RemoveRoot(UIRoot* r) { roots_.erase(std::remove(roots_.begin(), roots_.end(), r), roots_.end()); }
void UISystem::AddToggle(UIToggle* t) {
  if (std::find(toggles_.begin(), toggles_.end(), t) == toggles_.end()) toggles_.push_back(t);
}
void UISystem::RemoveToggle(UIToggle* t) { toggles_.erase(std::remove(toggles_.begin(), toggles_.end(), t), toggles_.end()); }

// The system keeps raw pointers, so each of them that names the dying component has to be dropped
// here. Losing the scroll panel also ends the scroll in progress.
void UISystem::OnComponentDestroyed(Component* c) {
  roots_.erase(std::remove_if(roots_.begin(), roots_.end(), [c](UIRoot* r) { return static_cast<Component*>(r) == c; }),
               roots_.end());
  toggles_.erase(std::remove_if(toggles_.begin(), toggles_.end(), [c](UIToggle* t) { return static_cast<Component*>(t) == c; }),
                 toggles_.end());
  if (static_cast<Component*>(coastPanel_) == c) coastPanel_ = nullptr;
  if (static_cast<Component*>(scrollPanel_) == c) {
    scrollPanel_ = nullptr;
    scrolling_ = false;
  }
}

void UISystem::OnObjectDestroyed(GameObject* obj) {
  // A destroyed object gets no hover end, release or click afterwards.
  if (hovered_ == obj) hovered_ = nullptr;
  if (pressed_ == obj) pressed_ = nullptr;
}

float UISystem::pixelSizeAdjustment() const {
  // The first root attached to an object decides for the whole system; ScreenToUI picks its root
  // the same way.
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

// Climbs from `t`, putting each parent's matrix in front. It stops before the root's own
// transform, so moving or scaling the root has no effect on UI coordinates. Null gives the
// identity.
Matrix4x4 UISystem::LocalToUI(const Transform* t) {
  Matrix4x4 m(1.0f);
  for (; t; t = t->parent()) {
    // Traverse starts the root's children with the identity, which matches this; a change to one
    // needs the other.
    if (t->gameObject->GetComponent<UIRoot>()) return m;
    m = LocalMatrix(t) * m;
  }
  return m;
}

struct UISystem::Walk {
  std::vector<DrawItem>* items = nullptr;  // drawing
  // Hit-testing.
  bool hitTest = false;
  // In UI units, like the clip rectangles.
  Vector2 point{0.0f};
  Hit best;
  int order = 0;
  int panels = 0;
};

namespace {
// Whether the first candidate lies over the second. Panel depth comes first, then the panel met
// later, widget depth and at last visiting order, so a widget of depth 1 in a panel of depth 2
// beats depth 99 in a panel of depth 1. These are the sort keys of BuildDrawList, so the hit
// agrees with what is drawn on top.
bool Above(int pd, int po, int wd, int o, int bpd, int bpo, int bwd, int bo) {
  if (pd != bpd) return pd > bpd;
  if (po != bpo) return po > bpo;
  if (wd != bwd) return wd > bwd;
  return o > bo;
}
// The highest depth among the widgets of the active objects below `obj`, or the smallest int when
// there are none. It ranks a collider that has no widget by what is shown inside it.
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

// Visits parents before children. Depth, clip, softness and alpha are passed by value, so a panel
// affects what lies below it and not its siblings; only the counters and results in `w` are
// shared.
void UISystem::Traverse(Transform* t, const Matrix4x4& parent, float alpha, int panelDepth, int panelOrder,
                        const UIRect& clip, Vector2 soft, Walk& w) const {
  GameObject* g = t->gameObject;
  // An inactive object hides everything below it, while a disabled panel or widget only drops its
  // own effect and its children go on.
  if (!g->activeSelf()) return;
  const Matrix4x4 m = parent * LocalMatrix(t);
  UIRect c = clip;
  if (UIPanel* p = g->GetComponent<UIPanel>(); p && p->enabled()) {
    panelDepth = p->depth;
    // Counts from 1, so 0 is left for widgets outside any panel. Panels of equal depth are thereby
    // kept apart, and their widgets do not mix.
    panelOrder = ++w.panels;
    alpha *= p->alpha();
    if (p->hasClipping()) {
      const Vector4 r = p->finalClipRegion();
      // Nested windows can only shrink the clip rectangle.
      c = c.Intersect(MapRect(m, {r.x - r.z * 0.5f, r.y - r.w * 0.5f, r.x + r.z * 0.5f, r.y + r.w * 0.5f}));
      // Takes the larger softness of this panel and those around it, for each axis.
      soft = glm::max(soft, p->clipSoftness);
    }
  }
  UIWidget* widget = g->GetComponent<UIWidget>();
  if (widget && !widget->enabled()) widget = nullptr;
  // Counts every active object, with or without a widget, so drawing and hit-testing give the same
  // numbers.
  const int order = ++w.order;
  if (widget) alpha *= widget->alpha();
  if (w.hitTest) {
    if (auto* col = g->GetComponent<UIBoxCollider>(); col && col->enabled()) {
      // The collider is tested in its own space, which handles rotation and scale; the clip is
      // tested in UI space. Alpha plays no part, so a fully transparent object can still be hit.
      const Vector4 q = glm::inverse(m) * Vector4(w.point, 0.0f, 1.0f);
      if (col->localRect().Contains({q.x, q.y}) && c.Contains(w.point)) {
        int wd = widget ? widget->depth : MaxDepthBelow(g);
        // No widget below either: ranked as depth 0.
        if (wd == std::numeric_limits<int>::min()) wd = 0;
        if (!w.best.obj || Above(panelDepth, panelOrder, wd, order, w.best.panelDepth, w.best.panelOrder, w.best.widgetDepth, w.best.order))
          w.best = {g, panelDepth, panelOrder, wd, order};
      }
    }
  } else if (widget && w.items && alpha > 0.0f) {
    // The matrix, clip and alpha found here are kept with the widget, so drawing need not climb
    // the tree again.
    w.items->push_back({widget, panelDepth, panelOrder, widget->depth, order, m, c, soft, alpha});
  }
  for (Transform* ch : t->children()) Traverse(ch, m, alpha, panelDepth, panelOrder, c, soft, w);
}

GameObject* UISystem::HitTestUI(Vector2 p) const {
  Walk w;
  w.hitTest = true;
  w.point = p;
  for (UIRoot* r : roots_) {
    if (!r->gameObject || !r->gameObject->activeInHierarchy() || !r->enabled()) continue;
    // Starts at the children: neither the root's own transform nor a widget or collider on the
    // root object takes part.
    for (Transform* ch : r->transform->children()) Traverse(ch, Matrix4x4(1.0f), 1.0f, 0, 0, UIRect::Everything(), {0, 0}, w);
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
      // Worked out from the given screen size and not through pixelSizeAdjustment(), which reads
      // the world's, so a list can be built for another size.
      adj = static_cast<float>(r->manualWidth) / static_cast<float>(std::max(1, screenW));
      break;
    }
  out.canvasSize = {static_cast<float>(screenW) * adj, static_cast<float>(screenH) * adj};
  items_.clear();
  Walk w;
  w.items = &items_;
  for (UIRoot* r : roots_) {
    if (!r->gameObject || !r->gameObject->activeInHierarchy() || !r->enabled()) continue;
    for (Transform* ch : r->transform->children()) Traverse(ch, Matrix4x4(1.0f), 1.0f, 0, 0, UIRect::Everything(), {0, 0}, w);
  }
  // Back to front: quads appended later are drawn over earlier ones.
  std::stable_sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.panelDepth != b.panelDepth) return a.panelDepth < b.panelDepth;
    if (a.panelOrder != b.panelOrder) return a.panelOrder < b.panelOrder;
    if (a.widgetDepth != b.widgetDepth) return a.widgetDepth < b.widgetDepth;
    return a.order < b.order;
  });
  for (DrawItem& it : items_) {
    out.matrix = it.matrix;
    out.clip = it.clip;
    out.softness = it.softness;
    Color c = it.widget->color * it.widget->stateTint;
    // The collected alpha already contains the widget's own, so it replaces the product's alpha;
    // only the tint's alpha is still to be added.
    c.a = it.alpha * it.widget->stateTint.a;
    it.widget->Fill(out, c);
  }
}

void UISystem::SetHovered(GameObject* obj) {
  if (obj == hovered_) return;
  GameObject* old = hovered_;
  // Stored before the events go out, and the old object hears of the end before the new one hears
  // of the start.
  hovered_ = obj;
  if (old) Send(old, 2, false, {});
  if (obj) Send(obj, 2, true, {});
}

void UISystem::Send(GameObject* obj, int what, bool flag, Vector2 pos) {
  const auto& comps = obj->components();
  // The event goes to every enabled receiver on this object and is not passed on to its parents.
  for (size_t i = 0; i < comps.size(); ++i) {
    Component* c = comps[i].get();
    if (!c->enabled()) continue;
    auto* r = dynamic_cast<UIEventReceiver*>(c);
    if (!r) continue;
    switch (what) {
      // Kinds: 0 press or release, 1 click, 2 hover begins or ends, 3 drag. Only the drag passes
      // the position on.
      case 0: r->OnUIPress(flag); break;
      case 1: r->OnUIClick(); break;
      case 2: r->OnUIHover(flag); break;
      case 3: r->OnUIDrag(pos); break;
    }
  }
}

void UISystem::OnPlatformEvents(float realDt) {
  World* world = World::Current();
  InputSystem* in = world ? world->GetSystem<InputSystem>() : nullptr;
  // Without input or roots the press, hover and coasting state is dropped, so nothing old takes
  // effect when a root comes back.
  if (!in || roots_.empty()) {
    pressed_ = hovered_ = nullptr;
    pressStartedOverUI_ = false;
    coastPanel_ = nullptr;
    return;
  }
  const Vector2 ui = ScreenToUI(in->position());
  // A new touch stops the contents at once.
  if (in->down()) coastPanel_ = nullptr;
  if (coastPanel_) {
    // Coasting after a scroll: the speed decays by the panel's momentum per 1/60 s; it ends when
    // slow, when the contents hit their end, or when the panel goes away.
    const Vector3 before = coastPanel_->transform->localPosition();
    if (coastPanel_->isActiveAndEnabled()) coastPanel_->Scroll(scrollVelocity_ * realDt);
    // The exponent makes the slowdown independent of the frame rate: with momentum 0.9, a frame of
    // 1/30 s multiplies by 0.9 twice, giving 0.81. The limit of 0.999 makes sure that the speed
    // falls.
    scrollVelocity_ *= std::pow(std::clamp(coastPanel_->momentum, 0.0f, 0.999f), realDt * 60.0f);
    if (!coastPanel_->isActiveAndEnabled() || coastPanel_->transform->localPosition() == before ||
        glm::length(scrollVelocity_) < 20.0f)
      coastPanel_ = nullptr;
  }
  if (in->down()) {
    GameObject* hit = HitTestUI(ui);
    pressed_ = hit;
    pressStartedOverUI_ = hit != nullptr;
    pressUI_ = lastUI_ = ui;
    scrolling_ = false;
    // The scroll panel that would take a drag: the one around the pressed object, else the topmost
    // scrolling panel whose window holds the point.
    scrollPanel_ = nullptr;
    if (hit) {
      for (UIPanel* p = UIPanel::Find(hit->transform()); p; p = UIPanel::Find(p->transform->parent()))
        if (p->scroll != UIScrollMovement::None && p->isActiveAndEnabled()) {
          scrollPanel_ = p;
          break;
        }
    }
    // Hover goes out before the press, so a button ends up with its pressed colour and not its
    // hover colour.
    SetHovered(hit);
    if (hit) Send(hit, 0, true, ui);
  } else if (in->held()) {
    // A finger that rests before it lifts throws nothing.
    if (ui == lastUI_ && scrolling_) scrollVelocity_ *= 0.5f;
    if (ui != lastUI_) {
      // Until the pointer has moved further than dragThreshold from where it went down, the
      // movement counts as a drag of the pressed object, so a slightly shaky tap still clicks.
      if (scrollPanel_ && !scrolling_ && glm::length(ui - pressUI_) > scrollPanel_->dragThreshold) {
        scrolling_ = true;
        scrollVelocity_ = Vector2(0.0f);
        // Once the scroll takes over, the pressed object is released without a click.
        if (pressed_) Send(pressed_, 0, false, ui);
        // Goes back to the press point, so the first step makes up for the threshold: pressed at
        // 100 and now at 112, the contents move by 12 and stay under the finger.
        lastUI_ = pressUI_;
      }
      if (scrolling_ && scrollPanel_) {
        // Scroll changes the panel's local position, so the movement has to be measured in the
        // space of the panel's parent.
        const Matrix4x4 inv = glm::inverse(LocalToUI(scrollPanel_->transform->parent()));
        const Vector4 a = inv * Vector4(lastUI_, 0, 1), b = inv * Vector4(ui, 0, 1);
        const Vector2 delta(b.x - a.x, b.y - a.y);
        scrollPanel_->Scroll(delta);
        // A smoothed speed, so that the release carries on at the finger's recent pace.
        if (realDt > 0.0f) scrollVelocity_ = scrollVelocity_ * 0.4f + (delta / realDt) * 0.6f;
      } else if (pressed_ && pressed_->activeInHierarchy()) {
        Send(pressed_, 3, true, ui);
      }
      lastUI_ = ui;
    }
  } else if (in->up()) {
    GameObject* was = pressed_;
    pressed_ = nullptr;
    const bool scrolled = scrolling_;
    // The panel goes on with scrollVelocity_ from the next call; a momentum of 0 stops it at the
    // release.
    if (scrolled && scrollPanel_ && scrollPanel_->momentum > 0.0f) coastPanel_ = scrollPanel_;
    scrolling_ = false;
    scrollPanel_ = nullptr;
    if (was && was->activeInHierarchy()) {
      // After a scroll the release has already been sent, when the scroll began.
      if (!scrolled) Send(was, 0, false, ui);
      // A click needs the release over the object that took the press; sliding off before letting
      // go cancels it.
      if (!scrolled && HitTestUI(ui) == was) Send(was, 1, true, ui);
    }
    // pressStartedOverUI stays set through the release frame, so the board ignores that release too.
    SetHovered(HitTestUI(ui));
  } else {
    // Cleared in the first pass with neither a press nor a release.
    pressStartedOverUI_ = false;
    // Pointer moving without a press (a mouse): hover follows it.
    if (ui != lastUI_) {
      lastUI_ = ui;
      SetHovered(HitTestUI(ui));
    }
  }
}
