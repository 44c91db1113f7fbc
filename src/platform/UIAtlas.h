#pragma once
// The UI's pictures, drawn in code into one RGBA atlas: panels, buttons, bars, icons, coin and money,
// the tower icons "1" to "50" and the enemy-level emblems "Lv1-9" ... "Lv40-50".
//
// Names and rectangles are known at once (headless runs and tests need nothing else); the pixels are
// painted on the first Pixels() call. Most pictures are white or grey so that a widget's colour tints
// them; the tower icons, emblems, coin and money carry their own colours.
//
// Picture names: "white", "panel", "panel_flat", "button", "button_circle", "frame", "tab", "bar_bg",
// "bar_fill", "circle", "ring", "glow", "shadow", "check", "lock", "ads", "play", "back", "close",
// "sound_on", "sound_off", "shadow_on", "shadow_off", "settings", "user", "tower", "power", "speed",
// "offer", "box", "star", "arrow_up", "arrow_down", "hand", "spinner", "coin", "money", "toggle_on",
// "toggle_off", "1" ... "50", "Lv1-9", "Lv10-19", "Lv20-29", "Lv30-39", "Lv40-50".

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"

/// One picture: its pixel rectangle in the atlas (origin top left) and its nine-slice borders.
struct UISpriteData {
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;
  int borderLeft = 0, borderRight = 0, borderTop = 0, borderBottom = 0;
  bool hasBorder() const { return borderLeft | borderRight | borderTop | borderBottom; }
};

class UIAtlas {
 public:
  /// The process-wide atlas. Main thread only.
  static UIAtlas& Shared();

  int width() const { return width_; }
  int height() const { return height_; }
  /// Null for a name the atlas does not hold.
  const UISpriteData* GetSprite(std::string_view name) const;
  int IndexOf(std::string_view name) const;
  const std::vector<UISpriteData>& sprites() const { return sprites_; }

  /// width x height RGBA8 texels, straight (not premultiplied) alpha, row 0 at the top (v = 0).
  const std::vector<uint8_t>& Pixels();
  bool pixelsReady() const { return !pixels_.empty(); }
  /// Frees the painted pixels (8 MB) once they live in a texture; the next Pixels() paints them anew.
  void ReleasePixels() { std::vector<uint8_t>().swap(pixels_); }

  /// The colour of tower level 1..50 (out-of-range levels are clamped): ten hues repeat in each
  /// block of ten levels, and the block sets the shape and rim of the icon.
  static Color TowerColor(int level);
  /// Rim colour of the ten-level block of `level` (bronze, silver, gold, ruby, diamond).
  static Color TierColor(int level);

  UIAtlas(const UIAtlas&) = delete;
  UIAtlas& operator=(const UIAtlas&) = delete;

 private:
  UIAtlas();
  std::vector<UISpriteData> sprites_;
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> pixels_;
};
