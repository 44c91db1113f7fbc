/*
 * Lays pictures out on a sheet of fixed width at once and paints them only when the pixels are
 * asked for. Build collects the pictures, drops old pixels and packs the rectangles; Pixels then
 * runs the painters and copies each canvas into its rectangle, unless AdoptPixels has already
 * supplied a buffer. An empty `pixels_` means "not painted yet", and `pictures_[k]` and
 * `sprites_[k]` describe the same picture throughout.
 */
#include "engine/UIAtlas.h"

#include <algorithm>
#include <utility>

#include "engine/FontAtlas.h"
#include "engine/ParallelFor.h"

namespace {

constexpr int kAtlasWidth = 1024;
constexpr int kExtrude = 2;  // each picture's edge texels repeated around it, against filtering seams

UIPicture White() {
  return {"white", 8, 8, 0, 0, 0, 0, [](UICanvas& c) { std::fill(c.px.begin(), c.px.end(), Color(1)); }};
}

}  // namespace

UIAtlas& UIAtlas::Shared() {
  static UIAtlas atlas;
  return atlas;
}

void UIAtlas::UsePictures(PictureSource source) {
  UIAtlas& atlas = Shared();
  // The constructor has already built the atlas for a null source, so a first call with a real
  // source makes a second layout.
  if (atlas.source_ != source) atlas.Build(source);
}

UIAtlas::UIAtlas() { Build(nullptr); }

void UIAtlas::Build(PictureSource source) {
  source_ = source;
  pictures_.clear();
  pictures_.push_back(White());
  if (source) {
    std::vector<UIPicture> more = source();
    for (UIPicture& p : more) pictures_.push_back(std::move(p));
  }
  // Pixels() returns a non-empty buffer as it is, so pixels of the previous layout must go before
  // the rectangles move.
  ReleasePixels();
  ++generation_;

  // Shelf packing, tallest first; the order of `sprites_` stays the order of the pictures.
  std::vector<size_t> order(pictures_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // A stable sort keeps pictures of equal height in source order, so the same pictures get the
  // same layout in every run.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return pictures_[a].height > pictures_[b].height; });
  sprites_.assign(pictures_.size(), UISpriteData{});
  int x = 0, y = 0, shelf = 0;
  for (size_t k : order) {
    const UIPicture& sp = pictures_[k];
    // The cell includes the repeated edge on both sides: "white", 8x8, takes 12x12, and its own
    // rectangle starts 2 texels in.
    const int cw = sp.width + 2 * kExtrude, ch = sp.height + 2 * kExtrude;
    if (x + cw > kAtlasWidth) {
      x = 0;
      y += shelf;
      shelf = 0;
    }
    UISpriteData& d = sprites_[k];
    d.name = sp.name;
    d.x = x + kExtrude;
    d.y = y + kExtrude;
    d.width = sp.width;
    d.height = sp.height;
    d.borderLeft = sp.borderLeft;
    d.borderRight = sp.borderRight;
    d.borderTop = sp.borderTop;
    d.borderBottom = sp.borderBottom;
    x += cw;
    shelf = std::max(shelf, ch);
  }
  // As tall as the pictures need, in whole 64-texel rows: the first six mip levels halve exactly,
  // and no power-of-two rounding doubles the texture (it is the largest one the game keeps).
  width_ = kAtlasWidth;
  // Rounds up to a multiple of 64: 130 used rows become 192.
  height_ = std::max(64, (y + shelf + 63) / 64 * 64);
}

const UISpriteData* UIAtlas::GetSprite(std::string_view name) const {
  const int i = IndexOf(name);
  return i < 0 ? nullptr : &sprites_[static_cast<size_t>(i)];
}

int UIAtlas::IndexOf(std::string_view name) const {
  for (size_t i = 0; i < sprites_.size(); ++i)
    if (sprites_[i].name == name) return static_cast<int>(i);
  return -1;
}

bool UIAtlas::AdoptPixels(std::vector<uint8_t> pixels) {
  if (pixels.size() != static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4) return false;
  pixels_ = std::move(pixels);
  return true;
}

const std::vector<uint8_t>& UIAtlas::Pixels() {
  if (!pixels_.empty()) return pixels_;
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
  FontAtlas::Shared();  // made before the painters share it
  // Each piece writes only the cell of its own picture, and cells do not overlap, so the threads
  // share `pixels_` without a lock.
  ParallelFor(pictures_.size(), [&](size_t k) {
    const UIPicture& sp = pictures_[k];
    const UISpriteData& d = sprites_[k];
    UICanvas c(sp.width, sp.height);
    sp.paint(c);
    for (int yy = -kExtrude; yy < sp.height + kExtrude; ++yy)
      for (int xx = -kExtrude; xx < sp.width + kExtrude; ++xx) {
        // Positions in the margin read the nearest edge texel: xx = -2 and -1 both take column 0.
        const int sx = std::clamp(xx, 0, sp.width - 1), sy = std::clamp(yy, 0, sp.height - 1);
        const Color p = c.px[static_cast<size_t>(sy * sp.width + sx)];
        const float a = p.a;
        // The canvas is premultiplied and the atlas is not, so colour is divided by alpha.
        // Near-zero alpha would blow up the division; such texels become clear white, which keeps
        // filtering from darkening soft edges.
        const Color straight = a > 1e-4f ? Color(p.r / a, p.g / a, p.b / a, a) : Color(1, 1, 1, 0);
        uint8_t* o =
            &pixels_[(static_cast<size_t>(d.y + yy) * static_cast<size_t>(width_) + static_cast<size_t>(d.x + xx)) * 4];
        for (int ch = 0; ch < 4; ++ch)
          o[ch] = static_cast<uint8_t>(std::clamp(straight[ch], 0.0f, 1.0f) * 255.0f + 0.5f);
      }
  });
  return pixels_;
}
