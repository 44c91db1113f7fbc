/*
 * Assembles the play screen's heads-up display from scene data and joins it to objects that the
 * board and the combat field made earlier. BuildHudScene works down from the screen's top: the
 * banner height plus the bar height is the line from which the boost chips, hazard caption, health
 * labels, overlay stack and camera margin are measured. The builders look up their targets with
 * world.Find or through `_instance` pointers and leave a part out when its target is absent, so
 * the board and field have to exist first. Objects with components are mostly filled while off and
 * turned on afterwards. BuildStartFade stands apart and lays a fading cover over the result.
 */
#include "scene/HudScene.h"

#include "board/BuyRefusedCue.h"
#include "board/DizuoParent.h"
#include "board/HebingParent.h"
#include "board/HebingRect.h"
#include "board/MergeBusyCue.h"
#include "board/BuyButtonView.h"
#include "boosts/HazardCaption.h"
#include "boosts/RandomDel.h"
#include "combat/HealthLabelLayout.h"
#include "combat/Map.h"
#include "combat/MoneyPickupCue.h"
#include "core/PublicObjsManager.h"
#include "board/NewLevelCelebration.h"
#include "engine/audio.h"
#include "engine/particles.h"
#include "engine/render.h"
#include "core/CameraFit.h"
#include "core/OverlayStack.h"
#include "engine/text3d.h"
#include "engine/ui.h"
#include "scene/ShellScene.h"
#include "scene/UIBuild.h"
#include "screens/BoostChips.h"
#include "screens/TopBar.h"

