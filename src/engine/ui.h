#pragma once
// The screen-space UI: widgets on a virtual canvas 1080 units wide, drawn over the 3D scene and hit by
// touches before the play field sees them.
//
// Coordinates. A UIRoot object holds the canvas; every widget is an object below it. UI space is the
// root's local space in virtual units: origin at the screen centre, x right, y up, the canvas
// 1080 wide and 1080 x screen height / screen width tall. One screen pixel is
// `UIRoot::pixelSizeAdjustment()` units. A widget's rectangle is width x height around its object's
// position, placed by its pivot; children follow their parents' transforms (position, scale).
//
// Drawing order: panels by depth, then widgets by depth within their panel, then parents before
// children and siblings in order. Alpha cascades: a widget or panel multiplies every widget below it.
//
// Touches. Only objects with an enabled UIBoxCollider take touches; the topmost collider (the same
// order as drawing) under the pointer gets them, also when it has no button (a dialog's dim
// background swallows touches that way). UISystem reads the world's InputSystem in the platform-events
// phase, before any Update, so components that handle the 3D world ask `UICamera::IsOverUI()` and
// ignore touches the UI took. A click is a press and a release on the same collider without a
// scroll in between.
//
//   UIButton::Get(btnYes)->AddOnClick([this](GameObject*) { OnYes(); });
//   label->SetText(PlayDatas::MinifyLong(lAllMoney));
//   twAlpha->PlayForward();                      // tweeners idle until played
//   tw->AddOnFinished("ScaleToZero", [this] { ScaleToZero(); });
//   tw->RemoveOnFinished("ScaleToZero");         // also from inside that very callback
//
// Headless runs keep every widget's data, layout and hit-testing; only the draw pass needs a display.
// Build UI objects inactive (or set fields before the object becomes active), because Awake runs as
// soon as a component is added to an active object.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/FontAtlas.h"
#include "engine/engine.h"
#include "engine/tween.h"

class UIPanel;
class UIWidget;
class UISystem;
class UIBoxCollider;
class UIDrawList;
class UIAnchor;

enum class UIPivot : uint8_t { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
/// Where the pivot sits in the rectangle: (0, 0) bottom left, (1, 1) top right.
Vector2 UIPivotOffset(UIPivot p);

/// An axis-aligned rectangle in UI units.
struct UIRect {
  float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  float width() const { return xMax - xMin; }
  float height() const { return yMax - yMin; }
  Vector2 center() const { return {(xMin + xMax) * 0.5f, (yMin + yMax) * 0.5f}; }
  bool Contains(Vector2 p) const { return p.x >= xMin && p.x <= xMax && p.y >= yMin && p.y <= yMax; }
  bool Overlaps(const UIRect& o) const { return xMin < o.xMax && o.xMin < xMax && yMin < o.yMax && o.yMin < yMax; }
  UIRect Intersect(const UIRect& o) const;
  static UIRect Everything();
};

// ---------------------------------------------------------------------------------------------------
// Root and panels

/// The canvas. Adding it makes sure the world has an InputSystem and a UISystem, in that order.
class UIRoot final : public Component {
 public:
  /// Virtual width of the canvas.
  int manualWidth = 1080;

  /// Virtual units per screen pixel: manualWidth / screen width.
  float pixelSizeAdjustment() const;
  /// The canvas size in virtual units.
  Vector2 virtualSize() const;
  /// Screen pixels (origin bottom left) to UI space, and back.
  Vector2 ScreenToUI(Vector2 screen) const;
  Vector2 UIToScreen(Vector2 ui) const;

  /// The adjustment of the root above `obj`, else of the world's first root, else 1080 / screen width.
  static float GetPixelSizeAdjustment(const GameObject* obj);
  /// The root above `obj`, or null.
  static UIRoot* Find(const GameObject* obj);

