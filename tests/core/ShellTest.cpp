/*
 * Runs the shell around the board in a simulated world: camera placement, exit and network
 * dialogs, loading cover and spinner. ShellWorld fixes the screen, the network state and the touch
 * source; a test then adds its scene or component, advances the world in fixed ticks and reads
 * object state, scene requests and the quit flag. UIManager, LoadRotate and SceneLoader are
 * reached through statics, so their state is shared by whatever runs in the process. The network
 * state has to be set before the scene is built and ticked.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/CheckNetwork.h"
#include "core/CheckScreen.h"
#include "core/LoadRotate.h"
#include "core/SceneLoader.h"
#include "core/UIManager.h"
#include "engine/input.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "scene/ShellScene.h"
#include "support/PlayWorld.h"

namespace {

// A power of two is exact in a float, so summed frame times carry no rounding and the frame counts
// below can be worked out by hand.
constexpr float kDt = 1.0f / 64.0f;

/// What the board does with the back key: asks for the exit dialog on every frame it is down.
struct BackKeyHandler : Component {
  void Update() override {
    if (Input::GetKeyDown(KeyCode::Escape) && UIManager::_instance) UIManager::_instance->ShowExitGameUI();
  }
};

/// Counts how often its object is turned on.
struct ShowCounter : Component {
  int shown = 0;
  // Rises on each change from off to on, so a repeated show of an open dialog leaves it alone.
  void OnEnable() override { ++shown; }
};

struct ShellWorld {
  std::unique_ptr<World> world = std::make_unique<World>();
  ScriptedInput touches;

  explicit ShellWorld(bool online = true, int w = 1080, int h = 1920) {
    // The request is static: one left by an earlier test would otherwise be read as this world's
    // own.
    SceneLoader::Clear();
    world->SetScreenSize(w, h);
    world->SetReachability(online ? NetworkReachability::ReachableViaLocalAreaNetwork
                                  : NetworkReachability::NotReachable);
    world->System<InputSystem>().SetBackend(&touches);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world->Tick(kDt);
  }
  // Ticks until the script has run out, then once more so that the effects of the last input are
  // in place before a test looks.
  void Settle() {
    while (!touches.idle()) world->Tick(kDt);
    world->Tick(kDt);
  }
  GameObject* Find(const std::string& path) { return world->Find(path); }
  /// Taps the middle of a UI object.
  void TapOn(GameObject* obj) {
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_NE(obj, nullptr);
    UIRoot* root = UIRoot::Find(obj);
    const UIRect r = obj->GetComponent<UIWidget>()->uiRect();
    // The widget's rectangle is in UI units but touches are given in screen units, so the object's
    // own root converts the centre.
    touches.Tap(root->UIToScreen(r.center()));
    Settle();
  }
};

}  // namespace

TEST(ShellCamera, PlacedByTheScreensShape) {
  struct Case {
    int w, h;
    Vector3 expected;
  };
  const Vector3 tall(0, 47, -24), normal(0, 42.2f, -21.5f);
  // At width 1080 the change falls between heights 2051 and 2052, and 2052 / 1080 is exactly 1.9.
  // The 720x1600 case (2.22) and the 1440x2560 case (1.78) show that the ratio counts, not the
  // pixel height.
  for (const Case c : {Case{1080, 2052, tall}, Case{1080, 1920, normal}, Case{1080, 2051, normal},
                       Case{720, 1600, tall}, Case{1440, 2560, normal}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    ShellWorld s(true, c.w, c.h);
    GameObject* cam = s.world->CreateGameObject("Main Camera");
    cam->tag = "MainCamera";
    // Away from both expected places, so the check passes only if the camera was moved.
    cam->transform()->SetPosition({1, 2, 3});
    cam->transform()->SetEulerAngles({50, 0, 0});
    cam->AddComponent<Camera>();
    const Quaternion before = cam->transform()->rotation();
    s.world->CreateGameObject("CheckScreen")->AddComponent<CheckScreen>();
    s.Frames(1);
    const Vector3 p = cam->transform()->position();
    EXPECT_NEAR(p.x, c.expected.x, 1e-4f);
    EXPECT_NEAR(p.y, c.expected.y, 1e-4f);
    EXPECT_NEAR(p.z, c.expected.z, 1e-4f);
    // q and -q are the same rotation, so the dot product may be 1 or -1. The camera is moved but
    // must not be turned.
    EXPECT_NEAR(std::fabs(glm::dot(before, cam->transform()->rotation())), 1.0f, 1e-6f);
  }
}

TEST(ShellExitDialog, BackKeyHeldShowsItOnceAndNoHidesIt) {
  ShellWorld s;
  BuildShellScene(*s.world, testsupport::Assets());
  s.world->CreateGameObject("Board")->AddComponent<BackKeyHandler>();
  GameObject* dialog = s.Find("UI Root/ExitGameUI");
  ASSERT_NE(dialog, nullptr);
  auto* counter = dialog->AddComponent<ShowCounter>();
  s.Frames(2);
  EXPECT_FALSE(dialog->activeSelf());  // starts hidden
  EXPECT_EQ(UIManager::_instance->uiExitGameUI, dialog);

  for (int i = 0; i < 30; ++i) s.touches.Back();
  s.Settle();
  EXPECT_TRUE(dialog->activeSelf());
  // The handler may ask many times, yet the dialog was turned on once.
  EXPECT_EQ(counter->shown, 1);

  // A button of the board under the dialog gets nothing while it is open: the veil takes the touch.
  s.TapOn(s.Find("UI Root/ExitGameUI/Dim"));
  EXPECT_TRUE(dialog->activeSelf());

  s.TapOn(s.Find("UI Root/ExitGameUI/Panel/BtnNo"));
  EXPECT_FALSE(dialog->activeSelf());
  EXPECT_FALSE(s.world->quitRequested());

  s.touches.Back();
  s.Settle();
  // Closing with No must not use the dialog up: the next back key opens it again.
  EXPECT_EQ(counter->shown, 2);
  s.TapOn(s.Find("UI Root/ExitGameUI/Panel/BtnYes"));
  EXPECT_TRUE(s.world->quitRequested());
}

TEST(ShellExitDialog, ShowsItsTexts) {
  ShellWorld s;
  BuildShellScene(*s.world, testsupport::Assets());
  UIManager::_instance->ShowExitGameUI();
  // A path that finds nothing yields a marker text, so the check fails with a readable message
  // instead of dereferencing null.
  auto text = [&](const std::string& path) {
    GameObject* g = s.Find(path);
    return g ? g->GetComponent<UILabel>()->text() : std::string("<missing>");
  };
  EXPECT_EQ(text("UI Root/ExitGameUI/Panel/BtnYes/Label"), "Yes");
  EXPECT_EQ(text("UI Root/ExitGameUI/Panel/BtnNo/Label"), "No");
}

TEST(ShellNoNetwork, UnreachableNetworkOpensTheDialogWhoseButtonQuits) {
  ShellWorld s(false);
  BuildShellScene(*s.world, testsupport::Assets());
  GameObject* dialog = s.Find("UI Root/NotNetworkInGame");
  ASSERT_NE(dialog, nullptr);
  auto* counter = dialog->AddComponent<ShowCounter>();
  s.Frames(2);
  EXPECT_FALSE(CheckNetwork::IsNetworkReachability());
  EXPECT_TRUE(dialog->activeSelf());
  UIManager::_instance->ShowNoNetworkInGameUI();  // every board touch asks again: nothing changes
  UIManager::_instance->ShowNoNetworkInGameUI();
  EXPECT_EQ(counter->shown, 1);
  EXPECT_FALSE(s.world->quitRequested());
  s.TapOn(s.Find("UI Root/NotNetworkInGame/Panel/BtnClose"));
  EXPECT_TRUE(s.world->quitRequested());
}

TEST(ShellNoNetwork, ReachableNetworkKeepsItHidden) {
  for (NetworkReachability r :
       {NetworkReachability::ReachableViaCarrierDataNetwork, NetworkReachability::ReachableViaLocalAreaNetwork}) {
    ShellWorld s;
    // Replaces the state set by the constructor, and does so before the scene is built, so that no
    // check sees the old one.
    s.world->SetReachability(r);
    BuildShellScene(*s.world, testsupport::Assets());
    s.Frames(3);
    EXPECT_TRUE(CheckNetwork::IsNetworkReachability());
    EXPECT_FALSE(s.Find("UI Root/NotNetworkInGame")->activeSelf());
    UIManager::_instance->StartGameCheckNetwork();
    EXPECT_FALSE(s.Find("UI Root/NotNetworkInGame")->activeSelf());
  }
}

TEST(ShellLoading, AsksForPlayOnceAfterTheDelayAndTheCoverFadesAway) {
  ShellWorld s;
  BuildLoadingScene(*s.world, testsupport::Assets());
  GameObject* cover = s.Find("UI Root/Cover");
  ASSERT_NE(cover, nullptr);
  std::string next;
  // With time counted from zero, the last pass ends at 13/64 = 0.203 s and must still see no
  // request; the two frames after the loop allow it until 15/64 = 0.234 s.
  while (s.world->time() + 1e-9 < 0.2) {
    s.Frames(1);
    EXPECT_FALSE(SceneLoader::HasRequest()) << "at " << s.world->time();
  }
  s.Frames(2);
  ASSERT_TRUE(SceneLoader::TakeRequest(next));
  EXPECT_EQ(next, "play");
  // 120 frames are 1.875 s: time for the fade to end and for a wrongly repeated request to show.
  s.Frames(120);
  EXPECT_FALSE(SceneLoader::TakeRequest(next));  // the play scene is not asked for again
  EXPECT_FALSE(cover->activeSelf());
  EXPECT_FLOAT_EQ(cover->GetComponent<UIWidget>()->alpha(), 0.0f);
}

TEST(ShellLoading, SpinnerStepsAtOnceThenEveryIntervalAndRestartsOnlyWhenAsked) {
  ShellWorld s;
  GameObject* g = s.world->CreateGameObject("Spinner");
  auto* spin = g->AddComponent<LoadRotate>();
  EXPECT_EQ(LoadRotate::_instance, spin);
  auto z = [&] { return g->transform()->localEulerAngles().z; };
  auto steps = [&] {  // -45 degree steps taken up to now, from the angle (mod 360)
    // One step leaves z at 315, and 360 - 315 = 45 gives 1. The outer fmod turns 360 into 0 for an
    // unturned spinner. The count starts over after eight steps, so it serves only below that.
    const float turned = std::fmod(360.0f - z(), 360.0f);
    return static_cast<int>(std::lround(turned / 45.0f));
  };
  s.Frames(1);
  EXPECT_EQ(steps(), 1);  // the first step at once
  EXPECT_NEAR(std::fmod(z(), 45.0f), 0.0f, 1e-2f);
  // 0.3 s later the second: frames of 1/64 s reach 0.3 after the start on the 20th frame.
  s.Frames(18);
  EXPECT_EQ(steps(), 1);
  s.Frames(2);
  EXPECT_EQ(steps(), 2);
  // Now 40 frames, or 0.625 s, after the first step: past 0.6 s but short of the fourth step at
  // 0.9 s.
  s.Frames(20);
  EXPECT_EQ(steps(), 3);

  g->SetActive(false);
  g->SetActive(true);
  // Two seconds hold six intervals, so a spinner that restarted by itself would be seen.
  s.Frames(128);
  EXPECT_EQ(steps(), 3);  // stays still after coming back
  spin->ReRotateLoading();
  s.Frames(1);
  // The new run steps at once and goes on from the angle reached, not from zero.
  EXPECT_EQ(steps(), 4);
  s.world->DestroyImmediate(g);
  EXPECT_EQ(LoadRotate::_instance, nullptr);
}

TEST(ShellScene, PlayWorldHasOneUIRootDialogsAndTheSwitchedLight) {
  MemorySaveStore store;
  testsupport::PlayWorld play(store);
  UIRoot* root = FindShellUIRoot(play.world());
  ASSERT_NE(root, nullptr);
  ASSERT_NE(UIManager::_instance, nullptr);
  EXPECT_NE(UIManager::_instance->uiExitGameUI, nullptr);
  EXPECT_NE(UIManager::_instance->uiNoNetworkInGame, nullptr);
  EXPECT_FALSE(UIManager::_instance->uiExitGameUI->activeSelf());
  EXPECT_NE(Light::Sun(play.world()), nullptr);
  // Nothing of the shell lies over the board while no dialog is open.
  EXPECT_FALSE(UICamera::IsOverUI());
  EXPECT_EQ(UICamera::HitTest({540, 960}), nullptr);
}