namespace {

using namespace uibuild;

/// A pill with an icon at its left end and a figure right of it; returns the figure.
UILabel* Pill(World& w, Transform* parent, const char* name, const SceneNode& n, Vector2 pos, const char* icon,
              const Color& figureColor, int depth, GameObject** pillOut) {
  GameObject* pill = Make(w, name, parent, pos);
  const Vector2 size = n.UISize("pillSize");
  AddSprite(pill, "button", size, n.Col("pillColor"), depth);
  const float iconSize = n.Float("iconSize", 8.0f, 400.0f);
  const float inset = n.Float("iconInset", 0.0f, 400.0f);
  // The inset runs from the pill's left edge to the icon's centre. With a pill 300 wide, inset 30
  // and icon 60, the icon is centred at -120, the figure starts at -120 + 30 + 14 = -76 and may be
  // 132 + 76 = 208 wide, which ends 18 units before the right edge.
  const float iconX = -size.x * 0.5f + inset;
  AddSprite(Make(w, "Icon", pill->transform(), {iconX, 0}), icon, {iconSize, iconSize}, Color(1.0f), depth + 1,
            UISpriteType::Simple);
  GameObject* fig = Make(w, "Figure", pill->transform(), {iconX + iconSize * 0.5f + 14.0f, 2});
  UILabel* l = AddLabel(fig, n["figure"], "0", depth + 2);
  // With the left pivot the position is the figure's left end, so its distance from the icon stays
  // the same as digits are added.
  l->pivot = UIPivot::Left;
  // Replaces the colour of the shared "figure" style, so that two pills can use one style and
  // still differ in colour.
  l->color = figureColor;
  // The figure keeps inside the pill, whatever its length.
  l->overflow = UILabelOverflow::ShrinkContent;
  l->width = (size.x * 0.5f - 18.0f) - (iconX + iconSize * 0.5f + 14.0f);
  l->height = size.y;
  if (pillOut) *pillOut = pill;
  return l;
}

// Makes a one-shot particle system that stays idle until something plays it: no loop, no play on
// awake, no steady emission, just one burst of `count`. The given lifetime, speed and size are
// upper ends of random ranges; a lifetime of 1.3 gives particles living 0.78 to 1.3 seconds, a
// speed of 9 gives 4.5 to 9.
ParticleSystem* Burst(World& w, Transform* parent, const char* name, const Color& a, const Color& b, int count,
                      float speed, float size, float lifetime, float gravity, ParticleShape shape) {
  GameObject* g = w.CreateGameObject(name, parent);
  auto* ps = g->AddComponent<ParticleSystem>();
  ps->main.loop = false;
  ps->main.playOnAwake = false;
  ps->main.duration = lifetime;
  ps->main.startLifetime = MinMaxCurve(lifetime * 0.6f, lifetime);
  ps->main.startSpeed = MinMaxCurve(speed * 0.5f, speed);
  ps->main.startSize = MinMaxCurve(size * 0.6f, size);
  ps->main.startColor = MinMaxGradient(a, b);
  ps->main.gravityModifier = gravity;
  ps->main.maxParticles = count;
  ps->emission.rateOverTime = 0.0f;
  ParticleSystem::Burst burst;
  burst.count = static_cast<float>(count);
  ps->emission.bursts.push_back(burst);
  ps->shape.shapeType = ParticleSystemShapeType::Sphere;
  ps->shape.radius = 0.4f;
  ps->renderer.shape = shape;
  ps->renderer.additive = false;  // the colours must show over the pale board
  ps->colorOverLifetime.enabled = true;
  // White keys leave the start colour as it is; just the alpha changes. A particle that lives one
  // second is fully visible for 0.7 seconds and fades out in the last 0.3.
  ps->colorOverLifetime.color.keys = {{0.0f, Color(1.0f)}, {0.7f, Color(1.0f)}, {1.0f, Color(1.0f, 1.0f, 1.0f, 0.0f)}};
  return ps;
}

/// The buy button along the bottom edge, over the hit volume and plinth that the board built, with
/// the red layer and shake of a refused purchase.
void BuildBuyButton(World& world, Transform* root, const SceneNode& n, const SceneNode& rf) {
  GameObject* hit = world.Find("BtnBuyTower");
  // Without the board's hit volume there is nothing to press, so no button is made and its section
  // is not read.
  if (!hit) return;
  GameObject* holder = Make(world, "BuyButton", root);
  // Off while its components are added and filled in, and on again as the last step, so that they
  // start with their fields set.
  holder->SetActive(false);
  holder->AddComponent<UIPanel>()->depth = n.Int("depth", 0, 10000);
  const Vector2 size = n.UISize("size");
  const float margin = n.Float("bottomMargin", 0.0f, 400.0f);
  const float standSize = n.Float("standSize", 0.0f, 600.0f);
  const float standGap = n.Float("standGap", 0.0f, 200.0f);
  auto* anchor = holder->AddComponent<UIAnchor>();
  anchor->side = UIPivot::Bottom;
  // The button with its plinth is centred on the screen: the face sits right of the middle by half
  // the plinth and its gap.
  anchor->offset = Vector2((standSize + standGap) * 0.5f, margin + size.y * 0.5f);
  anchor->Apply();
  // The pictures hang on a child of the anchored holder: the refusal cue shakes this child, and
  // the place that the anchor gives the holder is left alone.
  GameObject* body = Make(world, "Body", holder->transform());
  auto* view = holder->AddComponent<BuyButtonView>();
  view->sprFace = AddSprite(body, "button", size, n.Col("readyColor"), 0);
  GameObject* flash = Make(world, "Flash", body->transform());
  // Depth 3 lies over the face (0), the icon (1) and the caption (2), so the red layer tints the
  // whole button.
  UISprite* flashSprite = AddSprite(flash, "button", size, Color(0.0f), 3);
  const float iconSize = n.Float("iconSize", 16.0f, 400.0f);
  const float iconX = -size.x * 0.5f + n.Float("iconInset", 0.0f, 400.0f);
  view->sprIcon = AddSprite(Make(world, "Icon", body->transform(), {iconX, 0}), "1", {iconSize, iconSize}, Color(1.0f),
                            1, UISpriteType::Simple);
  // The caption's lane runs from 12 units right of the icon to 20 before the face's right edge.
  // For a face 400 wide with icon inset 60 and icon size 80, that is -88 to 180: the label is
  // centred at 46 and 268 wide.
  const float textX = iconX + iconSize * 0.5f + 12.0f, textRight = size.x * 0.5f - 20.0f;
  GameObject* cap = Make(world, "Caption", body->transform(), {(textX + textRight) * 0.5f, 2});
  view->lblCaption = AddLabel(cap, n["text"], "", 2);
  // One line whatever the price: the longest caption shrinks to the face rather than wrapping.
  view->lblCaption->overflow = UILabelOverflow::ShrinkContent;
  view->lblCaption->width = textRight - textX;
  view->lblCaption->height = size.y - 20.0f;
  view->objHit = hit;
  // The plinth is optional; without it the view's transform keeps its default, while the face is
  // still shifted as if it were there.
  if (GameObject* stand = world.Find("BtnBuyTower/Stand")) view->tranStand = stand->transform();
  view->fStandSize = standSize;
  view->fStandGap = standGap;
  view->fHitHeight = n.Float("hitHeight", 0.05f, 5.0f);
  view->strWord = n.Str("word");
  view->colReady = n.Col("readyColor");
  view->colShort = n.Col("shortColor");
  view->colCaptionReady = n["text"].Col("color");
  view->colCaptionShort = n.Col("shortTextColor");

  auto* cue = holder->AddComponent<BuyRefusedCue>();
  cue->wgtFlash = flashSprite;
  cue->tranShake = body->transform();
  cue->colFlash = rf.Col("flashColor");
  cue->fHold = rf.Float("hold", 0.0f, 5.0f);
  // The hold is part of the flash time, so it serves as the lower limit: a hold of 0.2 asks for a
  // flash time of at least 0.2.
  cue->fFlashTime = rf.Float("flashTime", cue->fHold, 5.0f);
  cue->fShakeAmplitude = rf.Float("shakeAmplitude", 0.0f, 200.0f);
  cue->fShakeCycles = rf.Float("shakeCycles", 0.5f, 20.0f);
  cue->fShakeTime = rf.Float("shakeTime", 0.01f, 5.0f);
  holder->SetActive(true);
}

/// The chips of the running boosts, in a row under the top bar (`top`: canvas units from the screen's
/// top edge to the bar's lower edge).
void BuildBoostChips(World& world, Transform* root, const SceneNode& n, float top) {
  GameObject* row = Make(world, "BoostChips", root);
  row->SetActive(false);
  row->AddComponent<UIPanel>()->depth = n.Int("depth", 0, 10000);
  const Vector2 size = n.Vec2("size");
  auto* anchor = row->AddComponent<UIAnchor>();
  anchor->side = UIPivot::Top;
  // Measured down from the top edge to the row's centre. With top 220, gap 10 and chips 60 high
  // the offset is -260, and the row covers 230 to 290 below the edge.
  anchor->offset = Vector2(0.0f, -(top + n.Float("gap", 0.0f, 200.0f) + size.y * 0.5f));
  anchor->Apply();
  auto* chips = row->AddComponent<BoostChips>();
  chips->fWidth = size.x;
  chips->fGap = n.Float("spacing", 0.0f, 200.0f);
  // The place in this list is the chip's index in BoostChips::chips, and the key names both its
  // data section and its object. A further kind needs its key here at the matching index.
  const char* keys[BoostChips::kKinds] = {"power", "speed", "money"};
  for (int k = 0; k < BoostChips::kKinds; ++k) {
    const SceneNode c = n[keys[k]];
    BoostChips::Chip& chip = chips->chips[static_cast<size_t>(k)];
    chip.obj = Make(world, keys[k], row->transform());
    AddSprite(chip.obj, "button", size, c.Col("color"), 0);
    GameObject* text = Make(world, "Label", chip.obj->transform(), {0, 2});
    chip.label = AddLabel(text, n["text"], "", 1);
    chip.label->overflow = UILabelOverflow::ShrinkContent;
    chip.label->width = size.x - 24.0f;
    chip.label->height = size.y - 8.0f;
    chip.strName = c.Str("label");
    // The chips start off under a row that is on, so the row stays empty until a chip is switched
    // on.
    chip.obj->SetActive(false);
  }
  row->SetActive(true);
}

/// The caption of what the hazard took, told by the hazard at each deletion (`top`: canvas units kept
/// free from the screen's top edge).
void BuildHazardCaption(World& world, Transform* root, const SceneNode& n, float top) {
  GameObject* host = world.Find("RandomDel");
  RandomDel* del = host ? host->GetComponent<RandomDel>() : nullptr;
  // No hazard in the scene means nobody would report a deletion, so the caption is not built.
  if (!del) return;
  GameObject* g = Make(world, "HazardCaption", root);
  g->SetActive(false);
  // The component sits on a host of its own, because the caption's root starts off and would take
  // a component placed on it out of action too.
  auto* cap = world.CreateGameObject("HazardCaptionHost")->AddComponent<HazardCaption>();
  g->AddComponent<UIPanel>()->depth = n.Int("depth", 0, 10000);
  const Vector2 plate = n.Vec2("plateSize");
  cap->objRoot = g;
  cap->sprPlate = AddSprite(g, "button", plate, n.Col("plateColor"), 0);
  cap->lblCaption = AddLabel(Make(world, "Caption", g->transform(), {0, 2}), n["text"], "", 1);
  cap->lblCaption->overflow = UILabelOverflow::ShrinkContent;
  cap->lblCaption->width = plate.x - 30.0f;
  cap->lblCaption->height = plate.y - 10.0f;
  const SceneNode ex = n["explain"];
  const float exW = ex.Float("wrapWidth", 10.0f, 4000.0f);
  // The explanation hangs below the main plate. With a plate 80 high and a gap of 10 its top edge
  // is 50 below the caption's centre; the top pivot set below makes the plate extend downwards
  // from there, and the text goes half the plate's height further down to sit in its middle.
  GameObject* exObj = Make(world, "Explain", g->transform(), {0, -(plate.y * 0.5f + ex.Float("gap", 0.0f, 200.0f))});
  UISprite* exPlate =
      AddSprite(exObj, "button", {exW + 40.0f, ex.Float("plateHeight", 20.0f, 600.0f)}, n.Col("plateColor"), 0);
  exPlate->pivot = UIPivot::Top;
  UILabel* exLabel =
      AddLabel(Make(world, "Text", exObj->transform(), {0, -exPlate->height * 0.5f}), ex, ex.Str("text"), 1);
  exLabel->overflow = UILabelOverflow::ShrinkContent;
  exLabel->width = exW;
  exLabel->height = exPlate->height - 16.0f;
  cap->lblExplain = exLabel;
  // The explanation's own widget is the line; its object (with the plate) is what shows or hides.
  cap->lblExplain->width = exW;
  cap->strTowerLost = n["texts"].Str("tower");
  cap->strBoxLost = n["texts"].Str("box");
  cap->strMoneyLost = n["texts"].Str("money");
  cap->strPowerLost = n["texts"].Str("power");
  cap->strSpeedLost = n["texts"].Str("speed");
  cap->fShowTime = n.Float("showTime", 0.2f, 20.0f);
  cap->fExplainTime = n.Float("explainTime", 0.2f, 60.0f);
  cap->fFade = n.Float("fade", 0.0f, 5.0f);
  cap->fRise = n.Float("rise", 0.0f, 400.0f);
  cap->fAbove = n.Float("above", -400.0f, 400.0f);
  cap->fEdge = n.Float("edge", 0.0f, 200.0f);
  cap->fTopReserved = top;
  // Assigning here replaces an earlier handler. The lambda keeps a plain pointer to the caption
  // component, so the caption's host must live for as long as the hazard can report deletions.
  del->onDeleted = [cap](RandomDel::DelType t, bool box, const Vector3& at) { cap->Show(t, box, at); };
}

/// The cues that answer touches and events (see the components for what each one shows).
void BuildCues(World& world, const SceneNode& n) {
  // Places in their merge animation.
  const SceneNode mb = n["mergeBusy"];
  // A copy, since the second group of places is appended to it; appending to the board's own list
  // would change the board.
  std::vector<GameObject*> places;
  if (HebingParent::_instance) places = HebingParent::_instance->tranHebingRect;
  if (DizuoParent::_instance)
    for (GameObject* g : DizuoParent::_instance->tranDizuo) places.push_back(g);
  for (GameObject* place : places) {
    GameObject* ringObj = world.CreateGameObject("BusyRing", place->transform());
    // The ring is a child of its place and draws in local space, so it follows the place wherever
    // that moves; the height lifts it off the surface.
    ringObj->transform()->SetLocalPosition(Vector3(0.0f, mb.Float("height", 0.0f, 3.0f), 0.0f));
    auto* ring = ringObj->AddComponent<LineRenderer>();
    ringObj->SetActive(false);
    ring->useWorldSpace = false;
    ring->SetWidth(mb.Float("width", 0.01f, 1.0f), mb.Float("width", 0.01f, 1.0f));
    ring->SetColors(mb.Col("color"), mb.Col("color"));
    auto* cue = place->AddComponent<MergeBusyCue>();
    // Null for a place that has no HebingRect component.
    cue->rect = place->GetComponent<HebingRect>();
    cue->ring = ring;
    cue->fRadius = mb.Float("radius", 0.1f, 5.0f);
    cue->fExpected = mb.Float("expected", 0.05f, 10.0f);
    cue->fWidth = mb.Float("width", 0.01f, 1.0f);
    cue->colRing = mb.Col("color");
    cue->colRefused = mb.Col("refusedColor");
    cue->fRefuseTime = mb.Float("refuseTime", 0.01f, 2.0f);
  }

  // Money pick-ups.
  const SceneNode mp = n["pickup"];
  if (PublicObjsManager::_instance && PublicObjsManager::_instance->tranMoneyCheck) {
    GameObject* g = world.CreateGameObject("MoneyPickupCue");
    g->SetActive(false);
    g->transform()->SetPosition(PublicObjsManager::_instance->tranMoneyCheck->position() + mp.Vec3("offset"));
    auto* cue = g->AddComponent<MoneyPickupCue>();
    const int count = mp.Int("figures", 1, 16);
    // The text objects are made up front, between 1 and 16 of them, and handed to the cue, which
    // is still off at this point.
    for (int i = 0; i < count; ++i) {
      GameObject* f = world.CreateGameObject("Figure" + std::to_string(i), g->transform());
      auto* t = f->AddComponent<TextMesh>();
      t->characterSize = mp.Float("size", 0.05f, 5.0f);
      t->alwaysOnTop = true;
      t->outlineWidth = 0.1f;
      cue->lstFigures.push_back(t);
    }
    // The money label is optional: without the map or its label the field keeps its default.
    if (Map::_instance && Map::_instance->textMoney) cue->tranMoneyLabel = Map::_instance->textMoney->transform;
    cue->colFigure = mp.Col("color");
    cue->fLife = mp.Float("life", 0.05f, 5.0f);
    cue->fRise = mp.Float("rise", 0.0f, 10.0f);
    cue->fMergeWindow = mp.Float("mergeWindow", 0.0f, 1.0f);
    cue->fLineGap = mp.Float("lineGap", 0.0f, 10.0f);
    cue->fPulseScale = mp.Float("pulseScale", 1.0f, 2.0f);
    cue->fPulseTime = mp.Float("pulseTime", 0.01f, 2.0f);
    g->SetActive(true);
  }

  // A tower level reached for the first time.
  const SceneNode nl = n["newLevel"];
  GameObject* cel = world.CreateGameObject("NewLevelCelebration");
  cel->SetActive(false);
  auto* c = cel->AddComponent<NewLevelCelebration>();
  const SceneNode cols = nl["confettiColors"];
  if (cols.size() < 2) cols.Fail("expected at least two colours");
  // Takes the colours in pairs, one confetti burst for each pair. Four colours give two bursts;
  // with five, the last colour has no partner and is left out.
  for (size_t i = 0; i + 1 < cols.size(); i += 2)
    c->lstBursts.push_back(Burst(world, cel->transform(), "Confetti", cols[i].Col(), cols[i + 1].Col(), 36, 9.0f, 0.45f,
                                 1.3f, 0.9f, ParticleShape::Square));
  c->lstBursts.push_back(Burst(world, cel->transform(), "Stars", nl.Col("starColor"), Color(1.0f), 18, 6.0f, 0.7f, 0.9f,
                               0.0f, ParticleShape::Star));
  // A single particle with no speed, sent from a point rather than the usual sphere, so it stays
  // at the centre and just grows to seven times its start size. As the start size is random from
  // 0.6 to 1, the ring ends between 4.2 and 7.
  ParticleSystem* ring = Burst(world, cel->transform(), "Ring", nl.Col("starColor"), nl.Col("starColor"), 1, 0.0f, 1.0f,
                               0.6f, 0.0f, ParticleShape::Ring);
  ring->sizeOverLifetime.enabled = true;
  ring->sizeOverLifetime.size.keys = {{0.0f, 1.0f}, {1.0f, 7.0f}};
  ring->shape.shapeType = ParticleSystemShapeType::Point;
  c->lstBursts.push_back(ring);
  GameObject* banner = world.CreateGameObject("Banner", cel->transform());
  auto* bt = banner->AddComponent<TextMesh>();
  bt->text = nl.Str("banner");
  bt->characterSize = nl.Float("bannerSize", 0.1f, 5.0f);
  bt->color = nl.Col("bannerColor");
  bt->outlineWidth = 0.12f;
  bt->alwaysOnTop = true;
  c->txtBanner = bt;
  const SceneNode clip = nl["clip"];
  c->audioFanfare = ClipLibrary::Get(clip.Str());
  // A wrong clip name is reported as a data error while the scene is built, not left to show up as
  // silence at the first new level.
  if (!c->audioFanfare) clip.Fail("no clip named \"" + clip.Str() + "\" under audio/clips");
  cel->SetActive(true);
}

}  // namespace

