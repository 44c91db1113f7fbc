/*
 * Turns two font files into glyph metrics, an atlas packing and a distance field, and lays out
 * UTF-8 text with them. The constructor maps and measures both faces, then packs their cells into
 * one texture; after that the glyph lists stay fixed. Measuring and layout read the metrics alone,
 * in atlas pixels scaled by size / kBasePixels. Pixels() fills the field later, cell by cell, from
 * a raster of twice the resolution, unless AdoptPixels() has supplied it. RasterizeLine() goes
 * back to the font outlines and uses neither the packing nor the field.
 */
#include "engine/FontAtlas.h"
#include "engine/ParallelFor.h"

#include <stb_truetype.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <utility>
#include <thread>
#include <cmath>
#include <cstdio>
#include <limits>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kRegularPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr int kAtlasWidth = 1024;
constexpr int kPad = static_cast<int>(FontAtlas::kSpread);  // atlas pixels of field around each glyph
constexpr int kGap = 1;                                     // empty texels between cells

// Beyond ASCII: what prices, multipliers and captions use.
constexpr char32_t kExtras[] = {0x00D7 /* × */, 0x2026 /* … */, 0x00B7 /* · */, 0x2022 /* • */, 0x2713 /* ✓ */,
                                0x00B0 /* ° */, 0x20AC /* € */, 0x2191 /* ↑ */, 0x2193 /* ↓ */, 0x2190 /* ← */,
                                0x2192 /* → */, 0x221E /* ∞ */, 0x2212 /* − */};

// Exact squared Euclidean distance transform of one row/column (Felzenszwalb & Huttenlocher).
void Edt1D(const float* f, float* d, int n, int* v, float* z) {
  // Where the parabolas rooted at q and p meet: with both heights 0, roots 0 and 4 cross at 16 / 8
  // = 2. Doubles are needed because a float near 1e10 steps by 1024 and would swallow q * q.
  auto cross = [&](int q, int p) {
    return static_cast<float>(
        ((static_cast<double>(f[q]) + double(q) * q) - (static_cast<double>(f[p]) + double(p) * p)) / (2.0 * (q - p)));
  };
  // v[0..k] holds the roots of the lower envelope, and v[i] is lowest between z[i] and z[i + 1].
  // That is why z needs n + 1 entries.
  int k = 0;
  v[0] = 0;
  z[0] = -std::numeric_limits<float>::infinity();
  z[1] = std::numeric_limits<float>::infinity();
  for (int q = 1; q < n; ++q) {
    float s = cross(q, v[k]);
    // A crossing at or before the start of the last parabola's range means the new one hides it
    // completely, so it is dropped. The minus infinity in z[0] ends the loop at the first
    // parabola.
    while (s <= z[k]) {
      --k;
      s = cross(q, v[k]);
    }
    ++k;
    v[k] = q;
    z[k] = s;
    z[k + 1] = std::numeric_limits<float>::infinity();
  }
  // q only grows, so k only moves forward and the whole pass stays linear.
  k = 0;
  for (int q = 0; q < n; ++q) {
    while (z[k + 1] < static_cast<float>(q)) ++k;
    const float dq = static_cast<float>(q - v[k]);
    d[q] = dq * dq + f[v[k]];
  }
}

// In place: grid holds 0 at feature pixels and a large value elsewhere; afterwards squared distances.
void Edt2D(std::vector<float>& grid, int w, int h) {
  const int n = std::max(w, h);
  std::vector<float> f(static_cast<size_t>(n)), d(static_cast<size_t>(n)), z(static_cast<size_t>(n) + 1);
  std::vector<int> v(static_cast<size_t>(n));
  // Squared distance splits by axis: columns first, then rows add the horizontal part. With a
  // feature at (0, 0), the column pass puts 16 at (0, 4), and the row pass makes (3, 4) 9 + 16 =
  // 25.
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y < h; ++y) f[static_cast<size_t>(y)] = grid[static_cast<size_t>(y * w + x)];
    Edt1D(f.data(), d.data(), h, v.data(), z.data());
    for (int y = 0; y < h; ++y) grid[static_cast<size_t>(y * w + x)] = d[static_cast<size_t>(y)];
  }
  for (int y = 0; y < h; ++y) {
    float* row = &grid[static_cast<size_t>(y * w)];
    std::copy(row, row + w, f.begin());
    Edt1D(f.data(), d.data(), w, v.data(), z.data());
    std::copy(d.begin(), d.begin() + w, row);
  }
}

