#include "platform/gl/GLUIPass.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/FontAtlas.h"
#include "engine/ParallelFor.h"
#include "engine/UIAtlas.h"
#include "platform/gl/GLProgram.h"
#include "engine/ui.h"

namespace {

// Canvas coordinates have their origin in the middle: dividing by half the canvas size maps the
// edges to -1 and 1. On a canvas 1920 wide, x = 960 becomes 1.
const char* kVS = R"(#version 330 core
precision highp float;
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aKindEdge;
layout(location = 4) in vec4 aClip;
layout(location = 5) in vec2 aSoft;
uniform vec2 uHalfCanvas;
out vec2 vPos;
out vec2 vUv;
out vec4 vColor;
out vec2 vKindEdge;
out vec4 vClip;
out vec2 vSoft;
void main() {
  vPos = aPos;
  vUv = aUv;
  vColor = aColor;
  vKindEdge = aKindEdge;
  vClip = aClip;
  vSoft = aSoft;
  gl_Position = vec4(aPos / uHalfCanvas, 0.0, 1.0);
}
)";

// The fragment shader comes in two variants, for the atlas's images and, with "#define TEXT 1", for
// text from the font's distance field: a software rasteriser runs both sides of a branch for every
// pixel, so the list is drawn in runs of one kind, each with its own program.
const char* kFS = R"(#version 330 core
precision highp float;
#define TEXT 0
in vec2 vPos;
in vec2 vUv;
in vec4 vColor;
in vec2 vKindEdge;
in vec4 vClip;
in vec2 vSoft;
uniform sampler2D uAtlas;
uniform sampler2D uFont;
layout(location = 0) out vec4 fragColor;
void main() {
  // Clip rectangle with soft edges: 0 outside, 1 inside, a ramp over the soft width.
  vec2 inside = min(vPos - vClip.xy, vClip.zw - vPos);
  if (inside.x < 0.0 || inside.y < 0.0) discard;
  vec2 fade = clamp(inside / max(vSoft, vec2(1e-3)), 0.0, 1.0);
  float clipA = fade.x * fade.y;
#if TEXT
  float d = texture(uFont, vUv).r;
  float w = max(fwidth(d) * 0.75, 1e-4);
  vec4 c = vec4(vColor.rgb, vColor.a * smoothstep(vKindEdge.y - w, vKindEdge.y + w, d));
#else
  vec4 c = texture(uAtlas, vUv) * vColor;
#endif
  c.a *= clipA;
  if (c.a <= 0.002) discard;
  fragColor = c;
}
)";

struct PassState {
  bool tried = false;
  bool ok = false;
  // By quad kind (UIQuadKind): images, text.
  std::unique_ptr<GLProgram> programs[2];
  GLint halfCanvas[2] = {-1, -1}, sampler[2] = {-1, -1};
  GLuint vao = 0, vbo = 0, ibo = 0, atlasTex = 0, fontTex = 0;
  int atlasSkip = 0;  // finest levels of the atlas left out of its texture (UnreadAtlasLevels)
  size_t vboBytes = 0;
  size_t indexQuads = 0;
  UIDrawList list;
  // The list in `list` was built ahead by PrepareUIPass for this world and viewport.
  const World* preparedWorld = nullptr;
  int preparedW = 0, preparedH = 0;
  std::vector<uint32_t> indices;
};

PassState& State() {
  // Never destroyed: at exit the GL context is already gone.
  static PassState* s = new PassState;
  return *s;
}

// One mip level from the one above: each texel the mean of its 2 x 2 parents (edges clamped), as a
// box-filtering glGenerateMipmap makes it. Done on the CPU because the software rasteriser's
// glGenerateMipmap draws through shaders it compiles anew in every process (about 0.1 s a texture).
std::vector<uint8_t> HalfLevel(const std::vector<uint8_t>& src, int w, int h, int channels, int& outW, int& outH) {
  outW = std::max(1, w / 2);
  outH = std::max(1, h / 2);
  std::vector<uint8_t> dst(static_cast<size_t>(outW) * static_cast<size_t>(outH) * static_cast<size_t>(channels));
  const int ow = outW;
  ParallelFor(static_cast<size_t>(outH), [&](size_t row) {
    const int y = static_cast<int>(row);
    const int y0 = std::min(h - 1, 2 * y), y1 = std::min(h - 1, 2 * y + 1);
    for (int x = 0; x < ow; ++x) {
      const int x0 = std::min(w - 1, 2 * x), x1 = std::min(w - 1, 2 * x + 1);
      for (int c = 0; c < channels; ++c) {
        auto at = [&](int xx, int yy) {
          return static_cast<int>(src[(static_cast<size_t>(yy) * static_cast<size_t>(w) + static_cast<size_t>(xx)) *
                                          static_cast<size_t>(channels) +
                                      static_cast<size_t>(c)]);
        };
        const int sum = at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1);
        dst[(static_cast<size_t>(y) * static_cast<size_t>(ow) + static_cast<size_t>(x)) *
                static_cast<size_t>(channels) +
            static_cast<size_t>(c)] = static_cast<uint8_t>((sum + 2) / 4);
      }
    }
  });
  return dst;
}

