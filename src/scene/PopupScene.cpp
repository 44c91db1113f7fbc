/*
 * Builds the in-game popups from the "popups" block of the scene data and wires them into a PlayUI
 * component. Each kind in the popup registry takes one path: BuildOffer looks up its optional
 * hooks, a shared Builder makes the veil, panel, texts and two buttons, and the hooks add or
 * change what differs. Pointers to the made objects land in PlayUI and its per-popup parts. The
 * unlock notice, money rain and can't-buy popup are built separately. The shell's UI root must
 * exist first, and so must the two boost objects if their offers are to be hooked up.
 */
#include "scene/PopupScene.h"

#include <cctype>
#include <string>
#include <string_view>

#include "boosts/DoublePowerPrg.h"
#include "boosts/DoubleSpeedPrg.h"
#include "core/ModalScreen.h"
#include "core/UITarget.h"
#include "engine/particles.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "scene/EffectBuild.h"
#include "scene/ShellScene.h"
#include "scene/UIBuild.h"
#include "screens/CanBuyTowerUI.h"
#include "screens/PlayUI.h"
#include "screens/PopupRegistry.h"

namespace {

using namespace uibuild;

// Looks the text under `key` up in a fixed table by exact, case-sensitive match. A new ease needs
// a row here and a mention in the error text.
Ease EaseNamed(const SceneNode& n, const std::string& key) {
  const std::string name = n.Str(key);
  struct Named {
    const char* name;
    Ease ease;
  };
  static const Named kEases[] = {{"Linear", Ease::Linear},       {"OutQuad", Ease::OutQuad},
                                 {"OutCubic", Ease::OutCubic},   {"OutBack", Ease::OutBack},
                                 {"InOutSine", Ease::InOutSine}, {"OutElastic", Ease::OutElastic}};
  for (const Named& e : kEases)
    if (name == e.name) return e.ease;
  n[key].Fail("unknown ease \"" + name + "\" (Linear, OutQuad, OutCubic, OutBack, InOutSine, OutElastic)");
  return Ease::Linear;
}

/// "{s}" in a text becomes the whole number of seconds.
std::string WithSeconds(std::string text, float seconds) {
  // Only the first "{s}" is replaced; a text without one comes back unchanged.
  const size_t at = text.find("{s}");
  // The 3 is the length of "{s}". Adding 0.5 before the cast rounds to the nearest second: 29.6
  // gives "30", 0.4 gives "0".
  if (at != std::string::npos) text.replace(at, 3, std::to_string(static_cast<int>(seconds + 0.5f)));
  return text;
}

/// One offer: a veil, a panel that pops in, its title and message; the body is filled by the caller.
struct Offer {
  GameObject* root = nullptr;
  // Content hangs from the panel rather than from root, so it scales with the pop-in while the
  // veil keeps its size.
  Transform* panel = nullptr;
};

// Holds what all offers share: the world, the common "popups" node and the UI root. The node is
// kept by reference, so it must outlive the builder.
class Builder {
 public:
  Builder(World& w, const SceneNode& n, Transform* uiRoot) : w_(w), n_(n), root_(uiRoot) {}