stbtt_fontinfo* Info(void* p) { return static_cast<stbtt_fontinfo*>(p); }

}  // namespace

FontAtlas::MappedFile::~MappedFile() {
  if (data) munmap(const_cast<unsigned char*>(data), size);
}

bool FontAtlas::MappedFile::Open(const char* path) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  void* p = MAP_FAILED;
  // mmap rejects a length of zero, so an empty file is reported as a failed open.
  if (fstat(fd, &st) == 0 && st.st_size > 0)
    p = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);  // the mapping keeps the file
  if (p == MAP_FAILED) return false;
  data = static_cast<const unsigned char*>(p);
  size = static_cast<size_t>(st.st_size);
  return true;
}

FontAtlas& FontAtlas::Shared() {
  static FontAtlas atlas;
  return atlas;
}

FontAtlas::FontAtlas() {
  const bool a = LoadFace(regular_, kRegularPath);
  const bool b = LoadFace(bold_, kBoldPath);
  // One unreadable face is enough to make Pixels() build an all-zero field, for the other face
  // too.
  ok_ = a && b;
  if (!ok_) {
    Debug::LogError(std::string("font: cannot read ") + (a ? kBoldPath : kRegularPath) +
                    " (install fonts-dejavu-core); text will be blank");
  }
  // Runs after both faces are loaded, since it packs them together and keeps pointers into their
  // glyph lists while it does.
  PlaceGlyphs();
}

// The infos point into the mapped files. They go here, before the members' destructors unmap those
// files.
FontAtlas::~FontAtlas() {
  delete Info(regular_.info);
  delete Info(bold_.info);
}

