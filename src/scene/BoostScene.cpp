/*
 * Assembles the two boost bars and the random-deletion hazard as object trees in code, with ranges
 * and colours taken from the scene data. One shared builder makes the parts both bars have in
 * common and hands them back as loose pointers, and the entry function copies these into the
 * component of the bar in question. The hazard is built on its own, with its component added first
 * because the gate leaves take their angles from it. The three roots stay inactive while they are
 * put together and are switched on last, so that no component becomes active with half its fields
 * unset.
 */
#include "scene/BoostScene.h"

#include <string>

#include "boosts/DoublePowerPrg.h"
#include "boosts/DoubleSpeedPrg.h"
#include "boosts/RandomDel.h"
#include "effects/art/ModelFactory.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/text3d.h"
#include "save/MyDataManager.h"
#include "scene/EffectBuild.h"

namespace {

/// Reach of a gate leaf from its hinge at scale 1 (the model's blade tip).
constexpr float kGateLeafLength = 2.1f;

// Without a glow argument the emission colour is still written, as black with zero alpha, so the
// material gives off no light of its own.
Material Look(const Color& c, const Color& glow = Color(0.0f, 0.0f, 0.0f, 0.0f)) {
  Material m;
  m.color = c;
  m.SetColor("_EmissionColor", glow);
  return m;
}

// Position and scale are relative to the parent. The material is left at its default; the caller
// sets it through the returned renderer if it needs another look.
MeshRenderer* AddModel(World& w, Transform* parent, const char* name, MeshPtr mesh, const Vector3& pos,
                       const Vector3& scale, bool castShadows) {
  GameObject* g = w.CreateGameObject(name, parent);
  g->transform()->SetLocalPosition(pos);
  g->transform()->SetLocalScale(scale);
  auto* mr = g->AddComponent<MeshRenderer>();
  mr->mesh = std::move(mesh);
  mr->castShadows = castShadows;
  return mr;
}

/// What both bars have; the component's own fields are filled from it.
struct Bar {
  GameObject* root = nullptr;
  Transform* prg = nullptr;
  MeshRenderer* fill = nullptr;
  Transform* button = nullptr;
  MeshRenderer* buttonMesh = nullptr;
  BoxCollider* hit = nullptr;
  Transform* aim = nullptr;
  ParticleSystem* glow = nullptr;
  ParticleSystem* hazardHit = nullptr;
  // The first pair belongs to the button's cap, the second to the fill. The bar's component
  // receives all four so that it can swap them when the state changes.
  Material closed, open, fillOff, fillOn;
};

// Returns the bar with its root still inactive. The caller must add the bar's component, copy the
// pointers over and then activate the root. Values under "boosts" are shared by both bars, those
// under the bar's own node differ.
Bar BuildBar(World& w, const SceneNode& boosts, const SceneNode& n, const char* name, const char* tag, int rayLayer) {
  Bar b;
  const float len = ModelFactory::kBarLength;
  const Vector3 frameScale = boosts.Vec3("frameScale");
  b.root = w.CreateGameObject(name);
  b.root->SetActive(false);
  Transform* rt = b.root->transform();
  rt->SetPosition(n.Position("position"));
  AddModel(w, rt, "Frame", ModelFactory::BarFrameMesh(), Vector3(0.0f), frameScale, true);

  GameObject* prg = w.CreateGameObject("Prg", rt);
  // A z scale of zero makes the bar start empty. The fill mesh is a child, so scaling this parent
  // along z is enough to lengthen it.
  prg->transform()->SetLocalScale(Vector3(1.0f, 1.0f, 0.0f));
  b.prg = prg->transform();
  b.fill =
      AddModel(w, b.prg, "Fill", ModelFactory::BarFillMesh(), Vector3(0.0f), Vector3(frameScale.x, 1.0f, 1.0f), false);

  b.closed = Look(n.Col("buttonClosed"));
  b.open = Look(n.Col("buttonOpen"), n.Col("buttonOpenGlow"));
  b.fillOff = Look(n.Col("fillOff"));
  b.fillOn = Look(n.Col("fillOn"), n.Col("fillOnGlow"));
  // The bar starts in its idle look: unlit fill here, closed button below.
  b.fill->material = b.fillOff;

  const Vector3 buttonPos = n.Vec3("buttonOffset");
  GameObject* button = w.CreateGameObject("Button", rt);
  button->transform()->SetLocalPosition(buttonPos);
  // Together with the cap's own scale this draws the button at 1.6 x 0.7 = 1.12 in x and z, and at
  // 1.6 in y.
  button->transform()->SetLocalScale(Vector3(0.7f, 1.0f, 0.7f));
  b.button = button->transform();
  // The push button's model is drawn at 1.6 times its size so that, at the 0.7 rest scale the press
  // animation returns to, it is about as wide as the bar's frame.
  b.buttonMesh = AddModel(w, b.button, "Cap", ModelFactory::BarButtonMesh(), Vector3(0.0f), Vector3(1.6f), true);
  b.buttonMesh->material = b.closed;

  // The tap target stands beside the button, not on it, so the press animation never shrinks it.
  GameObject* hit = w.CreateGameObject("Hit", rt);
  // Tag and layer sit on the tap target alone, so a cast limited to this layer meets the box below
  // and not the visible cap.
  hit->tag = tag;
  hit->layer = rayLayer;
  hit->transform()->SetLocalPosition(buttonPos);
  const Vector3 hitSize = boosts.Vec3("buttonHitSize");
  b.hit = hit->AddComponent<BoxCollider>();
  b.hit->isTrigger = true;
  b.hit->size = hitSize;
  // Raising the centre by half the height stands the box on the button's position: a height of 2
  // covers y 0 to 2 above it.
  b.hit->center = Vector3(0.0f, hitSize.y * 0.5f, 0.0f);

  GameObject* aim = w.CreateGameObject("DelRandomPos", rt);
  // Half the bar's length along z and slightly raised, the point where the hazard's hit on this
  // bar is shown.
  aim->transform()->SetLocalPosition(Vector3(0.0f, 0.3f, len * 0.5f));
  b.aim = aim->transform();

  const Color glow = n.Col("glowColor");
  // Hung on the tap target and not on the button, so the ring keeps its size while the button is
  // pressed.
  b.glow = MakeEffect(w, hit->transform(), "ReadyGlow",
                      {glow, ParticleShape::Ring, true, 2.5f, 1, 1.0f, 0.0f, 2.4f, 1.0f, 0.1f, 0.0f, true},
                      Vector3(0.0f, 0.35f, 0.0f));
  MakeEffect(w, b.glow->transform, "Sparks",
             {glow, ParticleShape::Spark, true, 10.0f, 0, 0.8f, 1.6f, 0.28f, 1.0f, 0.5f, -0.4f, true});
  b.hazardHit =
      MakeEffect(w, aim->transform(), "HazardHit",
                 {n.Col("hitColor"), ParticleShape::Spark, false, 0, 40, 0.8f, 6.0f, 0.45f, 0.8f, 1.2f, 0.5f, true});
  MakeEffect(w, b.hazardHit->transform, "Flash",
             {n.Col("hitColor"), ParticleShape::SoftCircle, false, 0, 3, 0.4f, 0.0f, 3.5f, 0.4f, 0.1f, 0.0f, true});

  GameObject* label = w.CreateGameObject("Label", rt);
  label->transform()->SetLocalPosition(n.Vec3("labelOffset"));
  auto* tm = label->AddComponent<TextMesh>();
  tm->text = n.Str("label");
  // Size and colour come from the shared section, while text and offset are the bar's own, so both
  // labels keep one style.
  tm->characterSize = boosts.Float("labelSize", 0.05f, 3.0f);
  tm->color = boosts.Col("labelColor");
  return b;
}

// The order matters: the inactive root, then the component, then the parts that read from it, then
// the component's pointers and chances, and activation at the end.
void BuildHazard(World& w, const SceneNode& n) {
  GameObject* root = w.CreateGameObject("RandomDel");
  root->SetActive(false);
  Transform* rt = root->transform();
  rt->SetPosition(n.Position("position"));
  const float hinge = n.Float("gateHinge", 0.0f, 10.0f);
  const float scale = n.Float("gateScale", 0.1f, 5.0f);
  const Vector3 core = n.Vec3("coreOffset");

  // Added before the leaves because their closed angles are read from its fields in the loop
  // below.
  auto* del = root->AddComponent<RandomDel>();
  GameObject* gates[2];
  for (int i = 0; i < 2; ++i) {
    // Each leaf hangs from its own hinge; closed, the two meet over the core like a roof.
    GameObject* g = w.CreateGameObject(i == 0 ? "Gate1" : "Gate2", rt);
    // The hinges mirror each other around the root: a gateHinge of 2 puts the leaves at x -2 and x
    // 2.
    g->transform()->SetLocalPosition(Vector3(i == 0 ? -hinge : hinge, 0.0f, 0.0f));
    g->transform()->SetLocalEulerAngles(i == 0 ? del->vecGateStart1 : del->vecGateStart2);
    g->transform()->SetLocalScale(Vector3(scale));
    auto* mr = g->AddComponent<MeshRenderer>();
    mr->mesh = ModelFactory::GateMesh();
    mr->castShadows = true;
    mr->material.SetColor("_EmissionColor", n.Col("gateGlow"));
    // Leaves and core are inactive in their own right, so switching on the root at the end does
    // not reveal them.
    g->SetActive(false);
    gates[i] = g;
  }
  GameObject* coreObj = w.CreateGameObject("Core", rt);
  coreObj->transform()->SetLocalPosition(core);
  coreObj->transform()->SetLocalScale(Vector3(n.Float("coreScale", 0.1f, 10.0f)));
  coreObj->SetActive(false);
  auto* coreMr = coreObj->AddComponent<MeshRenderer>();
  coreMr->mesh = ModelFactory::GateCoreMesh();
  coreMr->castShadows = false;
  coreMr->material.SetColor("_EmissionColor", Color(0.6f, 0.1f, 0.15f, 1.0f));

  const Vector2 width = n.Vec2("beamWidth");
  // Two entries are needed here: index 0 colours the beam's start and index 1 its end.
  const SceneNode colors = n["beamColors"];
  LineRenderer* lines[2];
  for (int i = 0; i < 2; ++i) {
    GameObject* g = w.CreateGameObject(i == 0 ? "Line1" : "Line2", rt);
    auto* l = g->AddComponent<LineRenderer>();
    // Line objects sit unshifted under the root, so local points share the coordinates of the
    // hinges.
    l->useWorldSpace = false;
    l->SetPositionCount(2);
    // Each beam leaves from the tip of its open leaf (the leaves hang straight down when open).
    const Vector3 from(i == 0 ? -hinge : hinge, -kGateLeafLength * scale, 0.0f);
    // The tip lies one scaled leaf length below the hinge: at a gateScale of 1.5 that is 2.1 x 1.5
    // = 3.15 down.
    l->SetPosition(0, from);
    // Both ends coincide, so the beam has no length until its second point is moved to a target.
    l->SetPosition(1, from);
    l->SetWidth(width.x, width.y);
    l->SetColors(colors[0].Col(), colors[1].Col());
    lines[i] = l;
  }

  del->objGate1 = gates[0];
  del->objGate2 = gates[1];
  del->objCore = coreObj;
  del->line1 = lines[0];
  del->line2 = lines[1];
  del->psStart = MakeEffect(
      w, rt, "Start", {n.Col("startColor"), ParticleShape::Ring, false, 0, 2, 0.6f, 0.0f, 6.0f, 0.6f, 0.1f, 0.0f, true},
      core);
  MakeEffect(w, del->psStart->transform, "Sparks",
             {n.Col("startColor"), ParticleShape::Spark, false, 0, 30, 0.7f, 7.0f, 0.4f, 0.7f, 0.4f, 0.0f, true});
  del->psCore = MakeEffect(
      w, rt, "CoreGlow",
      {n.Col("coreColor"), ParticleShape::SoftCircle, true, 12.0f, 1, 0.5f, 0.6f, 2.2f, 1.0f, 0.3f, 0.0f, true}, core);
  // The flash, its sparks and its ring all hang below this transform, so moving it alone carries
  // the whole hit effect to the chosen place.
  GameObject* hitParent = w.CreateGameObject("HitEFX", rt);
  del->tranHitEFXParent = hitParent->transform();
  del->psHit = MakeEffect(
      w, hitParent->transform(), "Hit",
      {n.Col("hitColor"), ParticleShape::SoftCircle, false, 0, 4, 0.45f, 0.0f, 5.0f, 0.45f, 0.1f, 0.0f, true});
  MakeEffect(w, del->psHit->transform, "Sparks",
             {n.Col("hitSparkColor"), ParticleShape::Spark, false, 0, 48, 0.7f, 9.0f, 0.5f, 0.7f, 0.3f, 0.6f, true});
  MakeEffect(w, del->psHit->transform, "Ring",
             {n.Col("hitSparkColor"), ParticleShape::Ring, false, 0, 1, 0.5f, 0.0f, 7.0f, 0.5f, 0.1f, 0.0f, true});
  del->psEnd = MakeEffect(
      w, rt, "End", {n.Col("endColor"), ParticleShape::Star, false, 0, 24, 0.6f, 5.0f, 0.4f, 0.6f, 0.3f, 0.0f, true},
      core);
  // The seven chances are each checked alone against 0 to 100; no sum is compared here.
  del->nChanceDizuo = n.Int("nChanceDizuo", 0, 100);
  del->nChanceHebing = n.Int("nChanceHebing", 0, 100);
  del->nChancePrg = n.Int("nChancePrg", 0, 100);
  del->nChanceDizuo1 = n.Int("nChanceDizuo1", 0, 100);
  del->nChanceHebing1 = n.Int("nChanceHebing1", 0, 100);
  del->nChancePrg1 = n.Int("nChancePrg1", 0, 100);
  del->nChancePrg2 = n.Int("nChancePrg2", 0, 100);
  // Only now are all pointers and chances in place, so the component may become active.
  root->SetActive(true);
}

}  // namespace

