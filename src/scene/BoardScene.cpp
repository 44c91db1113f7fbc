/*
 * Builds the play board from the "board" section of the scene data, with meshes and their heights
 * taken from ModelFactory. BuildBoardScene registers the pool templates first, then builds the
 * slots and bases and hands each finished list to its managers, and ends with the touch handler,
 * which needs the markers made just before it. Touchable parts are trigger volumes on the layer
 * "Ray", most of them told apart by tag. Objects whose components need links to other parts are
 * mostly assembled while inactive and switched on once those links are set.
 */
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
#include "combat/Tower.h"
#include "core/PlayDatas.h"
#include "core/PoolNames.h"
#include "effects/art/ModelFactory.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/pool.h"
#include "engine/render.h"
#include "engine/text3d.h"
#include "scene/EffectBuild.h"
#include "screens/PlayUI.h"

namespace {

// Both counts must equal the number of entries under "positions" in the scene data, as Positions
// refuses any other length.
constexpr int kHebingCount = 10;
constexpr int kDizuoCount = 5;

// `pos` places the object and `center` shifts the box relative to it. Callers whose position marks
// the foot of a thing pass half the height as the centre, so the box stands on that point instead
// of being half sunk below it.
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

// The mesh goes on a child of its own, so an offset or a scale changes only what is seen and
// leaves the parent's touch volume as it is.
void AddMesh(World& world, Transform* parent, const char* name, MeshPtr mesh, const Vector3& localPos = Vector3(0.0f),
             bool castShadows = false) {
  GameObject* g = world.CreateGameObject(name, parent);
  g->transform()->SetLocalPosition(localPos);
  auto* mr = g->AddComponent<MeshRenderer>();
  mr->mesh = std::move(mesh);
  mr->castShadows = castShadows;
  mr->receiveShadows = true;
}

// Sees only what has been built so far. A builder whose buttons are meant to replace the fallback
// ones has to run before BuildBoardScene.
bool HasTag(const World& world, const std::string& tag) {
  bool found = false;
  world.ForEachObject([&](GameObject* g) {
    if (g->CompareTag(tag)) found = true;
  });
  return found;
}

// The length is checked before any entry is read, so the error points at the list and gives both
// counts. The result has exactly `count` entries, which lets callers index it without a further
// test.
std::vector<Vector3> Positions(const SceneNode& node, size_t count) {
  if (node.size() != count)
    node.Fail("expected " + std::to_string(count) + " positions, found " + std::to_string(node.size()));
  std::vector<Vector3> out;
  for (size_t i = 0; i < count; ++i) out.push_back(node[i].Position());
  return out;
}

// These defaults stand when the scene data has no "towerLabel".
struct TowerLabelLook {
  float size = 0.55f;
  Color color{1.0f};
};

// Levels count from 1 and the name table from 0, so level 1 takes entry 0; `level` must lie in 1
// .. PlayDatas::kTowerLevels.
GameObject* BuildTowerTemplate(World& world, int level, const TowerLabelLook& label) {
  GameObject* g = world.CreateGameObject(PoolNames::Tower[static_cast<size_t>(level - 1)]);
  // Inactive while it is put together, so Tower is not at work before its level, muzzle and
  // renderer are set. The object is also returned inactive.
  g->SetActive(false);
  auto* mr = g->AddComponent<MeshRenderer>();
  mr->mesh = ModelFactory::TowerMesh(level);
  mr->castShadows = false;
  mr->receiveShadows = false;
  GameObject* muzzle = world.CreateGameObject("ShootPos", g->transform());
  // The muzzle and the label height are looked up per level like the mesh. If a level's model
  // changes shape, TowerMuzzle and TowerLabelHeight have to follow it, or shots and number appear
  // in the wrong place.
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

// Pass 2 or 4 only: any other kind would get the name and tag of the 2 box, while the mesh is
// still requested for the number given.
GameObject* BuildBoxTemplate(World& world, int kind) {
  GameObject* g = world.CreateGameObject(kind == 4 ? PoolNames::TowerBox4 : PoolNames::TowerBox2);
  g->tag = kind == 4 ? "TowerBox4" : "TowerBox2";
  auto* mr = g->AddComponent<MeshRenderer>();
  mr->mesh = ModelFactory::TowerBoxMesh(kind);
  mr->castShadows = true;
  return g;
}

// The pool is shared with other scene builders, so it is created only if none of them has done so
// yet. That keeps templates registered earlier and lets the builders run in either order.
Pool& ThePool() {
  if (Pool* p = Pools::Find(PoolNames::POOL)) return *p;
  return Pools::Create(PoolNames::POOL);
}

}  // namespace

// Works without a "board" section, in which case the labels keep their default look. Names that
// already have a template are skipped, so a second call does no harm, but it also does not change
// the label look given to the first.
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
    // The builder can run after this function has returned, so level and label are captured by
    // value; references would point at locals that are gone.
    pool.RegisterTemplate(PoolNames::Tower[static_cast<size_t>(level - 1)],
                          [level, label](World& w) { return BuildTowerTemplate(w, level, label); });
  }
  // A box waits on a merge slot: ten of each kind cover a board full of them, so a box never has to
  // be built mid-play.
  constexpr int kBoxes = 10;
  if (!pool.HasTemplate(PoolNames::TowerBox2))
    pool.RegisterTemplate(
        PoolNames::TowerBox2, [](World& w) { return BuildBoxTemplate(w, 2); }, kBoxes);
  if (!pool.HasTemplate(PoolNames::TowerBox4))
    pool.RegisterTemplate(
        PoolNames::TowerBox4, [](World& w) { return BuildBoxTemplate(w, 4); }, kBoxes);
}

