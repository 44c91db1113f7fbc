#pragma once
// The notice that tells the player their progress cannot be saved (a read-only or full save folder):
// a small strip over the play field that takes no touches and blocks nothing. Shown while the current
// save store is read-only or its saves are failing; its look and text come from the "saveNotice" section.

#include "engine/engine.h"
#include "scene/SceneData.h"
#include "scene/UIBuild.h"

/// Name of the notice's object (active only while progress cannot be saved).
inline constexpr const char* kSaveNoticeName = "SaveNotice";

/// The section's values, read and checked whether or not the notice is shown.
struct SaveNoticeLook {
  int depth = 0;
  /// Canvas units from the top edge to the strip's top: the banner strip, the top bar and a gap.
  float topOffset = 0.0f;
  Vector2 size;
  Color background;
  std::string text;
  uibuild::LabelLook label;
};
SaveNoticeLook ReadSaveNotice(const SceneData& data);

/// Checks the section in every case; builds the notice under the shell's UI root, hidden unless the
/// store is read-only, and what shows it when saves begin to fail.
void BuildSaveNotice(World& world, const SceneData& data);
