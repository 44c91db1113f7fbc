/*
 * Builds the menu screen: a header with the balances, a row of three tabs, and the tower list,
 * player upgrades and settings that share the room between them. BuildMenuScene works out that
 * room first and passes it on in a Ctx with the world, the base depth and the MenuUI component.
 * The builders create objects and store pointers to them in MenuUI's fields, which is how the
 * screen's logic reaches its widgets. Drawing order comes from fixed steps above the base depth.
 * The shell's UI root must exist beforehand, and the menu is turned on last, when the fields are
 * filled.
 */
#include "scene/MenuScene.h"

#include <algorithm>
#include <string>

#include "core/ModalScreen.h"
#include "core/UIManager.h"
#include "core/UITarget.h"
#include "effects/UIParticleView.h"
#include "engine/particles.h"
#include "engine/ui.h"
#include "scene/ShellScene.h"
#include "scene/UIBuild.h"
#include "screens/MenuUI.h"

namespace {

using namespace uibuild;

// The list gets one row for each of these, so the per-level lists in MenuUI end up with this many
// entries.
constexpr int kLevels = MenuUI::kLevels;

// Makes an object and its sprite in one step and returns the sprite; callers that want to hang
// children on it go on through its transform. The default suits stretched plates, while icons pass
// Simple.
UISprite* Sprite(World& w, Transform* parent, const std::string& name, const std::string& picture, Vector2 pos,
                 Vector2 size, const Color& c, int depth, UISpriteType type = UISpriteType::Sliced) {
  return AddSprite(Make(w, name, parent, pos), picture, size, c, depth, type);
}

// The pivot decides what `pos` means: the text's middle by default, its left end with
// UIPivot::Left. Texts that change in length beside an icon use the latter, so that they grow away
// from it.
UILabel* Label(World& w, Transform* parent, const std::string& name, const SceneNode& style, const std::string& text,
               Vector2 pos, int depth, UIPivot pivot = UIPivot::Center) {
  UILabel* l = AddLabel(Make(w, name, parent, pos), style, text, depth);
  l->pivot = pivot;
  return l;
}

/// A button object: a sliced "button" sprite of `size` in colour `c`, taking touches.
GameObject* Button(World& w, Transform* parent, const std::string& name, Vector2 pos, Vector2 size, const Color& c,
                   int depth, const std::string& picture = "button") {
  GameObject* b = Make(w, name, parent, pos);
  AddSprite(b, picture, size, c, depth);
  UIButton::Get(b);
  return b;
}

// Makes an object held to one side of the screen. The anchor is applied at once, so the position
// is right before children are added. The offset leads to the object's origin: for a bar 160 high
// at the top, -80 puts its centre there and its upper edge on the screen's edge.
GameObject* Anchored(World& w, Transform* parent, const std::string& name, UIPivot side, Vector2 offset) {
  GameObject* g = Make(w, name, parent);
  auto* a = g->AddComponent<UIAnchor>();
  a->side = side;
  a->offset = offset;
  a->Apply();
  return g;
}

/// Canvas height in virtual units for the world's screen.
float CanvasHeight(const World& w, float canvasWidth) {
  // The canvas has a fixed width, and its height follows the screen's shape: a canvas 1080 wide on
  // a screen of 540 by 1200 is 2400 high. The lower limit of 1 keeps a screen with no size yet
  // from causing a division by zero.
  return canvasWidth * static_cast<float>(std::max(1, w.screenHeight())) /
         static_cast<float>(std::max(1, w.screenWidth()));
}

// What the builders share. It owns nothing: the world and the MenuUI belong to the caller, and the
// struct lives just for the duration of the build. `depth` is the menu's base depth, and
// `contentHeight` the canvas height left between header and tabs, without the gaps.
struct Ctx {
  World& w;
  MenuUI* ui;
  int depth;
  float contentHeight;
};

void BuildHeader(Ctx& c, Transform* menu, const SceneNode& n, float banner) {
  const float h = n.Float("height", 80.0f, 400.0f);
  Transform* bar = Anchored(c.w, menu, "Header", UIPivot::Top, {0.0f, -banner - h * 0.5f})->transform();
  Sprite(c.w, bar, "Bar", "white", {0, 0}, {1200, h}, n.Col("color"), c.depth + 1, UISpriteType::Simple);

  const float bs = n.Float("backSize", 60.0f, 300.0f);
  GameObject* back =
      Button(c.w, bar, "BtnBack", n.UIPos("backPos"), {bs, bs}, n.Col("backColor"), c.depth + 2, "button_circle");
  Sprite(c.w, back->transform(), "Icon", "back", {0, 0}, {bs * 0.62f, bs * 0.62f}, Color(1.0f), c.depth + 3,
         UISpriteType::Simple);
  c.ui->btnBack = back;
  UITarget::Attach(back, "menu/back");

  const Vector2 pill = n.UISize("pillSize");
  const float icon = n.Float("iconSize", 20.0f, 200.0f);
  // Builds one balance pill and returns its figure. Places run from the left edge: with a width of
  // 260 and an icon of 60, the icon is centred at -130 + 30 + 6 = -94 and the figure starts at
  // -130 + 60 + 22 = -48, leaving 16 units between them.
  auto valuePill = [&](const char* name, Vector2 pos, float width, const char* picture) {
    Transform* p = Sprite(c.w, bar, name, "panel", pos, {width, pill.y}, n.Col("pillColor"), c.depth + 2)->transform;
    Sprite(c.w, p, "Icon", picture, {-width * 0.5f + icon * 0.5f + 6.0f, 0}, {icon, icon}, Color(1.0f), c.depth + 3,
           UISpriteType::Simple);
    return Label(c.w, p, "Value", n["value"], "0", {-width * 0.5f + icon + 22.0f, 2}, c.depth + 4, UIPivot::Left);
  };
  c.ui->lblCoin = valuePill("Coin", n.UIPos("coinPos"), pill.x, "coin");
  c.ui->lblMoney = valuePill("Money", n.UIPos("moneyPos"), n.Float("moneyPillWidth", 100.0f, 800.0f), "money");

  // Runs from the flash colour back to the label's own colour, which is read from the label, so
  // the label has to exist first. It is left disabled, and MenuUI gets the pointer to start it.
  auto* tw = c.ui->lblCoin->gameObject->AddComponent<TweenColor>();
  tw->from = n.Col("coinFlashColor");
  tw->to = c.ui->lblCoin->color;
  tw->duration = n.Float("coinFlashSeconds", 0.05f, 5.0f);
  tw->method = Ease::InQuad;
  tw->SetEnabled(false);
  c.ui->twCoinColor = tw;
}

// Names, button fields, x positions, captions and icons are parallel lists: entry i of each
// describes the same tab, and it is also the tab's index in togTab.
void BuildTabs(Ctx& c, Transform* menu, const SceneNode& n) {
  const float h = n.Float("height", 80.0f, 400.0f);
  Transform* bar = Anchored(c.w, menu, "Tabs", UIPivot::Bottom, {0.0f, h * 0.5f})->transform();
  Sprite(c.w, bar, "Bar", "white", {0, 0}, {1200, h}, n.Col("color"), c.depth + 1, UISpriteType::Simple);
  const Vector2 size = n.UISize("size");
  const std::vector<float> xs = n.Floats("x");
  const char* names[3] = {"tower", "user", "settings"};
  GameObject** buttons[3] = {&c.ui->btnTower, &c.ui->btnUser, &c.ui->btnSetting};
  const float icon = n.Float("iconSize", 20.0f, 200.0f);
  // Checked before the loop, which reads entries 0 to 2 of the three lists.
  if (xs.size() != 3 || n["captions"].size() != 3 || n["icons"].size() != 3)
    throw SceneDataError(n.file(), n.path(), "x, captions and icons want three entries each");
  for (size_t i = 0; i < 3; ++i) {
    GameObject* b =
        Button(c.w, bar, std::string("Tab ") + names[i], {xs[i], 0}, size, n.Col("offColor"), c.depth + 2, "tab");
    // The lit version lies right over the plain tab and is what the toggle shows or hides. Icon
    // and caption are drawn above both, so they stay visible in either state.
    UISprite* on = Sprite(c.w, b->transform(), "On", "tab", {0, 0}, size, n.Col("onColor"), c.depth + 3);
    Sprite(c.w, b->transform(), "Icon", n["icons"][i].Str(), {0, 22}, {icon, icon}, Color(1.0f), c.depth + 4,
           UISpriteType::Simple);
    Label(c.w, b->transform(), "Caption", n["caption"], n["captions"][i].Str(), {0, -46}, c.depth + 5);
    auto* t = b->AddComponent<UIToggle>();
    // The shared group makes the three toggles exclusive: choosing one tab clears the one chosen
    // before.
    t->group = 1;
    t->activeSprite = on;
    c.ui->togTab.push_back(t);
    *buttons[i] = b;
    UITarget::Attach(b, std::string("menu/tab/") + names[i]);
  }
}

/// Sliders of the tower list: a bar background with a filled part in `c`.
UISlider* Bar(Ctx& c, Transform* row, const std::string& name, const SceneNode& n, float y, const Color& fill,
              const std::string& icon, int depth) {
  const Vector2 size = n.UISize("barSize");
  const float is = n.Float("barIconSize", 10.0f, 200.0f);
  Sprite(c.w, row, name + "Icon", icon, {n.Float("barIconX", -600.0f, 600.0f), y}, {is, is}, Color(1.0f), depth,
         UISpriteType::Simple);
  GameObject* g = Make(c.w, name, row, {n.Float("barX", -600.0f, 600.0f), y});
  AddSprite(g, "bar_bg", size, n.Col("barBackColor"), depth);
  // Made at the full size of the background, so that this stands for a full bar; the slider scales
  // it down from there.
  UISprite* f = Sprite(c.w, g->transform(), "Fill", "bar_fill", {0, 0}, size, fill, depth + 1);
  auto* s = g->AddComponent<UISlider>();
  s->foregroundWidget = f;
  return s;
}

// Builds the row for level k + 1. Its widgets are appended to MenuUI's lists, so index k in those
// lists means level k + 1 as long as the rows are built once each and in order from 0. All the
// states of a row are made here, one over the other: the chosen frame, three buttons and the lock.
void BuildTowerRow(Ctx& c, Transform* list, const SceneNode& n, int k) {
  const std::string level = std::to_string(k + 1);
  const Vector2 rowSize = n.UISize("rowSize");
  const float pitch = n.Float("rowPitch", 40.0f, 1000.0f);
  const int d = c.depth + 10;
  // The list's origin is its upper edge, and rows hang down from it by their centres. With a pitch
  // of 200 the first row is at -100 and the fourth at -700.
  GameObject* row = Make(c.w, "Row " + level, list, {0, -pitch * (static_cast<float>(k) + 0.5f)});
  Transform* r = row->transform();
  // The card takes touches, so that a drag that starts on it scrolls the list.
  AddSprite(row, "panel", rowSize, k % 2 ? n.Col("rowAltColor") : n.Col("rowColor"), d);
  // Its touch area spans the gaps between cards too.
  row->AddComponent<UIBoxCollider>()->size = Vector2(rowSize.x, pitch);

  GameObject* chosen = Make(c.w, "Chosen", r);
  // 14 units larger than the card both ways, so 7 show on each side as a border.
  AddSprite(chosen, "frame", rowSize + Vector2(14.0f), n.Col("chosenColor"), d + 1);
  const Vector2 iconPos = n.UIPos("iconPos");
  const float is = n.Float("iconSize", 20.0f, 400.0f);
  // Puts the check mark on the icon's upper right corner: for an icon of 100 it is 42 to the
  // right, 38 up and 42 in size. As a child of the frame object it shows and hides with it.
  Sprite(c.w, chosen->transform(), "Check", "check", iconPos + Vector2(is * 0.42f, is * 0.38f),
         {is * 0.42f, is * 0.42f}, n.Col("chosenColor"), d + 6, UISpriteType::Simple);
  // The toggle has an object of its own because it switches `chosen` on and off, and would switch
  // itself off if it sat there.
  auto* tog = Make(c.w, "ChooseMark", r)->AddComponent<UIToggle>();
  tog->activeObject = chosen;
  c.ui->togChoose.push_back(tog);

  c.ui->sprTowerIcon.push_back(
      Sprite(c.w, r, "Icon", level, iconPos, {is, is}, Color(1.0f), d + 2, UISpriteType::Simple));
  Label(c.w, r, "Level", n["level"], "Level " + level, n.UIPos("levelPos"), d + 3);
  c.ui->sldPower.push_back(
      Bar(c, r, "Power", n, n.Float("powerY", -200.0f, 200.0f), n.Col("powerColor"), "power", d + 2));
  c.ui->sldSpeed.push_back(
      Bar(c, r, "Speed", n, n.Float("speedY", -200.0f, 200.0f), n.Col("speedColor"), "speed", d + 2));
  const float priceY = n.Float("priceY", -200.0f, 200.0f);
  const float barIconX = n.Float("barIconX", -600.0f, 600.0f);
  const float bis = n.Float("barIconSize", 10.0f, 200.0f);
  Sprite(c.w, r, "MoneyIcon", "money", {barIconX, priceY}, {bis, bis}, Color(1.0f), d + 2, UISpriteType::Simple);
  c.ui->lblNeedMoney.push_back(
      Label(c.w, r, "Price", n["price"], "None", {barIconX + bis * 0.5f + 14.0f, priceY}, d + 3, UIPivot::Left));

  // The choose, coin and advert buttons share this place and size, so just one of them should be
  // on at a time.
  const Vector2 bp = n.UIPos("buttonPos"), bs = n.UISize("buttonSize");
  // Choose.
  GameObject* choose = Button(c.w, r, level, bp, bs, n.Col("chooseColor"), d + 4);
  c.ui->lblChoose.push_back(
      Label(c.w, choose->transform(), "Caption", n["button"], n.Str("chooseText"), {0, 4}, d + 5));
  c.ui->btnChooseTower.push_back(choose);
  UITarget::Attach(choose, "menu/choose/" + level);
  // Coin purchase: coin picture and price.
  GameObject* coin = Button(c.w, r, level, bp, bs, n.Col("coinColor"), d + 4);
  Sprite(c.w, coin->transform(), "Coin", "coin", {-bs.x * 0.25f, 0}, {bs.y * 0.62f, bs.y * 0.62f}, Color(1.0f), d + 5,
         UISpriteType::Simple);
  c.ui->lblBuyTowerNeedCoin.push_back(
      Label(c.w, coin->transform(), "Price", n["button"], "0", {bs.x * 0.12f, 4}, d + 5));
  c.ui->btnCoinBuyTower.push_back(coin);
  UITarget::Attach(coin, "menu/coinbuy/" + level);
  // Advert purchase: its own background, the advert picture and a caption.
  GameObject* ads = Make(c.w, level, r, bp);
  // Takes its colour from MenuUI, so BuildMenuScene has to set colorADSNotReadyBG before the list
  // is built.
  c.ui->sprADSBG.push_back(AddSprite(ads, "button", bs, c.ui->colorADSNotReadyBG, d + 4));
  UIButton::Get(ads);
  c.ui->sprADSIcon.push_back(Sprite(c.w, ads->transform(), "Icon", "ads", {-bs.x * 0.25f, 0},
                                    {bs.y * 0.7f, bs.y * 0.7f}, Color(1.0f), d + 5, UISpriteType::Simple));
  c.ui->lblADS.push_back(
      Label(c.w, ads->transform(), "Caption", n["button"], n.Str("adsText"), {bs.x * 0.14f, 4}, d + 5));
  c.ui->btnADSBuyTower.push_back(ads);
  UITarget::Attach(ads, "menu/adsbuy/" + level);

  // The lock: a cool veil over the card but under the row's text, so that the level, bars and "None"
  // keep their contrast; the lock where the button would be. A tap on it says how the level is had.
  GameObject* lock = Make(c.w, "Lock", r);
  AddSprite(lock, "panel", rowSize, n.Col("lockVeil"), d + 1);
  UIButton::Get(lock);
  UITarget::Attach(lock, "menu/lock/" + level);
  const float ls = n.Float("lockIconSize", 20.0f, 300.0f);
  // Drawn at d + 8 and d + 9, above the buttons' d + 4 and d + 5, although the veil they belong to
  // lies at d + 1, beneath the row's texts.
  Sprite(c.w, lock->transform(), "Icon", "lock", bp + Vector2(0, 18), {ls, ls}, Color(1.0f), d + 8,
         UISpriteType::Simple);
  c.ui->lblLock.push_back(
      Label(c.w, lock->transform(), "Caption", n["lockCaption"], n.Str("lockText"), bp + Vector2(0, -56), d + 9));
  c.ui->objLock.push_back(lock);
}

void BuildTowerTable(Ctx& c, Transform* content, const SceneNode& n) {
  GameObject* table = Make(c.w, "TowerTable", content);
  c.ui->uiTowerTable = table;
  GameObject* list = Make(c.w, "List", table->transform());
  auto* p = list->AddComponent<UIPanel>();
  p->depth = c.depth + 1;
  p->clipping = UIClipping::SoftClip;
  // The region is given by its centre and size. As the list starts at its upper edge, the centre
  // is half the height down: with 1400 units of room it lies at -700 and the window covers 0 to
  // -1400.
  p->baseClipRegion = Vector4(0.0f, -c.contentHeight * 0.5f, n.Float("width", 200.0f, 1200.0f), c.contentHeight);
  // Just the upper and lower edges are soft, the ones that rows scroll across; the sides are cut
  // hard.
  p->clipSoftness = Vector2(0.0f, n.Float("softness", 0.0f, 200.0f));
  p->scroll = UIScrollMovement::Vertical;
  p->dragThreshold = n.Float("dragThreshold", 1.0f, 200.0f);
  p->momentum = n.Float("momentum", 0.0f, 0.99f);
  for (int k = 0; k < kLevels; ++k) BuildTowerRow(c, list->transform(), n, k);
  c.ui->pnlTowerList = p;
  // The same value that spaced the rows above, so that MenuUI can turn a level into a scroll
  // position. The two must stay equal.
  c.ui->fRowPitch = n.Float("rowPitch", 40.0f, 1000.0f);
  c.ui->textChoose = n.Str("chooseText");
  c.ui->textChosen = n.Str("chosenText");
  c.ui->textLocked = n.Str("lockedNotice");
  c.ui->textMergeOnly = n.Str("mergeOnlyNotice");
  c.ui->textLockCaption = n.Str("lockText");
  c.ui->textMergeOnlyCaption = n.Str("mergeOnlyText");
}

/// A card of the user or settings tab, its top at `top`.
Transform* Card(Ctx& c, Transform* parent, const std::string& name, float top, Vector2 size, const Color& col) {
  // Sprites are placed by their centre, so the card goes half its height below `top`: a top of
  // -524 and a height of 300 give -674. The transform returned has its origin at the card's
  // centre, which is why callers work out the upper edge again as half the height.
  return Sprite(c.w, parent, name, "panel", {0, top - size.y * 0.5f}, size, col, c.depth + 2)->transform;
}

void BuildLevelCard(Ctx& c, Transform* table, const SceneNode& n) {
  const Vector2 size(n.Float("cardWidth", 200.0f, 1200.0f), n.Float("levelCardHeight", 200.0f, 1500.0f));
  Transform* card = Card(c, table, "LevelCard", 0.0f, size, n.Col("cardColor"));
  // Half the height is the upper edge as seen from the card's centre. In a card 500 high that is
  // 250, so a data position of (0, -120) becomes (0, 130).
  const float top = size.y * 0.5f;
  // Positions in this card are from its top edge.
  auto at = [top](Vector2 v) { return Vector2(v.x, top + v.y); };
  const int d = c.depth + 3;
  Label(c.w, card, "Title", n["title"], n.Str("levelTitle"), {0, top - 50}, d);
  Label(c.w, card, "Note", n["note"], n.Str("levelNote"), {0, top - 100}, d);

  const float es = n.Float("emblemSize", 40.0f, 500.0f);
  c.ui->sprLevelIconBG = Sprite(c.w, card, "EmblemBG", "circle", at(n.UIPos("emblemPos")), {es, es},
                                n.Col("emblemColor"), d, UISpriteType::Simple);
  c.ui->sprLevelIcon = Sprite(c.w, card, "Emblem", "star", at(n.UIPos("emblemPos")), {es * 0.78f, es * 0.78f},
                              Color(1.0f), d + 1, UISpriteType::Simple);
  Label(c.w, card, "LevelCaption", n["caption"], n.Str("levelCaption"), at(n.UIPos("levelCaptionPos")), d);
  c.ui->lblLevel = Label(c.w, card, "Level", n["levelValue"], "0", at(n.UIPos("levelPos")), d);
  // The coin, 64 wide, is centred 70 left of this point and ends at -38; the price starts at -26,
  // which leaves 12 units between them.
  const Vector2 pp = at(n.UIPos("pricePos"));
  Sprite(c.w, card, "PriceCoin", "coin", pp + Vector2(-70, 0), {64, 64}, Color(1.0f), d, UISpriteType::Simple);
  c.ui->lblNeedCoin = Label(c.w, card, "Price", n["priceValue"], "2", pp + Vector2(-26, 2), d, UIPivot::Left);

  // Hands the five level bands to MenuUI, a colour and a picture for each, read at the same index
  // of both data lists. It has to run before the effect below, which starts with the first
  // picture.
  for (int i = 0; i < 5; ++i) {
    c.ui->colLevelBG[static_cast<size_t>(i)] = n["bandColors"][static_cast<size_t>(i)].Col();
    c.ui->sprLevel[static_cast<size_t>(i)] = n["bandPictures"][static_cast<size_t>(i)].Str();
  }

  const Vector2 bs = n.UISize("levelButtonSize");
  // Builds one of the two level buttons. The button is the return value, so its icon and caption
  // go back through the reference parameters straight into MenuUI's fields. For a button of 300 by
  // 100 the icon is centred at -150 + 50 + 6 = -94, and the caption moves 30 to the right to make
  // room for it.
  auto levelButton = [&](const char* name, const char* target, Vector2 pos, const Color& col, const char* icon,
                         const std::string& text, UISprite*& spr, UILabel*& lbl) {
    GameObject* b = Button(c.w, card, name, at(pos), bs, col, d + 2);
    spr = Sprite(c.w, b->transform(), "Icon", icon, {-bs.x * 0.5f + bs.y * 0.5f + 6.0f, 0},
                 {bs.y * 0.62f, bs.y * 0.62f}, Color(1.0f), d + 3, UISpriteType::Simple);
    lbl = Label(c.w, b->transform(), "Caption", n["button"], text, {bs.y * 0.3f, 4}, d + 3);
    UITarget::Attach(b, target);
    return b;
  };
  c.ui->btnDowngrade = levelButton("BtnDowngrade", "menu/leveldown", n.UIPos("downPos"), n.Col("downColor"), "ads",
                                   n.Str("downText"), c.ui->sprDowngrade, c.ui->lblDowngrade);
  c.ui->btnUpgrade = levelButton("BtnUpgrade", "menu/levelup", n.UIPos("upPos"), n.Col("upColor"), "arrow_up",
                                 n.Str("upText"), c.ui->sprUpgrade, c.ui->lblUpgrade);

  // The level-up effect: the band's picture bursting out of the emblem, drawn in the menu.
  const SceneNode e = n["effect"];
  GameObject* fx = Make(c.w, "LevelUpEffect", card, at(n.UIPos("emblemPos")));
  fx->SetActive(false);
  auto* ps = fx->AddComponent<ParticleSystem>();
  ps->main.loop = false;
  ps->main.playOnAwake = false;
  ps->main.duration = 0.3f;
  // These pairs hold the lower end of the random range in x and the upper end in y.
  ps->main.startLifetime = MinMaxCurve(e.Vec2("lifetime").x, e.Vec2("lifetime").y);
  ps->main.startSpeed = MinMaxCurve(e.Vec2("speed").x, e.Vec2("speed").y);
  ps->main.startSize = MinMaxCurve(e.UISize("size").x, e.UISize("size").y);
  ps->main.drag = e.Float("drag", 0.0f, 20.0f);
  ps->main.maxParticles = 64;
  ps->emission.rateOverTime = 0.0f;
  // One burst at time 0. Its upper limit of 64 equals maxParticles, so a count that the data may
  // ask for also fits the system.
  ps->emission.bursts.push_back({0.0f, MinMaxCurve(static_cast<float>(e.Int("count", 1, 64))), 1, 0.01f, 1.0f});
  ps->shape.shapeType = ParticleSystemShapeType::Circle;
  ps->shape.radius = es * 0.3f;
  ps->colorOverLifetime.enabled = true;
  ps->colorOverLifetime.color.keys = {{0.0f, Color(1.0f)}, {0.7f, Color(1.0f)}, {1.0f, Color(1.0f, 1.0f, 1.0f, 0.0f)}};
  ps->textureSheetAnimation.enabled = true;
  ps->textureSheetAnimation.SetSprite(0, c.ui->sprLevel[0]);
  ps->renderer.enabled = false;  // drawn by the view below, above the menu
  auto* view = fx->AddComponent<UIParticleView>();
  // Over the emblem and over the level buttons' captions, which end at d + 3, so the burst is not
  // hidden by the card's own widgets.
  view->depth = d + 6;
  view->system = ps;
  c.ui->psLevelUp = ps;
}

void BuildTracks(Ctx& c, Transform* table, const SceneNode& n) {
  const float width = n.Float("cardWidth", 200.0f, 1200.0f);
  // Starts 24 units under the level card, whose height is read again from the same key: a card of
  // 500 puts this one's upper edge at -524.
  const float top = -n.Float("levelCardHeight", 200.0f, 1500.0f) - 24.0f;
  const float th = n.Float("trackHeight", 100.0f, 400.0f);
  // Three tracks plus 110 units, of which 100 are for the title and 10 stay free at the bottom.
  // With a track height of 150 the card is 560 high, the tracks are centred at 105, -45 and -195,
  // and the last one ends at -270, 10 above the card's lower edge.
  Transform* card = Card(c, table, "TrackCard", top, {width, th * 3.0f + 110.0f}, n.Col("cardColor"));
  const float cardTop = (th * 3.0f + 110.0f) * 0.5f;
  const int d = c.depth + 3;
  Label(c.w, card, "Title", n["title"], n.Str("tracksTitle"), {0, cardTop - 50}, d);
  const char* targets[3] = {"menu/power", "menu/speed", "menu/offer"};
  // Holds addresses of MenuUI fields, so that one loop can fill three sets of separately named
  // members. The entries below follow the order of `targets` and of the track lists in the data:
  // power, speed, offer.
  struct Out {
    UILabel **add, **need, **show;
    UISprite **b1, **b2;
    GameObject **btn, **badge;
  };
  MenuUI* m = c.ui;
  const Out outs[3] = {
      {&m->lblPowerAdd, &m->lblPowerNeedCoin, &m->lblPowerShow, &m->sprPowerB1, &m->sprPowerB2, &m->btnPowerUp,
       &m->objPowerNeedCoin},
      {&m->lblSpeedAdd, &m->lblSpeedNeedCoin, &m->lblSpeedShow, &m->sprSpeedB1, &m->sprSpeedB2, &m->btnSpeedUp,
       &m->objSpeedNeedCoin},
      {&m->lblOfferMinus, &m->lblOfferNeedCoin, &m->lblOfferShow, &m->sprOfferB1, &m->sprOfferB2, &m->btnOfferUp,
       &m->objOfferNeedCoin},
  };
  const float is = n.Float("trackIconSize", 20.0f, 300.0f);
  const Vector2 bs = n.UISize("trackButtonSize");
  for (size_t i = 0; i < 3; ++i) {
    const float y = cardTop - 100.0f - th * (static_cast<float>(i) + 0.5f);
    const float left = -width * 0.5f + 30.0f;
    Sprite(c.w, card, "IconBG", "circle", {left + is * 0.5f, y}, {is, is}, n["trackColors"][i].Col(), d,
           UISpriteType::Simple);
    Sprite(c.w, card, "Icon", n["trackIcons"][i].Str(), {left + is * 0.5f, y}, {is * 0.7f, is * 0.7f}, Color(1.0f),
           d + 1, UISpriteType::Simple);
    *outs[i].add = Label(c.w, card, "Bonus", n["trackLabel"], "", {left + is + 26.0f, y + 22.0f}, d, UIPivot::Left);
    Label(c.w, card, "Note", n["trackNote"], n["trackNotes"][i].Str(), {left + is + 26.0f, y - 34.0f}, d,
          UIPivot::Left);
    // Placed from the card's right edge, with the same 30 units of margin that the icon has on the
    // left.
    GameObject* b =
        Button(c.w, card, "BtnTrack", {width * 0.5f - 30.0f - bs.x * 0.5f, y}, bs, n.Col("trackButtonColor"), d + 2);
    Transform* bt = b->transform();
    *outs[i].b1 = Sprite(c.w, bt, "Arrow", "arrow_up", {-bs.x * 0.5f + 40.0f, 24}, {52, 52}, Color(1.0f), d + 3,
                         UISpriteType::Simple);
    *outs[i].b2 = Sprite(c.w, bt, "Shine", "panel_flat", {0, bs.y * 0.25f}, {bs.x - 24.0f, bs.y * 0.38f},
                         Color(1.0f, 1.0f, 1.0f, 0.22f), d + 3);
    *outs[i].show = Label(c.w, bt, "Caption", n["trackCaption"], n.Str("trackButtonText"), {20, 26}, d + 4);
    GameObject* badge = Make(c.w, "PriceCoin", bt, {-44, -30});
    AddSprite(badge, "coin", {48, 48}, Color(1.0f), d + 4, UISpriteType::Simple);
    *outs[i].badge = badge;
    *outs[i].need = Label(c.w, bt, "Price", n["trackPrice"], "5", {-12, -28}, d + 4, UIPivot::Left);
    *outs[i].btn = b;
    UITarget::Attach(b, targets[i]);
  }
}

/// The "How to play" card of the settings tab, `height` tall: a title and as many of the tips as fit,
/// each with its picture, spread over the card. False (and nothing built) when fewer than three fit.
bool BuildTips(Ctx& c, Transform* table, const SceneNode& n, float top, float height) {
  const SceneNode tips = n["tips"];
  const SceneNode icons = n["tipIcons"];
  const SceneNode colors = n["tipColors"];
  // The loop below reads the three lists with one index, so their lengths must agree.
  if (tips.size() != icons.size() || tips.size() != colors.size())
    icons.Fail("tips, tipIcons and tipColors want one entry for each tip");
  const float head = n.Float("tipsHead", 60.0f, 600.0f);
  const float minPitch = n.Float("tipPitch", 60.0f, 400.0f);
  // Whole tips that fit at the smallest pitch: a height of 700, a head of 100 and a pitch of 110
  // give 600 / 110 = 5.45, so 5. The lower limit of 0 comes before the cast because converting a
  // negative float to an unsigned integer is undefined.
  const size_t shown = std::min(tips.size(), static_cast<size_t>(std::max(0.0f, (height - head) / minPitch)));
  // Leaves before the card is made, and also keeps a count of zero away from the division below.
  if (shown < 3) return false;
  // Spreads the tips over the room left: 600 units for 5 tips give 120 each. The largest pitch
  // caps this, and what remains then stays empty at the foot of the card.
  const float pitch = std::min((height - head) / static_cast<float>(shown), n.Float("maxTipPitch", minPitch, 600.0f));
  const float width = n.UISize("rowSize").x;
  Transform* card = Card(c, table, "Tips", top, {width, height}, n.Col("cardColor"));
  const int d = c.depth + 3;
  const float cardTop = height * 0.5f;
  Label(c.w, card, "Title", n["label"], n.Str("tipsTitle"), {0, cardTop - head * 0.5f}, d);
  const float is = n.Float("tipIconSize", 20.0f, 300.0f);
  const float left = -width * 0.5f + 40.0f;
  for (size_t i = 0; i < shown; ++i) {
    const float y = cardTop - head - pitch * (static_cast<float>(i) + 0.5f);
    Sprite(c.w, card, "TipIcon", icons[i].Str(), {left + is * 0.5f, y}, {is, is}, colors[i].Col(), d,
           UISpriteType::Simple);
    Label(c.w, card, "Tip", n["tip"], tips[i].Str(), {left + is + 30.0f, y}, d, UIPivot::Left);
  }
  return true;
}

void BuildSettingsTable(Ctx& c, Transform* content, const SceneNode& n) {
  GameObject* table = Make(c.w, "SettingTable", content);
  c.ui->uiSettingTable = table;
  const Vector2 ss = n.UISize("switchSize");
  Vector2 rs = n.UISize("rowSize");
  const float is = n.Float("iconSize", 20.0f, 300.0f);
  const float gap = n.Float("rowGap", 0.0f, 200.0f);
  const int d = c.depth + 3;
  constexpr size_t kRows = 3;
  const char* targets[kRows] = {"menu/volume", "menu/shadow", "menu/away"};
  const char* onPics[kRows] = {"sound_on", "shadow_on", "clock"};
  const char* offPics[kRows] = {"sound_off", "shadow_off", "clock"};
  GameObject** buttons[kRows] = {&c.ui->btnVolume, &c.ui->btnShadow, &c.ui->btnAway};
  GameObject** ons[kRows] = {&c.ui->objVOn, &c.ui->objSOn, &c.ui->objAOn};
  GameObject** offs[kRows] = {&c.ui->objVOff, &c.ui->objSOff, &c.ui->objAOff};
  if (n["rows"].size() != kRows || n["notes"].size() != kRows)
    throw SceneDataError(n.file(), n.path(), "rows and notes want three entries each");
  // Tall screens give the switches taller rows (up to maxRowHeight) and the rest to the tips card.
  const float tipsHeight = n.Float("tipsHeight", 200.0f, 2000.0f);
  const float rowsRoom = c.contentHeight - tipsHeight - gap;
  // Shares the room left over by the tips among the rows. With 1400 units of content, 600 for tips
  // and gaps of 20, the rows have 780, so (780 - 40) / 3 = 246.7 each, cut to a maxRowHeight of
  // 220. The height from the data is the lower limit, so on short screens the rows keep their size
  // and the tips lose room instead. That height also bounds maxRowHeight from below, because
  // std::clamp needs its limits in order.
  rs.y = std::clamp((rowsRoom - gap * static_cast<float>(kRows - 1)) / static_cast<float>(kRows), rs.y,
                    n.Float("maxRowHeight", rs.y, 600.0f));
  for (size_t i = 0; i < kRows; ++i) {
    Transform* row =
        Card(c, table->transform(), n["rows"][i].Str(), -(rs.y + gap) * static_cast<float>(i), rs, n.Col("cardColor"));
    const float left = -rs.x * 0.5f + 30.0f;
    Label(c.w, row, "Label", n["label"], n["rows"][i].Str(), {left + is + 30.0f, 24}, d, UIPivot::Left);
    Label(c.w, row, "Note", n["note"], n["notes"][i].Str(), {left + is + 30.0f, -36}, d, UIPivot::Left);
    GameObject* b = Make(c.w, targets[i], row, {rs.x * 0.5f - 40.0f - ss.x * 0.5f, 0});
    // A widget without a picture, 20 units larger than the switch on each side. It gives the
    // button a touch area that does not depend on which of the two state objects is on.
    b->AddComponent<UIWidget>()->SetDimensions(ss.x + 40.0f, ss.y + 40.0f);
    UIButton::Get(b);
    // Builds both states in the same place; MenuUI gets a pointer to each and shows the one that
    // applies.
    for (int on = 1; on >= 0; --on) {
      // The row's icon hangs under the state object so that it changes along with it, and its x
      // has to undo the button's own offset. With a row of 1000, a switch of 140 and an icon of
      // 80, the button is at 390 and the icon at -470 - 390 + 40 = -820 from it, which is -430 in
      // the row.
      GameObject* state = Make(c.w, on ? "On" : "Off", b->transform());
      AddSprite(state, on ? "toggle_on" : "toggle_off", ss, Color(1.0f), d + 1, UISpriteType::Simple);
      // The row's picture follows the switch.
      Sprite(c.w, state->transform(), "Icon", on ? onPics[i] : offPics[i],
             {left - b->transform()->localPosition().x + is * 0.5f, 0}, {is, is},
             on ? n.Col("iconColor") : n.Col("iconOffColor"), d, UISpriteType::Simple);
      *(on ? ons[i] : offs[i]) = state;
    }
    *buttons[i] = b;
    UITarget::Attach(b, targets[i]);
  }
  // Includes the gap after the last row. With rows of 220 and gaps of 20 it is 720, so on 1400
  // units of content the tips card starts at -720 and may be 680 high.
  const float rowsEnd = (rs.y + gap) * static_cast<float>(kRows);
  // The result is not needed: if too few tips fit, the space under the rows stays empty.
  BuildTips(c, table->transform(), n, -rowsEnd, c.contentHeight - rowsEnd);
}

void BuildBoardFull(Ctx& c, Transform* content, const SceneNode& n) {
  // The content's origin is its upper edge, so `y` is counted from the middle of the room: with
  // 1400 units and y = 100 the notice is at -600.
  const FadeNotice notice =
      AddFadeNotice(c.w, content, "BoardFull", n, {0, -c.contentHeight * 0.5f + n.Float("y", -2000.0f, 2000.0f)});
  // MenuUI takes the notice apart into object, fade and label, and keeps the standard text as
  // well, so that the label can be set back after showing another message.
  c.ui->objBoardFull = notice.obj;
  c.ui->twBoardFull = notice.fade;
  c.ui->lblBoardFull = notice.label;
  c.ui->textBoardFull = n.Str("text");
}

}  // namespace

