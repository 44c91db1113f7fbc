/*
 * Builds the loading screen (backdrop, spinner, fading cover) and the play scene's shell (UI root,
 * exit and no-network dialogs, UIManager, camera fit, light) from the "shell" section. Both make a
 * root of the same name, which FindShellUIRoot looks up for builders that hang their own UI on it,
 * so the shell has to be built before they run. The spinner, cover and light stay inactive until
 * their components' fields are set, so none becomes active half configured.
 */
#include "scene/ShellScene.h"

#include "core/CheckScreen.h"
#include "core/ExitGameUI.h"
#include "core/LoadRotate.h"
#include "core/LoadingScene.h"
#include "core/NotNetworkInGame.h"
#include "core/StartLoading.h"
#include "core/UIManager.h"
#include "core/UITarget.h"
#include "effects/BGLight.h"
#include "effects/art/UIPictures.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "scene/UIBuild.h"

namespace {

using namespace uibuild;

/// Panel, title and message of a dialog; returns the panel object.
Transform* DialogBody(World& w, Transform* dialog, const SceneNode& d, const SceneNode& shared, int depth) {
  // Position, size and texts come from the dialog's own section `d`, colours and label styles from
  // `shared`, which keeps the two dialogs alike.
  GameObject* panel = Make(w, "Panel", dialog, d.UIPos("panelPos"));
  AddSprite(panel, "panel", d.UISize("panelSize"), shared.Col("panelColor"), depth);
  // Positions are relative to the panel's middle, so half the height is its top edge: a panel 400
  // high with a titleDrop of 60 puts the title at y = 140.
  const float top = d.UISize("panelSize").y * 0.5f;
  AddLabel(Make(w, "Title", panel->transform(), {0, top - d.Float("titleDrop", 0.0f, 2000.0f)}), shared["title"],
           d.Str("title"), depth + 1);
  AddLabel(Make(w, "Message", panel->transform(), d.UIPos("messagePos")), shared["message"], d.Str("message"),
           depth + 1);
  // Returned so that the caller can place its buttons on the panel, relative to the same middle.
  return panel->transform();
}

// The object's name is what FindShellUIRoot searches for, so the two must keep using the same
// constant.
GameObject* MakeRoot(World& w, const SceneNode& shell) {
  GameObject* rootObj = w.CreateGameObject(kShellUIRootName);
  auto* root = rootObj->AddComponent<UIRoot>();
  root->manualWidth = shell.Int("canvasWidth", 320, 4096);
  rootObj->AddComponent<UIPanel>();
  return rootObj;
}

}  // namespace

// Uses depths 1 and 2 only. BuildLoadingScene relies on this: its background lies at 0, below, and
// its spinner at 3 and cover at 10, above.
void BuildLoadingBackdrop(World& world, Transform* root, const SceneNode& n) {
  GameObject* horizon = Make(world, "Horizon", root);
  AddSprite(horizon, "glow", {2400, 1500}, n.Col("horizon"), 1, UISpriteType::Simple);
  auto* ha = horizon->AddComponent<UIAnchor>();
  ha->side = UIPivot::Bottom;
  ha->Apply();
  GameObject* lane = Make(world, "Lanes", root, n.UIPos("lanesPos"));
  AddSprite(lane, "panel", n.UISize("lanesSize"), n.Col("lanes"), 1);
  AddLabel(Make(world, "Title", root, n.UIPos("titlePos")), n["title"], n["title"].Str("text"), 2);
}

// Null when no shell has been built in this world, or when the object found has no UIRoot; callers
// must test the result, as BuildSaveNotice does.
UIRoot* FindShellUIRoot(World& world) {
  GameObject* g = world.Find(kShellUIRootName);
  return g ? g->GetComponent<UIRoot>() : nullptr;
}

void BuildLoadingScene(World& world, const SceneData& data) {
  UIPictures::Install();
  const SceneNode shell = data["shell"];
  const SceneNode n = shell["loading"];
  Transform* root = MakeRoot(world, shell)->transform();

  GameObject* bg = Make(world, "Background", root);
  AddSprite(bg, "white", {1080, 1920}, n.Col("background"), 0, UISpriteType::Simple);
  // The 1080 x 1920 given to the sprite is only a starting size; stretching fits it to screens of
  // other shapes.
  bg->AddComponent<UIAnchor>()->stretch = true;
  bg->GetComponent<UIAnchor>()->Apply();

  BuildLoadingBackdrop(world, root, n);
  AddLabel(Make(world, "Hint", root, n.UIPos("hintPos")), n["hint"], n["hint"].Str("text"), 2);

  GameObject* spinner = Make(world, "Spinner", root, n.UIPos("spinnerPos"));
  spinner->SetActive(false);
  const float sz = n.Float("spinnerSize", 8.0f, 1000.0f);
  AddSprite(spinner, "spinner", {sz, sz}, n.Col("spinnerColor"), 3, UISpriteType::Simple);
  auto* rot = spinner->AddComponent<LoadRotate>();
  // The step time cannot be 0, as its range starts at 0.01. The angle may be negative, which turns
  // the spinner the other way.
  rot->fTime = n.Float("spinnerStepTime", 0.01f, 10.0f);
  rot->fAngle = n.Float("spinnerStepAngle", -360.0f, 360.0f);
  spinner->SetActive(true);

  // The cover fades away over the loading screen; its animation's end turns it off.
  GameObject* cover = Make(world, "Cover", root);
  // Inactive until the end of its setup, so that the fade cannot start before its range, duration
  // and finish callback are in place.
  cover->SetActive(false);
  AddSprite(cover, "white", {1080, 1920}, n.Col("cover"), 10, UISpriteType::Simple);
  auto* a = cover->AddComponent<UIAnchor>();
  a->stretch = true;
  a->stretchMargin = 8.0f;
  auto* tw = cover->AddComponent<TweenAlpha>();
  tw->from = 1.0f;
  tw->to = 0.0f;
  tw->duration = n.Float("coverFade", 0.0f, 10.0f);
  tw->method = Ease::OutQuad;
  auto* start = cover->AddComponent<StartLoading>();
  start->twAlpha = tw;
  // The callback holds a bare pointer to StartLoading, which sits on the same object as the tween
  // that calls it.
  tw->AddOnFinished("DisableThisObj", [start] { start->DisableThisObj(); });
  cover->SetActive(true);

  world.CreateGameObject("LoadingScene")->AddComponent<LoadingScene>();
}