namespace {

/// The colours of the board's effects, from the board's "effects" section.
struct BoardColors {
  // BuildBoardScene fills these by position. All four have the same type, so a changed field order
  // would compile and silently swap colours between effects.
  Color dizuoNone, buyBurst, levelUp, doubleSpeed;
};

/// The purchase and merge bursts every slot and base shows.
void AddBuyAndLevelUpEffects(World& world, GameObject* g, HebingRect* r, const BoardColors& colors) {
  // Both bursts are children of the slot or base and are placed relative to its origin, which the
  // builders put at the top surface. They therefore appear just above that surface whatever the
  // height of the model.
  r->psBuyTower =
      MakeEffect(world, g->transform(), "BuyTower",
                 {colors.buyBurst, ParticleShape::Star, false, 0, 14, 0.6f, 3.0f, 0.35f, 0.6f, 0.4f, 0.0f, true},
                 Vector3(0, 0.4f, 0));
  r->psLevelUpTower =
      MakeEffect(world, g->transform(), "LevelUp",
                 {colors.levelUp, ParticleShape::Spark, false, 0, 24, 0.7f, 4.5f, 0.4f, 0.7f, 0.3f, 0.0f, true, false},
                 Vector3(0, 0.8f, 0));
}

/// The ten merge slots and their managers.
void BuildSlots(World& world, Transform* rootT, const SceneNode& hb, int rayLayer, const BoardColors& colors) {
  const std::vector<Vector3> slotPos = Positions(hb["positions"], kHebingCount);
  const Vector3 slotHit = hb.Size("hitSize");
  const float slotTop = ModelFactory::SlotTopHeight();
  std::vector<GameObject*> slots;
  for (int i = 0; i < kHebingCount; ++i) {
    // The origin is raised from the data's point to the top of the tile; the tile and the hit box
    // are lowered by the same amount to stay where the data puts them. For instance, with a top of
    // 0.2 and a hit height of 1.0, the box centre is 0.5 - 0.2 = 0.3, so the box runs from -0.2 to
    // 0.8 around the origin and starts at the data's point.
    const Vector3 p = slotPos[static_cast<size_t>(i)] + Vector3(0.0f, slotTop, 0.0f);
    GameObject* g = MakeHitVolumeBox(world, std::to_string(i), "Hebing", rayLayer, p, slotHit,
                                     Vector3(0.0f, slotHit.y * 0.5f - slotTop, 0.0f), rootT);
    // Switched off until HebingRect has both of its effects, then on again at the end of the loop
    // body.
    g->SetActive(false);
    AddMesh(world, g->transform(), "Tile", ModelFactory::SlotMesh(), Vector3(0.0f, -slotTop, 0.0f));
    auto* r = g->AddComponent<HebingRect>();
    AddBuyAndLevelUpEffects(world, g, r, colors);
    g->SetActive(true);
    slots.push_back(g);
  }
  // Both managers receive the same list in the same order, so an index means the same slot in
  // each, and it matches the slot's name. The lists are assigned after AddComponent returns, so
  // code that runs inside AddComponent cannot count on them.
  GameObject* hebingMgr = world.CreateGameObject("HebingParent", rootT);
  auto* hp = hebingMgr->AddComponent<HebingParent>();
  hp->tranHebingRect = slots;
  hp->nChanceLevelUpTower = hb.Int("nChanceLevelUpTower", 0, 100);
  hebingMgr->AddComponent<LoadHebingTower>()->tranHebing = slots;
}

/// The five firing bases, each with its open/locked rings, and their managers.
void BuildBases(World& world, Transform* rootT, const SceneNode& dz, int rayLayer, const BoardColors& colors) {
  const std::vector<Vector3> basePos = Positions(dz["positions"], kDizuoCount);
  const float baseRadius = dz.Float("hitRadius", 0.2f, 5.0f);
  const float baseTop = ModelFactory::BaseTopHeight();
  std::vector<GameObject*> bases;
  for (int i = 0; i < kDizuoCount; ++i) {
    GameObject* g = world.CreateGameObject(std::to_string(i), rootT);
    g->SetActive(false);
    g->tag = "Dizuo";
    g->layer = rayLayer;
    // As with the slots, the origin sits at the top surface and the pad is lowered to make up for
    // it. The sphere gets no centre offset here, unlike the slots' box.
    g->transform()->SetPosition(basePos[static_cast<size_t>(i)] + Vector3(0.0f, baseTop, 0.0f));
    auto* c = g->AddComponent<SphereCollider>();
    c->isTrigger = true;
    c->radius = baseRadius;
    AddMesh(world, g->transform(), "Pad", ModelFactory::BaseMesh(), Vector3(0.0f, -baseTop, 0.0f));
    auto* r = g->AddComponent<HebingRect>();
    r->psDizuoNone =
        MakeEffect(world, g->transform(), "DizuoNone",
                   {colors.dizuoNone, ParticleShape::Ring, true, 1.5f, 1, 1.4f, 0.0f, 2.4f, 1.0f, 0.1f, 0.0f, true},
                   Vector3(0, 0.08f, 0));
    // This ring takes its colour from HebingRect's constant rather than from the scene data, so
    // editing the "effects" section does not change it.
    r->psDizuoOpen = MakeEffect(
        world, g->transform(), "DizuoOpen",
        {HebingRect::kNormalColor, ParticleShape::Ring, true, 2.5f, 1, 1.0f, 0.0f, 2.8f, 1.0f, 0.1f, 0.0f, true},
        Vector3(0, 0.08f, 0));
    AddBuyAndLevelUpEffects(world, g, r, colors);
    r->psDoubleSpeed = MakeEffect(
        world, g->transform(), "DoubleSpeed",
        {colors.doubleSpeed, ParticleShape::Spark, true, 14.0f, 0, 0.8f, 2.0f, 0.25f, 1.0f, 0.9f, -0.3f, true},
        Vector3(0, 0.2f, 0));
    g->SetActive(true);
    // Comes after the effects are linked and the base is active, so each base starts out showing
    // this ring.
    r->PlayDizuoNone();
    bases.push_back(g);
  }
  // The bases follow the slots' pattern: one list, in index order, shared by the manager and the
  // loader.
  GameObject* dizuoMgr = world.CreateGameObject("DizuoParent", rootT);
  dizuoMgr->AddComponent<DizuoParent>()->tranDizuo = bases;
  dizuoMgr->AddComponent<LoadDizuoTower>()->tranDizuo = bases;
}

/// The bin that takes towers dragged onto it, with its two rotors and its burst.
void BuildBin(World& world, Transform* rootT, const SceneNode& bn, int rayLayer, const Color& burstColor) {
  const Vector3 binHit = bn.Size("hitSize");
  // The bin's origin stays at its foot, so the box is raised by half its height and no top height
  // is subtracted as it is for the slots.
  GameObject* bin = MakeHitVolumeBox(world, "DelTower", "DelTower", rayLayer, bn.Position("position"), binHit,
                                     Vector3(0.0f, binHit.y * 0.5f, 0.0f), rootT);
  bin->SetActive(false);
  AddMesh(world, bin->transform(), "Body", ModelFactory::BinMesh(), Vector3(0.0f), true);
  // The rotors are objects apart from the body, so DelTower can turn their two transforms while
  // the body stands still.
  GameObject* rl = world.CreateGameObject("RotorLeft", bin->transform());
  rl->transform()->SetLocalPosition(ModelFactory::BinRotorPosition(true));
  rl->AddComponent<MeshRenderer>()->mesh = ModelFactory::BinRotorMesh();
  GameObject* rr = world.CreateGameObject("RotorRight", bin->transform());
  rr->transform()->SetLocalPosition(ModelFactory::BinRotorPosition(false));
  rr->AddComponent<MeshRenderer>()->mesh = ModelFactory::BinRotorMesh();
  auto* del = bin->AddComponent<DelTower>();
  del->tranRLeft = rl->transform();
  del->tranRRight = rr->transform();
  // The lower limit keeps zero and negative times away from DelTower.
  del->fRotateSpeedTime = bn.Float("fRotateSpeedTime", 0.05f, 60.0f);
  del->psDelTowerEFX =
      MakeEffect(world, bin->transform(), "DelTowerEFX",
                 {burstColor, ParticleShape::Spark, false, 0, 30, 0.8f, 5.0f, 0.45f, 0.8f, 0.6f, 0.6f, true, false},
                 Vector3(0, 1.2f, 0));
  bin->SetActive(true);
}

/// The buy button's hit volume and the plinth with the tower on show. The screen-space button that
/// the player sees is the HUD's, which keeps this volume under it; without a HUD the volume stays at
/// the scene's position. It stands outside the board's root: the camera frames the field, not it.
void BuildBuyButton(World& world, const SceneNode& by, int rayLayer) {
  const Vector3 buyHit = by.Size("hitSize");
  GameObject* buy = MakeHitVolumeBox(world, "BtnBuyTower", "BtnBuyTower", rayLayer, by.Position("position"), buyHit,
                                     Vector3(0.0f, buyHit.y * 0.5f, 0.0f), nullptr);
  // The visible parts hang from "Stand", one level below the hit volume, so the plinth and its
  // tower can be moved or hidden together without touching the volume.
  GameObject* stand = world.CreateGameObject("Stand", buy->transform());
  AddMesh(world, stand->transform(), "Button", ModelFactory::BuyButtonMesh(), Vector3(0.0f), true);
  GameObject* spot = world.CreateGameObject("BuyTowerPos", stand->transform());
  spot->transform()->SetLocalPosition(ModelFactory::BuyButtonTowerPosition());
  spot->AddComponent<BuyTowerPosTowerManager>();
}

/// The in-world bar buttons (menu, power, speed, box) for each tag no other builder has put in
/// the scene.
void BuildFallbackButtons(World& world, Transform* rootT, const SceneNode& fb, int rayLayer) {
  for (const char* key : {"menu", "power", "speed", "box"}) {
    // The entry and its tag are read before the test below, so the data must hold all four entries
    // even when other builders have already made the buttons.
    const SceneNode b = fb[key];
    const std::string tag = b.Str("tag");
    if (HasTag(world, tag)) continue;
    const Vector3 size = b.Size("size");
    GameObject* g = MakeHitVolumeBox(world, std::string("Btn") + key, tag, rayLayer, b.Position("position"), size,
                                     Vector3(0.0f, size.y * 0.5f, 0.0f), rootT);
    const std::string k = key;
    // The power and speed buttons share the plain bar mesh; only the menu and box buttons have
    // their own.
    const MeshPtr mesh = k == "menu"  ? ModelFactory::MenuButtonMesh()
                         : k == "box" ? ModelFactory::BoxButtonMesh()
                                      : ModelFactory::BarButtonMesh();
    AddMesh(world, g->transform(), "Button", mesh, Vector3(0.0f), true);
    // Only the mesh child is scaled, so the touch volume keeps the size given in the data.
    if (b.Has("meshScale"))
      if (Transform* m = g->transform()->Find("Button")) m->SetLocalScale(Vector3(b.Float("meshScale", 0.1f, 5.0f)));
    // An entry needs "labelOffset" only if it has a label. Size and colour come from the shared
    // section, so the labels of these buttons look alike.
    if (b.Has("label")) {
      GameObject* label = world.CreateGameObject("Label", g->transform());
      label->transform()->SetLocalPosition(b.Vec3("labelOffset"));
      auto* tm = label->AddComponent<TextMesh>();
      tm->text = b.Str("label");
      tm->characterSize = fb.Float("labelSize", 0.05f, 3.0f);
      tm->color = fb.Col("labelColor");
    }
  }
}

/// The touch markers PickTower shows: the rings under a dragged tower and the aiming beam.
struct TouchMarkers {
  GameObject* move = nullptr;
  ParticleSystem* lookHebing = nullptr;
  ParticleSystem* lookDizuo = nullptr;
  GameObject* aim = nullptr;
};

TouchMarkers BuildTouchMarkers(World& world, Transform* rootT, const SceneNode& fx, const SceneNode& am) {
  TouchMarkers m;
  m.move = world.CreateGameObject("MoveTowerPos", rootT);
  m.move->transform()->SetPosition(Vector3(0.0f, 0.2f, -30.0f));
  m.lookHebing = MakeEffect(
      world, m.move->transform(), "LookHebing",
      {fx.Col("markerHebingColor"), ParticleShape::Ring, true, 3.0f, 1, 0.8f, 0.0f, 2.6f, 1.0f, 0.1f, 0.0f, true},
      Vector3(0, 0.05f, 0));
  m.lookDizuo = MakeEffect(
      world, m.move->transform(), "LookDizuo",
      {fx.Col("markerDizuoColor"), ParticleShape::Ring, true, 3.0f, 1, 0.8f, 0.0f, 3.0f, 1.0f, 0.1f, 0.0f, true},
      Vector3(0, 0.05f, 0));

  m.aim = world.CreateGameObject("ShowTarget", rootT);
  m.aim->transform()->SetPosition(am.Position("markerOrigin"));
  GameObject* beam = world.CreateGameObject("Beam", m.aim->transform());
  // The stretch is put on the child, so the "ShowTarget" object itself stays unscaled.
  // "markerLength" affects z alone; the width and height scale stay at 2.5.
  beam->transform()->SetLocalScale(Vector3(2.5f, 2.5f, am.Float("markerLength", 1.0f, 200.0f)));
  auto* beamMr = beam->AddComponent<MeshRenderer>();
  beamMr->mesh = ModelFactory::BeamMesh();
  beamMr->castShadows = false;
  beamMr->SetColor(am.Col("markerColor"));
  // The beam starts hidden, while the object that holds the two rings stays active.
  m.aim->SetActive(false);
  return m;
}

/// The board's touch handler.
void BuildPickTower(World& world, Transform* rootT, const TouchMarkers& m) {
  GameObject* input = world.CreateGameObject("PickTower", rootT);
  // Off until the marker links are set, so PickTower is not switched on with null pointers.
  input->SetActive(false);
  auto* pick = input->AddComponent<PickTower>();
  pick->objShowTarget = m.aim;
  pick->tranMoveTowerPos = m.move->transform();
  pick->psShowMoveTowerPosHebing = m.lookHebing;
  pick->psShowMoveTowerPosDizuo = m.lookDizuo;
  input->SetActive(true);
}

}  // namespace