// The parts have separate conditions. Without the shell's UI root the bar, chips, hazard caption,
// notice, overlay stack and buy button are left out, but the health labels, the cues and the
// camera fit are still made.
void BuildHudScene(World& world, const SceneData& data) {
  const SceneNode shell = data["shell"];
  const SceneNode hud = data["hud"];
  const float banner = shell.Float("bannerHeight", 0.0f, 600.0f);
  const SceneNode tb = hud["topBar"];
  const float barHeight = tb.Float("height", 20.0f, 400.0f);

  // --- the top bar ---------------------------------------------------------------------------------
  UIRoot* root = FindShellUIRoot(world);
  if (root) {
    GameObject* bar = Make(world, "TopBar", root->transform);
    bar->SetActive(false);
    auto* panel = bar->AddComponent<UIPanel>();
    panel->depth = tb.Int("depth", 0, 10000);
    auto* anchor = bar->AddComponent<UIAnchor>();
    anchor->side = UIPivot::Top;
    // With a banner of 100 and a bar of 120 the centre is 160 below the top edge, so the bar
    // covers 100 to 220, right under the banner strip.
    anchor->offset = Vector2(0.0f, -(banner + barHeight * 0.5f));
    anchor->Apply();
    GameObject* moneyPill = nullptr;
    auto* top = bar->AddComponent<TopBar>();
    top->lblCoin =
        Pill(world, bar->transform(), "Coins", tb, tb.UIPos("coinPos"), "coin", tb["figure"].Col("color"), 1, nullptr);
    top->lblMoney =
        Pill(world, bar->transform(), "Money", tb, tb.UIPos("moneyPos"), "money", tb.Col("moneyColor"), 1, &moneyPill);
    // Pill has filled in moneyPill by now. The pulse scales the whole pill, icon and figure
    // together.
    top->tranMoneyPulse = moneyPill->transform();
    top->fPulseScale = tb.Float("pulseScale", 1.0f, 2.0f);
    top->fPulseTime = tb.Float("pulseTime", 0.02f, 2.0f);
    bar->SetActive(true);
    BuildBoostChips(world, root->transform, hud["boostChips"], banner + barHeight);
    const SceneNode chips = hud["boostChips"];
    // The caption keeps clear of the chips' row as well: a bar ending at 220, a gap of 10 and
    // chips 60 high reserve 290 units.
    BuildHazardCaption(world, root->transform, hud["hazardCaption"],
                       banner + barHeight + chips.Float("gap") + chips.Vec2("size").y);
  }

  // --- the enemies' health labels ---------------------------------------------------------------------
  const SceneNode hl = hud["healthLabels"];
  auto* labels = world.CreateGameObject("HealthLabels")->AddComponent<HealthLabelLayout>();
  labels->fEmSize = hl.Float("emSize", 4.0f, 200.0f);
  // The same "canvasWidth" goes to the camera fit below, so both turn screen pixels into the same
  // canvas units.
  labels->fCanvasWidth = static_cast<float>(shell.Int("canvasWidth", 320, 4096));
  labels->fGap = hl.Float("gap", 0.0f, 100.0f);
  labels->fTopReserved = banner + barHeight;
  labels->nRows = hl.Int("rows", 1, 4);
  labels->fOutline = hl.Float("outline", 0.0f, 0.12f);
  labels->colOutline = hl.Col("outlineColor");

  BuildCues(world, hud["cues"]);

  // --- the board-full notice over the play field: the menu's notice, shown when the buy button finds
  // no free merge slot.
  if (root && HebingParent::_instance) {
    const SceneNode bf = data["menu"]["boardFull"];
    const FadeNotice notice =
        AddFadeNotice(world, root->transform, "PlayBoardFull", bf, {0, bf.Float("playY", -2000.0f, 2000.0f)});
    // The notice is captured by value, because the local one is gone by the time the board calls
    // this.
    HebingParent::_instance->onBoardFull = [notice] { ShowFadeNotice(notice); };
  }

  // --- one layout rule for the cards, hints and notices over the play field ----------------------------
  if (root) {
    const SceneNode ov = hud["overlays"];
    auto* stack = Make(world, "OverlayStack", root->transform)->AddComponent<OverlayStack>();
    const SceneNode chips = hud["boostChips"];
    stack->fTop =
        banner + barHeight + chips.Float("gap", 0.0f, 200.0f) + chips.Vec2("size").y + ov.Float("topGap", 0.0f, 400.0f);
    stack->fGap = ov.Float("gap", 0.0f, 400.0f);
    stack->vecLaneThird = Vector3(0.0f, 0.0f, ov.Float("laneThirdZ", -100.0f, 200.0f));
    // Overlays a scene may lack (the save notice shows only on a read-only store) are skipped.
    const SceneNode order = ov["order"];
    // The names are looked up once, here, so an overlay has to be built before this loop to join
    // the stack; the board-full notice above already exists. The order in the data becomes the
    // order of the list.
    for (size_t i = 0; i < order.size(); ++i)
      if (GameObject* g = world.Find("UI Root/" + order[i].Str())) stack->lstOverlays.push_back(g);
  }

  // --- the camera fit ------------------------------------------------------------------------------
  const SceneNode vf = hud["viewFit"];
  GameObject* fitObj = world.CreateGameObject("CameraFit");
  auto* fit = fitObj->AddComponent<CameraFit>();
  fit->canvasWidth = static_cast<float>(shell.Int("canvasWidth", 320, 4096));
  // The field is framed below the banner, the bar and a gap of its own. The chips' row is not
  // counted, so it lies over the top of the framed area.
  fit->margins.top = banner + barHeight + vf.Float("topGap", 0.0f, 400.0f);
  fit->margins.bottom = vf.Float("bottom", 0.0f, 600.0f);
  fit->margins.side = vf.Float("side", 0.0f, 300.0f);
  fit->minFieldOfView = vf.Float("minFieldOfView", 5.0f, 120.0f);
  // The minimum just read is the lower limit, so the range cannot be turned upside down.
  fit->maxFieldOfView = vf.Float("maxFieldOfView", fit->minFieldOfView, 150.0f);
  for (const char* name : {"Combat", "Board"})
    if (GameObject* g = world.Find(name)) fit->tranFieldRoots.push_back(g->transform());

  // After the camera fit, so that the button's volume follows the lens of the same frame.
  if (root) BuildBuyButton(world, root->transform, hud["buyButton"], hud["cues"]["refusedBuy"]);
}