  void Awake() override;
  void OnDestroy() override;
};

enum class UIClipping : uint8_t { None, SoftClip };
enum class UIScrollMovement : uint8_t { None, Horizontal, Vertical, Free };

/// A group of widgets with its own depth and alpha that can cut its contents to a rectangle (with
/// soft edges) and let the player scroll them by dragging.
class UIPanel final : public Component {
 public:
  static constexpr uint32_t kKind = ComponentKind::kUIPanel;
  using KindOwner = UIPanel;
  UIPanel() { AddKind(kKind); }
  int depth = 0;
  UIClipping clipping = UIClipping::None;
  /// Clip rectangle in the panel's local space: centre x, centre y, width, height.
  Vector4 baseClipRegion{0.0f, 0.0f, 400.0f, 300.0f};
  /// Width of the fade at the left/right and bottom/top edges, in UI units (0: a hard edge).
  Vector2 clipSoftness{0.0f, 0.0f};
  /// Added to the clip centre; scrolling moves the panel one way and this the other way, so the
  /// clip rectangle stays put on the screen while the contents move.
  Vector2 clipOffset{0.0f, 0.0f};
  UIScrollMovement scroll = UIScrollMovement::None;
  /// UI units a press must travel before it becomes a scroll (and no longer a click).
  float dragThreshold = 24.0f;
  /// Momentum after a scroll: the share of the release speed kept over each 1/60 s of real time, so
  /// the contents coast to a stop (0: they stop with the finger). A new press stops them.
  float momentum = 0.0f;

  float alpha() const { return alpha_; }
  void SetAlpha(float a) { alpha_ = a; }
  /// Alpha times that of every enclosing widget and panel.
  float finalAlpha() const;
  bool hasClipping() const { return clipping != UIClipping::None; }
  /// baseClipRegion moved by clipOffset.
  Vector4 finalClipRegion() const;
  /// The clip rectangle in UI space (Everything() without clipping).
  UIRect clipRectInUI() const;
  /// Whether a UI-space point is inside the clip rectangle (always true without clipping).
  bool IsVisible(Vector2 uiPoint) const;

  /// Moves the contents by `delta` (panel-local units), kept within the contents' bounds.
  void Scroll(Vector2 delta);
  /// Back to where the panel was before the first scroll.
  void ResetScroll();
  /// Bounds of the widgets below the panel, in its local space.
  UIRect ContentBounds() const;

  /// The panel on `t` or on its nearest ancestor that has one; null if none.
  static UIPanel* Find(const Transform* t);

 private:
  float alpha_ = 1.0f;
  bool scrollOriginSet_ = false;
  Vector3 scrollOriginPos_{0.0f};
  Vector2 scrollOriginOffset_{0.0f};
};

// ---------------------------------------------------------------------------------------------------
// Widgets

/// Base of everything drawn. A plain UIWidget draws nothing; it sizes a rectangle (for colliders and
/// layout) and passes its colour's alpha down to its children.
class UIWidget : public Component {
 public:
  static constexpr uint32_t kKind = ComponentKind::kUIWidget;
  using KindOwner = UIWidget;
  UIWidget() { AddKind(kKind); }
  int depth = 0;
  UIPivot pivot = UIPivot::Center;
  float width = 100.0f, height = 100.0f;
  Color color{1.0f};
  /// Part of the rectangle drawn, as fractions (left, bottom, right, top); progress bars shrink it.
  Vector4 drawRegion{0.0f, 0.0f, 1.0f, 1.0f};
  /// Multiplies the colour when drawn. Buttons own it (hover, pressed), so game colours stay as set.
  Color stateTint{1.0f};

  float alpha() const { return color.a; }
  void SetAlpha(float a) { color.a = a; }
  void SetColor(const Color& c) { color = c; }
  void SetDimensions(float w, float h) {
    width = w;
    height = h;
  }
  /// The rectangle in the object's local space.
  UIRect localRect() const;
  /// The rectangle in UI space (bounding box of the transformed corners).
  UIRect uiRect() const;
  /// Alpha times that of every enclosing widget and panel.
  float finalAlpha() const;
  /// The panel that contains this widget (searching up the parents), or null.
  UIPanel* panel() const { return UIPanel::Find(transform); }

