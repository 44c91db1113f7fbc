/*
 * Checks the UI toolkit from the outside, through simulated touches on a canvas and through the
 * quads it would draw. The input tests build widgets in a UIWorld, send taps or drags in canvas
 * units, and compare the counters or event logs that listeners filled. The drawing tests have the
 * world's UISystem build a UIDrawList and read its vertices, four to a quad, in drawing order. The
 * font atlas and the picture atlas are shared state that outlives a test, so a test that looks for
 * particular pictures calls UIAtlas::UsePictures before it asks for them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/UITestWorld.h"
#include "engine/FontAtlas.h"
#include "engine/UIAtlas.h"
#include "engine/ui.h"
#include "support/HeapCount.h"
#include "support/LogCapture.h"

using uitest::UIWorld;

// ---- coordinates ---------------------------------------------------------------------------------

TEST(UIRoot, CanvasIs1080WideWhateverTheScreen) {
  // Width alone sets the scale, and the height follows from it. For 720 x 1520 the adjustment is
  // 1080 / 720 = 1.5 units per pixel, so the virtual height is 1520 * 1.5 = 2280, while the
  // virtual width stays 1080.
  struct Case {
    int w, h;
    float adj, virtualH;
  };
  for (const Case c :
       {Case{1080, 1920, 1.0f, 1920.0f}, Case{540, 960, 2.0f, 1920.0f}, Case{720, 1520, 1.5f, 2280.0f}}) {
    UIWorld u(c.w, c.h);
    SCOPED_TRACE(c.w);
    EXPECT_FLOAT_EQ(u.root->pixelSizeAdjustment(), c.adj);
    EXPECT_FLOAT_EQ(u.root->virtualSize().x, 1080.0f);
    EXPECT_FLOAT_EQ(u.root->virtualSize().y, c.virtualH);
    // The screen centre is the UI origin; the top right corner is (540, H/2).
    const Vector2 tr = u.root->ScreenToUI({static_cast<float>(c.w), static_cast<float>(c.h)});
    EXPECT_FLOAT_EQ(tr.x, 540.0f);
    EXPECT_FLOAT_EQ(tr.y, c.virtualH / 2.0f);
    EXPECT_FLOAT_EQ(UIRoot::GetPixelSizeAdjustment(u.root->gameObject), c.adj);
  }
}

// The label is added before the sprite and both are widgets, so a lookup by the family type must
// return the label. A lookup by UISprite has to test more than the family bit, or it would hand
// back that label as a sprite.
TEST(UIComponents, FamiliesAreFoundByTheirBitAndTheirSubclassesOnlyByTheirOwnType) {
  UIWorld u(1080, 1920);
  GameObject* g = u.world->CreateGameObject("mixed", u.rootT());
  auto* collider = g->AddComponent<UIBoxCollider>();
  auto* label = g->AddComponent<UILabel>();
  auto* sprite = g->AddComponent<UISprite>();
  EXPECT_EQ(g->GetComponent<UIWidget>(), label) << "the first widget, whatever its kind";
  EXPECT_EQ(g->GetComponent<UILabel>(), label);
  EXPECT_EQ(g->GetComponent<UISprite>(), sprite) << "a label is no sprite";
  EXPECT_EQ(g->GetComponent<UIBoxCollider>(), collider);
  EXPECT_EQ(g->GetComponent<UIPanel>(), nullptr);
  std::vector<UIWidget*> widgets;
  g->GetComponents(widgets);
  // The list form returns the whole family in the order the components were added, and leaves out
  // the collider.
  EXPECT_EQ(widgets, (std::vector<UIWidget*>{label, sprite}));
  GameObject* plain = u.world->CreateGameObject("plain", u.rootT());
  auto* panel = plain->AddComponent<UIPanel>();
  EXPECT_EQ(plain->GetComponent<UIPanel>(), panel);
  EXPECT_EQ(plain->GetComponent<UIWidget>(), nullptr);
  EXPECT_EQ(plain->GetComponent<UILabel>(), nullptr);
  EXPECT_EQ(plain->GetComponent<UIBoxCollider>(), nullptr);
  // Not on any object yet: the bit comes with the constructor.
  UILabel loose;
  EXPECT_EQ(GameObject::As<UIWidget>(&loose), &loose);
  EXPECT_EQ(GameObject::As<UISprite>(&loose), nullptr);
  EXPECT_EQ(GameObject::As<UILabel>(&loose), &loose);
}

// With the default canvas 1080 units wide and the origin at its centre, the right edge is at 540.
// The second canvas has manualWidth 2160 and so its right edge at 1080, which makes x alone enough
// to tell which canvas the anchor is following.
TEST(UIAnchor, FollowsTheCanvasItHangsUnder) {
  UIWorld u(1080, 1920);
  GameObject* g = u.world->CreateGameObject("corner", u.rootT());
  auto* a = g->AddComponent<UIAnchor>();
  a->side = UIPivot::TopRight;
  u.Frames();
  EXPECT_FLOAT_EQ(g->transform()->localPosition().x, 540.0f);
  // A second canvas, twice as wide in virtual units.
  GameObject* wide = u.world->CreateGameObject("Wide Root");
  wide->AddComponent<UIRoot>()->manualWidth = 2160;
  g->transform()->SetParent(wide->transform(), false);
  u.Frames();
  EXPECT_FLOAT_EQ(g->transform()->localPosition().x, 1080.0f);
  // Re-parented through an object in between: still that canvas.
  GameObject* mid = u.world->CreateGameObject("mid", u.rootT());
  g->transform()->SetParent(mid->transform(), false);
  u.Frames();
  EXPECT_FLOAT_EQ(g->transform()->localPosition().x, 540.0f);
  // Here the anchor's own parent stays the same and the canvas changes one level higher up. An
  // anchor that looked for its canvas again only when its direct parent changed would stay at 540.
  mid->transform()->SetParent(wide->transform(), false);
  u.Frames();
  EXPECT_FLOAT_EQ(g->transform()->localPosition().x, 1080.0f);
  // Moved by hand: the next frame puts it back.
  g->transform()->SetLocalPosition(Vector3(0.0f));
  u.Frames();
  EXPECT_FLOAT_EQ(g->transform()->localPosition().x, 1080.0f);
}

// ---- clicks --------------------------------------------------------------------------------------

TEST(UIClick, TapOnButtonRunsListenersWithItsObject) {
  UIWorld u(540, 960);  // half-size screen: UI units are two pixels each
  GameObject* got = nullptr;
  int clicks = 0;
  // The button covers x 100 to 300 and y -350 to -250. One pixel spans two units on this screen,
  // so the taps 5 units inside or outside an edge are 2.5 pixels from it, and an error in the
  // scale or in the direction of y would change the count.
  UIButton* b = u.Button("Btn", {200, -300}, {200, 100}, &clicks);
  b->AddOnClick([&](GameObject* g) { got = g; });
  // Inside near each corner, then outside just past each edge.
  for (Vector2 p : {Vector2(105, -345), Vector2(295, -255), Vector2(200, -300)}) u.Tap(p);
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(got, b->gameObject);
  for (Vector2 p : {Vector2(95, -300), Vector2(305, -300), Vector2(200, -245), Vector2(200, -355)}) u.Tap(p);
  EXPECT_EQ(clicks, 3);
}

// A receiver the engine does not know, beside an object's other components: it gets every event of
// its object in order, and nothing while disabled.
class EventLog : public UIEventReceiver {
 public:
  std::vector<std::string> seen;
  void OnUIPress(bool pressed) override { seen.push_back(pressed ? "press" : "lift"); }
  void OnUIClick() override { seen.push_back("click"); }
  void OnUIHover(bool over) override { seen.push_back(over ? "over" : "out"); }
  // Repeated drags are folded into one entry, so the expected lists do not depend on how many
  // frames a drag takes.
  void OnUIDrag(Vector2) override {
    if (seen.empty() || seen.back() != "drag") seen.push_back("drag");
  }
};

// The target reaches 150 units from the centre, so a drag to x = 400 ends outside it. The first
// tap leaves the pointer resting on the target, without an "out", which is why the second list
// starts with "press" and has no new "over". The lift is reported before the hover leaves.
TEST(UIEvents, ReachEveryEnabledReceiverOnTheObjectInOrder) {
  UIWorld u;
  UISprite* s = u.Sprite("Target", {0, 0}, {300, 300});
  s->gameObject->AddComponent<UIBoxCollider>();
  auto* log = s->gameObject->AddComponent<EventLog>();
  auto* off = s->gameObject->AddComponent<EventLog>();
  off->SetEnabled(false);
  u.Tap({0, 0});
  EXPECT_EQ(log->seen, (std::vector<std::string>{"over", "press", "lift", "click"}));
  log->seen.clear();
  // Pressed, dragged within, released outside: no click, and the hover follows the pointer out.
  u.Drag({0, 0}, {400, 0});
  EXPECT_EQ(log->seen, (std::vector<std::string>{"press", "drag", "lift", "out"}));
  EXPECT_TRUE(off->seen.empty());
  EXPECT_EQ(GameObject::As<UIEventReceiver>(log), log);
  EXPECT_EQ(GameObject::As<UIEventReceiver>(s), nullptr);
}

// A click needs the press and the release on the same object. The drag starts on A (x -300 to
// -100) and ends on B (x 100 to 300), so neither counts it. What the finger crosses in between
// does not matter, as the second gesture shows by visiting B and returning to A.
TEST(UIClick, ReleaseAwayFromThePressedButtonIsNoClick) {
  UIWorld u;
  int a = 0, b = 0;
  u.Button("A", {-200, 0}, {200, 200}, &a);
  u.Button("B", {200, 0}, {200, 200}, &b);
  u.Drag({-200, 0}, {200, 0});
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  // Wandering off and back before the release is still a click.
  u.touches.Press(u.Screen({-200, 0}));
  u.touches.Move(u.Screen({200, 0}));
  u.touches.Move(u.Screen({-190, 10}));
  u.touches.Release(u.Screen({-190, 10}));
  u.Settle();
  EXPECT_EQ(a, 1);
}

TEST(UIClick, TopmostColliderTakesTheTouch) {
  UIWorld u;
  int low = 0, high = 0;
  u.Button("Low", {0, 0}, {300, 300}, &low, 1);
  u.Button("High", {50, 0}, {300, 300}, &high, 2);
  // Low covers x -150 to 150 and High covers x -100 to 200, so x = 0 lies in both and x = -120 in
  // Low alone.
  u.Tap({0, 0});  // both overlap here
  EXPECT_EQ(high, 1);
  EXPECT_EQ(low, 0);
  u.Tap({-120, 0});  // only the lower one
  EXPECT_EQ(low, 1);

  // A dim layer with a collider and nothing else swallows touches to what lies under it, in a panel
  // drawn above.
  GameObject* dialog = u.world->CreateGameObject("Dialog", u.rootT());
  // The dim sprite has widget depth 0, below Low's depth of 1, and still wins the touch, because
  // the depth of the panel is compared before the depth of the widget.
  dialog->AddComponent<UIPanel>()->depth = 10;
  UISprite* dim = u.Sprite("Dim", {0, 0}, {1080, 1920}, 0, dialog->transform());
  dim->gameObject->AddComponent<UIBoxCollider>();
  u.Tap({-120, 0});
  EXPECT_EQ(low, 1);
  EXPECT_EQ(UICamera::HitTest(u.Screen({-120, 0})), dim->gameObject);
  // Deactivating the dialog takes its collider out of the hit test with it, so the same point
  // reaches Low again.
  dialog->SetActive(false);
  u.Tap({-120, 0});
  EXPECT_EQ(low, 2);
}

TEST(UIClick, DisabledColliderAndInactiveButtonsIgnoreTouches) {
  UIWorld u;
  int clicks = 0;
  UIButton* b = u.Button("Btn", {0, 0}, {200, 200}, &clicks);
  b->SetIsEnabled(false);
  EXPECT_FALSE(b->isEnabled());
  u.Tap({0, 0});
  EXPECT_EQ(clicks, 0);
  // A disabled button also stops counting as UI under the pointer, so the game may treat that
  // touch as its own.
  EXPECT_FALSE(UICamera::IsOverUI());
  b->SetIsEnabled(true);
  u.Tap({0, 0});
  EXPECT_EQ(clicks, 1);
  b->collider()->SetEnabled(false);  // the way game code greys a button
  u.Tap({0, 0});
  EXPECT_EQ(clicks, 1);
  // The collider is switched on again first, so that the last tap is refused because of the
  // inactive object and nothing else.
  b->collider()->SetEnabled(true);
  b->gameObject->SetActive(false);
  u.Tap({0, 0});
  EXPECT_EQ(clicks, 1);
}

// A click runs the listeners that were registered when it began. In the first tap "first" removes
// itself and adds "late", yet "second" still runs and "late" does not. The second tap then runs
// "second" and "late", and with "second" removed one listener is left.
TEST(UIClick, ListenersAddedOrRemovedDuringAClickCountFromTheNext) {
  UIWorld u;
  std::vector<std::string> log;
  UIButton* b = u.Button("Btn", {0, 0}, {200, 200}, nullptr);
  int second = 0;
  // The lambda captures first by reference inside its own initialiser. That works because the
  // value is read at the tap, long after AddOnClick has returned the id. The callback goes on
  // using its captures after it has removed itself, so the button must keep the callable alive
  // until the call ends.
  int first = b->AddOnClick([&](GameObject*) {
    log.push_back("first");
    b->RemoveOnClick(first);
    b->AddOnClick([&](GameObject*) { log.push_back("late"); });
  });
  second = b->AddOnClick([&](GameObject*) { log.push_back("second"); });
  u.Tap({0, 0});
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
  u.Tap({0, 0});
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "second", "late"}));
  b->RemoveOnClick(second);
  EXPECT_EQ(b->listenerCount(), 1);
}

TEST(UIClick, ButtonPressedTintDoesNotTouchTheGameColour) {
  UIWorld u;
  UIButton* b = u.Button("Btn", {0, 0}, {200, 200}, nullptr);
  auto* w = b->gameObject->GetComponent<UIWidget>();
  // The game's colour and the button's feedback live in two separate fields. A press changes
  // stateTint and the release sets it back to white, so a colour the game sets, before or during
  // the press, needs no saving and restoring.
  w->color = Color(1, 0, 0, 1);
  u.touches.Press(u.Screen({0, 0}));
  u.Frames(1);
  EXPECT_EQ(w->stateTint, b->pressedColor);
  u.touches.Release(u.Screen({0, 0}));
  u.Frames(1);
  EXPECT_EQ(w->stateTint, Color(1.0f));
  EXPECT_EQ(w->color, Color(1, 0, 0, 1));
}

TEST(UICamera, TellsTheWorldWhatIsUnderThePointer) {
  UIWorld u;
  UIButton* b = u.Button("Btn", {0, 500}, {200, 200}, nullptr);
  // What the board would do: look at each frame whether the touch is the UI's.
  struct Probe : Component {
    std::vector<bool> over, started;
    // It records on the frames of a press or a release, so each gesture adds two entries and the
    // three gestures below give six.
    void Update() override {
      if (Input::GetMouseButtonDown(0) || Input::GetMouseButtonUp(0)) {
        over.push_back(UICamera::IsOverUI());
        started.push_back(UICamera::pressStartedOverUI());
      }
    }
  };
  auto* probe = u.world->CreateGameObject("Probe")->AddComponent<Probe>();
  u.Frames(1);
  u.Tap({0, 500});
  u.Drag({0, 500}, {0, -500});  // begins on the button, ends on the open board
  u.Tap({0, -500});
  // The two lists differ in the fourth entry, the release of the drag. The pointer is then over
  // the open board, so IsOverUI is false, but pressStartedOverUI stays true until the next press.
  // A board that asked only the first question would take the end of this drag for a touch of its
  // own.
  EXPECT_EQ(probe->over, (std::vector<bool>{true, true, true, false, false, false}));
  EXPECT_EQ(probe->started, (std::vector<bool>{true, true, true, true, false, false}));
  EXPECT_EQ(UICamera::HitTest(u.Screen({0, 500})), b->gameObject);
  EXPECT_EQ(UICamera::HitTest(u.Screen({0, -500})), nullptr);
}

// ---- panels --------------------------------------------------------------------------------------

TEST(UIPanel, ClippedContentsTakeTouchesOnlyInsideTheWindow) {
  // The window reaches from y = -150 to 150 and the second button from 100 to 200, so its upper
  // half is cut off. The tap at 180 hits the button's rectangle but not the window and must be
  // lost; the tap at 120 is inside both.
  UIWorld u;
  GameObject* list = u.world->CreateGameObject("List", u.rootT());
  auto* panel = list->AddComponent<UIPanel>();
  panel->clipping = UIClipping::SoftClip;
  panel->baseClipRegion = {0, 0, 400, 300};
  int inside = 0, cut = 0;
  u.Button("Inside", {0, 0}, {300, 100}, &inside, 0, list->transform());
  UIButton* half = u.Button("Half", {0, 150}, {300, 100}, &cut, 0, list->transform());
  (void)half;
  u.Tap({0, 0});
  u.Tap({0, 180});  // on the button, but above the window
  u.Tap({0, 120});  // the visible half of it
  EXPECT_EQ(inside, 1);
  EXPECT_EQ(cut, 1);
  EXPECT_TRUE(panel->IsVisible({0, 149}));
  EXPECT_FALSE(panel->IsVisible({0, 151}));
}

// The rows fill y = 150 down to -850, which is 1000 units under a window of 300, so the list can
// move between 0 and 1000 - 300 = 700. The drags of 2000 and -3000 go far past both limits to show
// that the position is clamped there.
TEST(UIPanel, DraggingScrollsWithinTheContentsAndIsNoClick) {
  UIWorld u;
  GameObject* list = u.world->CreateGameObject("List", u.rootT());
  auto* panel = list->AddComponent<UIPanel>();
  panel->clipping = UIClipping::SoftClip;
  panel->baseClipRegion = {0, 0, 400, 300};
  panel->scroll = UIScrollMovement::Vertical;
  // Ten rows of 100 from y = 100 down to y = -800: the window shows the top three.
  std::vector<int> clicks(10, 0);
  for (int i = 0; i < 10; ++i)
    u.Button("Row" + std::to_string(i), {0, 100.0f - 100.0f * static_cast<float>(i)}, {380, 100},
             &clicks[static_cast<size_t>(i)], 0, list->transform());
  u.Drag({0, 0}, {0, 200}, 10);  // the contents move up by 200
  EXPECT_EQ(std::count(clicks.begin(), clicks.end(), 0), 10);
  EXPECT_NEAR(list->transform()->localPosition().y, 200.0f, 1e-3f);
  // The clip offset moves by the opposite amount, so the window stays where it is on the screen
  // while the list's transform carries the rows past it.
  EXPECT_NEAR(panel->clipOffset.y, -200.0f, 1e-3f);
  u.Tap({0, 0});
  EXPECT_EQ(clicks[3], 1);  // row 3 now sits at the window's centre
  // Far beyond the end: the last row stops at the window's bottom.
  u.Drag({0, 0}, {0, 2000}, 10);
  EXPECT_NEAR(list->transform()->localPosition().y, 700.0f, 1e-3f);
  u.Tap({0, -100});
  EXPECT_EQ(clicks[9], 1);
  // And back past the start: the first row's top meets the window's top.
  u.Drag({0, 0}, {0, -3000}, 10);
  EXPECT_NEAR(list->transform()->localPosition().y, 0.0f, 1e-3f);
}

// The alphas multiply along the hierarchy, through the panel as well as through a parent widget:
// 0.5 * 0.5 = 0.25 for the frame and 0.25 * 0.5 = 0.125 for the icon. The icon has the higher
// depth, so the frame is quad 0 and the icon's first vertex is number 4.
TEST(UIPanel, AlphaCascadesToEveryWidgetBelow) {
  UIWorld u;
  GameObject* dialog = u.world->CreateGameObject("Dialog", u.rootT());
  auto* panel = dialog->AddComponent<UIPanel>();
  panel->SetAlpha(0.5f);
  UISprite* frame = u.Sprite("Frame", {0, 0}, {100, 100}, 0, dialog->transform());
  frame->SetAlpha(0.5f);
  UISprite* icon = u.Sprite("Icon", {0, 0}, {50, 50}, 1, frame->transform);
  icon->SetAlpha(0.5f);
  EXPECT_FLOAT_EQ(icon->finalAlpha(), 0.125f);
  UIDrawList list;
  u.world->GetSystem<UISystem>()->BuildDrawList(1080, 1920, list);
  ASSERT_EQ(list.quadCount(), 2);
  EXPECT_FLOAT_EQ(list.vertices[0].a, 0.25f);   // the frame
  EXPECT_FLOAT_EQ(list.vertices[4].a, 0.125f);  // the icon inside it
}

// ---- drawing -------------------------------------------------------------------------------------

TEST(UIDraw, PanelsThenDepthThenHierarchyDecideTheOrder) {
  // A has the highest widget depth but sits in the root panel, so B, with depth 0 in the panel of
  // depth 5, is still drawn after it. Inside the root panel C at depth 3 comes before A at depth
  // 100, which gives the order C, A, B.
  UIWorld u;
  GameObject* top = u.world->CreateGameObject("Top", u.rootT());
  top->AddComponent<UIPanel>()->depth = 5;
  UISprite* a = u.Sprite("A", {-300, 0}, {10, 10}, 100);               // root panel, high depth
  UISprite* b = u.Sprite("B", {0, 0}, {10, 10}, 0, top->transform());  // higher panel, low depth
  UISprite* c = u.Sprite("C", {300, 0}, {10, 10}, 3);
  UIDrawList list;
  u.world->GetSystem<UISystem>()->BuildDrawList(1080, 1920, list);
  ASSERT_EQ(list.quadCount(), 3);
  // The first vertex of a quad is on its left edge, and the sprites are 10 wide, so adding 5 gives
  // the centre. The three sprites have different x positions, which is how a quad is matched to
  // its sprite.
  auto xOf = [&](int q) { return list.vertices[static_cast<size_t>(q * 4)].x + 5.0f; };
  EXPECT_FLOAT_EQ(xOf(0), c->transform->localPosition().x);
  EXPECT_FLOAT_EQ(xOf(1), a->transform->localPosition().x);
  EXPECT_FLOAT_EQ(xOf(2), b->transform->localPosition().x);
}

/// Pictures for the atlas tests, made of the canvas's shapes.
std::vector<UIPicture> TestPictures() {
  // The two numbers after the name are the size in texels, and the next four are the borders, from
  // the left one (20) to the bottom one (6). The shape functions are negative inside a shape. Both
  // shapes stop one texel short of the picture's sides, so the corners stay transparent.
  return {{"sliced", 64, 48, 20, 12, 10, 6,
           [](UICanvas& c) {
             c.Fill([](UIVec2 p) { return uisdf::Box(p, UIVec2(32, 24), UIVec2(31, 23), 8); }, Color(1));
           }},
          {"dot", 16, 16, 0, 0, 0, 0,
           [](UICanvas& c) { c.Fill([](UIVec2 p) { return uisdf::Circle(p, UIVec2(8), 7); }, Color(1)); }}};
}

// It reuses the name "dot" at twice the size and has no "sliced", so a lookup shows at once which
// of the two sources the atlas was built from.
std::vector<UIPicture> OtherPictures() {
  return {{"dot", 32, 32, 0, 0, 0, 0,
           [](UICanvas& c) { c.Fill([](UIVec2 p) { return uisdf::Circle(p, UIVec2(16), 15); }, Color(1)); }}};
}

TEST(UIDraw, SlicedSpriteKeepsItsBordersAndFilledSpriteShowsItsPart) {
  UIWorld u;
  UIAtlas::UsePictures(&TestPictures);
  const UISpriteData* pic = UIAtlas::Shared().GetSprite("sliced");
  ASSERT_NE(pic, nullptr);
  ASSERT_TRUE(pic->hasBorder());
  UISprite* s = u.Sprite("Sliced", {0, 0}, {400, 200}, 0);
  s->SetSpriteName("sliced");
  s->type = UISpriteType::Sliced;
  UIDrawList list;
  u.world->GetSystem<UISystem>()->BuildDrawList(1080, 1920, list);
  // Borders on four sides cut the sprite into three columns and three rows, hence nine quads.
  // Index 4 * 8 + 2 is the third vertex of the ninth quad, on the far side of a sprite 400 wide
  // and centred on 0, so x is 200.
  ASSERT_EQ(list.quadCount(), 9);
  EXPECT_FLOAT_EQ(list.vertices[1].x - list.vertices[0].x,
                  static_cast<float>(pic->borderLeft));  // corner keeps its size
  EXPECT_FLOAT_EQ(list.vertices[4 * 8 + 2].x, 200.0f);   // the far corner ends at the edge

  s->type = UISpriteType::Filled;
  s->fillDirection = UIFillDirection::Horizontal;
  s->fillAmount = 0.25f;
  u.world->GetSystem<UISystem>()->BuildDrawList(1080, 1920, list);
  // The same list is passed to each build and the count falls from 9 to 1, so a build replaces the
  // old contents. A quarter of 400 units is 100, and an amount of 0 gives no quad at all instead
  // of an empty one.
  ASSERT_EQ(list.quadCount(), 1);
  EXPECT_FLOAT_EQ(list.vertices[1].x - list.vertices[0].x, 100.0f);
  s->fillAmount = 0.0f;
  u.world->GetSystem<UISystem>()->BuildDrawList(1080, 1920, list);
  EXPECT_EQ(list.quadCount(), 0);

  s->SetSpriteName("no such picture");
  // The fill goes back to full so that the missing picture, and not the zero amount above, is the
  // reason nothing is drawn.
  s->fillAmount = 1.0f;
  testsupport::LogCapture log;
  u.world->GetSystem<UISystem>()->BuildDrawList(1080, 1920, list);
  u.world->GetSystem<UISystem>()->BuildDrawList(1080, 1920, list);
  log.Stop();
  EXPECT_EQ(list.quadCount(), 0);
  EXPECT_EQ(log.lines.size(), 1u);  // named once, not every frame
}

// The vertices carry the window in canvas units, not in the panel's own: the region runs from x
// -200 to 200 and the list stands at 100, which gives -100 to 300. The second sprite covers y 575
// to 625, wholly above the window's top at 150, so it is dropped while the list is built.
TEST(UIDraw, ClipWindowTravelsWithEveryQuadAndCutsWhatLiesOutside) {
  UIWorld u;
  GameObject* list = u.world->CreateGameObject("List", u.rootT());
  list->transform()->SetLocalPosition({100, 0, 0});
  auto* panel = list->AddComponent<UIPanel>();
  panel->clipping = UIClipping::SoftClip;
  panel->baseClipRegion = {0, 0, 400, 300};
  panel->clipSoftness = {10, 20};
  u.Sprite("In", {0, 0}, {50, 50}, 0, list->transform());
  u.Sprite("Out", {0, 600}, {50, 50}, 0, list->transform());
  UIDrawList dl;
  u.world->GetSystem<UISystem>()->BuildDrawList(1080, 1920, dl);
  ASSERT_EQ(dl.quadCount(), 1);
  const UIVertex& v = dl.vertices[0];
  EXPECT_FLOAT_EQ(v.clipMinX, -100.0f);
  EXPECT_FLOAT_EQ(v.clipMaxX, 300.0f);
  EXPECT_FLOAT_EQ(v.clipMinY, -150.0f);
  EXPECT_FLOAT_EQ(v.clipMaxY, 150.0f);
  EXPECT_FLOAT_EQ(v.softX, 10.0f);
  EXPECT_FLOAT_EQ(v.softY, 20.0f);
}

// ---- toggles and sliders -------------------------------------------------------------------------

TEST(UIToggle, GroupIsExclusiveAndTheOnOneStaysOnWhenClicked) {
  UIWorld u;
  std::vector<UIToggle*> tabs;
  std::vector<std::string> changes;
  for (int i = 0; i < 3; ++i) {
    UISprite* s = u.Sprite("Tab" + std::to_string(i), {-300.0f + 300.0f * static_cast<float>(i), 0}, {200, 100});
    s->gameObject->AddComponent<UIBoxCollider>();
    UISprite* mark = u.Sprite("Mark", {0, 0}, {50, 50}, 1, s->transform);
    auto* t = s->gameObject->AddComponent<UIToggle>();
    t->group = 7;
    t->activeSprite = mark;
    // The index is captured by value because the loop variable is gone by the time a listener
    // runs; the log is captured by reference and outlives the taps.
    t->AddOnChange([&changes, i](UIToggle* tg) { changes.push_back(std::to_string(i) + (tg->value() ? "+" : "-")); });
    tabs.push_back(t);
  }
  tabs[0]->Set(true);
  u.Tap({0, 0});  // tab 1
  EXPECT_FALSE(tabs[0]->value());
  EXPECT_TRUE(tabs[1]->value());
  EXPECT_FLOAT_EQ(tabs[0]->activeSprite->alpha(), 0.0f);
  EXPECT_FLOAT_EQ(tabs[1]->activeSprite->alpha(), 1.0f);
  u.Tap({0, 0});  // again: stays on
  EXPECT_TRUE(tabs[1]->value());
  // The tab that was on reports "0-" before the new one reports "1+", so a listener does not see
  // two tabs on at once. The second tap on tab 1 changes nothing and so adds no entry.
  EXPECT_EQ(changes, (std::vector<std::string>{"0+", "0-", "1+"}));
  // The program may switch a grouped toggle off directly; the player's way may not.
  tabs[1]->SetValue(false);
  // SetValue follows the group's rule that one toggle stays on and ignores the request, while Set
  // goes past that rule and can leave the group with none on.
  EXPECT_TRUE(tabs[1]->value());
  tabs[1]->Set(false);
  EXPECT_FALSE(tabs[1]->value());
}

TEST(UISlider, ValueShowsInTheBarAndFollowsADrag) {
  UIWorld u;
  UISprite* bar = u.Sprite("Bar", {0, 0}, {400, 40});
  bar->type = UISpriteType::Filled;
  GameObject* so = u.world->CreateGameObject("Slider", u.rootT());
  auto* slider = so->AddComponent<UISlider>();
  slider->foregroundWidget = bar;
  std::vector<float> seen;
  slider->AddOnChange([&](float v) { seen.push_back(v); });
  slider->SetValue(0.017f);
  EXPECT_FLOAT_EQ(bar->fillAmount, 0.017f);
  // A value above 1 is clamped before it is stored, so value() reads 1 and not 1.5.
  slider->SetValue(1.5f);
  EXPECT_FLOAT_EQ(slider->value(), 1.0f);

  // A sliced bar shows its value as the drawn part of the rectangle instead.
  bar->type = UISpriteType::Sliced;
  slider->SetValue(0.25f);
  EXPECT_FLOAT_EQ(bar->drawRegion.z, 0.25f);

  // Dragging along a bar with a collider sets the value under the finger.
  bar->gameObject->AddComponent<UIBoxCollider>();
  // This second slider sits on the bar itself, next to the collider, so it gets the drag. The bar
  // runs from x = -200 to 200 and the finger ends at 100, so the value is (100 + 200) / 400 =
  // 0.75. The first slider's listener still has just its three SetValue calls, although both
  // sliders show their value in the same widget.
  auto* drag = bar->gameObject->AddComponent<UISlider>();
  drag->foregroundWidget = bar;
  u.Drag({-100, 0}, {100, 0}, 4);  // ends three quarters along
  EXPECT_NEAR(drag->value(), 0.75f, 1e-4f);
  EXPECT_EQ(seen.size(), 3u);
}

// ---- labels and fonts ----------------------------------------------------------------------------

TEST(UILabel, SizesFollowTheTextAndWrapAtTheWidth) {
  UIWorld u;
  GameObject* g = u.world->CreateGameObject("Label", u.rootT());
  auto* l = g->AddComponent<UILabel>();
  l->fontSize = 40;
  l->SetText("1.5K");
  const float w1 = l->width;
  l->SetText("1.5K 1.5K");
  EXPECT_GT(w1, 40.0f);
  EXPECT_GT(l->width, 2.0f * w1);
  EXPECT_NEAR(l->height, FontAtlas::Shared().Ascent(40) + FontAtlas::Shared().Descent(40), 1.0f);

  // Now the width is fixed and the height follows the text. One word fits in 1.5 * w1, but two
  // need more than 2 * w1, so each of the three words gets its own line. The bound below comes to
  // 2.25 line heights, more than two lines could fill.
  l->overflow = UILabelOverflow::ResizeHeight;
  l->width = w1 * 1.5f;
  l->SetText("1.5K 1.5K 1.5K");
  EXPECT_EQ(l->processedText(), "1.5K\n1.5K\n1.5K");
  EXPECT_GT(l->printedSize().y, 2.5f * FontAtlas::Shared().LineHeight(40) * 0.9f);

  // With both sides fixed the text itself has to give way: two words that need over twice w1 at
  // size 40 must be printed within w1. The small allowance is for rounding.
  l->overflow = UILabelOverflow::ShrinkContent;
  l->width = w1;
  l->height = 200;
  l->SetText("1.5K 1.5K");
  EXPECT_LE(l->printedSize().x, w1 + 1e-3f);
}

TEST(UILabel, ARelayoutOfAWrappedTextNoLongerThanBeforeAllocatesNothing) {
  UIWorld u;
  GameObject* g = u.world->CreateGameObject("Label", u.rootT());
  auto* l = g->AddComponent<UILabel>();
  l->fontSize = 40;
  l->overflow = UILabelOverflow::ResizeHeight;
  l->width = 300;
  // Words longer than a short string's room, wrapped over several lines.
  const std::string texts[] = {"Collect twelve thousand coins before the bonus round ends",
                               "Reward in 27 s because somebody watched carefully", "Thanks for watching everything"};
  // The longest of the three texts is laid out first, outside the count, so that the label's
  // buffers reach their full size. Later rounds go from short texts back to this one, so a label
  // that gave memory back when its text shrank would have to allocate again and fail.
  l->SetText(texts[0]);
  const std::string first = l->processedText();
  EXPECT_NE(first.find('\n'), std::string::npos) << "the text wraps";
  for (int round = 0; round < 3; ++round)
    for (const std::string& t : texts) {
      const testsupport::HeapCount count;
      l->SetText(t);
      EXPECT_EQ(count.count(), 0u) << t;
    }
  l->SetText(texts[0]);
  // Reused buffers must leave no trace of the shorter texts, so the wrapped result has to equal
  // the first one exactly.
  EXPECT_EQ(l->processedText(), first);
}

TEST(FontAtlas, LaysOutGlyphsInsideTheAtlasWithAdvancingPens) {
  FontAtlas& f = FontAtlas::Shared();
  ASSERT_TRUE(f.ok());
  std::vector<GlyphQuad> q;
  f.Layout("Ab 12\nxy", 32.0f, FontStyle::Bold, 0.0f, 1.0f, q);
  // Quads come in reading order without one for the space or the line break: A, b, 1, 2, x, y.
  // Quad 3 is therefore the last of the first line and quad 4 the first of the second, and since y
  // grows upwards the second line has the smaller values.
  ASSERT_EQ(q.size(), 6u);  // the space draws nothing
  for (size_t i = 0; i < q.size(); ++i) {
    EXPECT_LT(q[i].p0.x, q[i].p1.x);
    EXPECT_LT(q[i].p0.y, q[i].p1.y);
    for (Vector2 uv : {q[i].uv0, q[i].uv1}) {
      EXPECT_GE(uv.x, 0.0f);
      EXPECT_LE(uv.x, 1.0f);
      EXPECT_GE(uv.y, 0.0f);
      EXPECT_LE(uv.y, 1.0f);
    }
  }
  EXPECT_LT(q[0].p0.x, q[1].p0.x);
  EXPECT_LT(q[4].p1.y, q[3].p0.y);  // the second line lies below the first
  // Centring puts a line's middle on x = 0; unknown characters are drawn as "?".
  std::vector<GlyphQuad> c, unknown, question;
  f.Layout("MM", 50.0f, FontStyle::Regular, 0.5f, 1.0f, c);
  EXPECT_NEAR(c.front().p0.x + c.back().p1.x, 0.0f, 2.0f);
  f.Layout("\xE4\xB8\x96", 50.0f, FontStyle::Regular, 0.0f, 1.0f, unknown);
  f.Layout("?", 50.0f, FontStyle::Regular, 0.0f, 1.0f, question);
  // The three bytes form one UTF-8 character, so they must give a single replacement glyph and not
  // one for each byte.
  ASSERT_EQ(unknown.size(), 1u);
  EXPECT_EQ(unknown[0].uv0, question[0].uv0);
  EXPECT_GT(f.LineWidth("WWW", 40, FontStyle::Bold), f.LineWidth("WWW", 40, FontStyle::Regular));
}

TEST(FontAtlas, DistanceFieldIsInsideHighOutsideLow) {
  FontAtlas& f = FontAtlas::Shared();
  const std::vector<uint8_t>& px = f.Pixels();
  ASSERT_EQ(px.size(), static_cast<size_t>(f.width()) * static_cast<size_t>(f.height()));
  std::vector<GlyphQuad> q;
  f.Layout("l", 64.0f, FontStyle::Regular, 0.0f, 1.0f, q);  // a plain bar
  ASSERT_EQ(q.size(), 1u);
  // Turns atlas coordinates from 0 to 1 into a texel index, row * width + column, rounding down. A
  // coordinate of exactly 1 would fall outside the row or the image, so callers stay below it.
  auto at = [&](float u, float v) {
    return px[static_cast<size_t>(v * static_cast<float>(f.height())) * static_cast<size_t>(f.width()) +
              static_cast<size_t>(u * static_cast<float>(f.width()))];
  };
  const Vector2 mid = (q[0].uv0 + q[0].uv1) * 0.5f;
  int inside = 0;
  // Steps of half a texel make sure that no texel of the row is skipped. The highest value is kept
  // because the place of the stroke within its cell is not known here.
  for (float u = q[0].uv0.x; u < q[0].uv1.x; u += 0.5f / static_cast<float>(f.width()))
    inside = std::max<int>(inside, at(u, mid.y));
  EXPECT_GT(inside, 160);                                   // the middle of the stroke, a few pixels in
  EXPECT_LT(at(q[0].uv0.x + 0.5f / f.width(), mid.y), 40);  // at the cell's edge, far outside
  EXPECT_LT(FontAtlas::OutlineEdge(4.0f, 40.0f), 0.5f);
  // The glyph's own edge lies at 0.5, about 128 in a byte, which is why 160 above counts as inside
  // and 40 as outside. An outline moves the threshold below 0.5, so that texels a little outside
  // the glyph are drawn too.
  EXPECT_FLOAT_EQ(FontAtlas::OutlineEdge(0.0f, 40.0f), 0.5f);
}

// ---- atlas ----------------------------------------------------------------------------------------

TEST(UIAtlas, HoldsWhiteAndTheGivenPicturesPackedApart) {
  UIAtlas::UsePictures(&TestPictures);
  UIAtlas& a = UIAtlas::Shared();
  // The atlas adds "white" itself, ahead of the two pictures from the source, which makes three.
  ASSERT_EQ(a.sprites().size(), 3u);
  EXPECT_EQ(a.sprites()[0].name, "white");
  const UISpriteData* sliced = a.GetSprite("sliced");
  ASSERT_NE(sliced, nullptr);
  EXPECT_EQ(sliced->width, 64);
  EXPECT_EQ(sliced->borderLeft, 20);
  EXPECT_EQ(sliced->borderBottom, 6);
  EXPECT_EQ(a.GetSprite("button"), nullptr);
  const std::vector<uint8_t>& px = a.Pixels();
  ASSERT_EQ(px.size(), static_cast<size_t>(a.width()) * static_cast<size_t>(a.height()) * 4);
  // The pixels have four bytes each with alpha last, and x and y count from the picture's own
  // corner in the atlas. The dot's corner is about 11 texels from the centre of a circle of radius
  // 7, so its alpha is 0.
  auto alphaAt = [&](const UISpriteData& d, int x, int y) {
    return px[(static_cast<size_t>(d.y + y) * static_cast<size_t>(a.width()) + static_cast<size_t>(d.x + x)) * 4 + 3];
  };
  const UISpriteData* dot = a.GetSprite("dot");
  EXPECT_EQ(alphaAt(*dot, 8, 8), 255);
  EXPECT_EQ(alphaAt(*dot, 0, 0), 0);
  EXPECT_EQ(alphaAt(*sliced, 32, 24), 255);
}

std::vector<UIPicture> TallPictures() {  // two full-width shelves, 140 + 40 rows with their edges
  auto fill = [](UICanvas& c) { c.Fill([](UIVec2) { return -1.0f; }, Color(1)); };
  return {{"wide", 1000, 140, 0, 0, 0, 0, fill}, {"band", 1000, 40, 0, 0, 0, 0, fill}};
}

TEST(UIAtlas, IsAsTallAsItsPicturesNeedInWhole64TexelRows) {
  for (auto* source : {&TestPictures, &TallPictures}) {
    UIAtlas::UsePictures(source);
    UIAtlas& a = UIAtlas::Shared();
    int bottom = 0;
    // The lowest row used by a picture fixes the height. The division and multiplication below
    // round up to whole steps of 64: a bottom of 100 gives (100 + 2 + 63) / 64 = 2 steps, or 128,
    // and a bottom of 190 gives 192, where a power of two would have been 256.
    for (const UISpriteData& d : a.sprites()) bottom = std::max(bottom, d.y + d.height);
    SCOPED_TRACE(bottom);
    EXPECT_EQ(a.height() % 64, 0);
    EXPECT_GE(a.height(), bottom);
    // Each picture's 2-texel edge below it, then at most one partly used 64-row step.
    EXPECT_LE(a.height(), std::max(64, (bottom + 2 + 63) / 64 * 64)) << "no power-of-two rounding beyond the pictures";
  }
  // The shared atlas would otherwise keep the tall pictures after this test.
  UIAtlas::UsePictures(&TestPictures);
}

TEST(UIAtlas, AnotherSourceLaysTheAtlasOutAnewAndSpritesFollow) {
  UIAtlas::UsePictures(&TestPictures);
  UIAtlas& a = UIAtlas::Shared();
  const int generation = a.generation();
  UIAtlas::UsePictures(&TestPictures);
  EXPECT_EQ(a.generation(), generation) << "the source in use changes nothing";

  UIWorld u;
  UISprite* s = u.Sprite("Dot", {0, 0}, {10, 10}, 0);
  // The sprite finds its picture in the old layout first, so the draw further down proves that it
  // looks the name up again once the atlas has changed.
  s->SetSpriteName("dot");
  ASSERT_TRUE(s->hasPicture());
  UIAtlas::UsePictures(&OtherPictures);
  EXPECT_EQ(a.generation(), generation + 1);
  EXPECT_EQ(a.GetSprite("sliced"), nullptr);
  EXPECT_EQ(a.GetSprite("dot")->width, 32);
  UIDrawList list;
  u.world->GetSystem<UISystem>()->BuildDrawList(1080, 1920, list);
  ASSERT_EQ(list.quadCount(), 1);
  // The entry is fetched after the switch, since the place and size of "dot" belong to the new
  // layout.
  const UISpriteData& d = *a.GetSprite("dot");
  float u0 = 1.0f;
  // The left edge is taken as the smallest u of the quad's four corners, so the check does not
  // depend on which corner comes first.
  for (int k = 0; k < 4; ++k) u0 = std::min(u0, list.vertices[static_cast<size_t>(k)].u);
  EXPECT_NEAR(u0, static_cast<float>(d.x) / static_cast<float>(a.width()), 1e-4f)
      << "the sprite reads its picture in the new layout";
}
