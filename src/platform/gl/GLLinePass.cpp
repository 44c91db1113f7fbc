/*
 * Turns lines and trails into world-space triangles on the CPU, then draws them together. Build
 * gives each point a width and colour in scratch_, Ribbon widens those points into six vertices a
 * segment in verts_, and Draw uploads the result. The ribbons are turned towards the camera of the
 * frame given to Build, so Draw needs a Build for the same frame before it.
 */
#include "platform/gl/GLLinePass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/render.h"

namespace {
const char* kVS = R"(#version 330 core
precision highp float;
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";
const char* kFS = R"(#version 330 core
precision mediump float;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vColor; }
)";
}  // namespace

bool GLLinePass::Init(std::string& error) {
  return stream_.Init("line", kVS, kFS, sizeof(Vertex), {{0, 3, offsetof(Vertex, x)}, {1, 4, offsetof(Vertex, r)}},
                      error);
}

void GLLinePass::Ribbon(const GLFrame& f, const std::vector<RibbonPoint>& pts, bool loop) {
  const size_t n = pts.size();
  if (n < 2) return;
  // Half-width offset at a point, perpendicular to both the line and the ray from the camera. The
  // tangent spans both neighbours, so two segments meeting at a point share one edge and leave no
  // gap; the ends of an open line use their single neighbour.
  auto side = [&](size_t i) {
    const Vector3 prev = i > 0 ? pts[i - 1].position : (loop ? pts[n - 1].position : pts[i].position);
    const Vector3 next = i + 1 < n ? pts[i + 1].position : (loop ? pts[0].position : pts[i].position);
    Vector3 tangent = next - prev;
    if (glm::dot(tangent, tangent) < 1e-12f) tangent = f.cameraRight;
    Vector3 s = glm::cross(tangent, pts[i].position - f.cameraPosition);
    const float len = glm::length(s);
    // The cross product vanishes when the line points straight at the camera; dividing by its
    // length would then put NaN into the vertices.
    s = len > 1e-9f ? s / len : f.cameraUp;
    return s * (pts[i].width * 0.5f);
  };
  auto vtx = [](const Vector3& p, const Color& c) { return Vertex{p.x, p.y, p.z, c.r, c.g, c.b, c.a}; };
  Vector3 s0 = side(0);
  const Vector3 sFirst = s0;
  // A loop has one more segment, from the last point to the first: 4 points give 4 segments
  // instead of 3. That last one reuses sFirst, so it closes exactly on the edge where the ribbon
  // began.
  const size_t segments = loop ? n : n - 1;
  for (size_t i = 0; i < segments; ++i) {
    const size_t j = (i + 1) % n;
    const Vector3 s1 = j == 0 ? sFirst : side(j);
    const RibbonPoint& a = pts[i];
    const RibbonPoint& b = pts[j];
    const Vertex a0 = vtx(a.position - s0, a.color), a1 = vtx(a.position + s0, a.color);
    const Vertex b0 = vtx(b.position - s1, b.color), b1 = vtx(b.position + s1, b.color);
    verts_.push_back(a0);
    verts_.push_back(b0);
    verts_.push_back(b1);
    verts_.push_back(a0);
    verts_.push_back(b1);
    verts_.push_back(a1);
    s0 = s1;
  }
}

void GLLinePass::Build(const GLFrame& f) {
  verts_.clear();
  World* world = f.world;
  for (const LineRenderer* l : LineRenderer::All()) {
    if (!l->gameObject || l->gameObject->world() != world || !l->isActiveAndEnabled() || l->positionCount() < 2)
      continue;
    const int n = l->positionCount();
    scratch_.clear();
    float total = 0.0f;
    Vector3 prev = l->WorldPosition(0);
    for (int i = 0; i < n; ++i) {
      const Vector3 p = l->WorldPosition(i);
      total += glm::length(p - prev);
      prev = p;
      // The width field holds the running length until the total is known; the next loop replaces
      // it. Points at lengths 0, 1 and 4 get t = 0, 0.25 and 1, so widths from 2 to 4 become 2,
      // 2.5 and 4.
      scratch_.push_back({p, total, Color(0.0f)});
    }
    for (RibbonPoint& p : scratch_) {  // width and colour follow the length along the line
      const float t = total > 1e-6f ? p.width / total : 0.0f;
      p.width = l->startWidth + (l->endWidth - l->startWidth) * t;
      p.color = l->startColor + (l->endColor - l->startColor) * t;
    }
    Ribbon(f, scratch_, l->loop);
  }
  const double now = world ? world->time() : 0.0;
  for (const TrailRenderer* tr : TrailRenderer::All()) {
    if (!tr->gameObject || tr->gameObject->world() != world || !tr->isActiveAndEnabled() || tr->positionCount() < 1)
      continue;
    scratch_.clear();
    const float life = std::max(tr->time, 1e-4f);
    auto add = [&](const Vector3& p, double born) {
      // Age as a share of the trail's life: a point born 0.5 s ago in a 2 s trail gets t = 0.25.
      // The times are subtracted as doubles, so a large world time does not cost the small
      // difference its precision.
      const float t = std::clamp(static_cast<float>((now - born) / life), 0.0f, 1.0f);
      scratch_.push_back({p, tr->startWidth + (tr->endWidth - tr->startWidth) * t,
                          tr->startColor + (tr->endColor - tr->startColor) * t});
    };
    for (int i = 0; i < tr->positionCount(); ++i) add(tr->GetPoint(i).position, tr->GetPoint(i).time);
    // The newest end follows the object between samples.
    const Vector3 head = tr->transform->position();
    // back() is valid because trails without points were skipped above. The distance test avoids a
    // segment of almost no length just after a sample was taken.
    if (tr->emitting && glm::length(head - scratch_.back().position) > 1e-4f) add(head, now);
    Ribbon(f, scratch_, false);
  }
}

int GLLinePass::Draw(const GLFrame& f) {
  if (verts_.empty()) return 0;

  stream_.Begin(verts_, {}, f.viewProj);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that coverage accumulates: 0.5 over 0.5 gives 0.75, where the
  // colour factors would give 0.5.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  GLVertexStream::Draw(0, verts_.size());
  GLVertexStream::End();
  return 1;
}