  // Sizes, colours and label styles come from the shared node `n_`; depth, title and message come
  // from the offer's own node `o`.
  Offer MakeOffer(const std::string& name, const SceneNode& o, bool modal) {
    Offer f;
    f.root = ScreenRoot(w_, root_, name, o.Int("depth", 0, 10000));
    if (modal) f.root->AddComponent<ModalScreen>();
    // The veil is added whether or not the offer is modal; `modal` decides only about the
    // ModalScreen component.
    AddBlocker(w_, f.root->transform(), n_.Col("dim"));
    GameObject* panel = Make(w_, "Panel", f.root->transform());
    const Vector2 size = n_.UISize("panelSize");
    AddSprite(panel, "panel", size, n_.Col("panelColor"), 1);
    auto* pop = panel->AddComponent<TweenScale>();
    pop->from = Vector3(n_["popIn"].Float("from", 0.0f, 1.0f));
    pop->to = Vector3(1.0f);
    pop->duration = n_["popIn"].Float("time", 0.01f, 5.0f);
    // OutBack runs a little past full size before it settles at 1, which gives the pop.
    pop->method = Ease::OutBack;
    // The pop-in still plays when the game's time scale is slowed or zero.
    pop->ignoreTimeScale = true;
    f.panel = panel->transform();
    // The title is placed down from the panel's top edge: a height of 600 and a titleDrop of 70
    // give y = 300 - 70 = 230.
    AddLabel(Make(w_, "Title", f.panel, {0, size.y * 0.5f - n_.Float("titleDrop", 0.0f, 1000.0f)}), n_["title"],
             o.Str("title"), 3);
    AddLabel(Make(w_, "Message", f.panel, n_.UIPos("messagePos")), n_["message"],
             message_.empty() ? o.Str("message") : message_, 3);
    // A message set through SetMessage serves one offer only; without this the next offer would
    // show the same text.
    message_.clear();
    return f;
  }

  /// The big icon with a soft glow behind it.
  UISprite* Icon(Transform* panel, const SceneNode& o, const std::string& picture, Vector2 pos) {
    // Both sprites share one position; the glow has depth 2 and the icon 3, so the icon stays in
    // front.
    const float glow = n_.Float("glowSize", 10.0f, 2000.0f), size = n_.Float("iconSize", 10.0f, 2000.0f);
    AddSprite(Make(w_, "Glow", panel, pos), "glow", {glow, glow}, o.Col("glowColor"), 2, UISpriteType::Simple);
    return AddSprite(Make(w_, "Icon", panel, pos), picture, {size, size}, o.Col("iconColor"), 3, UISpriteType::Simple);
  }

  GameObject* Plain(Transform* panel, const std::string& name, const Color& c, bool right, const std::string& text) {
    return AddButton(w_, panel, name, n_["button"], c, ButtonPos(right), text, 4);
  }

  /// The advert button: background, frame, advert icon and caption, into the popup's parts.
  void Advert(Transform* panel, const std::string& name, const std::string& text, PlayUI::PopupParts& a) {
    // The button is made with an empty text; its label is fetched, filled and moved further down.
    GameObject* button = AddButton(w_, panel, name, n_["button"], n_.Col("adsReady"), ButtonPos(true), "", 5);
    a.advert = button;
    a.advertBack = button->GetComponent<UISprite>();
    a.advertFrame =
        AddSprite(Make(w_, "Frame", button->transform()), "frame", n_.Vec2("adsFrame"), n_.Col("adsReady"), 4);
    const float icon = n_.Float("adsIconSize", 8.0f, 400.0f);
    const float half = n_["button"].UISize("size").x * 0.5f;
    // Puts the icon's left edge 22 units inside the button's left edge. With a width of 300 and an
    // icon of 60, x = -150 + 30 + 22 = -98, so the icon begins at -128.
    a.advertIcon = AddSprite(Make(w_, "AdsIcon", button->transform(), {-half + icon * 0.5f + 22.0f, 0}), "ads",
                             {icon, icon}, Color(1.0f), 7, UISpriteType::Simple);
    // Relies on AddButton making a child called "Label" even for an empty text, as the result of
    // Find is used unchecked.
    a.advertCaption = button->transform()->Find("Label")->gameObject->GetComponent<UILabel>();
    a.advertCaption->SetText(text);
    // Moving the caption right by half the icon's width balances it against the icon on the left.
    a.advertCaption->transform->SetLocalPosition({icon * 0.5f, 4, 0});
  }

  // Both buttons share one height; only the x value of the requested side is read.
  Vector2 ButtonPos(bool right) const {
    return {right ? n_.Float("rightX", -1000.0f, 1000.0f) : n_.Float("leftX", -1000.0f, 1000.0f),
            n_.Float("buttonY", -1000.0f, 1000.0f)};
  }

  // Must be called before the MakeOffer it is meant for. An empty string counts as no override, so
  // the offer's own message is used.
  void SetMessage(std::string m) { message_ = std::move(m); }