bool FontAtlas::LoadFace(Face& f, const char* path) {
  std::fill(std::begin(f.ascii), std::end(f.ascii), -1);
  // A glyph with an advance but no cell (aw stays 0): it takes up room in a line and yields no
  // quad.
  auto addBlank = [&](char32_t c, float adv) {
    Glyph g;
    g.codepoint = c;
    g.advance = adv;
    if (c < 128) f.ascii[c] = static_cast<int>(f.glyphs.size());
    f.glyphs.push_back(g);
  };
  if (!f.file.Open(path)) {
    // Fixed-advance stand-in so that layout still has sizes to work with.
    f.ascent = kBasePixels * 0.8f;
    f.descent = kBasePixels * 0.2f;
    for (char32_t c = 32; c < 127; ++c) addBlank(c, kBasePixels * 0.55f);
    return false;
  }
  auto* info = new stbtt_fontinfo;
  f.info = info;
  if (!stbtt_InitFont(info, f.file.data, stbtt_GetFontOffsetForIndex(f.file.data, 0))) {
    delete info;
    // Null marks the face as unusable: RasterizeLine() returns an empty picture and the destructor
    // has nothing to delete.
    f.info = nullptr;
    f.ascent = kBasePixels * 0.8f;
    f.descent = kBasePixels * 0.2f;
    for (char32_t c = 32; c < 127; ++c) addBlank(c, kBasePixels * 0.55f);
    return false;
  }
  f.scale = stbtt_ScaleForPixelHeight(info, kBasePixels);
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(info, &asc, &desc, &gap);
  f.ascent = static_cast<float>(asc) * f.scale;
  // The font gives the descent as a negative number; it is stored as a positive one.
  f.descent = static_cast<float>(-desc) * f.scale;
  f.lineGap = static_cast<float>(gap) * f.scale;

  auto add = [&](char32_t c) {
    // Index 0 is the font's missing glyph. An extra without a shape is left out so that Get()
    // answers with "?", while ASCII is added regardless and "?" is thus present.
    if (c >= 128 && stbtt_FindGlyphIndex(info, static_cast<int>(c)) == 0) return;
    Glyph g;
    g.codepoint = c;
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(info, static_cast<int>(c), &adv, &lsb);
    g.advance = static_cast<float>(adv) * f.scale;
    // The field is rendered from a double-resolution raster; the cell is that raster's box halved,
    // rounded outwards, plus the spread on every side.
    int hx0 = 0, hy0 = 0, hx1 = 0, hy1 = 0;
    stbtt_GetCodepointBitmapBox(info, static_cast<int>(c), f.scale * 2.0f, f.scale * 2.0f, &hx0, &hy0, &hx1, &hy1);
    // A space has an empty box and so keeps only its advance.
    if (hx1 > hx0 && hy1 > hy0) {
      // For a fine box from 3 to 41: floor(1.5) - 8 = -7 and ceil(20.5) + 8 = 29, a cell 36 texels
      // wide.
      const int lx0 = static_cast<int>(std::floor(hx0 / 2.0)) - kPad;
      const int ly0 = static_cast<int>(std::floor(hy0 / 2.0)) - kPad;
      const int lx1 = static_cast<int>(std::ceil(hx1 / 2.0)) + kPad;
      const int ly1 = static_cast<int>(std::ceil(hy1 / 2.0)) + kPad;
      g.aw = lx1 - lx0;
      g.ah = ly1 - ly0;
      // Doubling the rounded corner keeps it even, so each atlas texel covers exactly 2 x 2 fine
      // pixels in RenderGlyph().
      g.hx0 = lx0 * 2;
      g.hy0 = ly0 * 2;
      g.x0 = static_cast<float>(lx0);
      g.x1 = static_cast<float>(lx1);
      g.y0 = static_cast<float>(-ly1);  // the raster's y runs down from the baseline
      g.y1 = static_cast<float>(-ly0);
    }
    if (c < 128) f.ascii[c] = static_cast<int>(f.glyphs.size());
    f.glyphs.push_back(g);
  };
  for (char32_t c = 32; c < 127; ++c) add(c);
  for (char32_t c : kExtras) add(c);
  return true;
}

const FontAtlas::Glyph& FontAtlas::Face::Get(char32_t c) const {
  if (c < 128) {
    const int i = ascii[c];
    if (i >= 0) return glyphs[static_cast<size_t>(i)];
  } else {
    // A linear search will do here, as the only entries beyond ASCII are the few extras.
    for (const Glyph& g : glyphs)
      if (g.codepoint == c) return g;
  }
  // Control characters such as a tab end up here too, as does the U+FFFD of malformed text.
  // LoadFace() leaves at least the printable ASCII glyphs on each of its paths, so the list is not
  // empty.
  const int q = ascii[static_cast<unsigned>('?')];
  return glyphs[static_cast<size_t>(q >= 0 ? q : 0)];
}

void FontAtlas::PlaceGlyphs() {
  // Shelf packing, tallest first, both faces in one texture.
  std::vector<Glyph*> all;
  for (Glyph& g : regular_.glyphs)
    if (g.aw > 0) all.push_back(&g);
  for (Glyph& g : bold_.glyphs)
    if (g.aw > 0) all.push_back(&g);
  // A stable sort makes the packing repeatable for the same fonts, which a field kept between runs
  // depends on.
  std::stable_sort(all.begin(), all.end(), [](const Glyph* a, const Glyph* b) { return a->ah > b->ah; });
  int x = kGap, y = kGap, shelf = 0;
  for (Glyph* g : all) {
    // At x = 990 a cell 40 wide would need 1031 columns, so it opens a new shelf below the tallest
    // cell of the current one.
    if (x + g->aw + kGap > kAtlasWidth) {
      x = kGap;
      y += shelf + kGap;
      shelf = 0;
    }
    g->ax = x;
    g->ay = y;
    x += g->aw + kGap;
    shelf = std::max(shelf, g->ah);
  }
  const int used = y + shelf + kGap;
  // The height is rounded up to a power of two, at least 64: 300 used rows give 512.
  int h = 64;
  while (h < used) h *= 2;
  width_ = kAtlasWidth;
  height_ = h;
}

