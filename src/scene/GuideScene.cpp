/*
 * Builds the tutorial's objects from the "guide" section of the scene data: a modal buy screen, a
 * pointing hand and a hint plate, all under one root. The parts are created first, with the hand's
 * tweens disabled and the hint hidden, and are then handed to a GameGuide component on that root.
 * Positions and sizes are range-checked while being read, so bad data raises a SceneDataError.
 */
#include "scene/GuideScene.h"

#include <cmath>

#include "core/ModalScreen.h"
#include "core/UITarget.h"
#include "engine/ui.h"
#include "scene/ShellScene.h"
#include "scene/UIBuild.h"
#include "screens/GameGuide.h"

namespace {

using namespace uibuild;

/// A canvas point that stays on a phone's screen.
Vector2 CanvasPos(const SceneNode& n, const std::string& key) {
  const Vector2 v = n.Vec2(key);
  constexpr float kLimit = 1400.0f;
  // Written as a negated "within limits" test so that NaN, which fails every comparison, is
  // rejected too. The limit is inclusive: (1400, -1400) passes, (1400.5, 0) throws.
  if (!(std::abs(v.x) <= kLimit && std::abs(v.y) <= kLimit))
    throw SceneDataError(n[key].file(), n[key].path(), "must lie within +-1400 canvas units of the centre");
  return v;
}

}  // namespace

// The shell scene must be built first: without its UI root this returns having created nothing.
void BuildGuideScene(World& world, const SceneData& data) {
  const SceneNode n = data["guide"];
  UIRoot* uiRoot = FindShellUIRoot(world);
  if (!uiRoot) return;
  const int depth = n.Int("depth", 0, 999);

  // The guide's root stays at the canvas origin, unscaled, so local positions below are canvas points.
  GameObject* root = ScreenRoot(world, uiRoot->transform, "GameGuide", depth);
  auto* guide = root->AddComponent<GameGuide>();

  // Step 1: a modal screen. The veil swallows touches, so only the tutorial buy button can be used.
  GameObject* screen = ScreenRoot(world, root->transform(), "GuideBuyScreen", depth);
  screen->AddComponent<ModalScreen>();
  AddBlocker(world, screen->transform(), n.Col("veil"));
  const SceneNode cap = n["caption"];
  AddLabel(Make(world, "Caption", screen->transform(), CanvasPos(cap, "pos")), cap, cap.Str("text"), 2);

  const SceneNode bn = n["button"];
  GameObject* btn = Make(world, "BtnGuideBuy", screen->transform(), CanvasPos(bn, "pos"));
  AddSprite(btn, "button", bn.UISize("size"), bn.Col("color"), 3);
  GameObject* glow = Make(world, "Glow", btn->transform());
  // Drawn at depth 2, beneath the button's 3, and at least as large, so it shows as a rim: a scale
  // of 1.5 on a 200-wide button gives 300.
  AddSprite(glow, "glow", bn.UISize("size") * bn.Float("glowScale", 1.0f, 3.0f), bn.Col("glowColor"), 2,
            UISpriteType::Simple);
  const float icon = bn.Float("iconSize", 16.0f, 400.0f);
  AddSprite(Make(world, "Icon", btn->transform(), CanvasPos(bn, "iconPos")), "tower", {icon, icon}, Color(1.0f), 4,
            UISpriteType::Simple);
  AddLabel(Make(world, "Label", btn->transform(), CanvasPos(bn, "labelPos")), bn["text"], bn.Str("label"), 4);
  UIButton* button = UIButton::Get(btn);
  UITarget::Attach(btn, "guide");

  // The hand: its object's origin is the fingertip; the picture hangs below it.
  const SceneNode hn = n["hand"];
  // One panel depth above the buy screen, so the hand stays visible over the veil.
  GameObject* hand = ScreenRoot(world, root->transform(), "GuideHand", depth + 1);
  GameObject* pic = Make(world, "Picture", hand->transform(), CanvasPos(hn, "pictureOffset"));
  const float size = hn.Float("size", 16.0f, 600.0f);
  UISprite* sprite = AddSprite(pic, "hand", {size, size}, hn.Col("color"), 10, UISpriteType::Simple);
  auto* alpha = pic->AddComponent<TweenAlpha>();
  // Both tweens follow the game's time scale, so they stop while it is zero. They start disabled,
  // and the guide holds pointers to them.
  alpha->ignoreTimeScale = false;
  alpha->delay = hn.Float("blinkDelay", 0.0f, 5.0f);
  alpha->method = Ease::Linear;
  alpha->SetEnabled(false);
  auto* move = hand->AddComponent<TweenPosition>();
  move->ignoreTimeScale = false;
  move->method = Ease::InOutQuad;
  move->SetEnabled(false);

  // The hint above the lanes, shown from step 2 on, drawn with the hand.
  const SceneNode hint = n["hint"];
  // Parented to the guide's root, not to the hand, so it stays put when the hand moves.
  GameObject* hintObj = Make(world, "Hint", hand->transform()->parent(), CanvasPos(hint, "pos"));
  hintObj->SetActive(false);
  hintObj->AddComponent<UIPanel>()->depth = depth + 1;
  GameObject* plate = Make(world, "Plate", hintObj->transform());
  guide->sprHintBack = AddSprite(plate, "panel", {100, 100}, hint.Col("plateColor"), 4);
  guide->vecHintPadding = hint.Vec2("platePadding");
  guide->lblHint = AddLabel(hintObj, hint, "", 5);
  const SceneNode texts = hint["texts"];
  // Checked before the loop below, which indexes the texts by the guide's own count; a list of 2
  // would otherwise be read past its end.
  if (texts.size() != guide->strHints.size())
    throw SceneDataError(texts.file(), texts.path(), "wants 3 texts: for the merge, the base and the aim");
  for (size_t i = 0; i < guide->strHints.size(); ++i) guide->strHints[i] = texts[i].Str();

  guide->objHand = hand;
  guide->sprHand = sprite;
  guide->btnBuyTower = btn;
  guide->colBuyTower = button->collider();
  guide->twAlpha = alpha;
  guide->twMoveHand = move;
  guide->objBuyScreen = screen;
  guide->vecBuyTapOffset = CanvasPos(hn, "buttonTapOffset");
  guide->vecLanePoint = n.Position("lanePoint");
  guide->nSuggestedBase = n.Int("suggestedBase", 0, 4);
  // Comes last, so that whatever this activation triggers finds the guide's references filled in.
  root->SetActive(true);
}
