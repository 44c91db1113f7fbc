#include "app/RenderWarmUp.h"

#include <memory>
#include <vector>

#include "effects/art/ModelFactory.h"
#include "engine/display.h"
#include "engine/particles.h"
#include "engine/render.h"
#include "engine/text3d.h"
#include "engine/ui.h"

namespace {

void OpaqueMesh(World& w) {
  GameObject* g = w.CreateGameObject("warm-up mesh");
  g->transform()->SetPosition(Vector3(-2.0f, 0.0f, 10.0f));
  auto* r = g->AddComponent<MeshRenderer>();
  r->mesh = ModelFactory::BaseMesh();
  r->SetColor(Color(0.8f, 0.6f, 0.4f, 1.0f));
  // The lanes' markings are painted per pixel by a program of their own.
  GameObject* lane = w.CreateGameObject("warm-up painted lane");
  lane->transform()->SetPosition(Vector3(0.0f, 0.0f, 8.0f));
  auto* painted = lane->AddComponent<MeshRenderer>();
  painted->mesh = ModelFactory::LaneMesh();
  ModelFactory::PaintLaneMarkings(painted->material);
  painted->castShadows = false;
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

// The parts of the hidden scenes. Each background thread draws a group of them, so the groups are
// what compiles side by side; the display's own steps draw them in the order play first needs them.
enum Part : unsigned {
  kOpaqueMesh = 1u << 0,
  kAdditiveParticles = 1u << 1,
  kText = 1u << 2,
  kInterface = 1u << 3,
  kLine = 1u << 4,
  kBlendedMesh = 1u << 5,
  kAlphaParticles = 1u << 6,
  kTextOnTop = 1u << 7,
};

constexpr unsigned kStepParts[RenderWarmUp::kSteps] = {kOpaqueMesh | kAdditiveParticles | kText | kInterface, kLine,
                                                       kBlendedMesh, kAlphaParticles | kTextOnTop};
// The background groups: what the first play frame draws in 3D, one group a thread. Each thread
// holds a GL context and a compiler's working memory beside the window's, and their compiles add up to
// most of the start's peak memory: one thread keeps that some 7 MB lower than two did, for a start
// that is as long on three cores and shorter on two. The UI is left to the loading screen, which
// draws nothing else and so compiles it on its own first frame. What play draws only later (steps 1
// to 3) is left to the display's own steps: the play scene waits for the thread, and it should be
// done by the end of the loading delay.
constexpr unsigned kBackgroundGroups[] = {kOpaqueMesh | kAdditiveParticles | kText};

/// A camera, the sun with hard shadows and the given parts, ticked once so that everything is placed.
std::unique_ptr<World> BuildScene(int width, int height, unsigned parts) {
  auto w = std::make_unique<World>();
  w->SetScreenSize(width, height);
  GameObject* cam = w->CreateGameObject("Main Camera");
  cam->tag = "MainCamera";
  cam->transform()->SetPosition(Vector3(0.0f, 8.0f, 0.0f));
  cam->transform()->SetEulerAngles(Vector3(35.0f, 0.0f, 0.0f));
  cam->AddComponent<Camera>();
  GameObject* sun = w->CreateGameObject("Sun");
  sun->transform()->SetEulerAngles(Vector3(55.0f, -30.0f, 0.0f));
  sun->AddComponent<Light>()->shadows = LightShadows::Hard;
  if (parts & kOpaqueMesh) OpaqueMesh(*w);
  if (parts & kAdditiveParticles) Particles(*w, /*additive=*/true);
  if (parts & kText) Text(*w, /*onTop=*/false);
  if (parts & kInterface) Interface(*w);
  if (parts & kLine) Line(*w);
  if (parts & kBlendedMesh) BlendedMesh(*w);
  if (parts & kAlphaParticles) Particles(*w, /*additive=*/false);
  if (parts & kTextOnTop) Text(*w, /*onTop=*/true);
  w->Tick(1.0f / 60.0f);
  return w;
}

}  // namespace

void RenderWarmUp::Draw(Display& display, int step) {
  auto w = BuildScene(display.screenWidth(), display.screenHeight(), kStepParts[step]);
  display.WarmUp(*w);
}

bool RenderWarmUp::StartBackground(Display& display) {
  FinishBackground(display);
  // The material property names the renderer looks up are registered here, on this thread, before
  // other threads read them.
  Material::PanelSizeXID(), Material::PanelSizeYID(), Material::PanelOffsetAndSharpnessID(),
      Material::EmissionColorID();
  Material::StripeColorID(), Material::StripeShapeID(), Material::StripeDashesID();
  std::vector<World*> worlds;
  for (unsigned parts : kBackgroundGroups) {
    worlds_.push_back(BuildScene(display.screenWidth(), display.screenHeight(), parts));
    worlds.push_back(worlds_.back().get());
  }
  running_ = display.StartBackgroundWarmUp(worlds);
  display_ = &display;
  if (!running_) worlds_.clear();
  return running_;
}

bool RenderWarmUp::BackgroundDone(const Display& display) const {
  for (size_t i = 0; running_ && i < worlds_.size(); ++i)
    if (!display.BackgroundWarmUpDone(i)) return false;
  return true;
}

void RenderWarmUp::FinishBackground(Display& display) {
  if (running_) display.FinishBackgroundWarmUp();
  running_ = false;
  worlds_.clear();
}

RenderWarmUp::~RenderWarmUp() {
  // The threads read the scenes: they end before the scenes go.
  if (running_ && display_) display_->FinishBackgroundWarmUp();
}
