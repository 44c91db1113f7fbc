#pragma once
// 3D text labels in the play field (health over enemies, the money figure at the collector ...).
// Drawn by the display backend, unlit, over the scene's depth; headless runs keep the data only.

#include <string>

#include "engine/FontAtlas.h"
#include "engine/engine.h"
#include "engine/render.h"

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
enum class TextAlignment { Left, Center, Right };

/// A block of text at its object's position, in the game's font (FontAtlas). The font's em box is
/// `characterSize` world units tall (times the object's world scale). `anchor` says which point of the text's box sits on the object's position;
/// `alignment` places the lines within the box. With `faceCamera` the label turns to face the view
/// (a billboard, always upright on the screen); without it, it lies in its transform's x-y plane,
/// read from the side its forward points away from (so a label rotated like the camera reads straight).
/// "\n" breaks lines. Characters the font lacks are drawn as "?".
class TextMesh final : public Component, public RenderList<TextMesh> {
 public:
  TextMesh() : RenderList<TextMesh>(this) {}
  std::string text;
  Color color{1.0f};
  float characterSize = 1.0f;
  float lineSpacing = 1.0f;
  FontStyle fontStyle = FontStyle::Bold;
  TextAnchor anchor = TextAnchor::MiddleCenter;
  TextAlignment alignment = TextAlignment::Center;
  bool faceCamera = true;
  /// A dark rim around the glyphs, so labels read over any background, as a fraction of the em box
  /// (at most about 0.12); 0 turns it off.
  float outlineWidth = 0.07f;
  Color outlineColor{0.0f, 0.0f, 0.0f, 0.85f};
  /// Drawn over everything (no depth test), like a screen overlay pinned in the world.
  bool alwaysOnTop = false;
  /// Every space starts a new line, so a figure and its unit ("61.2 B") stack into a narrow block;
  /// `text` itself keeps its spaces.
  bool spaceBreaksLine = false;
  /// Moves the drawn text from its anchor, in units of `characterSize` along its right and up.
  Vector2 offset{0.0f};

  void SetText(std::string_view t) { text.assign(t.data(), t.size()); }
};
