/*
 * Turns text labels into triangles over a distance-field font texture and blends them into the
 * scene. Build comes first in a frame and sorts the labels' vertices into two lists, one tested
 * against depth and one drawn over everything; Draw then uploads both together and issues one draw
 * for each list that is not empty. Init has to succeed before Draw. The font texture is made only
 * when a label first needs it, so Build also needs a current GL context.
 */
#include "platform/gl/GLTextPass.h"

#include <algorithm>
#include <cstddef>

#include "engine/text3d.h"

namespace {
const char* kVS = R"(#version 330 core
precision highp float;
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aOutline;
layout(location = 4) in float aOutlineEdge;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out vec4 vOutline;
out float vOutlineEdge;
void main() {
  vUv = aUv;
  vColor = aColor;
  vOutline = aOutline;
  vOutlineEdge = aOutlineEdge;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";
// A distance of 0.5 is the glyph's edge and larger values lie inside. The ramp's half width w
// follows the change of d per pixel, which keeps edges about equally soft at any text size; its
// floor keeps smoothstep's two limits apart. With d = 0.4, an outline edge of 0.3 and w = 0.05,
// glyph is 0 and rim is 1, so the pixel takes the outline colour.
const char* kFS = R"(#version 330 core
precision highp float;
in vec2 vUv;
in vec4 vColor;
in vec4 vOutline;
in float vOutlineEdge;
uniform sampler2D uFont;
layout(location = 0) out vec4 fragColor;
void main() {
  float d = texture(uFont, vUv).r;
  float w = max(fwidth(d) * 0.75, 1e-4);
  float glyph = smoothstep(0.5 - w, 0.5 + w, d);
  float rim = vOutlineEdge < 0.5 ? smoothstep(vOutlineEdge - w, vOutlineEdge + w, d) : 0.0;
  float a = max(glyph * vColor.a, rim * vOutline.a);
  if (a <= 0.003) discard;
  vec3 rgb = mix(vOutline.rgb, vColor.rgb, glyph);
  fragColor = vec4(rgb, a);
}
)";

// Share of the box's width that lies left of the anchor; the centre column falls to the default.
float AnchorX(TextAnchor a) {
  switch (a) {
    case TextAnchor::UpperLeft:
    case TextAnchor::MiddleLeft:
    case TextAnchor::LowerLeft: return 0.0f;
    case TextAnchor::UpperRight:
    case TextAnchor::MiddleRight:
    case TextAnchor::LowerRight: return 1.0f;
    default: return 0.5f;
  }
}
float AnchorY(TextAnchor a) {  // 0 top, 1 bottom
  switch (a) {
    case TextAnchor::UpperLeft:
    case TextAnchor::UpperCenter:
    case TextAnchor::UpperRight: return 0.0f;
    case TextAnchor::LowerLeft:
    case TextAnchor::LowerCenter:
    case TextAnchor::LowerRight: return 1.0f;
    default: return 0.5f;
  }
}
}  // namespace

// Deleting the texture needs the GL context to be current still.
GLTextPass::~GLTextPass() {
  if (texture_) glDeleteTextures(1, &texture_);
}

bool GLTextPass::Init(std::string& error) {
  if (!stream_.Init("text", kVS, kFS, sizeof(Vertex),
                    {{0, 3, offsetof(Vertex, x)},
                     {1, 2, offsetof(Vertex, u)},
                     {2, 4, offsetof(Vertex, r)},
                     {3, 4, offsetof(Vertex, or_)},
                     {4, 1, offsetof(Vertex, outlineEdge)}},
                    error))
    return false;
  font_ = stream_.program().Uniform("uFont");
  return true;
}

bool GLTextPass::EnsureTexture() {
  if (texture_) return true;
  if (textureTried_) return false;
  // Set before the attempt, so a font that fails is logged once and not tried again every frame.
  textureTried_ = true;
  FontAtlas& font = FontAtlas::Shared();
  if (!font.ok()) {
    Debug::LogError("3D text: the font could not be read; labels are not drawn");
    return false;
  }
  const std::vector<uint8_t>& px = font.Pixels();
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  // Rows are single bytes without padding; the default alignment of 4 would skew an atlas whose
  // width is not a multiple of 4.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font.width(), font.height(), 0, GL_RED, GL_UNSIGNED_BYTE, px.data());
  // Only level 0 exists, and the default mipmapped filter would leave the texture incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return true;
}

