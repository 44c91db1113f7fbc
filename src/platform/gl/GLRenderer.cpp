#include "platform/gl/GLRenderer.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/gl/GLLinePass.h"
#include "platform/gl/GLParticlePass.h"
#include "platform/gl/GLTextPass.h"
#include "engine/ui.h"

#if __has_include("platform/gl/GLUIPass.h")
#include "platform/gl/GLUIPass.h"
#define ML_HAVE_UI_PASS 1
#endif

namespace {

// Both mesh shaders come in three variants: "#define CLIPPED 1" (blended pass) cuts models to a
// screen rectangle; "#define STRIPED 1" paints a ground's markings per pixel (see Material); the plain
// opaque pass needs neither and skips the work. Each looks the shadow map up once a pixel, or with
// "#define SOFT 1" four times for soft shadows: chosen when the program is built rather than by a
// uniform, since a software rasteriser may run both sides of a branch for every pixel.
//
// Every face of a model is flat (one normal and one colour for all its corners), so the lighting of a
// face is worked out per vertex and held flat over the triangle: a software rasteriser then sets up
// one interpolated value per triangle (the shadow-map position) instead of four, and each pixel only
// looks up its shadow. The model matrix comes as its three top rows (the fourth is always 0 0 0 1).
const char* kMeshVS = R"(#version 330 core
precision highp float;
#define CLIPPED 0
#define STRIPED 0
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 iRow0;
layout(location = 4) in vec4 iRow1;
layout(location = 5) in vec4 iRow2;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmission;
layout(location = 9) in vec4 iClip;
layout(location = 10) in vec4 iClipSharpness;
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform float uNormalOffset;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform float uShadowOn;
flat out vec4 vBase;    // rgb: ambient light and emission; a: alpha
flat out vec4 vDirect;  // rgb: sunlight where unshadowed; a: 1 where the shadow map is looked up
out vec3 vShadow;       // shadow-map texture position and depth
#if CLIPPED
flat out vec4 vClip;
flat out vec2 vClipSharpness;
#endif
#if STRIPED
out vec2 vLocal;       // the model's own x and z, where its markings lie
flat out vec3 vAmbient;
flat out vec3 vSun;    // sunlight on the face where unshadowed
flat out vec3 vGround;  // colour between the markings
flat out vec4 vInk;    // rgb: colour of the markings; a: width of the band inside each edge
flat out vec4 vShape;  // dash half width, dash length, dash period, first dash start
flat out float vDashesEnd;  // distance from the first dash's start to the last one's end
uniform vec3 uStripeFrame;  // the mesh's bounds: middle in x, half width in x, far end in z
#endif
void main() {
  vec4 p = vec4(aPosition, 1.0);
  vec3 world = vec3(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p));
  // Inverse transpose of a rotation-and-scale matrix: each column divided by its squared length.
  vec3 c0 = vec3(iRow0.x, iRow1.x, iRow2.x), c1 = vec3(iRow0.y, iRow1.y, iRow2.y), c2 = vec3(iRow0.z, iRow1.z, iRow2.z);
  vec3 n = normalize(c0 * (aNormal.x / max(dot(c0, c0), 1e-12)) + c1 * (aNormal.y / max(dot(c1, c1), 1e-12)) +
                     c2 * (aNormal.z / max(dot(c2, c2), 1e-12)));
  vec4 color = aColor * iColor;
  float ndl = max(dot(n, -uLightDir), 0.0);
  vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
  vBase = vec4(color.rgb * ambient + iEmission.rgb, color.a);
  vDirect = vec4(color.rgb * uLightColor * ndl, uShadowOn > 0.5 && iEmission.w > 0.5 && ndl > 0.0 ? 1.0 : 0.0);
  vShadow = (uShadowMatrix * vec4(world + n * uNormalOffset, 1.0)).xyz;
#if CLIPPED
  vClip = iClip;
  vClipSharpness = iClipSharpness.xy;
#endif
#if STRIPED
  vLocal = aPosition.xz;
  vAmbient = ambient;
  vSun = uLightColor * ndl;
  vGround = color.rgb;
  vInk = iClip;
  vShape = iClipSharpness;
  // Only whole dashes: the last one ends within the mesh.
  vDashesEnd = max(floor((uStripeFrame.z - vShape.w - vShape.y) / vShape.z), 0.0) * vShape.z + vShape.y;
#endif
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

const char* kMeshFS = R"(#version 330 core
precision highp float;
precision highp sampler2DShadow;
#define CLIPPED 0
#define STRIPED 0
#define SOFT 0
flat in vec4 vBase;
flat in vec4 vDirect;
in vec3 vShadow;
#if CLIPPED
flat in vec4 vClip;
flat in vec2 vClipSharpness;
#endif
#if STRIPED
in vec2 vLocal;
flat in vec3 vAmbient;
flat in vec3 vSun;
flat in vec3 vGround;
flat in vec4 vInk;
flat in vec4 vShape;
flat in float vDashesEnd;
uniform vec3 uStripeFrame;  // the mesh's bounds: middle in x, half width in x, far end in z
// Share of the pixel [x - w/2, x + w/2] inside [a, b]: the box-filtered edge of a marking.
float Cover(float x, float w, float a, float b) {
  return clamp((min(b, x + 0.5 * w) - max(a, x - 0.5 * w)) / w, 0.0, 1.0);
}
// Length of dashes in [0, t] along a row of dashes `len` long every `period` from 0.
float DashRun(float t, float len, float period) {
  if (t <= 0.0) return 0.0;
  return floor(t / period) * len + min(mod(t, period), len);
}
#endif
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform vec2 uShadowTexel;
uniform vec2 uScreen;
layout(location = 0) out vec4 fragColor;
float ShadowAt(vec3 p) {
#if SOFT
  vec2 o = uShadowTexel * 0.75;
  return 0.25 * (texture(uShadowMap, vec3(p.xy + vec2(-o.x, -o.y), p.z)) +
                 texture(uShadowMap, vec3(p.xy + vec2(o.x, -o.y), p.z)) +
                 texture(uShadowMap, vec3(p.xy + vec2(-o.x, o.y), p.z)) +
                 texture(uShadowMap, vec3(p.xy + vec2(o.x, o.y), p.z)));
#else
  return texture(uShadowMap, p);
#endif
}
void main() {
#if CLIPPED
  vec2 rel = (gl_FragCoord.xy / uScreen - vClip.xy) / vClip.zw;
  vec2 edge = min(rel, vec2(1.0) - rel) * vClipSharpness;
  float clipAlpha = clamp(min(edge.x, edge.y), 0.0, 1.0);
  if (clipAlpha <= 0.0) discard;
#else
  const float clipAlpha = 1.0;
#endif
  float lit = 1.0;
  vec3 p = vShadow;
  if (vDirect.a > 0.5 && p.x > 0.0 && p.x < 1.0 && p.y > 0.0 && p.y < 1.0 && p.z < 1.0)
    lit = 1.0 - uShadowStrength * (1.0 - ShadowAt(p));
#if STRIPED
  // Each marking is as much of the pixel as it covers: a line thinner than a pixel fades rather than
  // jumping between none, one and two pixels wide, and a slanted edge does not stair-step.
  float x = vLocal.x - uStripeFrame.x, h = uStripeFrame.y;
  float fx = max(fwidth(vLocal.x), 1e-5), fz = max(fwidth(vLocal.y), 1e-5);
  float band = vInk.a;
  float edges = Cover(x, fx, h - band, h + band) + Cover(x, fx, -h - band, -h + band);
  float t = vLocal.y - vShape.w;
  float along = (DashRun(min(t + 0.5 * fz, vDashesEnd), vShape.y, vShape.z) -
                 DashRun(min(t - 0.5 * fz, vDashesEnd), vShape.y, vShape.z)) / fz;
  float ink = clamp(max(edges, Cover(x, fx, -vShape.x, vShape.x) * along), 0.0, 1.0);
  vec3 c = mix(vGround, vInk.rgb, ink);
  fragColor = vec4(c * vAmbient + vBase.rgb - vGround * vAmbient + c * vSun * lit, vBase.a);
#else
  fragColor = vec4(vBase.rgb + vDirect.rgb * lit, vBase.a * clipAlpha);
#endif
}
)";

