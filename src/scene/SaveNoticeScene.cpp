#include "scene/SaveNoticeScene.h"

#include "core/SaveNotice.h"
#include "core/UITarget.h"
#include "engine/savestore.h"
#include "engine/ui.h"
#include "scene/ShellScene.h"
#include "scene/UIBuild.h"

void BuildSaveNotice(World& world, const SceneData& data) {
  const SceneNode n = data["saveNotice"];
  const int depth = n.Int("depth", 0, 10000);
  const Vector2 pos = n.UIPos("pos");
  const Vector2 size = n.UISize("size");
  const Color background = n.Col("background");
  const std::string text = n["text"].Str("text");
  UIRoot* root = FindShellUIRoot(world);
  if (!root) return;

  // No collider anywhere: the strip never takes a touch from the board or the buttons under it.
  GameObject* notice = uibuild::ScreenRoot(world, root->transform, kSaveNoticeName, depth);
  GameObject* strip = uibuild::Make(world, "Strip", notice->transform(), pos);
  uibuild::AddSprite(strip, "panel", size, background, 0);
  uibuild::AddLabel(uibuild::Make(world, "Text", strip->transform()), n["text"], text, 1);
  UITarget::Attach(strip, "notice/save");
  // Up from the start on a read-only store; on a writable one it shows when saves begin to fail.
  notice->SetActive(SaveStores::Current().ReadOnly());
  world.CreateGameObject("SaveNoticeWatch")->AddComponent<SaveNotice>()->objNotice = notice;
}
