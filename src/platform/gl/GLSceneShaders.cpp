/*
 * Holds the GLSL text for lit meshes, the sun's depth map and the sky gradient. The mesh and depth
 * vertex shaders share attribute locations and build the world position from the same three matrix
 * rows per instance. The mesh variants are switched by the "#define ... 0" lines; CLIPPED and
 * STRIPED also decide which values pass between the stages, so both stages must be built with the
 * same setting. Those two exclude each other, because iClip and iClipSharpness hold a screen
 * rectangle in one and ink and dash shape in the other. The shadow position is passed on without a
 * divide by w, so the sun's projection must be orthographic.
 */
#include "platform/gl/GLSceneShaders.h"

namespace glshaders {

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
const char* const kMeshVS = R"(#version 330 core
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

const char* const kMeshFS = R"(#version 330 core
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

// Places casters for the shadow map with uViewProj as the sun's view-projection. The row products
// must stay the same as in kMeshVS: if the two differed, a surface would be compared with a depth
// stored for another position and would shadow itself or lose its shadow. Normals, colours and the
// other instance attributes are not read, so the mesh's vertex layout can serve unchanged.
const char* const kDepthVS = R"(#version 330 core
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

// Only the depth from rasterisation matters here. The constant colour carries no information, and
// since gl_FragDepth is not written the driver can still test depth before running the shader.
const char* const kDepthFS = R"(#version 330 core
precision mediump float;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Needs no vertex attributes: corners come from gl_VertexID, so a draw has to issue uCells.x *
// uCells.y * 6 vertices, 1536 for the 8 x 32 grid. Vertex 50 is corner 2 of cell 8, which starts
// at (0, 1), so it lands on grid point (1, 2) and p = (-0.75, -0.875). The unprojected point is
// used as a direction without subtracting the camera position, so uInvViewProj must come from a
// view centred on the camera. Depth comes out as exactly 1, so over a buffer cleared to 1 the test
// must accept equal depths. The top colour is reached at y = 0.625.
const char* const kSkyVS = R"(#version 330 core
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

// Passes on the colour interpolated between grid corners and does no sky arithmetic per pixel.
// Alpha is 1, so the sky leaves the frame opaque.
const char* const kSkyFS = R"(#version 330 core
precision mediump float;
in vec3 vColor;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

}  // namespace glshaders
