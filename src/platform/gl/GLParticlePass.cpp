/*
 * Expands particles into quads on the CPU and draws them in at most two calls, one for each blend
 * mode. Build picks a vertex list for each system and Append fills it with six vertices a
 * particle; Draw uploads both lists together and draws each range under its own blend function.
 * The fragment shader works out the shapes from the quad's coordinates, so no texture is needed.
 * Draw relies on a Build for the same frame.
 */
#include "platform/gl/GLParticlePass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/particles.h"

namespace {
// aShape is equal at all corners of a quad, so interpolation leaves it constant; the fragment
// shader compares it with half steps, which tolerates rounding.
const char* kVS = R"(#version 330 core
precision highp float;
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aShape;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out float vShape;
void main() {
  vUv = aUv;
  vColor = aColor;
  vShape = aShape;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";
// Shapes: 0 soft circle, 1 circle, 2 square, 3 spark, 4 ring, 5 star; uv runs -1..1 over the quad.
const char* kFS = R"(#version 330 core
precision highp float;
in vec2 vUv;
in vec4 vColor;
in float vShape;
layout(location = 0) out vec4 fragColor;
void main() {
  float r = length(vUv);
  float a;
  if (vShape < 0.5) {
    float k = clamp(1.0 - r * r, 0.0, 1.0);
    a = k * k;
  } else if (vShape < 1.5) {
    a = 1.0 - smoothstep(0.86, 1.0, r);
  } else if (vShape < 2.5) {
    a = 1.0;
  } else if (vShape < 3.5) {
    a = clamp(1.0 - (vUv.x * vUv.x + 16.0 * vUv.y * vUv.y), 0.0, 1.0);
  } else if (vShape < 4.5) {
    a = 1.0 - smoothstep(0.1, 0.2, abs(r - 0.78));
  } else {
    float ang = atan(vUv.y, vUv.x) + 1.5707963;
    float k = pow(abs(cos(2.5 * ang)), 4.0);
    a = 1.0 - smoothstep(-0.06, 0.06, r - (0.42 + 0.55 * k));
  }
  if (a <= 0.003) discard;
  fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";
}  // namespace

bool GLParticlePass::Init(std::string& error) {
  return stream_.Init("particle", kVS, kFS, sizeof(Vertex),
                      {{0, 3, offsetof(Vertex, x)},
                       {1, 2, offsetof(Vertex, u)},
                       {2, 4, offsetof(Vertex, r)},
                       {3, 1, offsetof(Vertex, shape)}},
                      error);
}

void GLParticlePass::Append(const GLFrame& f, const ParticleSystem& ps, std::vector<Vertex>& out) {
  const Matrix4x4 toWorld = ps.simulationToWorld();
  // The 3x3 part drops the translation, which must not affect a velocity.
  const glm::mat3 dirToWorld(toWorld);
  // The shader selects by this number, so the enum's values must stay in step with the shape list
  // above the fragment shader.
  const float shape = static_cast<float>(static_cast<int>(ps.renderer.shape));
  const float stretch = ps.renderer.lengthScale;
  for (const Particle& p : ps.particles()) {
    const Vector3 c = Vector3(toWorld * Vector4(p.position, 1.0f));
    Vector3 ax, ay;  // half extents along the quad's u and v
    if (stretch > 0.0f) {
      const Vector3 vel = dirToWorld * p.velocity;
      const float speed = glm::length(vel);
      // A particle almost at rest has no direction to stretch along, and dividing by its speed
      // would give NaN or noise.
      const Vector3 dir = speed > 1e-5f ? vel / speed : f.cameraRight;
      Vector3 side = glm::cross(dir, c - f.cameraPosition);
      const float sl = glm::length(side);
      side = sl > 1e-6f ? side / sl : f.cameraUp;
      // Speed lengthens the quad along its motion: size 0.2 at speed 10 with a stretch of 0.05 is
      // 0.7 long, hence a half extent of 0.35. The particle's rotation is not used in this branch.
      ax = dir * (0.5f * (p.size.x + speed * stretch));
      ay = side * (0.5f * p.size.y);
    } else {
      const float rad = glm::radians(p.rotation);
      const float cs = std::cos(rad), sn = std::sin(rad);
      // Turns both axes within the camera's plane: at 90 degrees ax points along the camera's up
      // and ay along its negative right.
      ax = (f.cameraRight * cs + f.cameraUp * sn) * (0.5f * p.size.x);
      ay = (f.cameraUp * cs - f.cameraRight * sn) * (0.5f * p.size.y);
    }
    const Color& col = p.color;
    // The corner signs serve both as position along the half extents and as the uv from -1 to 1
    // that the shapes are computed from.
    auto v = [&](float u, float w) {
      const Vector3 q = c + ax * u + ay * w;
      return Vertex{q.x, q.y, q.z, u, w, col.r, col.g, col.b, col.a, shape};
    };
    const Vertex v00 = v(-1, -1), v10 = v(1, -1), v11 = v(1, 1), v01 = v(-1, 1);
    out.push_back(v00);
    out.push_back(v10);
    out.push_back(v11);
    out.push_back(v00);
    out.push_back(v11);
    out.push_back(v01);
  }
}

void GLParticlePass::Build(const GLFrame& f) {
  // Cleared before the early return, so that a frame without a world or simulator draws nothing
  // instead of the previous particles.
  blended_.clear();
  additive_.clear();
  const ParticleSimulator* sim = f.world ? f.world->GetSystem<ParticleSimulator>() : nullptr;
  if (!sim) return;
  for (const ParticleSystem* ps : sim->systems()) {
    if (!ps || !ps->renderer.enabled || ps->particleCount() == 0 || !ps->isActiveAndEnabled()) continue;
    Append(f, *ps, ps->renderer.additive ? additive_ : blended_);
  }
}

int GLParticlePass::Draw(const GLFrame& f) {
  if (blended_.empty() && additive_.empty()) return 0;
  stream_.Begin(blended_, additive_, f.viewProj);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  int draws = 0;
  if (!blended_.empty()) {
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    GLVertexStream::Draw(0, blended_.size());
    ++draws;
  }
  if (!additive_.empty()) {
    // Adds light without darkening what lies behind, and the alpha factors leave the frame's alpha
    // as it was.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    // The additive vertices follow the blended ones in the stream: with 12 blended and 6 additive,
    // this draws 6 starting at vertex 12. The order must match the arguments of Begin.
    GLVertexStream::Draw(blended_.size(), additive_.size());
    ++draws;
  }
  GLVertexStream::End();
  return draws;
}
