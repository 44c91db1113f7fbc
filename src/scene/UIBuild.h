#pragma once
// Small builders for screen-space UI, shared by every scene file that lays out a screen (dialogs,
// menu, popups, advert card, tutorial). Sizes and positions are in virtual canvas units (1080 wide);
// styles come from scene-data nodes, so a bad value names its file and key.

#include <optional>
#include <string>

#include "engine/engine.h"
#include "engine/ui.h"
#include "scene/SceneData.h"

namespace uibuild {

/// A child object at a local canvas position.
GameObject* Make(World& w, const std::string& name, Transform* parent, Vector2 pos = {0, 0});

/// A label's style as read from a scene-data node: "size", "color", optional "bold", "wrapWidth" and
/// "outline" {color, width}.
struct LabelLook {
  int fontSize = 0;
  bool bold = false;
  Color color;
  std::optional<float> wrapWidth;
  std::optional<Color> outlineColor;
  float outlineWidth = 0.0f;
};
LabelLook ReadLabelLook(const SceneNode& n);

/// A label styled by `n` (see LabelLook).
UILabel* AddLabel(GameObject* g, const SceneNode& n, const std::string& text, int depth);
UILabel* AddLabel(GameObject* g, const LabelLook& look, const std::string& text, int depth);

UISprite* AddSprite(GameObject* g, const std::string& picture, Vector2 size, const Color& c, int depth,
                    UISpriteType type = UISpriteType::Sliced);

/// A full-canvas dim layer that swallows every touch under a dialog.
GameObject* AddBlocker(World& w, Transform* parent, const Color& c);

/// A sliced "button" sprite of style's "size" with a label styled by style's "text".
GameObject* AddButton(World& w, Transform* parent, const std::string& name, const SceneNode& style, const Color& c,
                      Vector2 pos, const std::string& text, int depth);

/// A screen object under `root`, inactive, with its own panel at `depth` (drawn above lower depths).
GameObject* ScreenRoot(World& w, Transform* root, const std::string& name, int depth);

/// A notice panel styled by `n` ("depth", "size", "color", "label", "text", "hold", "fade") that shows
/// on ShowFadeNotice and fades away by itself. Built hidden.
struct FadeNotice {
  GameObject* obj = nullptr;
  TweenAlpha* fade = nullptr;
  UILabel* label = nullptr;
};
FadeNotice AddFadeNotice(World& w, Transform* parent, const std::string& name, const SceneNode& n, Vector2 pos);
/// Shows the notice from full opacity and starts its fade again.
void ShowFadeNotice(const FadeNotice& notice);

}  // namespace uibuild