const char* kDepthVS = R"(#version 330 core
precision highp float;
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 iRow0;
layout(location = 4) in vec4 iRow1;
layout(location = 5) in vec4 iRow2;
uniform mat4 uViewProj;
void main() {
  vec4 p = vec4(aPosition, 1.0);
  gl_Position = uViewProj * vec4(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p), 1.0);
}
)";

const char* kDepthFS = R"(#version 330 core
precision mediump float;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// The sky's colour follows the view direction, which changes slowly over the screen: it is worked out
// at the corners of a grid of cells and interpolated in between, so that each pixel only takes the
// colour handed to it (a software rasteriser shades most of the screen with this program). The grid
// is fine enough that the interpolated colour stays within a step of 8-bit colour of the exact one
// below the horizon, where a camera looking down at the field sees it.
constexpr int kSkyColumns = 8, kSkyRows = 32;
const char* kSkyVS = R"(#version 330 core
precision highp float;
uniform mat4 uInvViewProj;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform ivec2 uCells;  // columns and rows of the grid over the screen
out vec3 vColor;
void main() {
  // Two triangles a cell, cells row by row from the bottom left.
  int cell = gl_VertexID / 6, corner = gl_VertexID - cell * 6;
  ivec2 at = ivec2(cell % uCells.x, cell / uCells.x);
  at += ivec2(corner == 1 || corner == 2 || corner == 4 ? 1 : 0, corner == 2 || corner >= 4 ? 1 : 0);
  vec2 p = vec2(at) / vec2(uCells) * 2.0 - 1.0;
  vec4 w = uInvViewProj * vec4(p, 1.0, 1.0);
  vec3 dir = w.xyz / w.w;
  float y = dir.y * inversesqrt(dot(dir, dir));
  // Above the horizon the sky deepens towards the top; below it (all a camera looking down at the
  // field sees around it) a soft haze deepens towards the viewer's feet.
  float t = clamp(y * 1.6, 0.0, 1.0);
  vColor = y >= 0.0 ? mix(uHorizon, uTop, t * (2.0 - t)) : mix(uHorizon, uGround, smoothstep(0.0, 1.0, -y));
  gl_Position = vec4(p, 1.0, 1.0);  // on the far plane: only where nothing else was drawn
}
)";

const char* kSkyFS = R"(#version 330 core
precision mediump float;
in vec3 vColor;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

/// `source` with its "#define NAME 0" line turned into "#define NAME 1".
std::string WithDefine(std::string s, const std::string& name) {
  const std::string from = "#define " + name + " 0";
  const size_t at = s.find(from);
  if (at != std::string::npos) s.replace(at, from.size(), "#define " + name + " 1");
  return s;
}

