#pragma once
// The game's font: DejaVu Sans regular and bold as one signed-distance glyph atlas, shared by the
// screen-space UI and the 3D text labels.
//
// Layout works without a display: glyph metrics and the place of every glyph in the atlas are known
// as soon as the fonts are read; the distance field itself is rendered only when a renderer first asks
// for Pixels(), so headless runs never pay for it.
//
// Texture contract (R8, row 0 at v = 0): a texel holds 0.5 - d / (2 * kSpread) scaled to 0..255,
// where d is the signed distance in atlas pixels to the glyph outline (negative inside). So 0.5 is the
// outline, larger values are inside. A shader draws a glyph with
//     float d = texture(font, uv).r;
//     float w = fwidth(d) * 0.75;
//     float a = smoothstep(edge - w, edge + w, d);   // edge 0.5 for the glyph itself
// and an outline of thickness t output units around text of size s with edge = OutlineEdge(t, s).
//
//   std::vector<GlyphQuad> quads;
//   FontAtlas& font = FontAtlas::Shared();
//   font.Layout("1.5K", 40.0f, FontStyle::Bold, 0.5f, 1.0f, quads);   // centred on x = 0, baseline y = 0
//   for (const GlyphQuad& q : quads) ... q.p0/q.p1 in the caller's units, q.uv0/q.uv1 in the atlas

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"

enum class FontStyle : uint8_t { Regular, Bold };

/// One glyph's rectangle. p0 is the bottom-left corner and p1 the top-right one, y up, in the units
/// of the `size` given to Layout; uv0 is the atlas point of p0 and uv1 that of p1 (so uv0.y > uv1.y).
struct GlyphQuad {
  Vector2 p0{0.0f}, p1{0.0f};
  Vector2 uv0{0.0f}, uv1{0.0f};
};

class FontAtlas {
 public:
  /// Height of the em box (ascent + descent) in atlas pixels.
  static constexpr float kBasePixels = 64.0f;
  /// Atlas pixels between the outline and the ends (0 and 255) of the distance range.
  static constexpr float kSpread = 8.0f;

  /// The process-wide atlas (fonts read on first use). Main thread only.
  static FontAtlas& Shared();

  /// False when a font file could not be read; text then measures with a fixed advance and draws blank.
  bool ok() const { return ok_; }

  // Metrics for text whose em box is `size` units tall.
  float Ascent(float size) const;
  float Descent(float size) const;  // below the baseline, positive
  float LineHeight(float size) const;
  float Advance(char32_t codepoint, float size, FontStyle style) const;
  /// Width of the widest line and height of all lines (line height x spacing between baselines).
  Vector2 Measure(std::string_view utf8, float size, FontStyle style, float lineSpacing = 1.0f) const;
  float LineWidth(std::string_view utf8Line, float size, FontStyle style) const;

  /// Appends one quad per visible glyph. "\n" starts a new line `LineHeight(size) * lineSpacing`
  /// lower. `align` places each line: 0 starts it at x = 0, 0.5 centres it there, 1 ends it there.
  /// The first line's baseline is y = 0. Characters the font lacks come out as "?".
  void Layout(std::string_view utf8, float size, FontStyle style, float align, float lineSpacing,
              std::vector<GlyphQuad>& out) const;

  /// The distance value (0..1) at which an outline `thickness` units wide around text of `size` ends.
  static float OutlineEdge(float thickness, float size);

  int width() const { return width_; }
  int height() const { return height_; }
  /// The distance field, width x height bytes, rendered on the first call.
  const std::vector<uint8_t>& Pixels();
  bool pixelsReady() const { return !pixels_.empty(); }
  /// Takes a distance field that this same build rendered before (a cache kept between runs) in
  /// place of rendering it. False, and nothing taken, when it is not width x height bytes.
  bool AdoptPixels(std::vector<uint8_t> pixels);

  /// Plain 8-bit coverage of one line of text whose em box is `pxHeight` pixels tall, for pictures
  /// drawn in code. `baseline` is the row of the baseline, counted from the top.
  void RasterizeLine(std::string_view utf8, float pxHeight, FontStyle style, std::vector<uint8_t>& coverage, int& w,
                     int& h, int& baseline) const;

  /// Decodes one UTF-8 code point at `i` and advances `i`; malformed bytes give U+FFFD.
  static char32_t NextCodepoint(std::string_view s, size_t& i);

  FontAtlas(const FontAtlas&) = delete;
  FontAtlas& operator=(const FontAtlas&) = delete;
  ~FontAtlas();

 private:
  FontAtlas();
  struct Glyph {
    char32_t codepoint = 0;
    float advance = 0;                     // atlas pixels
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // quad relative to the pen, atlas pixels, y up
    int ax = 0, ay = 0, aw = 0, ah = 0;    // cell in the atlas (aw == 0: nothing to draw)
    int hx0 = 0, hy0 = 0;                  // top-left of the cell in double-resolution glyph space
  };
  /// A font file mapped read-only: only the tables a lookup touches become resident, which keeps
  /// headless runs (metrics only, never a glyph drawn) from holding both whole files.
  struct MappedFile {
    const unsigned char* data = nullptr;
    size_t size = 0;
    MappedFile() = default;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();
    bool Open(const char* path);
  };
  struct Face {
    MappedFile file;
    void* info = nullptr;                        // stbtt_fontinfo
    float scale = 0;                             // font units to atlas pixels
    float ascent = 0, descent = 0, lineGap = 0;  // atlas pixels (descent positive)
    std::vector<Glyph> glyphs;
    int ascii[128];
    const Glyph& Get(char32_t c) const;
  };
  bool LoadFace(Face& f, const char* path);
  void PlaceGlyphs();
  void RenderGlyph(const Face& f, const Glyph& g);
  const Face& FaceOf(FontStyle s) const { return s == FontStyle::Bold ? bold_ : regular_; }

  Face regular_, bold_;
  bool ok_ = false;
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> pixels_;
};