void BuildBoardScene(World& world, const SceneData& data) {
  const SceneNode board = data["board"];
  // Registered before anything is built, because the hit volumes below are given this layer
  // number.
  const int rayLayer = LayerMask::Register("Ray");
  // Done before the slot and base managers exist, so the pool already knows the towers and boxes
  // when they start work.
  RegisterBoardTemplates(world, data);

  const SceneNode fx = board["effects"];
  const BoardColors colors{fx.Col("dizuoNoneColor"), fx.Col("buyBurstColor"), fx.Col("levelUpColor"),
                           fx.Col("doubleSpeedColor")};

  GameObject* root = world.CreateGameObject("Board");
  Transform* rootT = root->transform();
  BuildSlots(world, rootT, board["hebing"], rayLayer, colors);
  BuildBases(world, rootT, board["dizuo"], rayLayer, colors);
  BuildBin(world, rootT, board["bin"], rayLayer, fx.Col("binBurstColor"));
  BuildBuyButton(world, board["buy"], rayLayer);

  // The aiming surface and the drag surface.
  const SceneNode am = board["aim"];
  // For these two volumes the data gives the middle of the box, not its foot, hence the zero
  // centre offset. Neither has a mesh, and the drag surface carries no tag of its own, so a tag
  // test cannot pick it out.
  MakeHitVolumeBox(world, "ShootDirection", "ShootDirection", rayLayer, am.Position("center"), am.Size("size"),
                   Vector3(0.0f), rootT);
  const SceneNode gr = board["ground"];
  MakeHitVolumeBox(world, "DragGround", "Untagged", rayLayer, gr.Position("center"), gr.Size("size"), Vector3(0.0f),
                   rootT);

  BuildFallbackButtons(world, rootT, board["fallbackButtons"], rayLayer);
  const TouchMarkers markers = BuildTouchMarkers(world, rootT, fx, am);

  // Merges unlock their levels through PlayUI: it is made here when no screen has made it.
  if (!PlayUI::_instance) world.CreateGameObject("PlayUI", rootT)->AddComponent<PlayUI>();

  // Comes last: it needs the markers, and by now a PlayUI exists whichever way it was made.
  BuildPickTower(world, rootT, markers);
}
