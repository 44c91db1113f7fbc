#include "scene/BoardScene.h"

#include <string>

#include "board/BuyTowerPosTowerManager.h"
#include "board/DelTower.h"
#include "board/DizuoParent.h"
#include "board/HebingParent.h"
#include "board/HebingRect.h"
#include "board/LoadDizuoTower.h"
#include "board/LoadHebingTower.h"
#include "board/PickTower.h"
#include "combat/Map.h"
#include "combat/Tower.h"
#include "core/PlayDatas.h"
#include "core/PoolNames.h"
#include "effects/art/ModelFactory.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/pool.h"
#include "platform/render.h"
#include "platform/text3d.h"
#include "screens/PlayUI.h"

namespace {

constexpr int kHebingCount = 10;
constexpr int kDizuoCount = 5;

struct EffectLook {
  Color color{1.0f};
  ParticleShape shape = ParticleShape::SoftCircle;
  bool loop = false;
  float rate = 0.0f;      // particles per second while looping
  int burst = 0;          // particles at the start of a cycle
  float lifetime = 1.0f;
  float speed = 0.0f;
  float size = 0.5f;
  float duration = 1.0f;
  float radius = 0.5f;
  float gravity = 0.0f;
  bool fade = true;
};

ParticleSystem* MakeEffect(World& world, Transform* parent, const char* name, const EffectLook& l,
                           const Vector3& localPos = Vector3(0.0f)) {
  GameObject* g = world.CreateGameObject(name, parent);
  g->transform()->SetLocalPosition(localPos);
  auto* ps = g->AddComponent<ParticleSystem>();
  ps->main.playOnAwake = false;
  ps->main.loop = l.loop;
  ps->main.duration = l.duration;
  ps->main.startLifetime = l.lifetime;
  ps->main.startSpeed = l.speed;
  ps->main.startSize = l.size;
  ps->main.startColor = l.color;
  ps->main.gravityModifier = l.gravity;
  ps->main.maxParticles = 64;
  ps->emission.rateOverTime = l.rate;
  if (l.burst > 0) {
    ParticleSystem::Burst b;
    b.count = static_cast<float>(l.burst);
    ps->emission.bursts.push_back(b);
  }
  ps->shape.shapeType = l.speed > 0.0f ? ParticleSystemShapeType::Sphere : ParticleSystemShapeType::Point;
  ps->shape.radius = l.radius;
  ps->renderer.shape = l.shape;
  if (l.fade) {
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.color.keys = {{0.0f, Color(1.0f)}, {0.7f, Color(1.0f)}, {1.0f, Color(1.0f, 1.0f, 1.0f, 0.0f)}};
  }
  return ps;
}

GameObject* MakeHitVolumeBox(World& world, const std::string& name, const std::string& tag, int layer,
                             const Vector3& pos, const Vector3& size, const Vector3& center, Transform* parent) {
  GameObject* g = world.CreateGameObject(name, parent);
  g->tag = tag;
  g->layer = layer;
  g->transform()->SetPosition(pos);
  auto* c = g->AddComponent<BoxCollider>();
  c->isTrigger = true;
  c->size = size;
  c->center = center;
  return g;
}

void AddMesh(World& world, Transform* parent, const char* name, MeshPtr mesh, const Vector3& localPos = Vector3(0.0f),
             bool castShadows = false) {
  GameObject* g = world.CreateGameObject(name, parent);
  g->transform()->SetLocalPosition(localPos);
  auto* mr = g->AddComponent<MeshRenderer>();
  mr->mesh = std::move(mesh);
  mr->castShadows = castShadows;
  mr->receiveShadows = true;
}

bool HasTag(const World& world, const std::string& tag) {
  bool found = false;
  world.ForEachObject([&](GameObject* g) {
    if (g->CompareTag(tag)) found = true;
  });
  return found;
}

std::vector<Vector3> Positions(const SceneNode& node, size_t count) {
  if (node.size() != count) node.Fail("expected " + std::to_string(count) + " positions, found " + std::to_string(node.size()));
  std::vector<Vector3> out;
  for (size_t i = 0; i < count; ++i) out.push_back(node[i].Vec3());
  return out;
}

struct TowerLabelLook {
  float size = 0.55f;
  Color color{1.0f};
};

GameObject* BuildTowerTemplate(World& world, int level, const TowerLabelLook& label) {
  GameObject* g = world.CreateGameObject(PoolNames::Tower[static_cast<size_t>(level - 1)]);
  g->SetActive(false);
  auto* mr = g->AddComponent<MeshRenderer>();
  mr->mesh = ModelFactory::TowerMesh(level);
  mr->castShadows = false;
  mr->receiveShadows = false;
  GameObject* muzzle = world.CreateGameObject("ShootPos", g->transform());
  muzzle->transform()->SetLocalPosition(ModelFactory::TowerMuzzle(level));
  GameObject* lbl = world.CreateGameObject("Level", g->transform());
  lbl->transform()->SetLocalPosition(Vector3(0.0f, ModelFactory::TowerLabelHeight(level), 0.0f));
  auto* tm = lbl->AddComponent<TextMesh>();
  tm->text = std::to_string(level);
  tm->characterSize = label.size;
  tm->color = label.color;
  auto* t = g->AddComponent<Tower>();
  t->nTowerLevel = level;
  t->tranShootPos = muzzle->transform();
  t->meshRenderer = mr;
  return g;
}

GameObject* BuildBoxTemplate(World& world, int kind) {
  GameObject* g = world.CreateGameObject(kind == 4 ? PoolNames::TowerBox4 : PoolNames::TowerBox2);
  g->tag = kind == 4 ? "TowerBox4" : "TowerBox2";
  auto* mr = g->AddComponent<MeshRenderer>();
  mr->mesh = ModelFactory::TowerBoxMesh(kind);
  mr->castShadows = true;
  return g;
}

Pool& ThePool() {
  if (Pool* p = Pools::Find(PoolNames::POOL)) return *p;
  return Pools::Create(PoolNames::POOL);
}

}  // namespace