 private:
  World& w_;
  const SceneNode& n_;
  Transform* root_;
  std::string message_;
};

/// A child of the camera at `offset`: effects there float over the whole view, whatever the camera fit.
Transform* InFrontOfCamera(World& w, const char* name, const Vector3& offset) {
  // Without a main camera the object gets no parent, and the offset is then not relative to any
  // view.
  Camera* cam = Camera::MainOf(w);
  GameObject* g = w.CreateGameObject(name, cam ? cam->transform : nullptr);
  g->transform()->SetLocalPosition(offset);
  g->transform()->SetLocalRotation(Quat::Identity());
  return g->transform();
}

/// The parts of an offer that are not the same for every offer: all optional, so a popup of an icon,
/// a message and two buttons needs none.
struct OfferExtras {
  // Compared by text with PopupKind::kind, so the two spellings must agree.
  const char* kind;
  /// Seconds that "{s}" in the message stands for.
  float (*seconds)(const SceneData& data) = nullptr;
  /// The body between the message and the buttons; the popup's icon when absent.
  void (*body)(World& w, const SceneNode& n, const SceneNode& o, Transform* panel, PlayUI* ui) = nullptr;
  /// After the other button, and after the advert button, were made.
  void (*afterOther)(World& w, const SceneNode& n, GameObject* button, PlayUI* ui) = nullptr;
  // Gets the parts by reference, so it can point them at other widgets than those Advert made.
  void (*afterAdvert)(World& w, const SceneNode& n, const SceneNode& o, PlayUI::PopupParts& a, PlayUI* ui) = nullptr;
};

// Shows two towers side by side with an arrow: towerIconX = 150 puts the current one at x = -150
// and the upgraded one, with the glow, at 150. The arrow alone uses iconPos.x, so it is centred
// between them only when that is 0.
void ChanceBody(World& w, const SceneNode& n, const SceneNode& o, Transform* panel, PlayUI* ui) {
  const Vector2 iconPos = n.UIPos("iconPos");
  const float x = o.Float("towerIconX", 0.0f, 1000.0f), size = o.Float("towerIconSize", 10.0f, 1000.0f);
  const float glow = n.Float("glowSize", 10.0f, 2000.0f) * 0.7f;
  AddSprite(Make(w, "Glow", panel, {x, iconPos.y}), "glow", {glow, glow}, o.Col("glowColor"), 2, UISpriteType::Simple);
  // Pictures "1" and "2" are starting values; PlayUI gets both sprites so that they can be reached
  // later.
  ui->sprNowTower =
      AddSprite(Make(w, "NowTower", panel, {-x, iconPos.y}), "1", {size, size}, Color(1.0f), 3, UISpriteType::Simple);
  ui->sprUpLevelTower = AddSprite(Make(w, "UpLevelTower", panel, {x, iconPos.y}), "2", {size, size}, Color(1.0f), 3,
                                  UISpriteType::Simple);
  const float arrow = o.Float("arrowSize", 10.0f, 1000.0f);
  AddSprite(Make(w, "Arrow", panel, iconPos), "play", {arrow, arrow}, n.Col("adsReady"), 3, UISpriteType::Simple);
}

// Keeps the plain button's label as the coin amount and adds a coin at its left, inset by the same
// 22 units as the advert icon.
void CoinOne(World& w, const SceneNode& n, GameObject* button, PlayUI* ui) {
  ui->lblCoin1 = button->transform()->Find("Label")->gameObject->GetComponent<UILabel>();
  const float icon = n.Float("adsIconSize", 8.0f, 400.0f);
  const float half = n["button"].UISize("size").x * 0.5f;
  AddSprite(Make(w, "Coin", button->transform(), {-half + icon * 0.5f + 22.0f, 0}), "coin", {icon, icon}, Color(1.0f),
            7, UISpriteType::Simple);
}

void CoinAdvert(World& w, const SceneNode& n, const SceneNode& o, PlayUI::PopupParts& a, PlayUI* ui) {
  // Saves the label Advert made before advertCaption is pointed at a new one below; from here on
  // it shows the doubled amount.
  UILabel* amount = a.advertCaption;
  ui->lblCoinx2 = amount;
  // Two lines: what the advert is for ("Watch: x2 coins") over the doubled amount with its coin, the
  // advert picture beside the amount. The readiness colours go to the line of what it is for, and the
  // frame keeps its colour.
  const float lineY = n["button"].UISize("size").y * 0.22f;
  // A button 100 high gives lineY = 22: this caption sits at 22, the amount at -20 and both
  // pictures at -22.
  a.advertCaption =
      AddLabel(Make(w, "Caption", a.advert->transform(), {0.0f, lineY}), o["adsCaption"], o.Str("ads"), 8);
  // Clears only the pointer in the parts; the frame sprite itself stays on the button.
  a.advertFrame = nullptr;
  const float small = n.Float("adsIconSize", 8.0f, 400.0f) * 0.72f;
  // An adsIconSize of 50 gives small = 36, so the lower row runs from the advert picture at x =
  // -39.6 through the amount at 12.6 to the coin at 52.2.
  a.advertIcon->transform->SetLocalPosition({-small * 1.1f, -lineY, 0.0f});
  a.advertIcon->SetDimensions(small, small);
  amount->transform->SetLocalPosition({small * 0.35f, -lineY + 2.0f, 0.0f});
  AddSprite(Make(w, "Coin", a.advert->transform(), {small * 1.45f, -lineY}), "coin", {small, small}, Color(1.0f), 7,
            UISpriteType::Simple);
  ui->fCoinPopupEvery = o.Float("every", 0.0f, 100000.0f);
}

// Hooks for the kinds that differ from the plain offer; members left out stay null. The seconds
// come from the same values in the boost and money data, so a message follows them when they
// change. The lambdas become plain function pointers and therefore cannot capture anything.
const OfferExtras kExtras[] = {
    {"chance", nullptr, ChanceBody},
    {"power", [](const SceneData& d) { return d["boosts"]["power"].Float("fAdsDoublePowerTime", 0.1f, 3600.0f); }},
    {"speed", [](const SceneData& d) { return d["boosts"]["speed"].Float("fAdsDoubleSpeedTime", 0.1f, 3600.0f); }},
    {"five", [](const SceneData& d) { return d["combat"]["money"].Float("fADSMoneyX5Time", 0.1f, 3600.0f); }},
    {"coin", nullptr, nullptr, CoinOne, CoinAdvert},
};

const OfferExtras& ExtrasOf(const PopupKind& popup) {
  // All hooks are null here, so a kind without a row gets the default icon and its message as
  // written.
  static const OfferExtras kNone{""};
  for (const OfferExtras& e : kExtras)
    if (std::string_view(e.kind) == popup.kind) return e;
  return kNone;
}

/// "Btn" and the button's name capitalised: "free" is the object "BtnFree".
std::string ButtonObjectName(const char* name) {
  std::string s = std::string("Btn") + name;
  // Index 3 is the first letter after "Btn". The unsigned char cast is needed because toupper is
  // undefined for negative values.
  s[3] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[3])));
  return s;
}