  /// Appends the widget's quads, in its local space; the draw list maps and clips them.
  virtual void Fill(UIDrawList& /*out*/, const Color& /*finalColor*/) {}

  void Awake() override;
};

enum class UILabelAlignment : uint8_t { Automatic, Left, Center, Right };
enum class UILabelEffect : uint8_t { None, Shadow, Outline };
enum class UILabelOverflow : uint8_t {
  ResizeFreely,   // the rectangle follows the text
  ShrinkContent,  // the text shrinks to fit the rectangle
  ClampContent,   // words wrap at the width; lines beyond the height are dropped
  ResizeHeight,   // words wrap at the width; the height follows the text
};

/// Text from the shared font atlas.
class UILabel final : public UIWidget {
 public:
  UILabel();
  /// The em size of the text in UI units.
  int fontSize = 40;
  FontStyle fontStyle = FontStyle::Regular;
  /// Automatic follows the pivot (left pivots align left ...).
  UILabelAlignment alignment = UILabelAlignment::Automatic;
  UILabelOverflow overflow = UILabelOverflow::ResizeFreely;
  UILabelEffect effect = UILabelEffect::None;
  Color effectColor{0.0f, 0.0f, 0.0f, 1.0f};
  /// Shadow offset (x right, y down) or outline thickness (x), UI units.
  Vector2 effectDistance{2.0f, 2.0f};
  float lineSpacing = 1.0f;

  const std::string& text() const { return text_; }
  void SetText(std::string_view t);
  /// Size the text takes at its current settings (after wrapping and shrinking).
  Vector2 printedSize();
  /// The text as laid out, with the line breaks wrapping added.
  const std::string& processedText();

  void Fill(UIDrawList& out, const Color& finalColor) override;

 private:
  void Refresh();
  std::string text_;
  std::string processed_;
  // The line being wrapped and the line with the next word tried on: kept, so that laying out a
  // text no longer than before allocates nothing.
  std::string wrapLine_, wrapTrial_;
  std::vector<GlyphQuad> quads_;
  float scale_ = 1.0f;
  Vector2 printed_{0.0f};
  // What the cached layout was made for.
  int cFontSize_ = -1;
  FontStyle cStyle_ = FontStyle::Regular;
  UILabelAlignment cAlign_ = UILabelAlignment::Automatic;
  UILabelOverflow cOverflow_ = UILabelOverflow::ResizeFreely;
  UIPivot cPivot_ = UIPivot::Center;
  float cWidth_ = -1, cHeight_ = -1, cSpacing_ = -1;
  bool dirty_ = true;
};

enum class UISpriteType : uint8_t { Simple, Sliced, Filled };
enum class UIFillDirection : uint8_t { Horizontal, Vertical, Radial360 };

/// A picture of the UI atlas (see UIAtlas.h for the names).
class UISprite final : public UIWidget {
 public:
  UISpriteType type = UISpriteType::Simple;
  UIFillDirection fillDirection = UIFillDirection::Horizontal;
  /// Filled sprites: the part shown, 0..1. Horizontal fills from the left (from the right when
  /// inverted), vertical from the bottom, radial clockwise from the top.
  float fillAmount = 1.0f;
  bool invert = false;

  const std::string& spriteName() const { return spriteName_; }
  /// An unknown name draws nothing and is logged once.
  void SetSpriteName(std::string_view name);
  /// Width and height of the picture in the atlas.
  void MakePixelPerfect();
  bool hasPicture();

  void Fill(UIDrawList& out, const Color& finalColor) override;

