#pragma once
// Small scenes for the renderer tests: a unit cube mesh wound as the engine expects, and a ground,
// a camera and a sun.

#include <memory>

#include "engine/engine.h"
#include "engine/mesh.h"
#include "engine/render.h"

namespace render_test {

/// Unit cube centred on the origin, one flat face per side, cross(b - a, c - a) pointing out.
inline MeshPtr UnitCube() {
  auto m = std::make_shared<Mesh>();
  m->name = "test cube";
  const Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i)
    for (int s = -1; s <= 1; s += 2) {
      const Vector3 n = axes[i] * static_cast<float>(s);
      // cross(u, v) == n
      const Vector3 u = s > 0 ? axes[(i + 1) % 3] : axes[(i + 2) % 3];
      const Vector3 v = s > 0 ? axes[(i + 2) % 3] : axes[(i + 1) % 3];
      const uint32_t base = static_cast<uint32_t>(m->vertices.size());
      const Vector3 c = n * 0.5f;
      const Vector3 corners[4] = {c - (u + v) * 0.5f, c + (u - v) * 0.5f, c + (u + v) * 0.5f, c + (v - u) * 0.5f};
      for (const Vector3& p : corners) m->vertices.push_back({p, n, Color(1.0f)});
      for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) m->indices.push_back(base + k);
    }
  m->RecalculateBounds();
  return m;
}

inline MeshRenderer* AddBox(World& w, const char* name, const Vector3& pos, const Vector3& scale, const Color& color,
                            const MeshPtr& cube) {
  GameObject* go = w.CreateGameObject(name);
  go->transform()->SetPosition(pos);
  go->transform()->SetLocalScale(scale);
  auto* r = go->AddComponent<MeshRenderer>();
  r->mesh = cube;
  r->SetColor(color);
  return r;
}

struct Scene {
  Camera* camera = nullptr;
  Light* sun = nullptr;
  MeshRenderer* ground = nullptr;
};

/// Camera at (0, 12, -12) looking at the origin; a grey ground; a sun whose light travels along
/// `sunEuler`'s forward.
inline Scene BasicScene(World& w, const MeshPtr& cube, const Vector3& sunEuler) {
  Scene s;
  GameObject* cam = w.CreateGameObject("Main Camera");
  cam->tag = "MainCamera";
  cam->transform()->SetPosition(Vector3(0, 12, -12));
  cam->transform()->SetRotation(Quat::LookRotation(Vector3(0, -12, 12)));
  s.camera = cam->AddComponent<Camera>();
  s.camera->fieldOfView = 50.0f;
  GameObject* sun = w.CreateGameObject("Sun");
  sun->transform()->SetEulerAngles(sunEuler);
  s.sun = sun->AddComponent<Light>();
  s.sun->shadows = LightShadows::Hard;
  s.ground = AddBox(w, "Ground", Vector3(0, -0.1f, 0), Vector3(30, 0.2f, 40), Color(0.7f, 0.7f, 0.7f, 1.0f), cube);
  return s;
}

}  // namespace render_test