/// One offer of the popup table: its block of the scene data gives the texts, the icon and the other
/// button's colour ("otherColor" names one of the shared colours, "closeColor" when absent); a button's
/// caption is the value under its name, empty when there is none.
void BuildOffer(World& world, const SceneData& data, Builder& b, const SceneNode& n, const PopupKind& popup,
                PlayUI* ui) {
  const SceneNode o = n[popup.kind];
  const OfferExtras& extras = ExtrasOf(popup);
  // Has to come before MakeOffer, which uses up the pending message.
  if (extras.seconds) b.SetMessage(WithSeconds(o.Str("message"), extras.seconds(data)));
  Offer f = b.MakeOffer(popup.objectName, o, popup.modal);
  if (extras.body) extras.body(world, n, o, f.panel, ui);
  else b.Icon(f.panel, o, o.Str("icon"), n.UIPos("iconPos"));
  // A reference into PlayUI, so what Advert and the hooks write to it is stored there directly.
  PlayUI::PopupParts& parts = ui->Parts(popup);
  parts.root = f.root;
  auto caption = [&o](const PopupKind::Button& button) { return o.Has(button.name) ? o.Str(button.name) : ""; };
  const std::string otherColor = o.Has("otherColor") ? o.Str("otherColor") : "closeColor";
  GameObject* other =
      b.Plain(f.panel, ButtonObjectName(popup.other.name), n.Col(otherColor), false, caption(popup.other));
  parts.other = other;
  if (extras.afterOther) extras.afterOther(world, n, other, ui);
  // Fills the advert fields of `parts`, so it must run before afterAdvert and the UITarget line
  // that read them.
  b.Advert(f.panel, ButtonObjectName(popup.advert.name), caption(popup.advert), parts);
  if (extras.afterAdvert) extras.afterAdvert(world, n, o, parts, ui);
  UITarget::Attach(parts.advert, PopupRegistry::UIName(popup, popup.advert));
  UITarget::Attach(other, PopupRegistry::UIName(popup, popup.other));
}

