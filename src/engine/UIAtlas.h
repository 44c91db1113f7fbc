#pragma once
// The UI's pictures packed into one RGBA atlas. The atlas holds "white" (a plain texel block for
// solid quads) and the pictures of the source the game gives to UsePictures; the game's pictures
// are listed where they are drawn (src/effects/art/UIPictures.h).
//
// Names and rectangles are known at once (headless runs and tests need nothing else); the pixels are
// painted on the first Pixels() call, each picture by its own painter on a UICanvas.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/UICanvas.h"
#include "engine/engine.h"

/// One picture: its pixel rectangle in the atlas (origin top left) and its nine-slice borders.
struct UISpriteData {
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;
  int borderLeft = 0, borderRight = 0, borderTop = 0, borderBottom = 0;
  bool hasBorder() const { return borderLeft | borderRight | borderTop | borderBottom; }
};

/// How to make one picture: its name, size and nine-slice borders in pixels, and its painter, which
/// draws it on a canvas of that size.
struct UIPicture {
  std::string name;
  int width = 0, height = 0;
  int borderLeft = 0, borderRight = 0, borderTop = 0, borderBottom = 0;
  std::function<void(UICanvas&)> paint;
};

class UIAtlas {
 public:
  /// The pictures of an atlas, in the order their sprites are listed.
  using PictureSource = std::vector<UIPicture> (*)();

  /// The process-wide atlas. Main thread only.
  static UIAtlas& Shared();
  /// Makes the shared atlas of "white" and the pictures of `source`. Giving the source in use
  /// again changes nothing; another source lays the atlas out anew (generation() counts the
  /// layouts), which a renderer that has already uploaded the pixels does not see: give the source
  /// before the first frame is drawn.
  static void UsePictures(PictureSource source);

  int width() const { return width_; }
  int height() const { return height_; }
  /// Null for a name the atlas does not hold.
  const UISpriteData* GetSprite(std::string_view name) const;
  int IndexOf(std::string_view name) const;
  const std::vector<UISpriteData>& sprites() const { return sprites_; }
  /// Layouts made up to now in this process: sprite indexes are valid within one generation.
  int generation() const { return generation_; }

  /// width x height RGBA8 texels, straight (not premultiplied) alpha, row 0 at the top (v = 0).
  const std::vector<uint8_t>& Pixels();
  bool pixelsReady() const { return !pixels_.empty(); }
  /// Frees the painted pixels (8 MB) once they live in a texture; the next Pixels() paints them anew.
  void ReleasePixels() { std::vector<uint8_t>().swap(pixels_); }
  /// Takes pixels that this same build painted for this layout before (a cache kept between runs)
  /// in place of painting them. False, and nothing taken, when they are not width x height RGBA8.
  bool AdoptPixels(std::vector<uint8_t> pixels);

  UIAtlas(const UIAtlas&) = delete;
  UIAtlas& operator=(const UIAtlas&) = delete;

 private:
  UIAtlas();
  void Build(PictureSource source);
  std::vector<UIPicture> pictures_;
  PictureSource source_ = nullptr;
  std::vector<UISpriteData> sprites_;
  int width_ = 0, height_ = 0;
  int generation_ = 0;
  std::vector<uint8_t> pixels_;
};