 private:
  int Resolve();
  std::string spriteName_;
  std::string resolvedFor_;
  int index_ = -1;
  int resolvedGeneration_ = 0;  // the atlas layout index_ belongs to
  bool warned_ = false;
};

/// Keeps its object at a side or corner of the canvas, whatever the screen's shape: every frame its
/// local position becomes that point of the canvas plus `offset` (so put it directly under the root,
/// or under an unmoved, unscaled child of it). With `stretch`, the widget on the object is sized to
/// the whole canvas plus `stretchMargin` on each side (dim backgrounds, covers).
class UIAnchor final : public Component {
 public:
  UIPivot side = UIPivot::Center;
  Vector2 offset{0.0f};
  bool stretch = false;
  float stretchMargin = 0.0f;

  /// Applies the anchor now (it also runs on every frame's LateUpdate).
  void Apply();
  /// A stretched, fully opaque plain "white" sprite: nothing behind it can be seen.
  bool coversScreen() const;
  void Awake() override { Apply(); }
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override { Apply(); }

 private:
  /// The canvas above, found again only when this transform or one above it changed (a new parent
  /// touches the transform), so the every-frame Apply walks no hierarchy.
  const UIRoot* Root();
  const UIRoot* root_ = nullptr;
  const Transform* rootAt_ = nullptr;
  uint64_t rootFor_ = 0;  // transform version the root was found at
};

// ---------------------------------------------------------------------------------------------------
// Touch handling

/// Marks an object as touchable. A zero size follows the rectangle of the widget on the same object.
/// Disable the component to make the object ignore touches.
class UIBoxCollider final : public Component {
 public:
  static constexpr uint32_t kKind = ComponentKind::kUIBoxCollider;
  using KindOwner = UIBoxCollider;
  UIBoxCollider() { AddKind(kKind); }
  Vector2 center{0.0f};
  Vector2 size{0.0f};
  /// The touchable rectangle in the object's local space.
  UIRect localRect() const;
};

/// What the UI system tells the receivers on a touched object.
enum class UIEvent : uint8_t {
  Press,  // the pointer went down on the object (flag true) or the press ended or became a scroll (false)
  Click,  // released over the object it pressed, without scrolling
  Hover,  // the pointer came over the object (flag true) or left it (false)
  Drag,   // the pointer moved while pressing the object
};

/// Components that take touches on their object derive from this. The UI system finds them on an
/// object by their kind bit, with no run-time type check per component per event.
class UIEventReceiver : public Component {
 public:
  static constexpr uint32_t kKind = ComponentKind::kUIEventReceiver;
  using KindOwner = UIEventReceiver;
  UIEventReceiver() { AddKind(kKind); }
  virtual void OnUIPress(bool /*pressed*/) {}
  virtual void OnUIClick() {}
  virtual void OnUIHover(bool /*over*/) {}
  /// While pressed: the pointer's UI position, each frame it moves.
  virtual void OnUIDrag(Vector2 /*uiPosition*/) {}
};

/// Click listeners and state colours.
class UIButton final : public UIEventReceiver {
 public:
  using ClickHandler = std::function<void(GameObject*)>;

  /// State tints applied to `tweenTarget` (default: the widget on this object).
  Color hoverColor{1.0f};
  Color pressedColor{0.82f, 0.82f, 0.82f, 1.0f};
  Color disabledColor{1.0f};
  UIWidget* tweenTarget = nullptr;

  /// The button on `obj`, adding it (and a collider, if missing) when there is none.
  static UIButton* Get(GameObject* obj);

  /// Listeners get the button's object. Returns a handle for RemoveOnClick. Listeners added or
  /// removed during a click take effect from the next click.
  int AddOnClick(ClickHandler fn);
  void RemoveOnClick(int handle);
  void ClearOnClick();
  int listenerCount() const;

  /// Enabled component with an enabled collider.
  bool isEnabled() const;
  /// Switches the collider (so the button ignores or takes touches) and the disabled tint.
  void SetIsEnabled(bool e);
  UIBoxCollider* collider() const;

  /// Runs the listeners as a click would.
  void Click();

  void OnUIPress(bool pressed) override;
  void OnUIClick() override;
  void OnUIHover(bool over) override;
  void OnDisable() override;