void BuildShellScene(World& world, const SceneData& data) {
  UIPictures::Install();
  const SceneNode shell = data["shell"];
  Transform* root = MakeRoot(world, shell)->transform();
  // What both dialogs share: the dimming colour, panel colour, title and message styles and button
  // style.
  const SceneNode shared = shell["dialog"];

  // Exit dialog.
  const SceneNode ex = shell["exitDialog"];
  GameObject* exit = ScreenRoot(world, root, "ExitGameUI", ex.Int("depth", 0, 10000));
  // Added before the panel; the panel then takes depth 1, its texts 2 and the buttons 3, all
  // within this dialog's own root.
  AddBlocker(world, exit->transform(), shared.Col("dim"));
  Transform* exitPanel = DialogBody(world, exit->transform(), ex, shared, 1);
  auto* exitUI = exit->AddComponent<ExitGameUI>();
  // Quitting is the way out, not the suggested choice: "No" (stay) wears the primary colour.
  exitUI->btnYes =
      AddButton(world, exitPanel, "BtnYes", shared["button"], ex.Col("yesColor"), ex.UIPos("yesPos"), ex.Str("yes"), 3);
  exitUI->btnNo =
      AddButton(world, exitPanel, "BtnNo", shared["button"], ex.Col("noColor"), ex.UIPos("noPos"), ex.Str("no"), 3);
  UITarget::Attach(exitUI->btnYes, "dialog/yes");
  UITarget::Attach(exitUI->btnNo, "dialog/no");

  // No-network dialog.
  const SceneNode nn = shell["noNetworkDialog"];
  GameObject* noNet = ScreenRoot(world, root, "NotNetworkInGame", nn.Int("depth", 0, 10000));
  AddBlocker(world, noNet->transform(), shared.Col("dim"));
  Transform* nnPanel = DialogBody(world, noNet->transform(), nn, shared, 1);
  auto* nnUI = noNet->AddComponent<NotNetworkInGame>();
  // The button's colour comes from the shared section, unlike the exit dialog's two, which have
  // their own.
  nnUI->btnClose = AddButton(world, nnPanel, "BtnClose", shared["button"], shared.Col("closeColor"),
                             nn.UIPos("closePos"), nn.Str("close"), 3);
  UITarget::Attach(nnUI->btnClose, "nonet/quit");

  // The switch; the dialogs wire themselves up (and hide) as they become active.
  GameObject* mgr = world.CreateGameObject("UIManager");
  auto* ui = mgr->AddComponent<UIManager>();
  ui->uiExitGameUI = exit;
  ui->uiNoNetworkInGame = noNet;
  // Comes after the three buttons and both UIManager references are set, because the wiring needs
  // to find them there.
  exit->SetActive(true);
  noNet->SetActive(true);
  // The method is named by a string that the compiler cannot check, so renaming it in UIManager
  // means changing it here too.
  ui->Invoke("StartGameCheckNetwork", shell.Float("checkNetworkDelay", 0.0f, 60.0f));

  // Camera fit to the screen's shape, on its first frame.
  world.CreateGameObject("CheckScreen")->AddComponent<CheckScreen>();

  // The scene light and its shadow switch.
  const SceneNode ln = shell["light"];
  GameObject* sun = world.CreateGameObject("Directional Light");
  sun->transform()->SetEulerAngles(ln.Vec3("euler"));
  auto* light = sun->AddComponent<Light>();
  light->color = ln.Col("color");
  light->intensity = ln.Float("intensity", 0.0f, 8.0f);
  light->shadowStrength = ln.Float("shadowStrength", 0.0f, 1.0f);
  light->shadows = LightShadows::Hard;
  // Switched off while BGLight is added, because its `light` field is filled only after
  // AddComponent returns; it becomes active with the reference set.
  sun->SetActive(false);
  sun->AddComponent<BGLight>()->light = light;
  sun->SetActive(true);
}
