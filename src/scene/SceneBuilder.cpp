/*
 * Assembles the play and loading scenes by calling one builder after another on the same World and
 * SceneData. Nothing is returned: the objects stay in the world, and later builders rely on what
 * earlier ones left there, so the order of calls matters. No error is caught here, so a bad value
 * stops the build part way, with the earlier objects already made.
 */
#include "scene/SceneBuilder.h"

#include "core/GameRunManager.h"
#include "core/PlayDatas.h"
#include "core/PoolNames.h"
#include "core/PoolsManager.h"
#include "core/PublicObjsManager.h"
#include "effects/art/UIPictures.h"
#include "platform/pool.h"
#include "platform/render.h"
#include "save/MyDataManager.h"
#include "scene/AdsScene.h"
#include "scene/AudioScene.h"
#include "scene/BoardScene.h"
#include "scene/BoostScene.h"
#include "scene/CombatScene.h"
#include "scene/GuideScene.h"
#include "scene/MenuScene.h"
#include "scene/PopupScene.h"
#include "scene/SaveNoticeScene.h"
#include "scene/HudScene.h"
#include "scene/ShellScene.h"

namespace {
void BuildCamera(World& world, const SceneData& data) {
  const SceneNode cam = data["camera"];
  GameObject* go = world.CreateGameObject("Main Camera");
  go->tag = "MainCamera";
  go->transform()->SetPosition(cam.Position("position"));
  go->transform()->SetEulerAngles(cam.Vec3("euler"));
  auto* c = go->AddComponent<Camera>();
  c->fieldOfView = cam.Float("fieldOfView", 10.0f, 120.0f);
  // The near range ends at 10, where the far range begins, so near can never be greater than far.
  c->nearClipPlane = cam.Float("near", 0.01f, 10.0f);
  c->farClipPlane = cam.Float("far", 10.0f, 1000.0f);
  c->skyTopColor = cam.Col("skyTop");
  c->skyHorizonColor = cam.Col("skyHorizon");
}

void BuildCoreManagers(World& world) {
  GameObject* managers = world.CreateGameObject("Managers");
  Transform* root = managers->transform();
  world.CreateGameObject("PoolsManager", root)->AddComponent<PoolsManager>();
  world.CreateGameObject("MyDataManager", root)->AddComponent<MyDataManager>();
  world.CreateGameObject("PlayDatas", root)->AddComponent<PlayDatas>();
  world.CreateGameObject("PublicObjsManager", root)->AddComponent<PublicObjsManager>();
}
}  // namespace

void BuildPlayScene(World& world, const SceneData& data) {
  UIPictures::Install();
  // Made ahead of the subsystem builders, since those also set up pool templates.
  Pools::Create(PoolNames::POOL);
  BuildCamera(world, data);
  BuildCoreManagers(world);
  // Goes after the camera and before the popups and the save notice: BuildPopupScene needs both
  // the camera and the shell's UI root, and BuildSaveNotice returns without building anything if
  // it can't find that root.
  BuildShellScene(world, data);
  BuildMenuScene(world, data);
  BuildAudioScene(world, data);
  // Before the board: it builds plain stand-ins for the bar buttons and the popups only when absent.
  BuildBoostScene(world, data);
  BuildPopupScene(world, data);
  BuildCombatScene(world, data);
  BuildBoardScene(world, data);
  BuildGuideScene(world, data);
  BuildSaveNotice(world, data);
  BuildHudScene(world, data);
  BuildAdsScene(world, data);
  // Last: its first frame runs the start-up sequence over everything above.
  world.CreateGameObject("GameRunManager")->AddComponent<GameRunManager>();
}

// Sets up no pool, managers or shell, so code run for the loading scene can't count on
// BuildPlayScene's objects from here.
void BuildLoadingSceneObjects(World& world, const SceneData& data) {
  UIPictures::Install();
  BuildCamera(world, data);
  BuildLoadingScene(world, data);
}