void RegisterBoardTemplates(World& world, const SceneData& data) {
  (void)world;
  TowerLabelLook label;
  if (data.Has("board") && data["board"].Has("towerLabel")) {
    const SceneNode n = data["board"]["towerLabel"];
    label.size = n.Float("size", 0.05f, 5.0f);
    label.color = n.Col("color");
  }
  Pool& pool = ThePool();
  for (int level = 1; level <= PlayDatas::kTowerLevels; ++level) {
    if (pool.HasTemplate(PoolNames::Tower[static_cast<size_t>(level - 1)])) continue;
    pool.RegisterTemplate(PoolNames::Tower[static_cast<size_t>(level - 1)],
                          [level, label](World& w) { return BuildTowerTemplate(w, level, label); });
  }
  // A box waits on a merge slot: ten of each kind cover a board full of them, so a box never has to
  // be built mid-play.
  constexpr int kBoxes = 10;
  if (!pool.HasTemplate(PoolNames::TowerBox2))
    pool.RegisterTemplate(PoolNames::TowerBox2, [](World& w) { return BuildBoxTemplate(w, 2); }, kBoxes);
  if (!pool.HasTemplate(PoolNames::TowerBox4))
    pool.RegisterTemplate(PoolNames::TowerBox4, [](World& w) { return BuildBoxTemplate(w, 4); }, kBoxes);
}

