/*
 * Turns the public fields of the widgets into quads for a UIDrawList, and turns presses, drags and
 * clicks into state changes and listener calls. Labels and sprites work when drawn: Fill() first
 * brings the cached layout or atlas index up to date, then adds quads. Anchors and toggles
 * register with the UISystem, which a toggle uses to find the rest of its group. A slider draws
 * nothing itself; it writes its value into a foreground widget and places a thumb. Since fields
 * can be set directly, cached results are compared with their inputs at each use.
 */
#include "engine/ui.h"
// The widgets: labels, sprites, anchors, buttons, toggles and sliders.

#include <algorithm>
#include <cmath>

#include "engine/UIAtlas.h"
#include "engine/input.h"

namespace {

// A component without a game object falls back to the current world. The result is null when there
// is no world, so callers test it.
UISystem* SystemOf(const Component* c) {
  World* w = c->gameObject ? c->gameObject->world() : World::Current();
  return w ? &w->System<UISystem>() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// UILabel

UILabel::UILabel() {
  // Zero means "no limit" to Refresh(): text is not wrapped, cut or shrunk along a side of length
  // zero.
  width = 0;
  height = 0;
}

void UILabel::SetText(std::string_view t) {
  // Setting the same text again costs one comparison and keeps the finished layout.
  if (t == text_) return;
  text_.assign(t.data(), t.size());
  dirty_ = true;
  Refresh();  // metrics only: keeps a self-sizing label's rectangle right for colliders and layout
}

// Rebuilds the wrapped text, the measured size and the glyph quads when an input differs from the
// copy kept by the last run. The accessors and Fill() call it first, because fontSize, width and
// the other fields can change without any setter being called.
void UILabel::Refresh() {
  // Width and height count as inputs only where this method does not write them itself.
  // ResizeFreely ignores both and ResizeHeight ignores the height, so a new layout input added
  // here needs a cached copy below as well.
  if (!dirty_ && cFontSize_ == fontSize && cStyle_ == fontStyle && cAlign_ == alignment && cOverflow_ == overflow &&
      cPivot_ == pivot && cSpacing_ == lineSpacing &&
      (overflow == UILabelOverflow::ResizeFreely ||
       (cWidth_ == width && (overflow == UILabelOverflow::ResizeHeight || cHeight_ == height))))
    return;
  FontAtlas& font = FontAtlas::Shared();
  // A font size of zero or less is laid out as size 1; Fill() applies the same floor.
  const float size = static_cast<float>(std::max(1, fontSize));
  const bool wraps = overflow == UILabelOverflow::ClampContent || overflow == UILabelOverflow::ResizeHeight;

  // Word wrapping at the rectangle's width.
  processed_.clear();
  if (wraps && width > 0) {
    size_t i = 0;
    // The test is <= so that text ending in a newline still gets its last, empty paragraph: "a\n"
    // stays "a\n". Empty text passes through once and leaves at the break.
    while (i <= text_.size()) {
      size_t nl = text_.find('\n', i);
      if (nl == std::string::npos) nl = text_.size();
      const std::string_view para(text_.data() + i, nl - i);
      // The two work strings are members so that their memory is reused from one layout to the
      // next.
      std::string& line = wrapLine_;
      std::string& trial = wrapTrial_;
      line.clear();
      size_t w = 0;
      // Greedy wrapping: each word is tried on the current line, and the line is closed when the
      // trial gets too wide. If "aaa" fits but "aaa bbb" does not, the result is "aaa\nbbb".
      while (w < para.size()) {
        size_t sp = para.find(' ', w);
        if (sp == std::string_view::npos) sp = para.size();
        const std::string_view word = para.substr(w, sp - w);
        trial.assign(line);
        if (!line.empty()) trial += ' ';
        trial.append(word);
        // The check needs a non-empty line, so a single word wider than the label stays whole on
        // its own line instead of producing empty lines.
        if (!line.empty() && font.LineWidth(trial, size, fontStyle) > width) {
          processed_ += line;
          processed_ += '\n';
          line.assign(word.data(), word.size());
        } else {
          // Swapping hands the accepted trial over without a copy; the old contents are
          // overwritten by the next assign.
          line.swap(trial);
        }
        w = sp + 1;
      }
      processed_ += line;
      if (nl >= text_.size()) break;
      processed_ += '\n';
      i = nl + 1;
    }
    if (overflow == UILabelOverflow::ClampContent && height > 0) {
      const float lh = font.LineHeight(size) * lineSpacing;
      // The first line needs ascent plus descent, each further one a full line step. With height
      // 50, ascent 16, descent 4 and a step of 24, (50 - 20) / 24 = 1.25 gives 1 + 1 = 2 lines.
      // The small addend keeps an exact fit from being rounded down, and one line is kept however
      // low the label is.
      const int maxLines =
          std::max(1, static_cast<int>(std::floor((height - font.Ascent(size) - font.Descent(size)) / lh + 1e-3f)) + 1);
      size_t pos = 0;
      // Walks to the newline that ends the last allowed line and stays on it, so the resize below
      // drops that newline too. For "a\nb\nc" and two lines, pos goes 1, 2, 3 and "a\nb" remains.
      // If the text runs out first, pos is npos and nothing is cut.
      for (int l = 0; l < maxLines && pos != std::string::npos; ++l) {
        pos = processed_.find('\n', pos);
        if (pos != std::string::npos && l < maxLines - 1) ++pos;
      }
      if (pos != std::string::npos) processed_.resize(pos);
    }
  } else {
    processed_ = text_;
  }

  Vector2 sz = font.Measure(processed_, size, fontStyle, lineSpacing);
  scale_ = 1.0f;
  if (overflow == UILabelOverflow::ShrinkContent && sz.x > 0 && sz.y > 0) {
    // The factor is capped at 1, so text is reduced but not enlarged. A 200 x 40 block in a 100 x
    // 30 label gets min(1, 0.5, 0.75) = 0.5 and prints at 100 x 20.
    const float k = std::min({1.0f, width > 0 ? width / sz.x : 1.0f, height > 0 ? height / sz.y : 1.0f});
    scale_ = k;
    sz *= k;
  }
  printed_ = sz;
  // The new size is stored before localRect() is called below, because the glyphs are placed
  // relative to that rectangle.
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
  // Automatic alignment follows the pivot: its horizontal fraction selects left below 0.25, right
  // above 0.75 and centre in between.
  if (a == UILabelAlignment::Automatic)
    a = po.x < 0.25f ? UILabelAlignment::Left : po.x > 0.75f ? UILabelAlignment::Right : UILabelAlignment::Center;
  const UIRect r = localRect();
  // x and align must change together: align says which part of a line sits at x, 0 for its left
  // end, 0.5 for its middle and 1 for its right end.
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
  // The ascent was taken at the unscaled size, so it is scaled here to match the Layout() call
  // below. With a block top of 20, an ascent of 16 and a scale of 0.5 the baseline is at 12.
  const float baseline = blockTop - font.Ascent(size) * scale_;
  quads_.clear();
  font.Layout(processed_, size * scale_, fontStyle, align, lineSpacing, quads_);
  for (GlyphQuad& q : quads_) {
    q.p0 += Vector2(x, baseline);
    q.p1 += Vector2(x, baseline);
  }

  // The copies are taken last, after width and height may have been rewritten, so they describe
  // the state that the quads were built for.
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

Vector2 UILabel::printedSize() {
  Refresh();
  return printed_;
}

const std::string& UILabel::processedText() {
  Refresh();
  return processed_;
}

// The effect quads go into the list before the text quads, and both use the same glyph rectangles
// from Refresh().
void UILabel::Fill(UIDrawList& out, const Color& c) {
  Refresh();
  if (quads_.empty()) return;
  const float size = static_cast<float>(std::max(1, fontSize)) * scale_;
  if (effect != UILabelEffect::None) {
    Color ec = effectColor;
    // The effect fades with the label: an effect alpha of 0.5 under a label alpha of 0.5 gives
    // 0.25.
    ec.a *= c.a;
    if (effect == UILabelEffect::Shadow) {
      // UI y runs up, so the sign is turned to make a positive effectDistance.y drop the shadow
      // downwards.
      const Vector2 d(effectDistance.x, -effectDistance.y);
      for (const GlyphQuad& q : quads_) out.AddQuad(q.p0 + d, q.p1 + d, q.uv0, q.uv1, ec, UIQuadKind::Text, 0.5f);
    } else {
      // An outline keeps the glyph quads and moves the edge threshold instead. It is computed from
      // the shrunken size, so it fits the glyphs as drawn.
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
  // A new name may warn once again if it is missing too.
  warned_ = false;
}

// Looks the name up again only when the name or the atlas generation has changed, and returns -1
// for an unknown picture. The warning is given once per name, and an empty name stays silent as a
// sprite without a picture.
int UISprite::Resolve() {
  const UIAtlas& atlas = UIAtlas::Shared();
  if (resolvedFor_ != spriteName_ || resolvedGeneration_ != atlas.generation()) {
    resolvedFor_ = spriteName_;
    resolvedGeneration_ = atlas.generation();
    index_ = atlas.IndexOf(spriteName_);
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
  // Without a picture the present size is kept.
  if (i < 0) return;
  const UISpriteData& d = UIAtlas::Shared().sprites()[static_cast<size_t>(i)];
  width = static_cast<float>(d.width);
  height = static_cast<float>(d.height);
}

// Adds the sprite's quads after cutting its rectangle to drawRegion. A Sliced sprite with borders
// and a Filled sprite return from their own branches; the rest reach the single quad at the end.
void UISprite::Fill(UIDrawList& out, const Color& c) {
  const int i = Resolve();
  if (i < 0) return;
  const UIAtlas& atlas = UIAtlas::Shared();
  const UISpriteData& d = atlas.sprites()[static_cast<size_t>(i)];
  const float iw = 1.0f / static_cast<float>(atlas.width()), ih = 1.0f / static_cast<float>(atlas.height());
  // Atlas rows run down; UI y runs up: v of the bottom edge is the larger one.
  const float u0 = static_cast<float>(d.x) * iw, u1 = static_cast<float>(d.x + d.width) * iw;
  const float vTop = static_cast<float>(d.y) * ih, vBottom = static_cast<float>(d.y + d.height) * ih;

  UIRect r = localRect();
  const UIRect full = r;
  // drawRegion holds fractions as left, bottom, right, top. With xMin -100, width 200 and a right
  // value of 0.25, the new xMax is -50.
  r.xMin = full.xMin + full.width() * drawRegion.x;
  r.yMin = full.yMin + full.height() * drawRegion.y;
  r.xMax = full.xMin + full.width() * drawRegion.z;
  r.yMax = full.yMin + full.height() * drawRegion.w;
  // An empty region, such as a slider at value 0 gives, draws nothing. This also keeps zero widths
  // and heights out of the divisions below.
  if (r.width() <= 0 || r.height() <= 0) return;

  if (type == UISpriteType::Sliced && d.hasBorder()) {
    // Borders keep their size; when the rectangle is smaller than both borders, they shrink together.
    float bl = static_cast<float>(d.borderLeft), br = static_cast<float>(d.borderRight);
    float bb = static_cast<float>(d.borderBottom), bt = static_cast<float>(d.borderTop);
    // Borders of 40 + 40 in a width of 60 get k = 0.75 and become 30 each, which leaves the middle
    // column empty.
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
    // The texture cuts use the full border sizes even when the drawn borders were shrunk, so
    // corners are squeezed and not cropped.
    const float us[4] = {u0, u0 + static_cast<float>(d.borderLeft) * iw, u1 - static_cast<float>(d.borderRight) * iw,
                         u1};
    // Listed from bottom to top to match ys, hence starting at vBottom.
    const float vs[4] = {vBottom, vBottom - static_cast<float>(d.borderBottom) * ih,
                         vTop + static_cast<float>(d.borderTop) * ih, vTop};
    for (int yi = 0; yi < 3; ++yi)
      for (int xi = 0; xi < 3; ++xi) {
        // Columns and rows without extent, from a zero border or shrunken borders, are skipped.
        if (xs[xi + 1] - xs[xi] <= 0 || ys[yi + 1] - ys[yi] <= 0) continue;
        out.AddQuad({xs[xi], ys[yi]}, {xs[xi + 1], ys[yi + 1]}, {us[xi], vs[yi]}, {us[xi + 1], vs[yi + 1]}, c,
                    UIQuadKind::Atlas);
      }
    return;
  }

  if (type == UISpriteType::Filled) {
    const float f = std::clamp(fillAmount, 0.0f, 1.0f);
    if (f <= 0.0f) return;
    // The rectangle and the texture range are cut by the same fraction, so the picture is
    // uncovered and not squeezed. At f = 0.25 a 200 wide sprite shows its left 50 units, or its
    // right 50 when inverted.
    if (fillDirection == UIFillDirection::Horizontal) {
      if (!invert)
        out.AddQuad({r.xMin, r.yMin}, {r.xMin + r.width() * f, r.yMax}, {u0, vBottom}, {u0 + (u1 - u0) * f, vTop}, c,
                    UIQuadKind::Atlas);
      else
        out.AddQuad({r.xMax - r.width() * f, r.yMin}, {r.xMax, r.yMax}, {u1 - (u1 - u0) * f, vBottom}, {u1, vTop}, c,
                    UIQuadKind::Atlas);
      return;
    }
    // Fills from the bottom up, or from the top down when inverted.
    if (fillDirection == UIFillDirection::Vertical) {
      if (!invert)
        out.AddQuad({r.xMin, r.yMin}, {r.xMax, r.yMin + r.height() * f}, {u0, vBottom},
                    {u1, vBottom + (vTop - vBottom) * f}, c, UIQuadKind::Atlas);
      else
        out.AddQuad({r.xMin, r.yMax - r.height() * f}, {r.xMax, r.yMax}, {u0, vTop - (vTop - vBottom) * f}, {u1, vTop},
                    c, UIQuadKind::Atlas);
      return;
    }
    // Radial: clockwise from 12 o'clock, one triangle per eighth of the turn.
    const Vector2 ctr = r.center();
    // Maps a point of the rectangle to the same relative place in the picture, so the triangles
    // show it undistorted.
    auto uvAt = [&](Vector2 p) {
      const float tx = (p.x - r.xMin) / r.width(), ty = (p.y - r.yMin) / r.height();
      return Vector2(u0 + (u1 - u0) * tx, vBottom + (vTop - vBottom) * ty);
    };
    auto edgePoint = [&](float turn) {
      // Point on the rectangle's edge at `turn` (0..1) clockwise from the top.
      const float a = turn * 6.2831853f;
      // Sine for x and cosine for y put turn 0 at the top and run clockwise: a turn of 0.25 gives
      // (1, 0), the right side.
      const Vector2 dir(std::sin(a), std::cos(a));
      const float hx = r.width() * 0.5f, hy = r.height() * 0.5f;
      // The ray is lengthened until it meets the nearer pair of sides; 1e9 takes a pair out when
      // the ray runs parallel to it. For half sizes 50 x 20 and a turn of 0.125, k is min(70.7,
      // 28.3) and the point is (20, 20) from the centre.
      const float k = std::min(std::abs(dir.x) > 1e-6f ? hx / std::abs(dir.x) : 1e9f,
                               std::abs(dir.y) > 1e-6f ? hy / std::abs(dir.y) : 1e9f);
      return ctr + dir * k;
    };
    const float amount = f;
    for (int s = 0; s < 8; ++s) {
      const float a0 = static_cast<float>(s) / 8.0f;
      if (a0 >= amount) break;
      // The last triangle is cut at the fill amount: 0.3 gives 0 to 0.125, 0.125 to 0.25 and 0.25
      // to 0.3.
      const float a1 = std::min(amount, static_cast<float>(s + 1) / 8.0f);
      // Inverting mirrors the range, so the fill runs counter-clockwise from the top, while t0
      // stays below t1 and the corner order is unchanged.
      const float t0 = invert ? 1.0f - a1 : a0, t1 = invert ? 1.0f - a0 : a1;
      const Vector2 pa = edgePoint(t0), pb = edgePoint(t1);
      // The last corner is repeated, which folds the quad into a triangle.
      const Vector2 p[4] = {ctr, pa, pb, pb};
      const Vector2 uv[4] = {uvAt(ctr), uvAt(pa), uvAt(pb), uvAt(pb)};
      out.AddQuad(p, uv, c, UIQuadKind::Atlas);
    }
    return;
  }

  // Simple (and sliced pictures without borders): the drawn region crops the picture too.
  const float tu0 = u0 + (u1 - u0) * drawRegion.x, tu1 = u0 + (u1 - u0) * drawRegion.z;
  const float tv0 = vBottom + (vTop - vBottom) * drawRegion.y, tv1 = vBottom + (vTop - vBottom) * drawRegion.w;
  // A Sliced picture without borders is stretched whole over the reduced rectangle, while the
  // other case uses the cropped coordinates.
  if (type == UISpriteType::Sliced)
    out.AddQuad({r.xMin, r.yMin}, {r.xMax, r.yMax}, {u0, vBottom}, {u1, vTop}, c, UIQuadKind::Atlas);
  else out.AddQuad({r.xMin, r.yMin}, {r.xMax, r.yMax}, {tu0, tv0}, {tu1, tv1}, c, UIQuadKind::Atlas);
}

// ---------------------------------------------------------------------------------------------------
// UIAnchor

const UIRoot* UIAnchor::Root() {
  const uint64_t v = transform->version();
  // No canvas yet is looked for again every time: set-up code may add it after the anchor.
  if (!root_ || v != rootFor_ || !transform->IsChildOf(rootAt_)) {
    root_ = UIRoot::Find(gameObject);
    rootAt_ = root_ ? root_->transform : nullptr;
    rootFor_ = v;
  }
  return root_;
}

// Places the object at a side of the screen, measured from the centre, and can size its widget to
// the screen.
void UIAnchor::Apply() {
  const UIRoot* root = Root();
  World* w = gameObject->world();
  // Without a root the screen counts as 1080 units wide: 540 x 960 pixels give a factor of 2 and a
  // size of 1080 x 1920.
  const float adj = root ? root->pixelSizeAdjustment() : 1080.0f / static_cast<float>(std::max(1, w->screenWidth()));
  const Vector2 size(static_cast<float>(w->screenWidth()) * adj, static_cast<float>(w->screenHeight()) * adj);
  const Vector2 o = UIPivotOffset(side);
  const Vector3 old = transform->localPosition();
  // For a side fraction of 1 on a 1080 wide screen, x is 0.5 * 1080 = 540 plus the offset. The old
  // z is kept.
  const Vector3 pos((o.x - 0.5f) * size.x + offset.x, (o.y - 0.5f) * size.y + offset.y, old.z);
  if (pos != old) {
    transform->SetLocalPosition(pos);
    rootFor_ = transform->version();  // moved itself: the canvas above is the same
  }
  // The margin is added on both sides, so 1080 with a margin of 10 becomes 1100.
  if (stretch)
    if (auto* widget = gameObject->GetComponent<UIWidget>())
      widget->SetDimensions(size.x + 2.0f * stretchMargin, size.y + 2.0f * stretchMargin);
}

void UIAnchor::OnEnable() { gameObject->world()->System<UISystem>().AddAnchor(this); }

void UIAnchor::OnDisable() {
  if (UISystem* s = gameObject->world()->GetSystem<UISystem>()) s->RemoveAnchor(this);
}

bool UIAnchor::coversScreen() const {
  // A negative margin leaves a strip of the screen uncovered, so it rules the anchor out.
  if (!stretch || stretchMargin < 0.0f || !isActiveAndEnabled()) return false;
  const auto* s = gameObject->GetComponent<UISprite>();
  return s && s->enabled() && s->type == UISpriteType::Simple && s->spriteName() == "white" && s->color.a >= 0.999f &&
         s->finalAlpha() >= 0.999f;
}

// ---------------------------------------------------------------------------------------------------
// UIBoxCollider, UIButton

UIRect UIBoxCollider::localRect() const {
  // One positive side is enough for the explicit size to be used; with neither set, the widget's
  // rectangle is taken and moved by center.
  if (size.x > 0 || size.y > 0)
    return {center.x - size.x * 0.5f, center.y - size.y * 0.5f, center.x + size.x * 0.5f, center.y + size.y * 0.5f};
  if (auto* w = gameObject->GetComponent<UIWidget>()) {
    // Called for its side effect: Refresh() updates width and height before localRect() is read.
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

// Returns the object's button, adding what is missing. The collider comes along because
// isEnabled() is false without one.
UIButton* UIButton::Get(GameObject* obj) {
  if (!obj) return nullptr;
  if (!obj->GetComponent<UIBoxCollider>()) obj->AddComponent<UIBoxCollider>();
  if (auto* b = obj->GetComponent<UIButton>()) return b;
  return obj->AddComponent<UIButton>();
}

int UIButton::AddOnClick(ClickHandler fn) {
  // Handles count up and are not reused by later listeners, so an old handle does not remove a
  // newer entry.
  const int id = nextId_++;
  listeners_.push_back({id, std::move(fn)});
  return id;
}

void UIButton::RemoveOnClick(int handle) {
  listeners_.erase(
      std::remove_if(listeners_.begin(), listeners_.end(), [&](const Listener& l) { return l.id == handle; }),
      listeners_.end());
}

void UIButton::ClearOnClick() { listeners_.clear(); }
int UIButton::listenerCount() const { return static_cast<int>(listeners_.size()); }

UIBoxCollider* UIButton::collider() const { return gameObject ? gameObject->GetComponent<UIBoxCollider>() : nullptr; }

bool UIButton::isEnabled() const {
  const UIBoxCollider* c = collider();
  return enabled() && c && c->enabled();
}

// Switches the collider and not the button component, so isEnabled() stays false if the component
// itself is off.
void UIButton::SetIsEnabled(bool e) {
  if (UIBoxCollider* c = collider()) c->SetEnabled(e);
  ApplyTint(e ? Color(1.0f) : disabledColor);
}

void UIButton::ApplyTint(const Color& c) {
  UIWidget* w = tweenTarget ? tweenTarget : (gameObject ? gameObject->GetComponent<UIWidget>() : nullptr);
  if (w) w->stateTint = c;
}

// Calls the listeners in the order they were added. It does not look at isEnabled(); OnUIClick()
// does that beforehand.
void UIButton::Click() {
  // A snapshot: listeners added or removed by a listener count from the next click.
  dispatch_.clear();
  dispatch_.insert(dispatch_.end(), listeners_.begin(), listeners_.end());
  for (size_t i = 0; i < dispatch_.size(); ++i)
    if (dispatch_[i].fn) dispatch_[i].fn(gameObject);
  dispatch_.clear();
}

void UIButton::OnUIPress(bool pressed) {
  // A disabled button ignores presses, which keeps disabledColor in place.
  if (!isEnabled()) return;
  ApplyTint(pressed ? pressedColor : Color(1.0f));
}
void UIButton::OnUIClick() {
  if (isEnabled()) Click();
}
void UIButton::OnUIHover(bool over) {
  if (!isEnabled()) return;
  ApplyTint(over ? hoverColor : Color(1.0f));
}
// Clears a hover or press tint that would otherwise remain, but keeps disabledColor if the
// collider is switched off.
void UIButton::OnDisable() {
  const UIBoxCollider* c = collider();
  ApplyTint(!c || c->enabled() ? Color(1.0f) : disabledColor);
}

// ---------------------------------------------------------------------------------------------------
// UIToggle

void UIToggle::Awake() {
  if (UISystem* s = SystemOf(this)) s->AddToggle(this);
  Show();
}

void UIToggle::OnDestroy() {
  if (auto* s = gameObject->world()->GetSystem<UISystem>()) s->RemoveToggle(this);
}

// A grouped toggle refuses to be switched off here unless optionCanBeNone, so clicking the chosen
// option changes nothing.
void UIToggle::SetValue(bool v) {
  if (group == 0 || v || optionCanBeNone) Set(v, true);
}

void UIToggle::Set(bool state, bool notify) {
  if (value_ == state) return;
  // The other toggles of the group go off first, with their listeners called, before this one
  // takes its new value. They go through Set() because SetValue() could refuse to switch them off.
  if (state && group != 0) {
    if (UISystem* s = SystemOf(this)) {
      const std::vector<UIToggle*>& all = s->toggles();
      for (size_t i = 0; i < all.size(); ++i)
        if (all[i] != this && all[i]->group == group && all[i]->value_) all[i]->Set(false, notify);
    }
  }
  value_ = state;
  Show();
  if (notify) {
    // Listeners run from a copy, so they may add or remove handlers; such changes count from the
    // next change of value.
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
  listeners_.erase(
      std::remove_if(listeners_.begin(), listeners_.end(), [&](const auto& l) { return l.first == handle; }),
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
  // Snaps to the nearest of the evenly spaced steps: with 5 steps, 0.3 * 4 = 1.2 rounds to 1 and
  // gives 0.25.
  if (numberOfSteps > 1)
    v = std::round(v * static_cast<float>(numberOfSteps - 1)) / static_cast<float>(numberOfSteps - 1);
  // An unchanged value calls no listeners, but the foreground and thumb are still brought up to
  // date.
  if (v == value_) {
    Apply();
    return;
  }
  value_ = v;
  Apply();
  std::vector<std::pair<int, ChangeHandler>> snapshot = listeners_;
  for (auto& l : snapshot)
    if (l.second) l.second(value_);
}

// A Filled sprite gets the value as its fill amount; any other widget gets it as drawRegion. At
// 0.25 from right to left the region is {0.75, 0, 1, 1}.
void UISlider::Apply() {
  UIWidget* fg = foregroundWidget;
  if (!fg) return;
  const float v = value_;
  auto* sprite = dynamic_cast<UISprite*>(fg);
  if (sprite && sprite->type == UISpriteType::Filled) {
    sprite->fillAmount = v;
    sprite->fillDirection = (direction == UISliderDirection::LeftToRight || direction == UISliderDirection::RightToLeft)
                                ? UIFillDirection::Horizontal
                                : UIFillDirection::Vertical;
    sprite->invert = direction == UISliderDirection::RightToLeft || direction == UISliderDirection::TopToBottom;
  } else {
    switch (direction) {
      case UISliderDirection::LeftToRight: fg->drawRegion = {0, 0, v, 1}; break;
      case UISliderDirection::RightToLeft: fg->drawRegion = {1 - v, 0, 1, 1}; break;
      case UISliderDirection::BottomToTop: fg->drawRegion = {0, 0, 1, v}; break;
      case UISliderDirection::TopToBottom: fg->drawRegion = {0, 1 - v, 1, 1}; break;
    }
  }
  if (thumb) {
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
    // The fourth component 1 makes this a point, so the translation in the matrix applies.
    const Vector4 q = toParent * Vector4(p, 0.0f, 1.0f);
    thumb->SetLocalPosition({q.x, q.y, thumb->localPosition().z});
  }
}

int UISlider::AddOnChange(ChangeHandler fn) {
  const int id = nextId_++;
  listeners_.emplace_back(id, std::move(fn));
  return id;
}

void UISlider::RemoveOnChange(int handle) {
  listeners_.erase(
      std::remove_if(listeners_.begin(), listeners_.end(), [&](const auto& l) { return l.first == handle; }),
      listeners_.end());
}

void UISlider::OnUIPress(bool pressed) {
  // A press is handled as a drag to the pointer's position, so the value jumps there at once.
  // Release does nothing.
  if (pressed) {
    if (UISystem* s = SystemOf(this)) {
      if (auto* in = gameObject->world()->GetSystem<InputSystem>()) OnUIDrag(s->ScreenToUI(in->position()));
    }
  }
}

// Brings the pointer into the foreground's own space and turns its place along the slider into a
// fraction. With xMin -100 and width 200, x = -50 gives 0.25, or 0.75 from right to left. Points
// beyond the ends are clamped in SetValue().
void UISlider::OnUIDrag(Vector2 ui) {
  if (!foregroundWidget) return;
  const Matrix4x4 inv = glm::inverse(UISystem::LocalToUI(foregroundWidget->transform));
  const Vector4 l = inv * Vector4(ui, 0.0f, 1.0f);
  const UIRect r = foregroundWidget->localRect();
  float v = 0;
  switch (direction) {
    // The lower limit on the length avoids a division by zero for a foreground without extent.
    case UISliderDirection::LeftToRight: v = (l.x - r.xMin) / std::max(1e-3f, r.width()); break;
    case UISliderDirection::RightToLeft: v = (r.xMax - l.x) / std::max(1e-3f, r.width()); break;
    case UISliderDirection::BottomToTop: v = (l.y - r.yMin) / std::max(1e-3f, r.height()); break;
    case UISliderDirection::TopToBottom: v = (r.yMax - l.y) / std::max(1e-3f, r.height()); break;
  }
  SetValue(v);
}
