/*
 * Builds the AwayEarnings component from the "away" section: the limits and the share fill its
 * rule, then a fade notice is made and its object, fade and label are handed over. The shell's UI
 * root has to exist by then.
 */
#include "scene/AwayScene.h"

#include "engine/ui.h"
#include "scene/ShellScene.h"
#include "scene/UIBuild.h"
#include "screens/AwayEarnings.h"

void BuildAwayScene(World& world, const SceneData& data) {
  const SceneNode n = data["away"];
  auto* away = world.CreateGameObject("AwayEarnings")->AddComponent<AwayEarnings>();
  AwayEarnings::Rule& r = away->rule;
  r.minAwaySeconds = n.Float("minAwaySeconds", 0.0f, 86400.0f);
  r.maxAwaySeconds = n.Float("maxAwaySeconds", 0.0f, 31.0f * 86400.0f);
  // Each limit passes its own range alone, so a reversed pair such as 600 and 300 is caught here;
  // equal values are accepted.
  if (r.maxAwaySeconds < r.minAwaySeconds)
    throw SceneDataError(n.file(), n.path() + ".maxAwaySeconds", "must not be below minAwaySeconds");
  r.share = n.Float("share", 0.0f, 1.0f);
  r.minPlaySeconds = n.Float("minPlaySeconds", 1.0f, 86400.0f);

  const SceneNode notice = n["notice"];
  away->textNotice = notice.Str("text");
  UIRoot* root = FindShellUIRoot(world);
  if (!root) throw SceneDataError(n.file(), n.path(), "the shell's UI root must be built first");
  const uibuild::FadeNotice f =
      uibuild::AddFadeNotice(world, root->transform, "AwayNotice", notice, notice.UIPos("pos"));
  away->objNotice = f.obj;
  away->twNotice = f.fade;
  away->lblNotice = f.label;
}