/// The six planes of a view-projection matrix, pointing inwards.
class Frustum {
 public:
  explicit Frustum(const Matrix4x4& m) {
    const glm::mat4 t = glm::transpose(m);
    for (int i = 0; i < 3; ++i) {
      planes_[2 * i] = t[3] + t[i];
      planes_[2 * i + 1] = t[3] - t[i];
    }
  }
  /// False only when the box lies wholly outside one plane (so nothing of it can be seen).
  bool MayContain(const Vector3& mn, const Vector3& mx) const {
    for (const Vector4& p : planes_) {
      const Vector3 far(p.x >= 0.0f ? mx.x : mn.x, p.y >= 0.0f ? mx.y : mn.y, p.z >= 0.0f ? mx.z : mn.z);
      if (p.x * far.x + p.y * far.y + p.z * far.z + p.w < 0.0f) return false;
    }
    return true;
  }

 private:
  Vector4 planes_[6];
};

void ModelCorners(const Vector3& mn, const Vector3& mx, Vector3 out[8]) {
  for (int i = 0; i < 8; ++i) out[i] = Vector3((i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z);
}

void Grow(Vector3& mn, Vector3& mx, bool& any, const Vector3& a, const Vector3& b) {
  if (!any) {
    mn = a;
    mx = b;
    any = true;
  } else {
    mn = glm::min(mn, a);
    mx = glm::max(mx, b);
  }
}

Vector3 Rgb(const Color& c) { return Vector3(c.r, c.g, c.b); }

}  // namespace

GLRenderer::GLRenderer() = default;

GLRenderer::~GLRenderer() {
#ifdef ML_HAVE_UI_PASS
  // The UI pass is one per process; its GL objects belong to the context of the renderer that drew a
  // UI. A renderer that never drew one (a warm-up context's) leaves it to that one.
  if (drewUI_) ReleaseUIPass();
#endif
  for (auto& [key, m] : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
  if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (colorTex_) glDeleteTextures(1, &colorTex_);
  if (depthRb_) glDeleteRenderbuffers(1, &depthRb_);
  ReleaseMultisample();
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowTex_) glDeleteTextures(1, &shadowTex_);
}

bool GLRenderer::Init(std::string& error) {
  const char* profile = std::getenv("ML_RENDER_PROFILE");
  profile_ = profile && (std::string_view(profile) == "1" || std::string_view(profile) == "2");
  profileFinish_ = profile_ && std::string_view(profile) == "1";
  // The soft variants are built when a soft shadow is first drawn: play casts hard ones only, and
  // every program built here lengthens the start.
  for (int variant = 0; variant < 3; ++variant)
    if (!BuildMeshProgram(variant, false, error)) return false;
  if (!depthProgram_.Build("shadow depth", kDepthVS, kDepthFS, error)) return false;
  if (!skyProgram_.Build("sky", kSkyVS, kSkyFS, error)) return false;
  depthViewProj_ = depthProgram_.Uniform("uViewProj");
  su_ = {skyProgram_.Uniform("uInvViewProj"), skyProgram_.Uniform("uTop"), skyProgram_.Uniform("uHorizon"),
         skyProgram_.Uniform("uGround"), skyProgram_.Uniform("uCells")};

  glGenVertexArrays(1, &emptyVao_);
  glGenBuffers(1, &instanceVbo_);

  // The shadow map exists from the start so the sampler always has a valid depth texture.
  shadowTexSize_ = shadowMapSize;
  glGenTextures(1, &shadowTex_);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  // 16 bits: the map's depth range is fitted to the casters over the field, some tens of units, so a
  // step is well under a millimetre; at half the bytes of a 24-bit map, a software rasteriser clears,
  // writes and reads it in about half the time.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, shadowTexSize_, shadowTexSize_, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_SHORT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    error = "shadow framebuffer incomplete";
    return false;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  lines_ = std::make_unique<GLLinePass>();
  particles_ = std::make_unique<GLParticlePass>();
  text_ = std::make_unique<GLTextPass>();
  if (!lines_->Init(error) || !particles_->Init(error) || !text_->Init(error)) return false;
  return true;
}

bool GLRenderer::BuildMeshProgram(int variant, bool soft, std::string& error) {
  static const char* const kDefines[3] = {nullptr, "CLIPPED", "STRIPED"};
  static const char* const kLabels[2][3] = {
      {"mesh", "clipped mesh", "striped mesh"},
      {"soft-shadowed mesh", "soft-shadowed clipped mesh", "soft-shadowed striped mesh"}};
  std::string vs = kMeshVS, fs = kMeshFS;
  if (kDefines[variant]) vs = WithDefine(vs, kDefines[variant]), fs = WithDefine(fs, kDefines[variant]);
  if (soft) fs = WithDefine(fs, "SOFT");
  const int filter = soft ? 1 : 0;
  GLProgram& p = meshPrograms_[filter][variant];
  if (!p.Build(kLabels[filter][variant], vs.c_str(), fs.c_str(), error)) return false;
  mu_[filter][variant] = {p.Uniform("uViewProj"),    p.Uniform("uShadowMatrix"), p.Uniform("uLightDir"),
                          p.Uniform("uLightColor"),  p.Uniform("uSkyAmbient"),   p.Uniform("uGroundAmbient"),
                          p.Uniform("uShadowMap"),   p.Uniform("uShadowOn"),     p.Uniform("uShadowStrength"),
                          p.Uniform("uShadowTexel"), p.Uniform("uScreen"),       p.Uniform("uNormalOffset"),
                          p.Uniform("uStripeFrame")};
  return true;
}