// Order matters here: the shell's root is checked first, the sizes are read before the builders
// that depend on them, and the advert colours are set before the tower rows use them.
void BuildMenuScene(World& world, const SceneData& data) {
  const SceneNode n = data["menu"];
  const SceneNode shell = data["shell"];
  GameObject* rootObj = world.Find(kShellUIRootName);
  if (!rootObj) throw SceneDataError(n.file(), n.path(), "the shell's UI root must be built first");
  const float canvasWidth = static_cast<float>(shell.Int("canvasWidth", 320, 4096));
  // The advert banner is hidden while the menu is open: the header takes the top edge itself.
  const float banner = 0.0f;
  // Read here with the same limits as in the header and tab builders, because the room between the
  // two bars must be known before either is built.
  const float headerH = n["header"].Float("height", 80.0f, 400.0f);
  const float tabsH = n["tabs"].Float("height", 80.0f, 400.0f);
  const float gap = n["content"].Float("gap", 0.0f, 200.0f);

  GameObject* menu = ScreenRoot(world, rootObj->transform(), "MenuUI", n.Int("depth", 0, 10000));
  menu->AddComponent<ModalScreen>();
  auto* ui = menu->AddComponent<MenuUI>();
  // Example: a canvas 2400 high with a header of 160, tabs of 180 and gaps of 20 leaves 2400 - 160
  // - 180 - 40 = 2020 units. The lower limit of 200 keeps the height positive on very flat
  // screens.
  Ctx c{world, ui, n.Int("depth", 0, 10000),
        std::max(200.0f, CanvasHeight(world, canvasWidth) - banner - headerH - tabsH - 2.0f * gap)};
  ui->colorADSNotReadyBG = n.Col("colorADSNotReadyBG");
  ui->colorADSReadyBG = n.Col("colorADSReadyBG");

  // The background swallows every touch meant for the board behind.
  AddBlocker(world, menu->transform(), n.Col("background"));
  BuildHeader(c, menu->transform(), n["header"], banner);
  BuildTabs(c, menu->transform(), n["tabs"]);
  // The origin is the upper middle of the content area, so the tables place their parts at
  // negative y. The three tables share this parent and lie over one another; MenuUI holds the root
  // of each to switch between them.
  Transform* content =
      Anchored(world, menu->transform(), "Content", UIPivot::Top, {0.0f, -banner - headerH - gap})->transform();
  BuildTowerTable(c, content, n["list"]);
  GameObject* user = Make(world, "UserTable", content);
  ui->uiUserTable = user;
  BuildLevelCard(c, user->transform(), n["user"]);
  BuildTracks(c, user->transform(), n["user"]);
  BuildSettingsTable(c, content, n["settings"]);
  BuildBoardFull(c, content, n["boardFull"]);

  // Registered if a UI manager exists; the menu is built the same way without one.
  if (UIManager* mgr = UIManager::_instance) mgr->uiMenu = menu;
  // Wires itself up and hides, as the dialogs do.
  menu->SetActive(true);
}