void GLTextPass::Append(const GLFrame& f, const TextMesh& t, std::vector<Vertex>& out) {
  const FontAtlas& font = FontAtlas::Shared();
  const Vector3 scale = t.transform->lossyScale();
  const float size = t.characterSize;
  const float align = t.alignment == TextAlignment::Left ? 0.0f : t.alignment == TextAlignment::Right ? 1.0f : 0.5f;
  quads_.clear();
  const std::string* text = &t.text;
  if (t.spaceBreaksLine) {
    broken_ = t.text;
    for (char& ch : broken_)
      if (ch == ' ') ch = '\n';
    text = &broken_;
  }
  font.Layout(*text, size, t.fontStyle, align, t.lineSpacing, quads_);
  if (quads_.empty()) return;
  const Vector2 box = font.Measure(*text, size, t.fontStyle, t.lineSpacing);
  // The box is taken to start at -align * width in x and to hang down from the ascent. Without an
  // offset, centred text 4 wide with a left anchor gives anchor.x = -2, its left edge, so the text
  // runs rightwards from the object.
  const float top = font.Ascent(size);
  // The anchor point of the text's box goes to the object's position.
  const Vector2 anchor(-align * box.x + AnchorX(t.anchor) * box.x - t.offset.x * size,
                       top - AnchorY(t.anchor) * box.y - t.offset.y * size);
  Vector3 right, up;
  if (t.faceCamera) {
    right = f.cameraRight * scale.x;
    up = f.cameraUp * scale.y;
  } else {
    right = t.transform->right() * scale.x;
    up = t.transform->up() * scale.y;
  }
  const Vector3 origin = t.transform->position();
  // An edge of 1 switches the rim off, as the shader draws it only below 0.5.
  const float edge = t.outlineWidth > 0.0f ? FontAtlas::OutlineEdge(t.outlineWidth * size, size) : 1.0f;
  const Color& c = t.color;
  const Color& o = t.outlineColor;
  // The outline's alpha is multiplied by the text's, so both fade out together.
  auto v = [&](float x, float y, float u, float w) {
    const Vector3 p = origin + right * (x - anchor.x) + up * (y - anchor.y);
    return Vertex{p.x, p.y, p.z, u, w, c.r, c.g, c.b, c.a, o.r, o.g, o.b, o.a * c.a, edge};
  };
  for (const GlyphQuad& q : quads_) {
    const Vertex v00 = v(q.p0.x, q.p0.y, q.uv0.x, q.uv0.y);
    const Vertex v10 = v(q.p1.x, q.p0.y, q.uv1.x, q.uv0.y);
    const Vertex v11 = v(q.p1.x, q.p1.y, q.uv1.x, q.uv1.y);
    const Vertex v01 = v(q.p0.x, q.p1.y, q.uv0.x, q.uv1.y);
    out.push_back(v00);
    out.push_back(v10);
    out.push_back(v11);
    out.push_back(v00);
    out.push_back(v11);
    out.push_back(v01);
  }
}

void GLTextPass::Build(const GLFrame& f) {
  depthTested_.clear();
  onTop_.clear();
  for (const TextMesh* t : TextMesh::All()) {
    if (!t->gameObject || t->gameObject->world() != f.world || t->text.empty() || t->color.a <= 0.0f ||
        !t->isActiveAndEnabled())
      continue;
    // Emptying both lists makes Draw return early instead of drawing without a texture.
    if (!EnsureTexture()) {
      depthTested_.clear();
      onTop_.clear();
      return;
    }
    Append(f, *t, t->alwaysOnTop ? onTop_ : depthTested_);
  }
}

int GLTextPass::Draw(const GLFrame& f) {
  if (depthTested_.empty() && onTop_.empty()) return 0;
  stream_.Begin(depthTested_, onTop_, f.viewProj);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glUniform1i(font_, 0);
  // A label can be seen from behind or mirrored by a negative scale, which reverses its winding.
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that an opaque target stays opaque: 0.5 over 1 gives 0.5 + 0.5 =
  // 1, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  int draws = 0;
  if (!depthTested_.empty()) {
    glEnable(GL_DEPTH_TEST);
    GLVertexStream::Draw(0, depthTested_.size());
    ++draws;
  }
  if (!onTop_.empty()) {
    glDisable(GL_DEPTH_TEST);
    // The second list follows the first in the shared buffer, so it starts at the first one's
    // size.
    GLVertexStream::Draw(depthTested_.size(), onTop_.size());
    ++draws;
  }
  GLVertexStream::End();
  return draws;
}