/// With `mipmapped`, the `skip` finest levels of the chain are left out: the texture's level 0 is the
/// picture halved `skip` times.
GLuint MakeTexture(GLenum internal, GLenum format, int channels, int w, int h, const std::vector<uint8_t>& pixels,
                   bool mipmapped, int skip = 0) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (!mipmapped) skip = 0;
  if (skip == 0)
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), w, h, 0, format, GL_UNSIGNED_BYTE, pixels.data());
  int level = 0;  // of the full chain
  if (mipmapped) {
    std::vector<uint8_t> above;
    const std::vector<uint8_t>* src = &pixels;
    int lw = w, lh = h;
    // Each level is computed from the one before, so skipped levels are still calculated, just not
    // uploaded. For an 8 x 4 picture with skip 1, 4 x 2 becomes the texture's level 0, 2 x 1 level
    // 1 and 1 x 1 level 2.
    while (lw > 1 || lh > 1) {
      int nw = 0, nh = 0;
      std::vector<uint8_t> next = HalfLevel(*src, lw, lh, channels, nw, nh);
      if (++level >= skip)
        glTexImage2D(GL_TEXTURE_2D, level - skip, static_cast<GLint>(internal), nw, nh, 0, format, GL_UNSIGNED_BYTE,
                     next.data());
      // `next` dies at the end of this round, so its pixels move to `above`, where the next round
      // can read them.
      above = std::move(next);
      src = &above;
      lw = nw;
      lh = nh;
    }
    // Turns the index in the full chain into the texture's own last level: 3 - 1 = 2 in the 8 x 4
    // example.
    level -= std::min(skip, level);
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

/// Finest levels of the UI atlas that a viewport of `viewportW` pixels never samples: the UI canvas
/// (`canvasW` units, one atlas texel each) is drawn at viewportW / canvasW, so each halving of that
/// scale below 1 leaves one more level unread.
int UnreadAtlasLevels(float canvasW, int viewportW) {
  int skip = 0;
  // A canvas of 1920 in a viewport of 480 starts at 0.25, counts one level, doubles to 0.5, counts
  // another and stops at 1: two levels. At 800 pixels the scale goes from 0.42 to 0.83, so only
  // one is left out. The count stops at 4.
  for (float scale = static_cast<float>(viewportW) / std::max(canvasW, 1.0f); scale <= 0.5f && skip < 4; scale *= 2.0f)
    ++skip;
  return skip;
}

void MakeAtlasTexture(PassState& s, int skip) {
  UIAtlas& atlas = UIAtlas::Shared();
  if (s.atlasTex) glDeleteTextures(1, &s.atlasTex);
  s.atlasTex =
      MakeTexture(GL_RGBA8, GL_RGBA, 4, atlas.width(), atlas.height(), atlas.Pixels(), /*mipmapped=*/true, skip);
  s.atlasSkip = skip;
  atlas.ReleasePixels();  // the texture holds them now
}

bool Init(PassState& s, int atlasSkip) {
  s.tried = true;
  std::string error;
  for (int kind = 0; kind < 2; ++kind) {
    std::string fs = kFS;
    if (kind == 1) fs.replace(fs.find("#define TEXT 0"), 14, "#define TEXT 1");
    auto& p = s.programs[kind];
    p = std::make_unique<GLProgram>();
    if (!p->Build(kind == 0 ? "ui images" : "ui text", kVS, fs.c_str(), error)) {
      Debug::LogError("ui pass: " + error);
      return false;
    }
    s.halfCanvas[kind] = p->Uniform("uHalfCanvas");
    s.sampler[kind] = p->Uniform(kind == 0 ? "uAtlas" : "uFont");
  }

  MakeAtlasTexture(s, atlasSkip);
  FontAtlas& font = FontAtlas::Shared();
  // The distance field must not be averaged across mip levels into mush: one level, linear.
  s.fontTex = MakeTexture(GL_R8, GL_RED, 1, font.width(), font.height(), font.Pixels(), /*mipmapped=*/false);

  glGenVertexArrays(1, &s.vao);
  glGenBuffers(1, &s.vbo);
  glGenBuffers(1, &s.ibo);
  glBindVertexArray(s.vao);
  glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ibo);
  const GLsizei stride = sizeof(UIVertex);
  auto attr = [&](GLuint loc, GLint n, size_t offset) {
    glEnableVertexAttribArray(loc);
    glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
  };
  attr(0, 2, offsetof(UIVertex, x));
  attr(1, 2, offsetof(UIVertex, u));
  attr(2, 4, offsetof(UIVertex, r));
  attr(3, 2, offsetof(UIVertex, kind));
  attr(4, 4, offsetof(UIVertex, clipMinX));
  attr(5, 2, offsetof(UIVertex, softX));
  glBindVertexArray(0);
  s.ok = true;
  return true;
}

}  // namespace