void BuildBoardScene(World& world, const SceneData& data) {
  const SceneNode board = data["board"];
  const int rayLayer = LayerMask::Register("Ray");
  const int uiLayer = LayerMask::NameToLayer("UI");
  (void)uiLayer;
  RegisterBoardTemplates(world, data);

  const SceneNode fx = board["effects"];
  const Color noneColor = fx.Col("dizuoNoneColor");
  const Color buyColor = fx.Col("buyBurstColor");
  const Color levelUpColor = fx.Col("levelUpColor");
  const Color speedColor = fx.Col("doubleSpeedColor");

  GameObject* root = world.CreateGameObject("Board");
  Transform* rootT = root->transform();

  // --- merge slots ---------------------------------------------------------------------------
  const SceneNode hb = board["hebing"];
  const std::vector<Vector3> slotPos = Positions(hb["positions"], kHebingCount);
  const Vector3 slotHit = hb.Vec3("hitSize");
  const float slotTop = ModelFactory::SlotTopHeight();
  std::vector<GameObject*> slots;
  for (int i = 0; i < kHebingCount; ++i) {
    const Vector3 p = slotPos[static_cast<size_t>(i)] + Vector3(0.0f, slotTop, 0.0f);
    GameObject* g = MakeHitVolumeBox(world, std::to_string(i), "Hebing", rayLayer, p, slotHit,
                                     Vector3(0.0f, slotHit.y * 0.5f - slotTop, 0.0f), rootT);
    g->SetActive(false);
    AddMesh(world, g->transform(), "Tile", ModelFactory::SlotMesh(), Vector3(0.0f, -slotTop, 0.0f));
    auto* r = g->AddComponent<HebingRect>();
    r->psBuyTower = MakeEffect(world, g->transform(), "BuyTower",
                               {buyColor, ParticleShape::Star, false, 0, 14, 0.6f, 3.0f, 0.35f, 0.6f, 0.4f, 0.0f, true},
                               Vector3(0, 0.4f, 0));
    r->psLevelUpTower = MakeEffect(world, g->transform(), "LevelUp",
                                   {levelUpColor, ParticleShape::Spark, false, 0, 24, 0.7f, 4.5f, 0.4f, 0.7f, 0.3f, 0.0f, true},
                                   Vector3(0, 0.8f, 0));
    g->SetActive(true);
    slots.push_back(g);
  }
  GameObject* hebingMgr = world.CreateGameObject("HebingParent", rootT);
  auto* hp = hebingMgr->AddComponent<HebingParent>();
  hp->tranHebingRect = slots;
  hp->nChanceLevelUpTower = hb.Int("nChanceLevelUpTower", 0, 100);
  hebingMgr->AddComponent<LoadHebingTower>()->tranHebing = slots;

  // --- firing bases --------------------------------------------------------------------------
  const SceneNode dz = board["dizuo"];
  const std::vector<Vector3> basePos = Positions(dz["positions"], kDizuoCount);
  const float baseRadius = dz.Float("hitRadius", 0.2f, 5.0f);
  const float baseTop = ModelFactory::BaseTopHeight();
  std::vector<GameObject*> bases;
  for (int i = 0; i < kDizuoCount; ++i) {
    GameObject* g = world.CreateGameObject(std::to_string(i), rootT);
    g->SetActive(false);
    g->tag = "Dizuo";
    g->layer = rayLayer;
    g->transform()->SetPosition(basePos[static_cast<size_t>(i)] + Vector3(0.0f, baseTop, 0.0f));
    auto* c = g->AddComponent<SphereCollider>();
    c->isTrigger = true;
    c->radius = baseRadius;
    AddMesh(world, g->transform(), "Pad", ModelFactory::BaseMesh(), Vector3(0.0f, -baseTop, 0.0f));
    auto* r = g->AddComponent<HebingRect>();
    r->psDizuoNone = MakeEffect(world, g->transform(), "DizuoNone",
                                {noneColor, ParticleShape::Ring, true, 1.5f, 1, 1.4f, 0.0f, 2.4f, 1.0f, 0.1f, 0.0f, true},
                                Vector3(0, 0.08f, 0));
    r->psDizuoOpen = MakeEffect(world, g->transform(), "DizuoOpen",
                                {HebingRect::kNormalColor, ParticleShape::Ring, true, 2.5f, 1, 1.0f, 0.0f, 2.8f, 1.0f, 0.1f, 0.0f, true},
                                Vector3(0, 0.08f, 0));
    r->psBuyTower = MakeEffect(world, g->transform(), "BuyTower",
                               {buyColor, ParticleShape::Star, false, 0, 14, 0.6f, 3.0f, 0.35f, 0.6f, 0.4f, 0.0f, true},
                               Vector3(0, 0.4f, 0));
    r->psLevelUpTower = MakeEffect(world, g->transform(), "LevelUp",
                                   {levelUpColor, ParticleShape::Spark, false, 0, 24, 0.7f, 4.5f, 0.4f, 0.7f, 0.3f, 0.0f, true},
                                   Vector3(0, 0.8f, 0));
    r->psDoubleSpeed = MakeEffect(world, g->transform(), "DoubleSpeed",
                                  {speedColor, ParticleShape::Spark, true, 14.0f, 0, 0.8f, 2.0f, 0.25f, 1.0f, 0.9f, -0.3f, true},
                                  Vector3(0, 0.2f, 0));
    g->SetActive(true);
    r->PlayDizuoNone();
    bases.push_back(g);
  }
  GameObject* dizuoMgr = world.CreateGameObject("DizuoParent", rootT);
  dizuoMgr->AddComponent<DizuoParent>()->tranDizuo = bases;
  dizuoMgr->AddComponent<LoadDizuoTower>()->tranDizuo = bases;

  // --- bin -----------------------------------------------------------------------------------
  const SceneNode bn = board["bin"];
  const Vector3 binHit = bn.Vec3("hitSize");
  GameObject* bin = MakeHitVolumeBox(world, "DelTower", "DelTower", rayLayer, bn.Vec3("position"), binHit,
                                     Vector3(0.0f, binHit.y * 0.5f, 0.0f), rootT);
  bin->SetActive(false);
  AddMesh(world, bin->transform(), "Body", ModelFactory::BinMesh(), Vector3(0.0f), true);
  GameObject* rl = world.CreateGameObject("RotorLeft", bin->transform());
  rl->transform()->SetLocalPosition(ModelFactory::BinRotorPosition(true));
  rl->AddComponent<MeshRenderer>()->mesh = ModelFactory::BinRotorMesh();
  GameObject* rr = world.CreateGameObject("RotorRight", bin->transform());
  rr->transform()->SetLocalPosition(ModelFactory::BinRotorPosition(false));
  rr->AddComponent<MeshRenderer>()->mesh = ModelFactory::BinRotorMesh();
  auto* del = bin->AddComponent<DelTower>();
  del->tranRLeft = rl->transform();
  del->tranRRight = rr->transform();
  del->fRotateSpeedTime = bn.Float("fRotateSpeedTime", 0.05f, 60.0f);
  del->psDelTowerEFX = MakeEffect(world, bin->transform(), "DelTowerEFX",
                                  {fx.Col("binBurstColor"), ParticleShape::Spark, false, 0, 30, 0.8f, 5.0f, 0.45f, 0.8f, 0.6f, 0.6f, true},
                                  Vector3(0, 1.2f, 0));
  bin->SetActive(true);

  // --- buy button, display tower, price label --------------------------------------------------
  const SceneNode by = board["buy"];
  const Vector3 buyHit = by.Vec3("hitSize");
  GameObject* buy = MakeHitVolumeBox(world, "BtnBuyTower", "BtnBuyTower", rayLayer, by.Vec3("position"), buyHit,
                                     Vector3(0.0f, buyHit.y * 0.5f, 0.0f), rootT);
  AddMesh(world, buy->transform(), "Button", ModelFactory::BuyButtonMesh(), Vector3(0.0f), true);
  GameObject* spot = world.CreateGameObject("BuyTowerPos", buy->transform());
  spot->transform()->SetLocalPosition(ModelFactory::BuyButtonTowerPosition());
  spot->AddComponent<BuyTowerPosTowerManager>();
  GameObject* price = world.CreateGameObject("BuyTowerPrice", buy->transform());
  price->transform()->SetLocalPosition(by.Vec3("priceOffset"));
  auto* priceText = price->AddComponent<TextMesh>();
  priceText->characterSize = by.Float("priceSize", 0.05f, 5.0f);
  priceText->color = by.Col("priceColor");
  priceText->text = "$";
  if (Map::_instance && !Map::_instance->textBuyTowerMoney) Map::_instance->textBuyTowerMoney = priceText;

  // --- aiming surface, drag surface ------------------------------------------------------------
  const SceneNode am = board["aim"];
  MakeHitVolumeBox(world, "ShootDirection", "ShootDirection", rayLayer, am.Vec3("center"), am.Vec3("size"),
                   Vector3(0.0f), rootT);
  const SceneNode gr = board["ground"];
  MakeHitVolumeBox(world, "DragGround", "Untagged", rayLayer, gr.Vec3("center"), gr.Vec3("size"), Vector3(0.0f), rootT);

  // --- in-world buttons other parts normally build -------------------------------------------
  const SceneNode fb = board["fallbackButtons"];
  for (const char* key : {"menu", "power", "speed", "box"}) {
    const SceneNode b = fb[key];
    const std::string tag = b.Str("tag");
    if (HasTag(world, tag)) continue;
    const Vector3 size = b.Vec3("size");
    GameObject* g = MakeHitVolumeBox(world, std::string("Btn") + key, tag, rayLayer, b.Vec3("position"), size,
                                     Vector3(0.0f, size.y * 0.5f, 0.0f), rootT);
    AddMesh(world, g->transform(), "Button", ModelFactory::BarButtonMesh(), Vector3(0.0f), true);
  }

  // --- touch markers and the input handler -----------------------------------------------------
  GameObject* marker = world.CreateGameObject("MoveTowerPos", rootT);
  marker->transform()->SetPosition(Vector3(0.0f, 0.2f, -30.0f));
  ParticleSystem* lookHebing = MakeEffect(world, marker->transform(), "LookHebing",
                                          {fx.Col("markerHebingColor"), ParticleShape::Ring, true, 3.0f, 1, 0.8f, 0.0f, 2.6f, 1.0f, 0.1f, 0.0f, true},
                                          Vector3(0, 0.05f, 0));
  ParticleSystem* lookDizuo = MakeEffect(world, marker->transform(), "LookDizuo",
                                         {fx.Col("markerDizuoColor"), ParticleShape::Ring, true, 3.0f, 1, 0.8f, 0.0f, 3.0f, 1.0f, 0.1f, 0.0f, true},
                                         Vector3(0, 0.05f, 0));

  GameObject* aimMarker = world.CreateGameObject("ShowTarget", rootT);
  aimMarker->transform()->SetPosition(am.Vec3("markerOrigin"));
  GameObject* beam = world.CreateGameObject("Beam", aimMarker->transform());
  beam->transform()->SetLocalScale(Vector3(2.5f, 2.5f, am.Float("markerLength", 1.0f, 200.0f)));
  auto* beamMr = beam->AddComponent<MeshRenderer>();
  beamMr->mesh = ModelFactory::BeamMesh();
  beamMr->castShadows = false;
  beamMr->SetColor(am.Col("markerColor"));
  aimMarker->SetActive(false);

  // The popups keep the unlock bookkeeping; when the scene has none yet, the board brings the plain one
  // so that merges still unlock their levels.
  if (!PlayUI::_instance) world.CreateGameObject("PlayUI", rootT)->AddComponent<PlayUI>();

  GameObject* input = world.CreateGameObject("PickTower", rootT);
  input->SetActive(false);
  auto* pick = input->AddComponent<PickTower>();
  pick->objShowTarget = aimMarker;
  pick->tranMoveTowerPos = marker->transform();
  pick->psShowMoveTowerPosHebing = lookHebing;
  pick->psShowMoveTowerPosDizuo = lookDizuo;
  input->SetActive(true);
}