// Covers the new scene with the loading picture and fades it out through one tween on the cover's
// root. Without the shell's UI root it stops after reading the values.
void BuildStartFade(World& world, const SceneData& data) {
  // Read before anything is built, so that a check without the play scene's UI root reads them too.
  const SceneNode loading = data["shell"]["loading"];
  const SceneNode fade = data["hud"]["startFade"];
  const int depth = fade.Int("depth", 0, 100000);
  const float time = fade.Float("time", 0.01f, 5.0f);
  const Color background = loading.Col("background");
  UIRoot* root = FindShellUIRoot(world);
  if (!root) return;
  GameObject* cover = Make(world, "StartFade", root->transform);
  cover->SetActive(false);
  auto* panel = cover->AddComponent<UIPanel>();
  panel->depth = depth;
  GameObject* bg = Make(world, "Background", cover->transform());
  AddSprite(bg, "white", {1080, 1920}, background, 0, UISpriteType::Simple);
  auto* a = bg->AddComponent<UIAnchor>();
  // The anchor stretches the background to the screen, so the 1080 by 1920 given above is just a
  // starting size.
  a->stretch = true;
  a->stretchMargin = 8.0f;
  a->Apply();
  BuildLoadingBackdrop(world, cover->transform(), loading);
  auto* tw = cover->AddComponent<TweenAlpha>();
  tw->from = 1.0f;
  tw->to = 0.0f;
  tw->duration = time;
  // The fade starts slowly: halfway through the time a quarter of it is done, and the cover still
  // has an alpha of 0.75.
  tw->method = Ease::InQuad;
  // Turned off, not destroyed. The tween belongs to the cover, so the captured pointer is valid
  // when this runs.
  tw->AddOnFinished("StartFadeDone", [cover] { cover->SetActive(false); });
  cover->SetActive(true);
  // Started after the cover is on, since the tween is one of the cover's own components.
  tw->PlayForward();
}