bool GLRenderer::SoftProgramsReady() {
  if (softState_ == 0) {
    std::string error;
    softState_ = 1;
    for (int variant = 0; variant < 3 && softState_ == 1; ++variant)
      if (!BuildMeshProgram(variant, true, error)) softState_ = -1;
    if (softState_ < 0) Debug::LogWarning("renderer: soft shadows are drawn hard (" + error + ")");
  }
  return softState_ > 0;
}

void GLRenderer::EnsureFramebuffer(int w, int h) {
  if (fbo_ && w == fbW_ && h == fbH_) return;
  if (!fbo_) {
    glGenFramebuffers(1, &fbo_);
    glGenTextures(1, &colorTex_);
    glGenRenderbuffers(1, &depthRb_);
  }
  fbW_ = w;
  fbH_ = h;
  // The colour is a texture so that the display can present it with a drawn quad (a blit would
  // make a software rasteriser compile shaders of its own, in every process).
  glBindTexture(GL_TEXTURE_2D, colorTex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTex_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
  EnsureMultisample(w, h);
}

void GLRenderer::ReleaseMultisample() {
  if (msFbo_) glDeleteFramebuffers(1, &msFbo_);
  if (msColorRb_) glDeleteRenderbuffers(1, &msColorRb_);
  if (msDepthRb_) glDeleteRenderbuffers(1, &msDepthRb_);
  msFbo_ = msColorRb_ = msDepthRb_ = 0;
  activeSamples_ = 0;
}

void GLRenderer::EnsureMultisample(int w, int h) {
  // The scene is drawn into a multisampled twin of the frame and resolved into the frame at the end;
  // where the driver offers no samples, or the twin cannot be made, it is drawn into the frame itself.
  ReleaseMultisample();
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  const int samples = std::min(msaaSamples, static_cast<int>(maxSamples));
  if (samples < 2) return;
  glGenFramebuffers(1, &msFbo_);
  glGenRenderbuffers(1, &msColorRb_);
  glGenRenderbuffers(1, &msDepthRb_);
  glBindRenderbuffer(GL_RENDERBUFFER, msColorRb_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, msDepthRb_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColorRb_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msDepthRb_);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  if (!complete || glGetError() != GL_NO_ERROR) {
    ReleaseMultisample();
    if (!msaaWarned_)
      Debug::LogWarning("renderer: no multisampled frame (" + std::to_string(samples) + " samples); drawing without");
    msaaWarned_ = true;
    return;
  }
  activeSamples_ = samples;
}

GLRenderer::MeshGL& GLRenderer::Cache(const MeshPtr& mesh) {
  MeshGL& m = meshes_[mesh.get()];
  if (!m.vao) {
    m.mesh = mesh;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, color)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    for (GLuint loc = 3; loc <= 10; ++loc) {
      if (loc == 6) continue;  // the model's bottom row is implied
      glEnableVertexAttribArray(loc);
      glVertexAttribDivisor(loc, 1);
    }
    glBindVertexArray(0);
  }
  if (m.version != mesh->version) Upload(m);
  return m;
}

void GLRenderer::Upload(MeshGL& m) {
  const Mesh& mesh = *m.mesh;
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
               mesh.vertices.data(), GL_STATIC_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
               mesh.indices.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
  m.indexCount = static_cast<GLsizei>(mesh.indices.size());
  m.version = mesh.version;
}

void GLRenderer::Gather(World& world, const Matrix4x4& viewProj) {
  for (MeshGL* m : used_) {
    m->casters.clear();
    m->others.clear();
    m->blended.clear();
    m->striped.clear();
  }
  used_.clear();
  anyCaster_ = anyReceiver_ = false;
  stats_.culledInstances = 0;
  const Frustum view(viewProj);
  const int clipX = Material::PanelSizeXID();
  const int stripeId = Material::StripeColorID();
  for (const MeshRenderer* r : MeshRenderer::All()) {
    if (!r->mesh || r->mesh->indices.empty() || !r->gameObject || r->gameObject->world() != &world ||
        !r->isActiveAndEnabled())
      continue;
    MeshGL& g = Cache(r->mesh);
    if (g.lastUsedFrame != frame_) {
      used_.push_back(&g);
      g.lastUsedFrame = frame_;
    }
    Entry e;
    e.r = r;
    e.model = r->transform->localToWorldMatrix();
    const Mesh& mesh = *r->mesh;
    const Vector3 lc = (mesh.boundsMin + mesh.boundsMax) * 0.5f;
    const Vector3 le = (mesh.boundsMax - mesh.boundsMin) * 0.5f;
    const Vector3 wc = Vector3(e.model * Vector4(lc, 1.0f));
    const Vector3 we = glm::abs(Vector3(e.model[0])) * le.x + glm::abs(Vector3(e.model[1])) * le.y +
                       glm::abs(Vector3(e.model[2])) * le.z;
    e.min = wc - we;
    e.max = wc + we;
    e.visible = view.MayContain(e.min, e.max);
    if (!e.visible) ++stats_.culledInstances;
    const bool blended = r->material.color.a < 0.999f || r->material.Find(clipX) != nullptr;
    if (blended) {
      if (e.visible) g.blended.push_back(e);
      continue;
    }
    // The region that needs shadows is fitted to the receivers the camera may see: what it cannot see
    // needs no shadow, and widening the map for it would only coarsen the shadows that show.
    if (r->receiveShadows && e.visible) Grow(receiversMin_, receiversMax_, anyReceiver_, e.min, e.max);
    if (r->material.Find(stripeId) != nullptr) {
      if (e.visible) g.striped.push_back(e);
    } else if (r->castShadows) {
      anyCaster_ = true;
      g.casters.push_back(e);
    } else if (e.visible) {
      g.others.push_back(e);
    }
  }
}