bool FontAtlas::AdoptPixels(std::vector<uint8_t> pixels) {
  // Only the byte count is compared, so the caller must pass a field made for this same packing.
  if (pixels.size() != static_cast<size_t>(width_) * static_cast<size_t>(height_)) return false;
  pixels_ = std::move(pixels);
  return true;
}

const std::vector<uint8_t>& FontAtlas::Pixels() {
  if (!pixels_.empty()) return pixels_;
  // Sized before any rendering, as the glyphs write straight into it. It also marks the field as
  // ready, even when a missing font leaves it zero.
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
  if (!ok_) return pixels_;
  std::vector<std::pair<const Face*, const Glyph*>> work;
  for (const Glyph& g : regular_.glyphs)
    if (g.aw > 0) work.emplace_back(&regular_, &g);
  for (const Glyph& g : bold_.glyphs)
    if (g.aw > 0) work.emplace_back(&bold_, &g);
  // Glyphs can be rendered in parallel without a lock because each one writes only its own cell,
  // and cells never overlap.
  ParallelFor(work.size(), [&](size_t i) { RenderGlyph(*work[i].first, *work[i].second); });
  return pixels_;
}

void FontAtlas::RenderGlyph(const Face& f, const Glyph& g) {
  const int W = g.aw * 2, H = g.ah * 2;
  std::vector<unsigned char> cov(static_cast<size_t>(W * H), 0);
  int hx0 = 0, hy0 = 0, hx1 = 0, hy1 = 0;
  const float s2 = f.scale * 2.0f;
  // Must use the same scale as LoadFace(), so that the box falls inside the cell; the padding
  // leaves an offset of 16 or 17 fine pixels. A box starting at 3 in a cell starting at -14 gives
  // 17.
  stbtt_GetCodepointBitmapBox(Info(f.info), static_cast<int>(g.codepoint), s2, s2, &hx0, &hy0, &hx1, &hy1);
  const int ox = hx0 - g.hx0, oy = hy0 - g.hy0;
  // The row stride is W, not the box width, so the glyph lands in place inside the padded raster.
  stbtt_MakeCodepointBitmap(Info(f.info), cov.data() + oy * W + ox, hx1 - hx0, hy1 - hy0, W, s2, s2,
                            static_cast<int>(g.codepoint));

  // Far larger than any squared distance within a cell, so such pixels never win over a real
  // feature.
  constexpr float kFar = 1e10f;
  std::vector<float> toInside(static_cast<size_t>(W * H)), toOutside(static_cast<size_t>(W * H));
  for (size_t i = 0; i < cov.size(); ++i) {
    const bool in = cov[i] >= 128;
    toInside[i] = in ? 0.0f : kFar;
    toOutside[i] = in ? kFar : 0.0f;
  }
  Edt2D(toInside, W, H);
  Edt2D(toOutside, W, H);
  // Signed distance at each fine pixel centre (positive outside), in fine pixels; the half pixel puts
  // the outline between an inside and an outside pixel.
  auto sd = [&](int x, int y) {
    const size_t i = static_cast<size_t>(y * W + x);
    return cov[i] >= 128 ? -(std::sqrt(toOutside[i]) - 0.5f) : (std::sqrt(toInside[i]) - 0.5f);
  };
  for (int y = 0; y < g.ah; ++y) {
    for (int x = 0; x < g.aw; ++x) {
      // The mean of the four fine pixels is the distance at the texel's centre.
      const float dFine =
          0.25f * (sd(2 * x, 2 * y) + sd(2 * x + 1, 2 * y) + sd(2 * x, 2 * y + 1) + sd(2 * x + 1, 2 * y + 1));
      const float d = dFine * 0.5f;  // atlas pixels
      // On the outline d = 0 gives 128; 4 pixels outside gives 0.25, stored as 64; 8 or more
      // outside gives 0, and 8 or more inside 255.
      const float v = std::clamp(0.5f - d / (2.0f * kSpread), 0.0f, 1.0f);
      pixels_[static_cast<size_t>((g.ay + y) * width_ + g.ax + x)] = static_cast<uint8_t>(v * 255.0f + 0.5f);
    }
  }
}