 private:
  void ApplyTint(const Color& c);
  struct Listener {
    int id;
    ClickHandler fn;
  };
  std::vector<Listener> listeners_;
  std::vector<Listener> dispatch_;
  int nextId_ = 1;
};

/// An on/off switch. Toggles of one non-zero group are exclusive (turning one on turns the others
/// off). A click flips it, except that a grouped toggle that is on stays on unless optionCanBeNone.
class UIToggle final : public UIEventReceiver {
 public:
  using ChangeHandler = std::function<void(UIToggle*)>;

  int group = 0;
  bool optionCanBeNone = false;
  /// Shown (alpha 1) while on, hidden (alpha 0) while off.
  UIWidget* activeSprite = nullptr;
  /// Activated while on, deactivated while off.
  GameObject* activeObject = nullptr;

  bool value() const { return value_; }
  /// The player's way: obeys the group rule above.
  void SetValue(bool v);
  /// The program's way: sets the state; notifies the listeners when it changes and `notify`.
  void Set(bool state, bool notify = true);

  int AddOnChange(ChangeHandler fn);
  void RemoveOnChange(int handle);

  void OnUIClick() override;
  void Awake() override;
  void OnDestroy() override;

 private:
  void Show();
  bool value_ = false;
  std::vector<std::pair<int, ChangeHandler>> listeners_;
  int nextId_ = 1;
};

enum class UISliderDirection : uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

/// A 0..1 bar: shows its value in `foregroundWidget` (the fill of a filled sprite, else the drawn
/// part of the widget) and, with a collider, lets the player drag it.
class UISlider final : public UIEventReceiver {
 public:
  using ChangeHandler = std::function<void(float)>;

  UIWidget* foregroundWidget = nullptr;
  /// Placed at the end of the filled part.
  Transform* thumb = nullptr;
  UISliderDirection direction = UISliderDirection::LeftToRight;
  /// 0: continuous; n > 1: the value snaps to n evenly spaced steps.
  int numberOfSteps = 0;

  float value() const { return value_; }
  void SetValue(float v);
  int AddOnChange(ChangeHandler fn);
  void RemoveOnChange(int handle);

  void OnUIPress(bool pressed) override;
  void OnUIDrag(Vector2 uiPosition) override;
  void Start() override { Apply(); }

 private:
  void Apply();
  float value_ = 1.0f;
  std::vector<std::pair<int, ChangeHandler>> listeners_;
  int nextId_ = 1;
};

/// What the UI knows about the pointer, for code that handles the 3D world.
struct UICamera {
  /// The pointer is over a touchable UI object of the current world (the dim background of an open
  /// dialog counts).
  static bool IsOverUI();
  /// The touchable UI object under the pointer, or null.
  static GameObject* hoveredObject();
  /// The touchable UI object under a screen point (pixels, origin bottom left), or null.
  static GameObject* HitTest(Vector2 screen);
  /// The current press began on a UI object (true until the release).
  static bool pressStartedOverUI();
};

// ---------------------------------------------------------------------------------------------------
// Tweeners

enum class UITweenStyle : uint8_t { Once, Loop, PingPong };

/// Base of the UI animations. A tweener idles until PlayForward/PlayReverse (it plays while its
/// component is enabled); a Once tweener disables itself at its end and then runs its finished
/// callbacks, which may restart it.
class UITweener : public Component {
 public:
  UITweener();

  UITweenStyle style = UITweenStyle::Once;
  Ease method = Ease::Linear;
  float duration = 1.0f;
  float delay = 0.0f;
  /// Real time (default), or scaled game time when false.
  bool ignoreTimeScale = true;

  /// The tweener whose finished callbacks are running, else null.
  static inline UITweener* current = nullptr;

  /// Linear progress 0..1 (before easing).
  float tweenFactor() const { return factor_; }
  /// +1 playing forwards, -1 backwards.
  int direction() const { return amountPerDelta_ < 0 ? -1 : 1; }
  bool isPlaying() const { return enabled(); }