/// The unlock notice: not modal, so no veil and nothing that takes touches.
void BuildUnlockNotice(World& world, const SceneNode& n, Transform* root, PlayUI* ui) {
  // Built by hand instead of through Builder, with its own sizes, label styles and position in the
  // "unlock" block.
  const SceneNode o = n["unlock"];
  GameObject* notice = ScreenRoot(world, root, "UnlockNotice", o.Int("depth", 0, 10000));
  notice->transform()->SetLocalPosition({o.UIPos("position").x, o.UIPos("position").y, 0.0f});
  GameObject* panel = Make(world, "Panel", notice->transform());
  AddSprite(panel, "panel", o.UISize("panelSize"), o.Col("panelColor"), 1);
  const float size = o.Float("iconSize", 10.0f, 1000.0f);
  ui->sprUnlockTowerShow = AddSprite(Make(world, "Tower", panel->transform(), o.UIPos("iconPos")), "2", {size, size},
                                     Color(1.0f), 3, UISpriteType::Simple);
  AddLabel(Make(world, "Title", panel->transform(), o.UIPos("titlePos")), o["title"], o.Str("titleText"), 3);
  AddLabel(Make(world, "Sub", panel->transform(), o.UIPos("subPos")), o["sub"], o.Str("subText"), 3);
  auto* tw = notice->AddComponent<TweenScale>();
  tw->method = EaseNamed(o, "ease");
  // Unlike the offers' pop-in, this one follows the game's time scale. It grows from nothing to
  // full size in half a second.
  tw->ignoreTimeScale = false;
  tw->from = Vector3(0.0f);
  tw->to = Vector3(1.0f);
  tw->duration = 0.5f;
  ui->objUnlockTowerParent = notice;
  ui->twScaleUnlockShow = tw;
  // The stars hang from the camera rather than from the notice, so the notice's scaling from zero
  // does not shrink them.
  Transform* fx = InFrontOfCamera(world, "UnlockStars", o.Vec3("effectOffset"));
  ui->psUnlockShowEFX =
      MakeEffect(world, fx, "Burst",
                 {o.Col("effectColor"), ParticleShape::Star, false, 0, 40, 1.1f, 4.0f, 0.45f, 1.2f, 1.2f, 0.3f, true});
  // The ring is a child of the burst and shares its place; PlayUI gets a pointer to the burst
  // only.
  MakeEffect(world, ui->psUnlockShowEFX->transform, "Ring",
             {o.Col("effectColor"), ParticleShape::Ring, false, 0, 2, 0.6f, 0.0f, 7.0f, 0.6f, 0.1f, 0.0f, true});
}