// Line metrics come from the regular face for both styles, so bold and regular text of one size
// share line heights.
float FontAtlas::Ascent(float size) const { return regular_.ascent * size / kBasePixels; }
float FontAtlas::Descent(float size) const { return regular_.descent * size / kBasePixels; }
float FontAtlas::LineHeight(float size) const {
  return (regular_.ascent + regular_.descent + regular_.lineGap) * size / kBasePixels;
}

float FontAtlas::Advance(char32_t c, float size, FontStyle style) const {
  return FaceOf(style).Get(c).advance * size / kBasePixels;
}

// Needs i < s.size() and moves i by at least one byte, so callers' loops end. The bytes E2 82 AC
// build 0x2, 0x82 and then 0x20AC.
char32_t FontAtlas::NextCodepoint(std::string_view s, size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i++]);
  if (b0 < 0x80) return b0;
  int extra = 0;
  char32_t c = 0;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    c = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    c = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    c = b0 & 0x07;
  } else {
    return 0xFFFD;
  }
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size()) return 0xFFFD;
    const auto b = static_cast<unsigned char>(s[i]);
    // The offending byte is not consumed and starts the next character: C3 41 gives U+FFFD, then
    // "A".
    if ((b & 0xC0) != 0x80) return 0xFFFD;
    ++i;
    c = (c << 6) | (b & 0x3F);
  }
  return c;
}

float FontAtlas::LineWidth(std::string_view line, float size, FontStyle style) const {
  const Face& f = FaceOf(style);
  float w = 0;
  size_t i = 0;
  while (i < line.size()) {
    const char32_t c = NextCodepoint(line, i);
    if (c == '\n') break;
    // Advances are summed without kerning, just as Layout() moves its pen, so alignment matches
    // what is drawn.
    w += f.Get(c).advance;
  }
  return w * size / kBasePixels;
}

Vector2 FontAtlas::Measure(std::string_view text, float size, FontStyle style, float lineSpacing) const {
  float widest = 0;
  // Empty text still counts as one line, and a trailing newline adds another empty one.
  int lines = 1;
  size_t start = 0;
  while (true) {
    const size_t nl = text.find('\n', start);
    const std::string_view line =
        text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    widest = std::max(widest, LineWidth(line, size, style));
    if (nl == std::string_view::npos) break;
    ++lines;
    start = nl + 1;
  }
  const float h = Ascent(size) + Descent(size) + static_cast<float>(lines - 1) * LineHeight(size) * lineSpacing;
  return {widest, h};
}

void FontAtlas::Layout(std::string_view text, float size, FontStyle style, float align, float lineSpacing,
                       std::vector<GlyphQuad>& out) const {
  const Face& f = FaceOf(style);
  const float k = size / kBasePixels;
  const float iw = 1.0f / static_cast<float>(width_), ih = 1.0f / static_cast<float>(height_);
  float baseline = 0;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t nl = text.find('\n', start);
    const std::string_view line =
        text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    float pen = -align * LineWidth(line, size, style);
    size_t i = 0;
    while (i < line.size()) {
      const Glyph& g = f.Get(NextCodepoint(line, i));
      if (g.aw > 0) {
        GlyphQuad q;
        // The quad includes the spread around the glyph, so it reaches beyond the visible shape
        // and leaves room for an outline.
        q.p0 = {pen + g.x0 * k, baseline + g.y0 * k};
        q.p1 = {pen + g.x1 * k, baseline + g.y1 * k};
        // Atlas rows run downwards while y runs up, so the bottom corner takes the cell's last
        // row.
        q.uv0 = {static_cast<float>(g.ax) * iw, static_cast<float>(g.ay + g.ah) * ih};
        q.uv1 = {static_cast<float>(g.ax + g.aw) * iw, static_cast<float>(g.ay) * ih};
        out.push_back(q);
      }
      pen += g.advance * k;
    }
    if (nl == std::string_view::npos) break;
    start = nl + 1;
    baseline -= LineHeight(size) * lineSpacing;
  }
}