// The bars and the hazard do not depend on each other here, but a bad value throws on the spot and
// leaves what was built before it in the world.
void BuildBoostScene(World& world, const SceneData& data) {
  const SceneNode boosts = data["boosts"];
  const int rayLayer = LayerMask::Register("Ray");

  const SceneNode pn = boosts["power"];
  Bar p = BuildBar(world, boosts, pn, "DoublePowerPrg", "DoublePower", rayLayer);
  auto* power = p.root->AddComponent<DoublePowerPrg>();
  power->tranPrg = p.prg;
  power->tranButton = p.button;
  power->tranDelRandomPos = p.aim;
  power->rendererButtonMesh = p.buttonMesh;
  power->renderDoublePrgF = p.fill;
  power->matClose = p.closed;
  power->matOpen = p.open;
  power->matDoublePowerOn = p.fillOn;
  power->matDoublePowerOff = p.fillOff;
  power->colBox = p.hit;
  power->psEFX = p.glow;
  power->psRndChooseDel = p.hazardHit;
  // The lower bound of 0.1 keeps the three durations above zero.
  power->fPrgTime = pn.Float("fPrgTime", 0.1f, 3600.0f);
  power->fDoublePowerTime = pn.Float("fDoublePowerTime", 0.1f, 3600.0f);
  power->fAdsDoublePowerTime = pn.Float("fAdsDoublePowerTime", 0.1f, 3600.0f);
  p.root->SetActive(true);

  const SceneNode sn = boosts["speed"];
  Bar s = BuildBar(world, boosts, sn, "DoubleSpeedPrg", "DoubleSpeedPrg", rayLayer);
  auto* speed = s.root->AddComponent<DoubleSpeedPrg>();
  speed->tranPrg = s.prg;
  speed->tranButton = s.button;
  speed->tranDelRandomPos = s.aim;
  speed->rendererButtonMesh = s.buttonMesh;
  speed->renderDoubleSpeedPrgF = s.fill;
  speed->matClose = s.closed;
  speed->matOpen = s.open;
  speed->matDoubleSpeedOn = s.fillOn;
  speed->matDoubleSpeedOff = s.fillOff;
  speed->colBox = s.hit;
  speed->psEFX = s.glow;
  speed->psRndChooseDel = s.hazardHit;
  speed->psAddPrgValue =
      MakeEffect(world, s.aim, "AddValue",
                 {sn.Col("addColor"), ParticleShape::Star, false, 0, 26, 0.8f, 4.0f, 0.45f, 0.8f, 1.0f, -0.6f, true});
  // At least 1, so the number of kills that fills the bar cannot be zero.
  speed->lPrgMaxDestoryEnemy = sn.Int("lPrgMaxDestoryEnemy", 1, 1000000);
  // The data manager gets the same goal, but only if it already exists at this point; otherwise
  // the step is skipped and nothing here repeats it.
  if (MyDataManager::_instance) MyDataManager::_instance->lCoinPrgMax = speed->lPrgMaxDestoryEnemy;
  speed->fDoubleSpeedTime = sn.Float("fDoubleSpeedTime", 0.1f, 3600.0f);
  speed->fAdsDoubleSpeedTime = sn.Float("fAdsDoubleSpeedTime", 0.1f, 3600.0f);
  s.root->SetActive(true);

  BuildHazard(world, boosts["hazard"]);
}