/// The five-fold money's screen effect.
void BuildMoneyX5Rain(World& world, const SceneNode& n, PlayUI* ui) {
  const SceneNode o = n["moneyX5"];
  Transform* fx = InFrontOfCamera(world, "MoneyX5Rain", o.Vec3("effectOffset"));
  ParticleSystem* ps =
      MakeEffect(world, fx, "Rain",
                 {o.Col("color"), ParticleShape::Star, true, 18.0f, 0, 2.0f, 0.0f, 0.4f, 1.0f, 0.5f, 0.25f, true});
  // Starts the stars across a wide, thin strip: a width of 6 gives a box of 6 by 0.2 by 0.2.
  ps->shape.shapeType = ParticleSystemShapeType::Box;
  ps->shape.boxSize = Vector3(o.Float("width", 0.1f, 100.0f), 0.2f, 0.2f);
  ui->psMoneyX5 = ps;
}

/// The can't-buy popup.
void BuildCantBuyPopup(World& world, const SceneNode& n, Transform* root) {
  const SceneNode o = n["cantBuy"];
  GameObject* g = ScreenRoot(world, root, "CanBuyTowerUI", o.Int("depth", 0, 10000));
  g->AddComponent<ModalScreen>();
  AddBlocker(world, g->transform(), n.Col("dim"));
  GameObject* panel = Make(world, "Panel", g->transform());
  // Uses the shared panel size at 60% of its height: 900 becomes 540, reaching 270 up and down
  // from the centre. The title at 170 and the button at -150 are fixed and do not follow a change
  // of panelSize.
  AddSprite(panel, "panel", n.UISize("panelSize") * Vector2(1.0f, 0.6f), n.Col("panelColor"), 1);
  AddLabel(Make(world, "Title", panel->transform(), {0, 170}), n["title"], o.Str("title"), 3);
  UILabel* levels = AddLabel(Make(world, "Levels", panel->transform(), {0, 20}), n["message"], o.Str("message"), 3);
  GameObject* back =
      AddButton(world, panel->transform(), "BtnBack", n["button"], n.Col("closeColor"), {0, -150}, o.Str("back"), 4);
  auto* cb = g->AddComponent<CanBuyTowerUI>();
  cb->btnBack = back;
  // The message label is also the one CanBuyTowerUI gets for the tower levels, so the scene text
  // is its initial content.
  cb->lblShowTowerLevels = levels;
  g->SetActive(true);  // its own first step hides it again
}

}  // namespace

void BuildPopupScene(World& world, const SceneData& data) {
  const SceneNode n = data["popups"];
  UIRoot* uiRoot = FindShellUIRoot(world);
  // The next line uses uiRoot unchecked, so this relies on Fail not returning.
  if (!uiRoot) n.Fail("the popups need the shell's UI root, built before them");
  Transform* root = uiRoot->transform;
  Builder b(world, n, root);

  GameObject* host = world.CreateGameObject("PlayUI");
  // The host stays inactive until the popups, notice and effects are built, so PlayUI becomes
  // active with its pointers already filled in.
  host->SetActive(false);
  auto* ui = host->AddComponent<PlayUI>();
  ui->ADSReady = n.Col("adsReady");
  ui->ADSNotReady = n.Col("adsNotReady");

  // One Builder serves all offers in registry order; the pending message is the only state passing
  // through it.
  for (const PopupKind& popup : PopupRegistry::All()) BuildOffer(world, data, b, n, popup, ui);

  BuildUnlockNotice(world, n, root, ui);
  BuildMoneyX5Rain(world, n, ui);
  BuildCantBuyPopup(world, n, root);

  host->SetActive(true);
  // If the boost object does not exist yet, its callbacks are simply not set, and nothing here
  // tries again. The lambdas keep a raw pointer to PlayUI, so they may be called only while it
  // lives.
  if (DoublePowerPrg* p = DoublePowerPrg::_instance) {
    p->showOffer = [ui] { ui->ShowDoublePowerParentADSUI(); };
    p->endOffer = [ui] { ui->CloseOfferIfOpen("power"); };
  }
  if (DoubleSpeedPrg* s = DoubleSpeedPrg::_instance) {
    s->showOffer = [ui] { ui->ShowDoubleSpeedParentADSUI(); };
    // The text must match the popup's kind, as "power" must above.
    s->endOffer = [ui] { ui->CloseOfferIfOpen("speed"); };
  }
}