float FontAtlas::OutlineEdge(float thickness, float size) {
  if (size <= 0) return 0.5f;
  const float d = thickness * kBasePixels / size;  // atlas pixels
  // Thickness 2 at size 32 is 4 atlas pixels: 0.5 - 4 / 16 = 0.25. The floor of 0.02 caps an
  // outline at 7.68 atlas pixels; at 0 the whole quad would count as inside.
  return std::clamp(0.5f - d / (2.0f * kSpread), 0.02f, 0.5f);
}

void FontAtlas::RasterizeLine(std::string_view text, float pxHeight, FontStyle style, std::vector<uint8_t>& coverage,
                              int& w, int& h, int& baseline) const {
  const Face& f = FaceOf(style);
  w = h = baseline = 0;
  coverage.clear();
  if (!f.info) return;
  stbtt_fontinfo* info = Info(f.info);
  const float s = stbtt_ScaleForPixelHeight(info, pxHeight);
  const float k = pxHeight / kBasePixels;
  const int asc = static_cast<int>(std::ceil(f.ascent * k));
  const int desc = static_cast<int>(std::ceil(f.descent * k));
  const float width = LineWidth(text, pxHeight, style);
  // Leaves a margin of 2 pixels on each side, matched by the pen's start at 2 and the baseline at
  // asc + 2.
  w = static_cast<int>(std::ceil(width)) + 4;
  h = asc + desc + 4;
  baseline = asc + 2;
  coverage.assign(static_cast<size_t>(w * h), 0);
  std::vector<unsigned char> tmp;
  float pen = 2.0f;
  size_t i = 0;
  while (i < text.size()) {
    const char32_t c = NextCodepoint(text, i);
    const Glyph& g = f.Get(c);
    // Taken from the glyph found, not from the text, so a character the font lacks is drawn as
    // "?".
    const int cp = static_cast<int>(g.codepoint);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The fraction of the pen goes into the rasterizer and the whole part into bx, which keeps
    // spacing exact: a pen at 10.4 shifts the shape by 0.4 from column 10.
    const float sub = pen - std::floor(pen);
    stbtt_GetCodepointBitmapBoxSubpixel(info, cp, s, s, sub, 0, &x0, &y0, &x1, &y1);
    const int gw = x1 - x0, gh = y1 - y0;
    if (gw > 0 && gh > 0) {
      tmp.assign(static_cast<size_t>(gw * gh), 0);
      stbtt_MakeCodepointBitmapSubpixel(info, tmp.data(), gw, gh, gw, s, s, sub, 0, cp);
      const int bx = static_cast<int>(std::floor(pen)) + x0, by = baseline + y0;
      for (int y = 0; y < gh; ++y)
        for (int x = 0; x < gw; ++x) {
          const int px = bx + x, py = by + y;
          // A shape may reach past its advance box, so pixels outside the picture are skipped.
          if (px < 0 || py < 0 || px >= w || py >= h) continue;
          uint8_t& dst = coverage[static_cast<size_t>(py * w + px)];
          // Neighbouring boxes can overlap; the maximum keeps a later glyph's empty pixels from
          // erasing an earlier one.
          dst = std::max(dst, tmp[static_cast<size_t>(y * gw + x)]);
        }
    }
    pen += g.advance * k;
  }
}
