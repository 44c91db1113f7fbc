#include "scene/SceneBuilder.h"

#include "board/HebingParent.h"
#include "core/GameRunManager.h"
#include "core/PlayDatas.h"
#include "core/PoolNames.h"
#include "core/PoolsManager.h"
#include "core/PublicObjsManager.h"
#include "effects/art/UIPictures.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/pool.h"
#include "engine/render.h"
#include "engine/tween.h"
#include "save/MyDataManager.h"
#include "scene/AdsScene.h"
#include "scene/AwayScene.h"
#include "scene/AudioScene.h"
#include "scene/BoardScene.h"
#include "scene/BoostScene.h"
#include "scene/CombatScene.h"
#include "scene/GameWiring.h"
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

namespace {
/// Every buffer that play fills grows to its working size now, so that steady play allocates nothing:
/// the particle arrays of every effect, tween records for the most tweens that run at once, and the
/// board's slot lookup, the world's lists of live components, and the physics engine's blocks for
/// every pooled body at once.
void ReserveForPlay(World& world, const SceneData& data) {
  if (HebingParent::_instance) HebingParent::_instance->Slot(0);
  for (ParticleSystem* ps : world.System<ParticleSimulator>().systems()) ps->ReserveBuffers();
  const int tweens = data.Has("combat") ? data["combat"]["preload"].Int("tweens", 0, 65536) : 0;
  world.System<TweenSystem>().Reserve(static_cast<size_t>(tweens));
  world.ReserveLiveLists();
  world.System<PhysicsSystem>().ReserveForBodies();
}
}  // namespace

void BuildPlayScene(World& world, const SceneData& data) {
  WireGameCalls();
  UIPictures::Install();
  Pools::Create(PoolNames::POOL);
  BuildCamera(world, data);
  BuildCoreManagers(world);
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
  BuildAwayScene(world, data);
  BuildHudScene(world, data);
  BuildAdsScene(world, data);
  ReserveForPlay(world, data);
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

void CheckSceneData(const SceneData& data, int screenWidth, int screenHeight) {
  World probe;
  probe.SetScreenSize(screenWidth, screenHeight);
  BuildLoadingSceneObjects(probe, data);
  BuildStartFade(probe, data);
  ReadSaveNotice(data);
}
