#include "scene/HudScene.h"

#include "board/HebingParent.h"
#include "board/PriceLabelFit.h"
#include "combat/HealthLabelLayout.h"
#include "combat/Map.h"
#include "core/CameraFit.h"
#include "platform/text3d.h"
#include "platform/ui.h"
#include "scene/ShellScene.h"
#include "scene/UIBuild.h"
#include "screens/TopBar.h"

namespace {

using namespace uibuild;

/// A pill with an icon at its left end and a figure right of it; returns the figure.
UILabel* Pill(World& w, Transform* parent, const char* name, const SceneNode& n, Vector2 pos, const char* icon,
              const Color& figureColor, int depth, GameObject** pillOut) {
  GameObject* pill = Make(w, name, parent, pos);
  const Vector2 size = n.Vec2("pillSize");
  AddSprite(pill, "button", size, n.Col("pillColor"), depth);
  const float iconSize = n.Float("iconSize", 8.0f, 400.0f);
  const float inset = n.Float("iconInset", 0.0f, 400.0f);
  const float iconX = -size.x * 0.5f + inset;
  AddSprite(Make(w, "Icon", pill->transform(), {iconX, 0}), icon, {iconSize, iconSize}, Color(1.0f), depth + 1,
            UISpriteType::Simple);
  GameObject* fig = Make(w, "Figure", pill->transform(), {iconX + iconSize * 0.5f + 14.0f, 2});
  UILabel* l = AddLabel(fig, n["figure"], "0", depth + 2);
  l->pivot = UIPivot::Left;
  l->color = figureColor;
  // The figure keeps inside the pill, whatever its length.
  l->overflow = UILabelOverflow::ShrinkContent;
  l->width = (size.x * 0.5f - 18.0f) - (iconX + iconSize * 0.5f + 14.0f);
  l->height = size.y;
  if (pillOut) *pillOut = pill;
  return l;
}

}  // namespace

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
    anchor->offset = Vector2(0.0f, -(banner + barHeight * 0.5f));
    anchor->Apply();
    GameObject* moneyPill = nullptr;
    auto* top = bar->AddComponent<TopBar>();
    top->lblCoin = Pill(world, bar->transform(), "Coins", tb, tb.Vec2("coinPos"), "coin", tb["figure"].Col("color"), 1,
                        nullptr);
    top->lblMoney = Pill(world, bar->transform(), "Money", tb, tb.Vec2("moneyPos"), "money", tb.Col("moneyColor"), 1,
                         &moneyPill);
    top->tranMoneyPulse = moneyPill->transform();
    top->fPulseScale = tb.Float("pulseScale", 1.0f, 2.0f);
    top->fPulseTime = tb.Float("pulseTime", 0.02f, 2.0f);
    bar->SetActive(true);
  }

  // --- the enemies' health labels ---------------------------------------------------------------------
  const SceneNode hl = hud["healthLabels"];
  auto* labels = world.CreateGameObject("HealthLabels")->AddComponent<HealthLabelLayout>();
  labels->fEmSize = hl.Float("emSize", 4.0f, 200.0f);
  labels->fCanvasWidth = static_cast<float>(shell.Int("canvasWidth", 320, 4096));
  labels->fGap = hl.Float("gap", 0.0f, 100.0f);
  labels->fTopReserved = banner + barHeight;
  labels->nRows = hl.Int("rows", 1, 4);
  labels->fOutline = hl.Float("outline", 0.0f, 0.12f);
  labels->colOutline = hl.Col("outlineColor");

  // --- the buy button's price label ------------------------------------------------------------------
  const SceneNode pl = hud["priceLabel"];
  if (Map::_instance && Map::_instance->textBuyTowerMoney) {
    auto* price = Map::_instance->textBuyTowerMoney->gameObject->AddComponent<PriceLabelFit>();
    price->txtPrice = Map::_instance->textBuyTowerMoney;
    if (HebingParent::_instance)
      for (GameObject* slot : HebingParent::_instance->tranHebingRect) price->tranSlots.push_back(slot->transform());
    price->strWidest = pl.Str("widest");
    price->fMaxEmSize = pl.Float("maxEmSize", 8.0f, 200.0f);
    price->fSideMargin = pl.Float("sideMargin", 0.0f, 200.0f);
    price->fSlotGap = pl.Float("slotGap", 0.0f, 200.0f);
    price->fCanvasWidth = static_cast<float>(shell.Int("canvasWidth", 320, 4096));
  }

  // --- the camera fit ------------------------------------------------------------------------------
  const SceneNode vf = hud["viewFit"];
  GameObject* fitObj = world.CreateGameObject("CameraFit");
  auto* fit = fitObj->AddComponent<CameraFit>();
  fit->canvasWidth = static_cast<float>(shell.Int("canvasWidth", 320, 4096));
  fit->margins.top = banner + barHeight + vf.Float("topGap", 0.0f, 400.0f);
  fit->margins.bottom = vf.Float("bottom", 0.0f, 600.0f);
  fit->margins.side = vf.Float("side", 0.0f, 300.0f);
  fit->minFieldOfView = vf.Float("minFieldOfView", 5.0f, 120.0f);
  fit->maxFieldOfView = vf.Float("maxFieldOfView", fit->minFieldOfView, 150.0f);
  for (const char* name : {"Combat", "Board"})
    if (GameObject* g = world.Find(name)) fit->tranFieldRoots.push_back(g->transform());
}