void GLRenderer::Layout(bool shadows) {
  // Per mesh: casters seen only by the sun, casters seen by both, then what the camera alone sees
  // (casters whose shadow misses the map, other opaque instances); blended instances after all meshes.
  // The shadow pass draws the first two runs, the opaque pass the last two.
  size_t total = 0;
  for (const MeshGL* g : used_) total += g->casters.size() + g->others.size() + g->blended.size() + g->striped.size();
  instances_.resize(total);
  const int clipY = Material::PanelSizeYID();
  const int clipX = Material::PanelSizeXID();
  const int clipO = Material::PanelOffsetAndSharpnessID();
  const int emissionId = Material::EmissionColorID();
  const int stripeColor = Material::StripeColorID();
  const int stripeShape = Material::StripeShapeID();
  const int stripeDashes = Material::StripeDashesID();
  size_t n = 0;
  auto write = [&](const Entry& en) {
    const MeshRenderer* r = en.r;
    Instance& in = instances_[n++];
    const Matrix4x4& m = en.model;
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 4; ++col) in.rows[row * 4 + col] = m[col][row];
    const Color& c = r->material.color;
    in.color[0] = c.r, in.color[1] = c.g, in.color[2] = c.b, in.color[3] = c.a;
    const Vector4* e = r->material.Find(emissionId);
    in.emission[0] = e ? e->x : 0.0f, in.emission[1] = e ? e->y : 0.0f, in.emission[2] = e ? e->z : 0.0f;
    in.emission[3] = r->receiveShadows ? 1.0f : 0.0f;
    const Vector4* sx = r->material.Find(clipX);
    const Vector4* ink = r->material.Find(stripeColor);
    if (ink) {  // the striped variant reads its markings where the clipped one reads its rectangle
      const Vector4* shape = r->material.Find(stripeShape);
      const Vector4* dashes = r->material.Find(stripeDashes);
      in.clip[0] = ink->x, in.clip[1] = ink->y, in.clip[2] = ink->z;
      in.clip[3] = shape ? std::max(shape->x, 0.0f) : 0.0f;
      in.clipSharpness[0] = shape ? std::max(shape->y, 0.0f) : 0.0f;
      in.clipSharpness[1] = dashes ? std::max(dashes->x, 0.0f) : 0.0f;
      in.clipSharpness[2] = dashes && dashes->y > 1e-4f ? dashes->y : 1.0f;
      in.clipSharpness[3] = dashes ? dashes->z : 0.0f;
      return;
    }
    if (sx) {
      const Vector4* sy = r->material.Find(clipY);
      const Vector4* o = r->material.Find(clipO);
      in.clip[0] = o ? o->x : 0.0f, in.clip[1] = o ? o->y : 0.0f;
      in.clip[2] = std::max(sx->x, 1e-6f), in.clip[3] = std::max(sy ? sy->x : 1.0f, 1e-6f);
      in.clipSharpness[0] = o && o->z > 0.0f ? o->z : 1000.0f;
      in.clipSharpness[1] = o && o->w > 0.0f ? o->w : 1000.0f;
    } else {
      in.clip[0] = in.clip[1] = -100.0f;
      in.clip[2] = in.clip[3] = 201.0f;
      in.clipSharpness[0] = in.clipSharpness[1] = 1000.0f;
    }
    in.clipSharpness[2] = in.clipSharpness[3] = 0.0f;
  };
  for (MeshGL* g : used_) {
    g->first = static_cast<int>(n);
    int sunOnly = 0, both = 0, cameraOnly = 0;
    for (Entry& e : g->casters) {
      e.casts = e.casts && shadows;
      if (shadows && !e.casts) ++stats_.culledCasters;
    }
    for (const Entry& e : g->casters)
      if (e.casts && !e.visible) write(e), ++sunOnly;
    for (const Entry& e : g->casters)
      if (e.casts && e.visible) write(e), ++both;
    for (const Entry& e : g->casters)
      if (!e.casts && e.visible) write(e), ++cameraOnly;
    for (const Entry& e : g->others) write(e), ++cameraOnly;
    g->casterCount = sunOnly + both;
    g->opaqueFirst = g->first + sunOnly;
    g->opaqueCount = both + cameraOnly;
  }
  for (MeshGL* g : used_) {
    g->blendedFirst = static_cast<int>(n);
    for (const Entry& e : g->blended) write(e);
  }
  for (MeshGL* g : used_) {
    g->stripedFirst = static_cast<int>(n);
    for (const Entry& e : g->striped) write(e);
  }
  instances_.resize(n);

  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  const size_t bytes = instances_.size() * sizeof(Instance);
  if (bytes > instanceCapacity_) {
    instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
  } else {
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);  // orphan
  }
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances_.data());
  stats_.meshInstances = static_cast<int>(instances_.size());

  // Drop GPU copies of meshes nobody has drawn for a while.
  if (frame_ % 300 == 0) {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
      if (it->second.lastUsedFrame + 600 < frame_) {
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ibo);
        it = meshes_.erase(it);
      } else {
        ++it;
      }
    }
  }
}

