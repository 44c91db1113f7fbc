#include "app/RenderWarmUp.h"

#include "effects/art/ModelFactory.h"
#include "platform/display.h"
#include "platform/particles.h"
#include "platform/render.h"
#include "platform/text3d.h"
#include "platform/ui.h"

namespace {

void OpaqueMesh(World& w) {
  GameObject* g = w.CreateGameObject("warm-up mesh");
  g->transform()->SetPosition(Vector3(-2.0f, 0.0f, 10.0f));
  auto* r = g->AddComponent<MeshRenderer>();
  r->mesh = ModelFactory::BaseMesh();
  r->SetColor(Color(0.8f, 0.6f, 0.4f, 1.0f));
}

void BlendedMesh(World& w) {
  GameObject* g = w.CreateGameObject("warm-up blended mesh");
  g->transform()->SetPosition(Vector3(2.0f, 0.0f, 10.0f));
  auto* r = g->AddComponent<MeshRenderer>();
  r->mesh = ModelFactory::BaseMesh();
  r->SetColor(Color(0.8f, 0.6f, 0.4f, 0.5f));
}

void Particles(World& w, bool additive) {
  GameObject* g = w.CreateGameObject("warm-up particles");
  g->transform()->SetPosition(Vector3(0.0f, 1.0f, 10.0f));
  auto* ps = g->AddComponent<ParticleSystem>();
  ps->main.playOnAwake = false;
  ps->main.maxParticles = 4;
  ps->renderer.additive = additive;
  ps->Emit(4);
}

void Line(World& w) {
  GameObject* line = w.CreateGameObject("warm-up line");
  auto* l = line->AddComponent<LineRenderer>();
  l->SetPositions({Vector3(-1.0f, 0.5f, 10.0f), Vector3(1.0f, 0.5f, 10.0f)});
}

void Text(World& w, bool onTop) {
  GameObject* g = w.CreateGameObject("warm-up text");
  g->transform()->SetPosition(Vector3(0.0f, 2.0f, 10.0f));
  auto* t = g->AddComponent<TextMesh>();
  t->SetText("0");
  t->alwaysOnTop = onTop;
}

void Interface(World& w) {
  GameObject* rootObj = w.CreateGameObject("warm-up UI");
  rootObj->AddComponent<UIRoot>();
  GameObject* s = w.CreateGameObject("warm-up sprite", rootObj->transform());
  auto* sprite = s->AddComponent<UISprite>();
  sprite->SetSpriteName("white");
  sprite->SetDimensions(100, 100);
  GameObject* t = w.CreateGameObject("warm-up label", rootObj->transform());
  t->AddComponent<UILabel>()->SetText("0");
}

}  // namespace

void RenderWarmUp::Draw(Display& display, int step) {
  World w;
  w.screenWidth = display.screenWidth();
  w.screenHeight = display.screenHeight();
  GameObject* cam = w.CreateGameObject("Main Camera");
  cam->tag = "MainCamera";
  cam->transform()->SetPosition(Vector3(0.0f, 8.0f, 0.0f));
  cam->transform()->SetEulerAngles(Vector3(35.0f, 0.0f, 0.0f));
  cam->AddComponent<Camera>();
  GameObject* sun = w.CreateGameObject("Sun");
  sun->transform()->SetEulerAngles(Vector3(55.0f, -30.0f, 0.0f));
  sun->AddComponent<Light>()->shadows = LightShadows::Hard;
  switch (step) {
    case 0:
      OpaqueMesh(w);
      Particles(w, /*additive=*/true);
      Text(w, /*onTop=*/false);
      Interface(w);
      break;
    case 1: Line(w); break;
    case 2: BlendedMesh(w); break;
    default:
      Particles(w, /*additive=*/false);
      Text(w, /*onTop=*/true);
      break;
  }
  w.Tick(1.0f / 60.0f);
  display.WarmUp(w);
}