  void PlayForward() { Play(true); }
  void PlayReverse() { Play(false); }
  void Play(bool forward);
  /// Back to the start of the current direction, with the start value applied at once; the delay
  /// is waited again.
  void ResetToBeginning();
  /// Jumps to `factor` (0..1) and applies it.
  void Sample(float factor, bool isFinished);

  /// Finished callbacks, each under a key; adding a key that is already there does nothing, and an
  /// empty key is anonymous (never equal to another). Removing works from inside a callback too.
  void AddOnFinished(std::string key, std::function<void()> fn);
  void RemoveOnFinished(std::string_view key);
  /// Replaces every callback by this one.
  void SetOnFinished(std::string key, std::function<void()> fn);
  void ClearOnFinished();
  bool HasOnFinished(std::string_view key) const;

  void Update() override;

 protected:
  /// Applies the eased value for `t`.
  virtual void OnUpdate(float t, bool isFinished) = 0;

 private:
  void Advance();
  void Finish();
  struct Callback {
    std::string key;
    std::function<void()> fn;
    bool removed = false;
  };
  float factor_ = 0.0f;
  float amountPerDelta_ = 1.0f;  // sign: direction
  bool started_ = false;
  double startTime_ = 0.0;
  uint64_t startFrame_ = 0;
  std::vector<Callback> onFinished_;
  std::vector<Callback> running_;
  std::vector<Callback> added_;
  bool dispatching_ = false;
};

/// The alpha of the widget (else the panel) on its object.
class TweenAlpha final : public UITweener {
 public:
  float from = 1.0f, to = 1.0f;
  float value() const;
  void SetValue(float v);
  static TweenAlpha* Begin(GameObject* obj, float duration, float alpha);

 protected:
  void OnUpdate(float t, bool) override;
};

/// The colour of the widget on its object.
class TweenColor final : public UITweener {
 public:
  Color from{1.0f}, to{1.0f};
  Color value() const;
  void SetValue(const Color& c);
  static TweenColor* Begin(GameObject* obj, float duration, const Color& color);

 protected:
  void OnUpdate(float t, bool) override;
};

/// Local scale of its object.
class TweenScale final : public UITweener {
 public:
  Vector3 from{1.0f}, to{1.0f};
  static TweenScale* Begin(GameObject* obj, float duration, const Vector3& scale);

 protected:
  void OnUpdate(float t, bool) override;
};

/// Local position of its object.
class TweenPosition final : public UITweener {
 public:
  Vector3 from{0.0f}, to{0.0f};
  static TweenPosition* Begin(GameObject* obj, float duration, const Vector3& pos);

 protected:
  void OnUpdate(float t, bool) override;
};

// ---------------------------------------------------------------------------------------------------
// Drawing

/// Which texture a quad samples and how.
enum class UIQuadKind : uint8_t { Atlas = 0, Text = 1 };

/// One corner of a quad, in UI units, ready for the GPU.
struct UIVertex {
  float x, y;  // UI space
  float u, v;  // texture coordinates
  float r, g, b, a;
  float kind;  // UIQuadKind
  float edge;  // text: distance value of the glyph's edge (0.5, lower for outlines)
  float clipMinX, clipMinY, clipMaxX, clipMaxY;
  float softX, softY;  // soft edge widths of the clip (0: hard)
};

/// Quads of the whole UI of a world, four vertices each (bottom left, bottom right, top right, top
/// left), in drawing order. Widgets add theirs in local space; the list maps them to UI space with
/// `matrix` and tags them with the current clip.
class UIDrawList {
 public:
  std::vector<UIVertex> vertices;
  /// The canvas size in UI units (x from -w/2 to w/2, y from -h/2 to h/2).
  Vector2 canvasSize{1080.0f, 1920.0f};

  void Clear() { vertices.clear(); }
  int quadCount() const { return static_cast<int>(vertices.size() / 4); }

  // Current state while a widget fills.
  Matrix4x4 matrix{1.0f};
  UIRect clip = UIRect::Everything();
  Vector2 softness{0.0f};