void GLRenderer::DrawInstances(const MeshGL& m, int first, int count) {
  if (count <= 0) return;
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  const size_t base = static_cast<size_t>(first) * sizeof(Instance);
  const GLsizei stride = sizeof(Instance);
  for (GLuint i = 0; i < 3; ++i)
    glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + offsetof(Instance, rows) + i * 16));
  glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(base + offsetof(Instance, color)));
  glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(base + offsetof(Instance, emission)));
  glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(base + offsetof(Instance, clip)));
  glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(base + offsetof(Instance, clipSharpness)));
  glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, count);
  ++stats_.drawCalls;
}

float GLRenderer::FitShadow(const Light& sun, const GLFrame& f, Matrix4x4& lightViewProj) {
  const Vector3 d = glm::normalize(sun.transform->forward());
  const Vector3 up = std::fabs(d.y) < 0.99f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
  const Matrix4x4 lightView = glm::lookAt(Vector3(0.0f), d, up);

  // Region that needs shadows: the receivers within the camera's view up to shadowDistance.
  Vector3 regionMin = receiversMin_, regionMax = receiversMax_;
  if (const Camera* cam = Camera::MainOf(*f.world)) {
    const float w = static_cast<float>(f.width), h = static_cast<float>(f.height);
    const float depths[2] = {cam->nearClipPlane, std::min(cam->farClipPlane, shadowDistance)};
    Vector3 fmn(0.0f), fmx(0.0f);
    bool any = false;
    for (float z : depths)
      for (int c = 0; c < 4; ++c) {
        const Vector3 p = cam->ScreenToWorldPoint(Vector3((c & 1) ? w : 0.0f, (c & 2) ? h : 0.0f, z));
        Grow(fmn, fmx, any, p, p);
      }
    regionMin = glm::max(regionMin, fmn);
    regionMax = glm::min(regionMax, fmx);
    regionMax = glm::max(regionMax, regionMin);
  }
  Vector3 corners[8];
  Vector3 lmn(0.0f), lmx(0.0f);
  bool any = false;
  ModelCorners(regionMin, regionMax, corners);
  for (const Vector3& c : corners) {
    const Vector3 p = Vector3(lightView * Vector4(c, 1.0f));
    Grow(lmn, lmx, any, p, p);
  }
  // A caster marks the map only where it overlaps the region seen from the sun; one wholly beyond the
  // region (further from the sun) lies behind everything that receives and can darken none of it.
  // The casters that remain, between the sun and the region, must land in the depth range too.
  float nearZ = lmx.z;
  for (MeshGL* g : used_)
    for (Entry& e : g->casters) {
      ModelCorners(e.min, e.max, corners);
      Vector3 cmn(0.0f), cmx(0.0f);
      bool anyCorner = false;
      for (const Vector3& c : corners) {
        const Vector3 p = Vector3(lightView * Vector4(c, 1.0f));
        Grow(cmn, cmx, anyCorner, p, p);
      }
      e.casts = cmx.x >= lmn.x && cmn.x <= lmx.x && cmx.y >= lmn.y && cmn.y <= lmx.y && cmx.z >= lmn.z;
      if (e.casts) nearZ = std::max(nearZ, cmx.z);
    }
  const float margin = 1.0f;
  // Snap the box to whole texels so that a still scene's shadow edges stay still.
  const float size = static_cast<float>(shadowTexSize_);
  const float texX = std::max((lmx.x - lmn.x) / size, 1e-4f), texY = std::max((lmx.y - lmn.y) / size, 1e-4f);
  lmn.x = std::floor(lmn.x / texX) * texX, lmn.y = std::floor(lmn.y / texY) * texY;
  lmx.x = lmn.x + texX * size, lmx.y = lmn.y + texY * size;
  const Matrix4x4 proj = glm::ortho(lmn.x, lmx.x, lmn.y, lmx.y, -nearZ - margin, -lmn.z + margin);
  lightViewProj = proj * lightView;
  return std::max(texX, texY);
}

void GLRenderer::UseMeshProgram(int variant, const MeshFrame& m) {
  const int filter = m.soft && m.shadows && SoftProgramsReady() ? 1 : 0;
  const auto& u = mu_[filter][variant];
  meshPrograms_[filter][variant].Use();
  stripeFrame_ = u.stripeFrame;
  glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(m.viewProj));
  // Light clip space to shadow-map texture coordinates and depth, all in 0..1.
  const Matrix4x4 bias = glm::scale(glm::translate(Matrix4x4(1.0f), Vector3(0.5f)), Vector3(0.5f));
  const Matrix4x4 shadowMatrix = bias * m.lightViewProj;
  glUniformMatrix4fv(u.shadowMatrix, 1, GL_FALSE, glm::value_ptr(shadowMatrix));
  glUniform3fv(u.lightDir, 1, glm::value_ptr(m.lightDir));
  glUniform3fv(u.lightColor, 1, glm::value_ptr(m.lightColor));
  glUniform3f(u.skyAmbient, 0.52f, 0.55f, 0.62f);
  glUniform3f(u.groundAmbient, 0.36f, 0.34f, 0.33f);
  glUniform1i(u.shadowMap, 0);
  glUniform1f(u.shadowOn, m.shadows ? 1.0f : 0.0f);
  glUniform1f(u.shadowStrength, m.shadowStrength);
  glUniform2f(u.shadowTexel, 1.0f / static_cast<float>(shadowTexSize_), 1.0f / static_cast<float>(shadowTexSize_));
  glUniform2f(u.screen, static_cast<float>(m.width), static_cast<float>(m.height));
  glUniform1f(u.normalOffset, m.normalOffset);
}

