#include "scene/SaveNoticeScene.h"

#include "core/SaveNotice.h"
#include "core/UITarget.h"
#include "engine/savestore.h"
#include "engine/ui.h"
#include "scene/ShellScene.h"

SaveNoticeLook ReadSaveNotice(const SceneData& data) {
  const SceneNode n = data["saveNotice"];
  SaveNoticeLook look;
  look.depth = n.Int("depth", 0, 10000);
  // The strip hangs from the top edge, under the banner strip and the coin and money counters, which it
  // must never cover whatever the screen's height.
  const float banner = data["shell"].Float("bannerHeight", 0.0f, 600.0f);
  const float bar = data["hud"]["topBar"].Float("height", 20.0f, 400.0f);
  look.topOffset = banner + bar + n.Float("gap", 0.0f, 400.0f);
  look.size = n.UISize("size");
  look.background = n.Col("background");
  look.text = n["text"].Str("text");
  look.label = uibuild::ReadLabelLook(n["text"]);
  return look;
}

void BuildSaveNotice(World& world, const SceneData& data) {
  const SaveNoticeLook look = ReadSaveNotice(data);
  UIRoot* root = FindShellUIRoot(world);
  if (!root) return;

  // No collider anywhere: the strip never takes a touch from the board or the buttons under it.
  GameObject* notice = uibuild::ScreenRoot(world, root->transform, kSaveNoticeName, look.depth);
  GameObject* strip = uibuild::Make(world, "Strip", notice->transform());
  auto* anchor = strip->AddComponent<UIAnchor>();
  anchor->side = UIPivot::Top;
  anchor->offset = Vector2(0.0f, -(look.topOffset + look.size.y * 0.5f));
  anchor->Apply();
  uibuild::AddSprite(strip, "panel", look.size, look.background, 0);
  uibuild::AddLabel(uibuild::Make(world, "Text", strip->transform()), look.label, look.text, 1);
  UITarget::Attach(strip, "notice/save");
  // Up from the start on a read-only store; on a writable one it shows when saves begin to fail.
  notice->SetActive(SaveStores::Current().ReadOnly());
  world.CreateGameObject("SaveNoticeWatch")->AddComponent<SaveNotice>()->objNotice = notice;
}