/// Makes the pass on first use; remakes the atlas texture when the viewport grew to need a finer level.
bool Ready(PassState& s, int viewportW) {
  // The canvas size comes from the draw list, so BuildDrawList must have run before this call. A
  // viewport that shrinks keeps the finer texture it already has; only a smaller skip causes a
  // remake.
  const int skip = UnreadAtlasLevels(s.list.canvasSize.x, viewportW);
  if (!s.tried) Init(s, skip);
  if (s.ok && skip < s.atlasSkip) MakeAtlasTexture(s, skip);
  return s.ok;
}

void PrepareUIPass(World& world, int viewportW, int viewportH) {
  UISystem* ui = world.GetSystem<UISystem>();
  if (!ui || ui->roots().empty()) return;
  PassState& s = State();
  ui->BuildDrawList(viewportW, viewportH, s.list);
  if (!Ready(s, viewportW)) return;
  // Marks the list as ready for exactly this world and size. UI changes made after this point do
  // not show in the frame that uses it.
  s.preparedWorld = &world;
  s.preparedW = viewportW;
  s.preparedH = viewportH;
}

void DrawUIPass(World& world, int viewportW, int viewportH) {
  UISystem* ui = world.GetSystem<UISystem>();
  PassState& s = State();
  const bool prepared = s.preparedWorld == &world && s.preparedW == viewportW && s.preparedH == viewportH;
  s.preparedWorld = nullptr;
  if (!ui || ui->roots().empty()) return;
  if (!prepared) ui->BuildDrawList(viewportW, viewportH, s.list);
  if (!Ready(s, viewportW)) return;

  const int quads = s.list.quadCount();
  if (quads == 0) return;

  glBindVertexArray(s.vao);
  glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
  const size_t bytes = s.list.vertices.size() * sizeof(UIVertex);
  if (bytes > s.vboBytes) {
    s.vboBytes = bytes * 2;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.vboBytes), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), s.list.vertices.data());
  if (static_cast<size_t>(quads) > s.indexQuads) {
    s.indexQuads = static_cast<size_t>(quads) * 2;
    s.indices.resize(s.indexQuads * 6);
    for (size_t q = 0; q < s.indexQuads; ++q) {
      const uint32_t b = static_cast<uint32_t>(q * 4);
      const uint32_t idx[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
      for (int k = 0; k < 6; ++k) s.indices[q * 6 + static_cast<size_t>(k)] = idx[k];
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.indices.size() * sizeof(uint32_t)),
                 s.indices.data(), GL_STATIC_DRAW);
  }

  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, s.atlasTex);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, s.fontTex);
  glActiveTexture(GL_TEXTURE0);
  for (int kind = 0; kind < 2; ++kind) {
    s.programs[kind]->Use();
    glUniform2f(s.halfCanvas[kind], s.list.canvasSize.x * 0.5f, s.list.canvasSize.y * 0.5f);
    glUniform1i(s.sampler[kind], kind);  // the texture unit bound above
  }

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Runs of quads of one kind, in the list's order: what is drawn later covers what came before.
  const auto kindOf = [&s](int quad) { return s.list.vertices[static_cast<size_t>(quad) * 4].kind < 0.5f ? 0 : 1; };
  int current = -1;
  for (int first = 0; first < quads;) {
    const int kind = kindOf(first);
    int end = first + 1;
    while (end < quads && kindOf(end) == kind) ++end;
    if (kind != current) s.programs[kind]->Use(), current = kind;
    glDrawElements(GL_TRIANGLES, (end - first) * 6, GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<size_t>(first) * 6 * sizeof(uint32_t)));
    first = end;
  }
  glBindVertexArray(0);
}

void ReleaseUIPass() {
  PassState& s = State();
  if (s.vbo) glDeleteBuffers(1, &s.vbo);
  if (s.ibo) glDeleteBuffers(1, &s.ibo);
  if (s.vao) glDeleteVertexArrays(1, &s.vao);
  if (s.atlasTex) glDeleteTextures(1, &s.atlasTex);
  if (s.fontTex) glDeleteTextures(1, &s.fontTex);
  s.vbo = s.ibo = s.vao = s.atlasTex = s.fontTex = 0;
  s.vboBytes = s.indexQuads = 0;
  s.atlasSkip = 0;
  for (auto& p : s.programs) p.reset();
  s.tried = s.ok = false;
}