void GLRenderer::DrawSky(const GLFrame& f, const Camera* cam) {
  const Color top = cam ? cam->skyTopColor : Color(0.33f, 0.62f, 0.93f, 1.0f);
  const Color horizon = cam ? cam->skyHorizonColor : Color(0.80f, 0.91f, 0.98f, 1.0f);
  const Matrix4x4 rotOnly = Matrix4x4(glm::mat3(f.view));
  const Matrix4x4 inv = glm::inverse(f.proj * rotOnly);
  skyProgram_.Use();
  glUniformMatrix4fv(su_.invViewProj, 1, GL_FALSE, glm::value_ptr(inv));
  glUniform3fv(su_.top, 1, glm::value_ptr(Rgb(top)));
  glUniform3fv(su_.horizon, 1, glm::value_ptr(Rgb(horizon)));
  const Vector3 ground = glm::mix(Rgb(top), Rgb(horizon), 0.45f) * 0.92f;
  glUniform3fv(su_.ground, 1, glm::value_ptr(ground));
  glUniform2i(su_.cells, kSkyColumns, kSkyRows);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 6 * kSkyColumns * kSkyRows);
  ++stats_.drawCalls;
}

GLFrame GLRenderer::FrameView(World& world, int width, int height, const Camera* cam) const {
  GLFrame f;
  f.world = &world;
  f.width = width;
  f.height = height;
  if (cam) {
    f.view = cam->worldToCameraMatrix();
    f.proj = cam->projectionMatrix();
    f.cameraPosition = cam->transform->position();
    const Quaternion q = cam->transform->rotation();
    f.cameraRight = q * Vector3(1, 0, 0);
    f.cameraUp = q * Vector3(0, 1, 0);
    f.cameraForward = q * Vector3(0, 0, 1);
  } else {
    f.view = glm::scale(Matrix4x4(1.0f), Vector3(1, 1, -1));
    f.proj =
        glm::perspective(glm::radians(60.0f), static_cast<float>(width) / static_cast<float>(height), 0.3f, 1000.0f);
  }
  f.viewProj = f.proj * f.view;
  return f;
}

bool GLRenderer::DrawCoveringUI(World& world, GLuint frameFbo, int width, int height) {
#ifdef ML_HAVE_UI_PASS
  if (const UISystem* ui = world.GetSystem<UISystem>(); ui && !ui->roots().empty()) drewUI_ = true;
  // A screen that covers everything (the full-screen menu) hides the whole 3D scene: draw it alone.
  if (const UISystem* ui = world.GetSystem<UISystem>(); ui && ui->CoversScreen()) {
    if (beforeScene) beforeScene();
    glBindFramebuffer(GL_FRAMEBUFFER, frameFbo);
    glViewport(0, 0, width, height);
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    DrawUIPass(world, width, height);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    return true;
  }
#else
  (void)world, (void)frameFbo, (void)width, (void)height;
#endif
  return false;
}

void GLRenderer::DrawShadowMap(const Matrix4x4& lightViewProj) {
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, shadowTexSize_, shadowTexSize_);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  // Only the faces turned to the sun: of a closed model they are the nearest to it, so the map
  // holds the same depths as with both sides, for half the triangles. The light's view has no z
  // flip, so its fronts wind the other way round than the camera's.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  depthProgram_.Use();
  glUniformMatrix4fv(depthViewProj_, 1, GL_FALSE, glm::value_ptr(lightViewProj));
  for (const MeshGL* g : used_) {
    DrawInstances(*g, g->first, g->casterCount);
    stats_.shadowCasters += g->casterCount;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
}

GLRenderer::MeshFrame GLRenderer::SunFrame(const GLFrame& f, const Light* sun, const Matrix4x4& lightViewProj,
                                           bool shadows, float normalOffset) const {
  MeshFrame mf;
  mf.viewProj = f.viewProj;
  mf.lightViewProj = lightViewProj;
  mf.lightDir = sun ? glm::normalize(sun->transform->forward()) : glm::normalize(Vector3(0.3f, -1.0f, 0.5f));
  mf.lightColor = sun ? Rgb(sun->color) * sun->intensity * 0.75f : Vector3(0.0f);
  mf.shadows = shadows;
  mf.shadowStrength = sun ? std::clamp(sun->shadowStrength, 0.0f, 1.0f) : 0.0f;
  mf.soft = sun && sun->shadows == LightShadows::Soft;
  mf.normalOffset = normalOffset;
  mf.width = f.width;
  mf.height = f.height;
  return mf;
}