  /// An axis-aligned local rectangle p0 (bottom left) .. p1 (top right) with uv0 at p0 and uv1 at p1.
  void AddQuad(Vector2 p0, Vector2 p1, Vector2 uv0, Vector2 uv1, const Color& c, UIQuadKind kind, float edge = 0.5f);
  /// Any four local corners (counter-clockwise from bottom left; a repeated corner makes a triangle).
  void AddQuad(const Vector2 p[4], const Vector2 uv[4], const Color& c, UIQuadKind kind, float edge = 0.5f);
};

/// The per-world UI service: roots, touch dispatch, hit-testing, and the draw list for the renderer.
class UISystem final : public WorldSystem {
 public:
  void OnPlatformEvents(float realDt) override;
  void OnComponentDestroyed(Component* c) override;
  void OnObjectDestroyed(GameObject* obj) override;

  /// The topmost touchable object at a UI point, or null.
  GameObject* HitTestUI(Vector2 uiPoint) const;
  GameObject* HitTestScreen(Vector2 screen) const;
  GameObject* hoveredObject() const { return hovered_; }
  GameObject* pressedObject() const { return pressed_; }
  /// The panel still coasting after a scroll, or null.
  UIPanel* coastingPanel() const { return coastPanel_; }
  bool pressStartedOverUI() const { return pressStartedOverUI_; }

  /// Screen pixels to UI units of the world's first root (the canvas every root shares).
  float pixelSizeAdjustment() const;
  Vector2 ScreenToUI(Vector2 screen) const;
  /// A transform's local-to-UI-space matrix (its root's space); identity above no root.
  static Matrix4x4 LocalToUI(const Transform* t);

  /// Every visible widget of every root, in drawing order, for a screen of w x h pixels.
  void BuildDrawList(int screenW, int screenH, UIDrawList& out);

  const std::vector<UIRoot*>& roots() const { return roots_; }
  /// An active anchor covers the whole screen with an opaque widget, so the renderer may skip the
  /// 3D scene behind it (a full-screen menu).
  bool CoversScreen() const;
  const std::vector<UIToggle*>& toggles() const { return toggles_; }

  // Bookkeeping for the components themselves.
  void AddRoot(UIRoot* r);
  void RemoveRoot(UIRoot* r);
  void AddToggle(UIToggle* t);
  void RemoveToggle(UIToggle* t);
  void AddAnchor(UIAnchor* a);
  void RemoveAnchor(UIAnchor* a);

  /// The current world's system, or null.
  static UISystem* Current();

 private:
  struct DrawItem {
    UIWidget* widget;
    int panelDepth;
    int panelOrder;
    int widgetDepth;
    int order;
    Matrix4x4 matrix;
    UIRect clip;
    Vector2 softness;
    float alpha;
  };
  struct Hit {
    GameObject* obj = nullptr;
    int panelDepth = 0, panelOrder = 0, widgetDepth = 0, order = 0;
  };
  struct Walk;
  void Traverse(Transform* t, const Matrix4x4& parent, float alpha, int panelDepth, int panelOrder, const UIRect& clip,
                Vector2 soft, Walk& w) const;
  void SetHovered(GameObject* obj);
  void Send(GameObject* obj, UIEvent what, bool flag, Vector2 pos);

  std::vector<UIRoot*> roots_;
  std::vector<UIToggle*> toggles_;
  std::vector<UIAnchor*> anchors_;
  std::vector<DrawItem> items_;
  GameObject* hovered_ = nullptr;
  GameObject* pressed_ = nullptr;
  UIPanel* scrollPanel_ = nullptr;
  bool scrolling_ = false;
  /// Scroll speed of the current drag (panel-parent units per real second), and the coasting panel.
  Vector2 scrollVelocity_{0.0f};
  UIPanel* coastPanel_ = nullptr;
  bool pressStartedOverUI_ = false;
  Vector2 pressUI_{0.0f}, lastUI_{0.0f};
};