void GLRenderer::DrawOpaqueMeshes(const MeshFrame& mf) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Meshes wind clockwise seen from outside; the z flip keeps what the eye sees, so fronts are CW.
  glFrontFace(GL_CW);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  UseMeshProgram(0, mf);
  glDisable(GL_BLEND);
  for (const MeshGL* g : used_) DrawInstances(*g, g->opaqueFirst, g->opaqueCount);
  // Painted grounds after the models standing on them: the depth test skips what those cover.
  bool stripedProgram = false;
  for (const MeshGL* g : used_) {
    if (g->striped.empty()) continue;
    if (!stripedProgram) UseMeshProgram(2, mf), stripedProgram = true;
    const Mesh& mesh = *g->mesh;
    glUniform3f(stripeFrame_, (mesh.boundsMin.x + mesh.boundsMax.x) * 0.5f,
                (mesh.boundsMax.x - mesh.boundsMin.x) * 0.5f, mesh.boundsMax.z);
    DrawInstances(*g, g->stripedFirst, static_cast<int>(g->striped.size()));
  }
}

void GLRenderer::DrawBlendedMeshes(const MeshFrame& mf) {
  UseMeshProgram(1, mf);
  // After everything opaque; they test depth but do not write it.
  glEnable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  for (const MeshGL* g : used_) DrawInstances(*g, g->blendedFirst, static_cast<int>(g->blended.size()));
  glDisable(GL_CULL_FACE);
}

void GLRenderer::RenderFrame(World& world, int width, int height) {
  ++frame_;
  stats_ = {};
  width = std::max(1, width);
  height = std::max(1, height);
  EnsureFramebuffer(width, height);
  // A multisampled scene is resolved into the frame's texture, which the display draws in: OpenGL ES 3
  // (and WebGL 2) refuses a multisampled blit into another format, and the window's is not ours.
  lastInWindow_ = intoWindow && !msFbo_;
  const GLuint frameFbo = lastInWindow_ ? 0 : fbo_;
  const Camera* cam = Camera::MainOf(world);
  const GLFrame f = FrameView(world, width, height, cam);
  if (DrawCoveringUI(world, frameFbo, width, height)) return;

  Mark(-1);
  Gather(world, f.viewProj);
  const Light* sun = Light::Sun(world);
  const bool shadows = sun && sun->shadows != LightShadows::None && anyCaster_ && anyReceiver_;
  Matrix4x4 lightViewProj(1.0f);
  float normalOffset = 0.0f;
  // Receivers are looked up a little off their surface, against acne on faces turned from the sun.
  if (shadows) normalOffset = FitShadow(*sun, f, lightViewProj) * 1.5f;
  Layout(shadows);
  Mark(0);

  stats_.shadows = shadows;
  if (shadows) DrawShadowMap(lightViewProj);

  Mark(1);
  if (beforeScene) beforeScene();
  const GLuint target = msFbo_ ? msFbo_ : frameFbo;
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, width, height);
  glDepthMask(GL_TRUE);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  // The vertices of the streamed passes and the UI are built here, before the first draw that samples
  // the shadow map: a software rasteriser makes that draw wait for the map, and this CPU work fills
  // the wait.
  lines_->Build(f);
  particles_->Build(f);
  text_->Build(f);
#ifdef ML_HAVE_UI_PASS
  PrepareUIPass(world, width, height);
#endif

  const MeshFrame mf = SunFrame(f, sun, lightViewProj, shadows, normalOffset);
  DrawOpaqueMeshes(mf);
  // The sky after the opaque scene: the depth test skips every pixel already covered, which on a
  // software rasteriser is most of the screen.
  Mark(2);
  DrawSky(f, cam);
  Mark(3);
  DrawBlendedMeshes(mf);
  // A software rasteriser starts shading the meshes, the bulk of the frame's pixels, while the
  // streamed passes below are still being issued.
  glFlush();

  Mark(4);
  stats_.drawCalls += lines_->Draw(f);
  stats_.drawCalls += particles_->Draw(f);
  Mark(5);
  stats_.drawCalls += text_->Draw(f);
  Mark(6);

#ifdef ML_HAVE_UI_PASS
  glBindVertexArray(0);
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  DrawUIPass(world, width, height);
#endif
  Mark(7);

  if (msFbo_) {  // same size and format on both sides: a plain resolve
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frameFbo);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, frameFbo);
  }
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void GLRenderer::Mark(int stage) {
  if (!profile_) return;
  if (profileFinish_) glFinish();
  const auto now = std::chrono::steady_clock::now();
  if (stage >= 0) profileMs_[stage] += std::chrono::duration<double, std::milli>(now - profileMark_).count();
  profileMark_ = now;
  if (stage == kProfileStages - 1 && ++profileFrames_ == 300) {
    static const char* names[kProfileStages] = {"gather",  "shadow",          "meshes", "sky",
                                                "blended", "lines+particles", "text",   "ui"};
    std::string line = "render ms/frame:";
    for (int i = 0; i < kProfileStages; ++i) {
      line += std::string(" ") + names[i] + " " + std::to_string(profileMs_[i] / profileFrames_).substr(0, 5);
      profileMs_[i] = 0.0;
    }
    profileFrames_ = 0;
    Debug::Log(line);
  }
}

bool GLRenderer::ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height) const {
  if (!fbo_) return false;
  width = fbW_;
  height = fbH_;
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> raw(row * static_cast<size_t>(height));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, lastInWindow_ ? 0 : fbo_);
  glReadBuffer(lastInWindow_ ? GL_BACK : GL_COLOR_ATTACHMENT0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  rgba.resize(raw.size());
  for (int y = 0; y < height; ++y)
    std::memcpy(&rgba[static_cast<size_t>(y) * row], &raw[static_cast<size_t>(height - 1 - y) * row], row);
  return glGetError() == GL_NO_ERROR;
}
