/*
 * Turns the "combat" section of the scene data into the firing field: lanes, rebound walls, wave
 * trigger, end-of-lane volume, bullet removal, money collector, money display and enemy spawner.
 * Ahead of that it registers pool templates for enemies, bullets, money and effects; these are
 * builder functions holding copies of the looks, so they can run after the scene data is out of
 * reach. A layer table decides which of these objects can meet, and both templates and scene
 * volumes use it. Later steps need results of earlier ones: wall distance and lane ends size the
 * money field, and the spawner needs the lanes' points and the marker's start.
 */
#include "scene/CombatScene.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "combat/Bullet.h"
#include "combat/CollectorSink.h"
#include "combat/CombatStats.h"
#include "combat/CreateEnemyCheck.h"
#include "combat/DelBullet.h"
#include "combat/DelEnemy.h"
#include "combat/Enemy.h"
#include "combat/EnemyCreater.h"
#include "combat/FiveMoneyDestoryEFX.h"
#include "combat/GetMoneyEFX.h"
#include "combat/GrowEnemy.h"
#include "combat/Map.h"
#include "combat/MoneyMove.h"
#include "combat/Tower.h"
#include "core/PoolNames.h"
#include "core/PublicObjsManager.h"
#include "effects/art/ModelFactory.h"
#include "effects/particleMultipleClear.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/pool.h"
#include "engine/render.h"
#include "engine/text3d.h"
#include "screens/PlayUI.h"

namespace {

using Kind = Enemy::EnemyType;

/// Pooled effects go back to the pool once their particles have died out.
void AddEffectReturn(GameObject* g) { g->AddComponent<particleMultipleClear>()->BuildList(); }

// --- looks read from the scene data ----------------------------------------------------------------

struct EnemyLook {
  // The initial values in this and the next three structs apply when the scene data has no
  // "combat" section. This footprint has a half diagonal of about 1.06.
  Vector3 colliderSize{1.5f, 3.0f, 1.5f};
  float bigScale = 1.8f;
  float labelSize = 0.6f;
  Color labelColor{1.0f};
  Color flashColor{1.0f, 0.95f, 0.75f, 1.0f};
  float bounciness = 1.0f;
};

// Shared by all fifty bullet templates; what differs by level comes from ModelFactory.
struct BulletLook {
  float mass = 1.5f;
  float minRadius = 0.15f;
  float trailTime = 0.12f;
  float trailWidth = 0.22f;
};

struct MoneyLook {
  Vector3 dropBox{0.8f};
  Color trailColor{1.0f, 0.82f, 0.23f, 1.0f};
  float fiveTextTime = 1.0f;
  Color fiveColor{1.0f, 0.69f, 0.13f, 1.0f};
};

// How many instances of a template to ask the pool for in advance. The last field is different: it
// is handed to Tower and is no preload count of a template.
struct Preload {
  int enemy = 40, special = 4, marker = 4, money = 16, effects = 8, hitEffects = 16, deathEffects = 8;
  int bulletsPerLevel = 0, bulletsPerTower = 0;
};

struct Looks {
  EnemyLook enemy;
  BulletLook bullet;
  MoneyLook money;
  Preload preload;
};

// Either all defaults or all data: once the section exists, every field is overwritten, so a
// partly filled section does not fall back to the defaults above.
Looks ReadLooks(const SceneData& data) {
  Looks l;
  // Lets the templates be registered from data that describes no fight.
  if (!data.Has("combat")) return l;
  const SceneNode c = data["combat"];
  const SceneNode e = c["enemies"];
  l.enemy.colliderSize = e.Size("colliderSize");
  l.enemy.bigScale = e.Float("bigScale", 0.5f, 4.0f);
  l.enemy.labelSize = e.Float("labelSize", 0.05f, 5.0f);
  l.enemy.labelColor = e.Col("labelColor");
  l.enemy.flashColor = e.Col("flashColor");
  l.enemy.bounciness = e.Float("bounciness", 0.0f, 1.0f);
  // Zero is refused as well as negative, since a box without depth in one direction could not be
  // hit properly.
  if (l.enemy.colliderSize.x <= 0.0f || l.enemy.colliderSize.y <= 0.0f || l.enemy.colliderSize.z <= 0.0f)
    e["colliderSize"].Fail("every edge must be positive");
  // Bullets look for enemies within kEnemyReach of the centre, so a corner further out could be
  // missed. An x-z size of 3 by 4 has a diagonal of 5 and needs a reach of 2.5; the height plays
  // no part.
  if (std::hypot(l.enemy.colliderSize.x, l.enemy.colliderSize.z) * 0.5f > Bullet::kEnemyReach)
    e["colliderSize"].Fail("the ground footprint must fit within " + std::to_string(Bullet::kEnemyReach) +
                           " of the enemy's centre (half the x-z diagonal), where bullets look ahead for enemies");
  const SceneNode b = c["bullets"];
  l.bullet.mass = b.Float("mass", 0.1f, 100.0f);
  l.bullet.minRadius = b.Float("minRadius", 0.01f, 1.0f);
  l.bullet.trailTime = b.Float("trailTime", 0.0f, 5.0f);
  l.bullet.trailWidth = b.Float("trailWidth", 0.0f, 2.0f);
  const SceneNode m = c["money"];
  l.money.dropBox = m.Size("dropBoxSize");
  l.money.trailColor = m.Col("trailColor");
  l.money.fiveTextTime = m.Float("fiveMoneyTextTime", 0.05f, 10.0f);
  l.money.fiveColor = m.Col("fiveMoneyColor");
  const SceneNode p = c["preload"];
  l.preload.enemy = p.Int("Enemy", 0, 512);
  l.preload.special = p.Int("special", 0, 128);
  l.preload.marker = p.Int("CheckEnemy", 0, 64);
  l.preload.money = p.Int("MoneyMove", 0, 512);
  l.preload.effects = p.Int("effects", 0, 256);
  l.preload.hitEffects = p.Int("efxHitBox", 0, 2048);
  l.preload.deathEffects = p.Int("EFX_EnemyDestory", 0, 1024);
  l.preload.bulletsPerLevel = p.Int("bulletsPerLevel", 0, 256);
  l.preload.bulletsPerTower = p.Int("bulletsInFlightPerTower", 0, 1024);
  return l;
}

// --- particle effects --------------------------------------------------------------------------------

struct BurstLook {
  Color color{1.0f};
  int count = 12;
  float lifetime = 0.5f;
  float speed = 4.0f;
  float size = 0.35f;
  float radius = 0.3f;
  float gravity = 0.0f;
  ParticleShape shape = ParticleShape::SoftCircle;
  // Switched off for effects that hang on an enemy or carry a component of their own, so they do
  // not go off merely because the object appears.
  bool playOnAwake = true;
  /// Added light suits sparks over dark bodies; debris that must keep its colour on the cream lanes
  /// is blended.
  bool additive = true;
};

// Adds a one-shot effect: no steady emission, just a single burst of l.count particles. Speed,
// size and lifetime are upper limits, and the values vary below them. Callers may still adjust the
// returned system, as the enemy flashes and the collector spray do.
ParticleSystem* AddBurst(GameObject* g, const BurstLook& l) {
  auto* ps = g->AddComponent<ParticleSystem>();
  ps->main.loop = false;
  ps->main.playOnAwake = l.playOnAwake;
  ps->main.duration = l.lifetime;
  // Lifetimes spread over 60 to 100 percent of the given one: 0.5 gives 0.3 to 0.5 seconds, so the
  // particles do not all vanish at once.
  ps->main.startLifetime = MinMaxCurve(l.lifetime * 0.6f, l.lifetime);
  ps->main.startSpeed = MinMaxCurve(l.speed * 0.5f, l.speed);
  ps->main.startSize = MinMaxCurve(l.size * 0.6f, l.size);
  ps->main.startColor = l.color;
  ps->main.gravityModifier = l.gravity;
  // The cap equals the burst, so one burst fits exactly and a replay that overlaps the last cannot
  // pile up more.
  ps->main.maxParticles = l.count;
  ps->emission.rateOverTime = 0.0f;
  ParticleSystem::Burst burst;
  burst.count = static_cast<float>(l.count);
  ps->emission.bursts.push_back(burst);
  ps->shape.shapeType = ParticleSystemShapeType::Sphere;
  ps->shape.radius = l.radius;
  ps->renderer.shape = l.shape;
  ps->renderer.additive = l.additive;
  ps->colorOverLifetime.enabled = true;
  // The keys are white, so only the alpha changes: the start colour holds for 60 percent of the
  // life and then fades to nothing.
  ps->colorOverLifetime.color.keys = {{0.0f, Color(1.0f)}, {0.6f, Color(1.0f)}, {1.0f, Color(1.0f, 1.0f, 1.0f, 0.0f)}};
  ps->sizeOverLifetime.enabled = true;
  ps->sizeOverLifetime.size.keys = {{0.0f, 1.0f}, {1.0f, 0.3f}};
  return ps;
}

// The template stays inactive so that the original itself does not play. The return component
// comes after the particle system because its BuildList is called at once.
GameObject* BuildBurstTemplate(World& w, const std::string& name, const BurstLook& l) {
  GameObject* g = w.CreateGameObject(name);
  g->SetActive(false);
  AddBurst(g, l);
  AddEffectReturn(g);
  return g;
}

// Moves each channel the fraction k of the way to white: at k 0.5 a channel of 0.2 becomes 0.6.
// The alpha of the input is dropped and set to 1.
Color Brighter(const Color& c, float k) {
  return Color(c.x + (1.0f - c.x) * k, c.y + (1.0f - c.y) * k, c.z + (1.0f - c.z) * k, 1.0f);
}

// --- templates --------------------------------------------------------------------------------------

struct KindInfo {
  Kind kind;
  // Only the address is stored, so this table does not rely on the name strings being initialised
  // before it; they are read when templates are registered.
  const std::string* poolName;
  EnemyKind art;
};

// One row per enemy kind that can be hit. A new kind needs a row here to get a template; the wave
// marker has its own builder and is left out on purpose.
const KindInfo kKinds[] = {
    {Kind::Enemy, &PoolNames::Enemy, EnemyKind::Enemy},
    {Kind::CoinEnemy, &PoolNames::CoinEnemy, EnemyKind::CoinEnemy},
    {Kind::FiveMoneyEnemy, &PoolNames::FiveMoneyEnemy, EnemyKind::FiveMoneyEnemy},
    {Kind::TowerBox2, &PoolNames::EnemyTowerBox2, EnemyKind::TowerBox2},
    {Kind::TowerBox4, &PoolNames::EnemyTowerBox4, EnemyKind::TowerBox4},
    {Kind::BigEnemy, &PoolNames::BigEnemy, EnemyKind::BigEnemy},
    {Kind::GrowUpEnemy, &PoolNames::GrowUpEnemy, EnemyKind::GrowUpEnemy},
    {Kind::GrowDownEnemy, &PoolNames::GrowDownEnemy, EnemyKind::GrowDownEnemy},
};

// Builds the parts first and the components that use them last. Enemy and, for growing kinds,
// GrowEnemy are given the same label and the same three flashes, so a change to these parts
// affects both.
GameObject* BuildEnemyTemplate(World& w, const KindInfo& info, const EnemyLook& look, const CombatLayers& layers) {
  GameObject* g = w.CreateGameObject(*info.poolName);
  g->SetActive(false);
  g->tag = "Enemy";
  const bool grows = info.kind == Kind::GrowUpEnemy || info.kind == Kind::GrowDownEnemy;
  // Three separate layers for normal, big and growing kinds; the tower boxes, coin and five-money
  // kinds fall into the normal one.
  g->layer = info.kind == Kind::BigEnemy ? layers.bigEnemy : (grows ? layers.growEnemy : layers.enemy);
  // Scaling the root enlarges collider, body, label and flashes together: at 1.8 a collider 3 high
  // becomes 5.4 high.
  if (info.kind == Kind::BigEnemy) g->transform()->SetLocalScale(Vector3(look.bigScale));

  auto* rb = g->AddComponent<Rigidbody>();
  // Kinematic, so the impact of a bullet does not push the enemy off its lane.
  rb->isKinematic = true;
  rb->useGravity = false;
  auto* box = g->AddComponent<BoxCollider>();
  box->size = look.colliderSize;
  // Half the height up, so the box stands on the object's origin: a height of 3 spans y 0 to 3.
  box->center = Vector3(0.0f, look.colliderSize.y * 0.5f, 0.0f);
  box->bounciness = look.bounciness;
  box->friction = 0.0f;
  // Maximum lets the larger bounciness win. Bullets have 1, so they rebound at full speed even
  // when the enemy's value is lower.
  box->bounceCombine = PhysicMaterialCombine::Maximum;
  box->frictionCombine = PhysicMaterialCombine::Minimum;

  // The visible mesh is a child of its own, so a growing enemy can change its body without
  // stretching the label.
  GameObject* body = w.CreateGameObject("Body", g->transform());
  auto* mr = body->AddComponent<MeshRenderer>();
  mr->mesh = ModelFactory::EnemyMesh(info.art);

  GameObject* label = w.CreateGameObject("Healt", g->transform());
  label->transform()->SetLocalPosition(Vector3(0.0f, ModelFactory::EnemyLabelHeight(info.art), 0.0f));
  auto* text = label->AddComponent<TextMesh>();
  text->characterSize = look.labelSize;
  text->color = look.labelColor;
  // Anchored at its lower edge, so larger text extends upwards and not into the body.
  text->anchor = TextAnchor::LowerCenter;

  std::vector<ParticleSystem*> flashes;
  const Color kindColor = ModelFactory::EnemyColor(info.art);
  for (int i = 0; i < 3; ++i) {
    GameObject* f = w.CreateGameObject("Behit" + std::to_string(i), g->transform());
    f->transform()->SetLocalPosition(Vector3(0.0f, 0.7f, -0.5f));
    BurstLook bl;
    // The first flash uses the common flash colour, the other two a paler tone of the enemy's own
    // colour.
    bl.color = i == 0 ? look.flashColor : Brighter(kindColor, 0.5f);
    bl.count = 6;
    bl.lifetime = 0.25f;
    bl.speed = 3.0f;
    bl.size = 0.45f;
    bl.radius = 0.2f;
    bl.shape = ParticleShape::Star;
    bl.playOnAwake = false;
    ParticleSystem* ps = AddBurst(f, bl);
    if (grows) {
      // Growing bodies size their flashes in y with their height.
      ps->main.startSize3D = true;
      // Replaces the spread set by AddBurst, which would be 0.27 to 0.45, with fixed sizes per
      // axis; y starts at 3 and can be altered apart from x and z.
      ps->main.startSizeX = 0.45f;
      ps->main.startSizeZ = 0.45f;
      ps->main.startSizeY = 3.0f;
    }
    flashes.push_back(ps);
  }

  auto* enemy = g->AddComponent<Enemy>();
  enemy->enemyType = info.kind;
  enemy->txtHealt = text;
  // The list is copied, but its pointers refer to the same three particle systems that GrowEnemy
  // receives below.
  enemy->psBehitEFX = flashes;
  if (grows) {
    auto* grow = g->AddComponent<GrowEnemy>();
    grow->tranBoxBody = body->transform();
    grow->txtHealt = text;
    grow->psBehitEFX = flashes;
    grow->growType = info.kind == Kind::GrowDownEnemy ? GrowEnemy::GrowType::GrowDown : GrowEnemy::GrowType::GrowUp;
  }
  return g;
}

// The marker that travels with a wave and sets off the next one. It has an Enemy component but no
// label, no flashes and no explicit type, so code that handles enemies in general must expect
// these to be unset.
GameObject* BuildMarkerTemplate(World& w, const CombatLayers& layers) {
  GameObject* g = w.CreateGameObject(PoolNames::CheckEnemy);
  g->SetActive(false);
  g->tag = "CheckEnemy";
  g->layer = layers.marker;
  auto* rb = g->AddComponent<Rigidbody>();
  rb->isKinematic = true;
  rb->useGravity = false;
  auto* box = g->AddComponent<BoxCollider>();
  // A trigger reports contact without pushing; the layer table lets it meet the wave check alone.
  box->isTrigger = true;
  box->size = Vector3(0.4f, 1.0f, 0.4f);
  box->center = Vector3(0.0f, 0.5f, 0.0f);
  auto* mr = g->AddComponent<MeshRenderer>();
  mr->mesh = ModelFactory::EnemyMesh(EnemyKind::CheckEnemy);
  mr->castShadows = false;
  g->AddComponent<Enemy>();
  return g;
}

// Level must be 1 to 50. Names are stored from index 0, so level 1 uses Bullet[0]; a level of 0
// would wrap to a huge index.
GameObject* BuildBulletTemplate(World& w, int level, const BulletLook& look, const CombatLayers& layers) {
  GameObject* g = w.CreateGameObject(PoolNames::Bullet[static_cast<size_t>(level - 1)]);
  g->SetActive(false);
  g->tag = "Bullet";
  g->layer = layers.bullet;
  auto* rb = g->AddComponent<Rigidbody>();
  rb->mass = look.mass;
  rb->useGravity = false;
  // Without drag the speed set at firing lasts for the whole flight, however many rebounds follow.
  rb->drag = 0.0f;
  rb->angularDrag = 0.0f;
  // Bullets fly in the horizontal plane of the muzzles; a bounce off a box edge must not lift them.
  rb->constraints = RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionY;
  // A solid sphere that neither turns, falls nor slows down: the physics system sweeps it along each
  // step against the boxes it meets, so it crosses no wall or enemy at any speed, and the look-ahead
  // cast tells an enemy of a killing shot before it arrives.
  auto* sc = g->AddComponent<SphereCollider>();
  // Small models still get a usable collider: a model radius of 0.1 is raised to the default
  // minimum of 0.15.
  sc->radius = std::max(ModelFactory::BulletRadius(level), look.minRadius);
  sc->bounciness = 1.0f;
  sc->friction = 0.0f;
  sc->bounceCombine = PhysicMaterialCombine::Maximum;
  // Friction of zero with Minimum wins over the other surface, so a glancing bounce keeps its
  // speed along the wall.
  sc->frictionCombine = PhysicMaterialCombine::Minimum;
  auto* mr = g->AddComponent<MeshRenderer>();
  mr->mesh = ModelFactory::BulletMesh(level);
  mr->castShadows = false;
  mr->receiveShadows = false;
  auto* tr = g->AddComponent<TrailRenderer>();
  // The trail takes the base colour of the tower of the same level and fades from 0.9 alpha to
  // zero.
  const Color c = ModelFactory::TowerBaseColor(level);
  tr->time = look.trailTime;
  tr->startWidth = look.trailWidth;
  tr->endWidth = 0.0f;
  tr->startColor = Color(c.x, c.y, c.z, 0.9f);
  tr->endColor = Color(c.x, c.y, c.z, 0.0f);
  auto* b = g->AddComponent<Bullet>();
  b->trail.push_back(tr);
  return g;
}

// The moving root carries collider, trail and MoneyMove, while the coin is a child. MoneyMove gets
// coin and trail separately, so the coin can be hidden while the trail is still fading.
GameObject* BuildMoneyTemplate(World& w, const MoneyLook& look, const CombatLayers& layers) {
  GameObject* g = w.CreateGameObject(PoolNames::MoneyMove);
  g->SetActive(false);
  g->layer = layers.money;
  auto* rb = g->AddComponent<Rigidbody>();
  rb->isKinematic = true;
  rb->useGravity = false;
  auto* box = g->AddComponent<BoxCollider>();
  box->isTrigger = true;
  // This box is centred on the root, not on the coin, which is drawn 0.45 higher.
  box->size = look.dropBox;
  auto* tr = g->AddComponent<TrailRenderer>();
  tr->time = 0.35f;
  tr->startWidth = 0.35f;
  tr->endWidth = 0.0f;
  tr->startColor = look.trailColor;
  tr->endColor = Color(look.trailColor.x, look.trailColor.y, look.trailColor.z, 0.0f);
  GameObject* coin = w.CreateGameObject("Box", g->transform());
  coin->transform()->SetLocalPosition(Vector3(0.0f, 0.45f, 0.0f));
  auto* mr = coin->AddComponent<MeshRenderer>();
  mr->mesh = ModelFactory::MoneyDropMesh();
  mr->castShadows = false;
  auto* mm = g->AddComponent<MoneyMove>();
  mm->trail = tr;
  mm->objBox = coin;
  return g;
}

// Starts from the common burst and then replaces its sphere with a cone, so the shape settings
// must follow AddBurst. The return component is added last, once the coin and its sink are in
// place.
GameObject* BuildGetMoneyTemplate(World& w) {
  GameObject* g = w.CreateGameObject(PoolNames::GetMoneyEFX);
  g->SetActive(false);
  BurstLook l;
  l.color = Color(1.0f, 0.86f, 0.3f, 1.0f);
  l.count = 10;
  l.lifetime = 0.45f;
  l.speed = 3.5f;
  l.size = 0.4f;
  l.shape = ParticleShape::Star;
  l.playOnAwake = false;
  auto* ps = AddBurst(g, l);
  // Sprays away from the collector side it came in by: the cone points along the effect's +z.
  ps->shape.shapeType = ParticleSystemShapeType::Cone;
  ps->shape.angle = 35.0f;
  ps->shape.radius = 0.2f;
  auto* fx = g->AddComponent<GetMoneyEFX>();
  fx->ps = ps;
  // The drop's coin is seen to fall into the collector's bowl.
  GameObject* coin = w.CreateGameObject("Coin", g->transform());
  coin->transform()->SetLocalPosition(Vector3(0.0f, 0.45f, 0.0f));
  auto* mr = coin->AddComponent<MeshRenderer>();
  mr->mesh = ModelFactory::MoneyDropMesh();
  mr->castShadows = false;
  g->AddComponent<CollectorSink>()->tranCoin = coin->transform();
  AddEffectReturn(g);
  return g;
}

// Has no particleMultipleClear, unlike the plain bursts. FiveMoneyDestoryEFX sits on the root
// instead and is given the text and its moving time.
GameObject* BuildFiveMoneyEffectTemplate(World& w, const MoneyLook& look) {
  GameObject* g = w.CreateGameObject(PoolNames::FiveMoneyEnemyDestoryEFX);
  g->SetActive(false);
  BurstLook l;
  l.color = look.fiveColor;
  l.count = 24;
  l.lifetime = 0.7f;
  l.speed = 6.0f;
  l.size = 0.5f;
  l.shape = ParticleShape::Star;
  l.playOnAwake = false;
  AddBurst(g, l);
  GameObject* textObj = w.CreateGameObject("Text", g->transform());
  textObj->transform()->SetLocalPosition(Vector3(0.0f, 2.0f, 0.0f));
  auto* text = textObj->AddComponent<TextMesh>();
  text->text = "x5";
  text->characterSize = 1.4f;
  text->color = look.fiveColor;
  // Hidden in the template, so activating the effect's root does not show the text by itself.
  textObj->SetActive(false);
  auto* fx = g->AddComponent<FiveMoneyDestoryEFX>();
  fx->tran3dText = textObj->transform();
  fx->fMoveTime = look.fiveTextTime;
  return g;
}

// Finds the shared pool or creates it, so this code works whether or not another scene builder
// came first.
Pool& ThePool() {
  if (Pool* p = Pools::Find(PoolNames::POOL)) return *p;
  return Pools::Create(PoolNames::POOL);
}

// The first registration of a name wins. A repeated call changes nothing, not even the preload
// count, which makes registering the templates twice harmless; it also means new looks do not
// replace a template already there.
void Register(Pool& pool, const std::string& name, Pool::Builder builder, int preload) {
  if (!pool.HasTemplate(name)) pool.RegisterTemplate(name, std::move(builder), preload);
}

// --- scene helpers -----------------------------------------------------------------------------------

GameObject* MakeVolume(World& world, Transform* parent, const std::string& name, int layer, const Vector3& center,
                       const Vector3& size, bool trigger) {
  GameObject* g = world.CreateGameObject(name, parent);
  g->layer = layer;
  // The position above is in world coordinates even under a parent, so callers pass world centres.
  // The box keeps its own centre at zero and therefore surrounds that point evenly.
  g->transform()->SetPosition(center);
  auto* box = g->AddComponent<BoxCollider>();
  box->size = size;
  box->isTrigger = trigger;
  return g;
}

// Zero fails too. It is called ahead of the code that uses the size, so the error names the key at
// fault.
void CheckPositive(const SceneNode& node, const std::string& key) {
  const Vector3 v = node.Vec3(key);
  if (v.x <= 0.0f || v.y <= 0.0f || v.z <= 0.0f) node[key].Fail("every edge must be positive");
}

}  // namespace

// Runs twice while the scene is built, once through RegisterCombatTemplates and once directly.
// Both runs cut and reopen the same pairs, so the contact table ends up the same.
CombatLayers RegisterCombatLayers() {
  CombatLayers l{};
  l.enemy = LayerMask::Register("Enemy");
  l.bigEnemy = LayerMask::Register("BigEnemy");
  l.growEnemy = LayerMask::Register("GrowEnemy");
  l.bullet = LayerMask::Register("Bullet");
  l.marker = LayerMask::Register("Marker");
  l.money = LayerMask::Register("Money");
  l.wall = LayerMask::Register("Wall");
  l.laneEnd = LayerMask::Register("LaneEnd");
  l.waveCheck = LayerMask::Register("WaveCheck");
  l.collector = LayerMask::Register("Collector");
  const int mine[] = {l.enemy, l.bigEnemy, l.growEnemy, l.bullet,    l.marker,
                      l.money, l.wall,     l.laneEnd,   l.waveCheck, l.collector};
  for (int m : mine) {
    // A negative number stands for a layer that could not be had; it is skipped here and in the
    // pairs below.
    if (m < 0) continue;
    // First cuts these layers off from all layers, their own included, and then reopens the few
    // pairs needed. In the opposite order the cut would undo the pairs.
    for (int other = 0; other < LayerMask::kLayerCount; ++other) Physics::IgnoreLayerCollision(m, other, true);
  }
  auto touch = [](int a, int b) {
    if (a >= 0 && b >= 0) Physics::IgnoreLayerCollision(a, b, false);
  };
  // Three enemy layers with two partners each give six pairs, and the lines after the loop add
  // three more. Enemies do not meet each other, nor do bullets.
  for (int e : {l.enemy, l.bigEnemy, l.growEnemy}) {
    touch(l.bullet, e);
    touch(e, l.laneEnd);
  }
  // This pair serves two purposes: the side walls that rebound bullets and the removal volumes,
  // which are on the wall layer as well.
  touch(l.bullet, l.wall);
  touch(l.marker, l.waveCheck);
  touch(l.money, l.collector);
  return l;
}

// Works without a built field, since nothing is placed in the world directly; each builder is
// given a world when the pool calls it. Calling it again leaves existing templates alone.
void RegisterCombatTemplates(World& world, const SceneData& data) {
  (void)world;
  const CombatLayers layers = RegisterCombatLayers();
  const Looks looks = ReadLooks(data);
  Pool& pool = ThePool();

  // The builders capture their row, look and layers by value because the pool may run them after
  // this function has returned. A reference to these locals would dangle.
  for (const KindInfo& info : kKinds) {
    const int preload = info.kind == Kind::Enemy ? looks.preload.enemy : looks.preload.special;
    const EnemyLook look = looks.enemy;
    Register(
        pool, *info.poolName, [info, look, layers](World& w) { return BuildEnemyTemplate(w, info, look, layers); },
        preload);
  }
  Register(
      pool, PoolNames::CheckEnemy, [layers](World& w) { return BuildMarkerTemplate(w, layers); }, looks.preload.marker);
  for (int level = 1; level <= 50; ++level) {
    const BulletLook look = looks.bullet;
    // The preload counts for each level: a bulletsPerLevel of 4 asks for 50 x 4 = 200 bullets in
    // all.
    Register(
        pool, PoolNames::Bullet[static_cast<size_t>(level - 1)],
        [level, look, layers](World& w) { return BuildBulletTemplate(w, level, look, layers); },
        looks.preload.bulletsPerLevel);
  }
  // A static shared by all towers. It is set on each call, even when the templates exist already
  // and their registration is skipped.
  Tower::nBulletsInFlightPerTower = looks.preload.bulletsPerTower;
  const MoneyLook money = looks.money;
  Register(
      pool, PoolNames::MoneyMove, [money, layers](World& w) { return BuildMoneyTemplate(w, money, layers); },
      looks.preload.money);
  Register(
      pool, PoolNames::GetMoneyEFX, [](World& w) { return BuildGetMoneyTemplate(w); }, looks.preload.effects);
  Register(
      pool, PoolNames::FiveMoneyEnemyDestoryEFX, [money](World& w) { return BuildFiveMoneyEffectTemplate(w, money); },
      2);

  // The outer function is used only within this call and may capture by reference; the builder
  // inside outlives it and copies name and look.
  auto burst = [&](const std::string& name, const BurstLook& l, int preload) {
    Register(
        pool, name, [name, l](World& w) { return BuildBurstTemplate(w, name, l); }, preload);
  };
  // Small and brief, because hits are frequent: six sparks that are gone within 0.22 seconds.
  BurstLook hit;
  hit.color = Color(1.0f, 0.95f, 0.7f, 1.0f);
  hit.count = 6;
  hit.lifetime = 0.22f;
  hit.speed = 5.0f;
  hit.size = 0.25f;
  hit.radius = 0.05f;
  hit.shape = ParticleShape::Spark;
  burst(PoolNames::EfxHitBox, hit, looks.preload.hitEffects);

  // Falling squares in the enemy's own colour, blended and not added, so that they stay visible
  // over the light ground. Only count, size and speed vary by kind.
  auto death = [](EnemyKind kind, int count, float size, float speed) {
    BurstLook l;
    l.color = ModelFactory::EnemyColor(kind);
    l.additive = false;
    l.count = count;
    l.lifetime = 0.6f;
    l.speed = speed;
    l.size = size;
    l.radius = 0.5f;
    l.gravity = 0.6f;
    l.shape = ParticleShape::Square;
    return l;
  };
  burst(PoolNames::EnemyDestoryEFX, death(EnemyKind::Enemy, 16, 0.45f, 6.0f), looks.preload.deathEffects);
  burst(PoolNames::BigEnemyDestoryEFX, death(EnemyKind::BigEnemy, 32, 0.8f, 9.0f), 2);
  burst(PoolNames::CoinEnemyDestoryEFX, death(EnemyKind::CoinEnemy, 20, 0.5f, 7.0f), 2);
  burst(PoolNames::EFXTowerBox2, death(EnemyKind::TowerBox2, 20, 0.5f, 7.0f), 2);
  burst(PoolNames::EFXTowerBox4, death(EnemyKind::TowerBox4, 28, 0.6f, 8.0f), 2);
  burst(PoolNames::EFXGrowUpEnemyDestory, death(EnemyKind::GrowUpEnemy, 24, 0.55f, 7.0f), 2);
}

namespace {

/// Where the lanes lie along z: the enemies' spawn points at spawnZ, the lane strips from stripZ.
struct LaneSpots {
  // Entry i belongs to lane i, in the order of the "x" list; the spawner receives the list in this
  // order.
  std::vector<Transform*> spawns;
  float spawnZ = 0.0f;
  float stripZ = 0.0f;
};

/// The eight lane strips and the spawn point at the far end of each.
LaneSpots BuildLanes(World& world, Transform* rootT, const SceneNode& lanes) {
  const SceneNode laneX = lanes["x"];
  // The loop below reads exactly eight entries, so the count is checked before any of them is
  // used.
  if (laneX.size() != 8) laneX.Fail("expected 8 lane positions, found " + std::to_string(laneX.size()));
  LaneSpots spots;
  // The minimum of 15 puts the spawn points beyond z 10, where walks end, so there is a stretch to
  // walk.
  spots.spawnZ = lanes.Float("spawnZ", 15.0f, 200.0f);
  spots.stripZ = lanes.Float("stripStartZ", -50.0f, 100.0f);
  for (size_t i = 0; i < 8; ++i) {
    const float x = laneX[i].Float();
    GameObject* strip = world.CreateGameObject("Lane" + std::to_string(i), rootT);
    strip->transform()->SetPosition(Vector3(x, 0.0f, spots.stripZ));
    auto* stripMr = strip->AddComponent<MeshRenderer>();
    stripMr->mesh = ModelFactory::LaneMesh();
    ModelFactory::PaintLaneMarkings(stripMr->material);
    stripMr->castShadows = false;  // flat on the ground: its shadow would fall under itself
    GameObject* sp = world.CreateGameObject("CreatePos" + std::to_string(i), rootT);
    sp->transform()->SetPosition(Vector3(x, 0.0f, spots.spawnZ));
    spots.spawns.push_back(sp->transform());
  }
  return spots;
}

/// The two side walls bullets rebound from; returns their distance from the middle.
float BuildWalls(World& world, Transform* rootT, const SceneNode& walls, const CombatLayers& layers) {
  const float wallX = walls.Float("x", 1.0f, 50.0f);
  const float thick = walls.Float("colliderThickness", 0.1f, 20.0f);
  const float wallH = walls.Float("colliderHeight", 0.5f, 50.0f);
  const float wz0 = walls.Float("colliderStartZ", -100.0f, 200.0f);
  const float wz1 = walls.Float("colliderEndZ", -100.0f, 200.0f);
  // Equal values are refused too, because the difference becomes the collider's depth.
  if (wz1 <= wz0) walls["colliderEndZ"].Fail("must be greater than colliderStartZ");
  // Half the mesh's width, taken from its upper bound; this counts on the mesh being centred in x.
  const float meshHalf = ModelFactory::WallMesh()->boundsMax.x;
  for (int side : {-1, 1}) {
    GameObject* wall = world.CreateGameObject(side < 0 ? "WallLeft" : "WallRight", rootT);
    wall->tag = "ReboundWall";
    wall->layer = layers.wall;
    // The collider's inner face is the visible wall's inner face; it grows outwards.
    const float inner = wallX - meshHalf;
    // Example: with x 10, half width 0.5 and thickness 2, the inner face is at 9.5, the centre at
    // 10.5 and the outer face at 11.5. More thickness therefore does not narrow the field.
    wall->transform()->SetPosition(Vector3(side * (inner + thick * 0.5f), 0.0f, (wz0 + wz1) * 0.5f));
    auto* box = wall->AddComponent<BoxCollider>();
    box->size = Vector3(thick, wallH, wz1 - wz0);
    box->center = Vector3(0.0f, wallH * 0.5f, 0.0f);
    box->bounciness = walls.Float("bounciness", 0.0f, 1.0f);
    box->friction = 0.0f;
    box->bounceCombine = PhysicMaterialCombine::Maximum;
    box->frictionCombine = PhysicMaterialCombine::Minimum;
    // A sibling of the collider, not its child, so its height scale and start along z leave the
    // collider unchanged.
    GameObject* look = world.CreateGameObject("Look", rootT);
    look->transform()->SetPosition(Vector3(side * wallX, 0.0f, walls.Float("startZ", -100.0f, 200.0f)));
    look->transform()->SetLocalScale(Vector3(1.0f, walls.Float("meshHeightScale", 0.1f, 10.0f), 1.0f));
    auto* mr = look->AddComponent<MeshRenderer>();
    mr->mesh = ModelFactory::WallMesh();
  }
  // This is the middle of the visible wall, not its inner face, which lies half the mesh's width
  // closer.
  return wallX;
}

/// The wave marker's start, the trigger that sends the next wave and the volume at the end of the
/// lanes; returns the marker's start.
Transform* BuildWaveVolumes(World& world, Transform* rootT, const SceneNode& waves, const SceneNode& end,
                            const CombatLayers& layers) {
  GameObject* markerStart = world.CreateGameObject("CheckEnemyPos", rootT);
  markerStart->transform()->SetPosition(waves.Position("markerStart"));
  CheckPositive(waves, "checkSize");
  const Vector3 checkSize = waves.Size("checkSize");
  const float checkZ = waves.Float("checkZ", 12.0f, 200.0f);
  // The marker comes from higher z towards lower z. Starting at or before the check, it would not
  // cross it from the far side and the next wave would not be sent.
  if (checkZ >= waves.Position("markerStart").z) waves["checkZ"].Fail("must lie before the marker's start");
  // A quarter of the height as centre sinks part of the box into the ground: a height of 4 spans y
  // -1 to 3, so objects at ground level are well inside.
  GameObject* check = MakeVolume(world, rootT, "CreateEnemyCheck", layers.waveCheck,
                                 Vector3(0.0f, checkSize.y * 0.25f, checkZ), checkSize, true);
  check->AddComponent<CreateEnemyCheck>();

  CheckPositive(end, "size");
  const Vector3 endSize = end.Size("size");
  const float endZ = end.Float("centerZ", Enemy::kWalkEndZ, 100.0f);
  // The near face must not reach past the point where walks end. With a depth of 3 a centre at 12
  // gives 10.5 and passes; with a depth of 5 it gives 9.5 and fails.
  if (endZ - endSize.z * 0.5f < Enemy::kWalkEndZ)
    end["centerZ"].Fail("the volume must lie beyond z 10, where walks end");
  GameObject* del =
      MakeVolume(world, rootT, "DelEnemy", layers.laneEnd, Vector3(0.0f, endSize.y * 0.25f, endZ), endSize, true);
  del->AddComponent<DelEnemy>();
  return markerStart->transform();
}

/// The four volumes around the field that take back the bullets that leave it.
void BuildBulletRemoval(World& world, Transform* rootT, const SceneNode& db, const CombatLayers& layers) {
  const float t = db.Float("thickness", 0.5f, 50.0f);
  const float farZ = db.Float("farZ", 0.0f, 500.0f);
  // farZ is the upper limit here, so the depth between the two cannot turn negative.
  const float nearZ = db.Float("nearZ", -500.0f, farZ);
  const float sideX = db.Float("sideX", 1.0f, 200.0f);
  const float h = db.Float("height", 1.0f, 100.0f);
  // Both spans include the thickness at each end, which closes the corners. With sideX 20 and
  // thickness 2 the far volume covers x -22 to 22, and the side volumes fill 20 to 22.
  const float spanX = 2.0f * (sideX + t);
  const float midZ = (farZ + nearZ) * 0.5f;
  const float spanZ = farZ - nearZ + 2.0f * t;
  struct Vol {
    const char* name;
    Vector3 center, size;
  };
  const Vol vols[] = {
      {"DelBulletFar", Vector3(0.0f, 1.0f, farZ + t * 0.5f), Vector3(spanX, h, t)},
      {"DelBulletNear", Vector3(0.0f, 1.0f, nearZ - t * 0.5f), Vector3(spanX, h, t)},
      {"DelBulletLeft", Vector3(-(sideX + t * 0.5f), 1.0f, midZ), Vector3(t, h, spanZ)},
      {"DelBulletRight", Vector3(sideX + t * 0.5f, 1.0f, midZ), Vector3(t, h, spanZ)},
  };
  // They use the wall layer because bullets meet only that and the enemies. Being triggers without
  // the ReboundWall tag, they let a bullet in instead of bouncing it.
  for (const Vol& v : vols)
    MakeVolume(world, rootT, v.name, layers.wall, v.center, v.size, true)->AddComponent<DelBullet>();
}

/// The money collector with a volume on each of its four sides; returns its position.
Vector3 BuildMoneyCollector(World& world, Transform* rootT, const SceneNode& money, const CombatLayers& layers) {
  const Vector3 collectorPos = money.Position("collector");
  GameObject* collector = world.CreateGameObject("MoneyCheck", rootT);
  collector->transform()->SetPosition(collectorPos);
  GameObject* collectorLook = world.CreateGameObject("Look", collector->transform());
  // Cancels the collector's height, so the model stands on the ground while the collecting point
  // may hover above it.
  collectorLook->transform()->SetLocalPosition(Vector3(0.0f, -collectorPos.y, 0.0f));
  collectorLook->AddComponent<MeshRenderer>()->mesh = ModelFactory::CollectorMesh();
  // Publishes the collector's transform only if the manager exists already; otherwise nobody is
  // told of it from here.
  if (PublicObjsManager::_instance) PublicObjsManager::_instance->tranMoneyCheck = collector->transform();
  CheckPositive(money, "volumeSize");
  const float off = money.Float("volumeOffset", 0.0f, 10.0f);
  const Vector3 vs = money.Size("volumeSize");
  struct Side {
    const char* tag;
    Vector3 offset;
  };
  // The tag tells from which side a drop came in. Left and right differ in x, the plain and the
  // "Down" volume in z.
  const Side sides[] = {{"MoneyCheck", Vector3(0.0f, 0.0f, off)},
                        {"MoneyCheckLeft", Vector3(-off, 0.0f, 0.0f)},
                        {"MoneyCheckRight", Vector3(off, 0.0f, 0.0f)},
                        {"MoneyCheckDown", Vector3(0.0f, 0.0f, -off)}};
  for (const Side& s : sides) {
    // The collector's position is added although it is the parent, because MakeVolume places in
    // world coordinates.
    GameObject* v =
        MakeVolume(world, collector->transform(), s.tag, layers.collector, collectorPos + s.offset, vs, true);
    v->tag = s.tag;
  }
  return collectorPos;
}

/// Stars rising over the whole field (x within +-wallX, z from the strips' start to the spawn
/// points) while the five-fold money lasts.
ParticleSystem* AddFiveMoneyField(GameObject* fiveFx, const Color& color, float wallX, const LaneSpots& spots) {
  // Centred between both ends of the lanes: from z -10 to 50 the centre is 20 and the box below is
  // 60 deep.
  fiveFx->transform()->SetPosition(Vector3(0.0f, 0.6f, (spots.stripZ + spots.spawnZ) * 0.5f));
  auto* fivePs = fiveFx->AddComponent<ParticleSystem>();
  fivePs->main.loop = true;
  fivePs->main.playOnAwake = false;
  fivePs->main.duration = 1.0f;
  fivePs->main.startLifetime = MinMaxCurve(0.8f, 1.4f);
  fivePs->main.startSpeed = MinMaxCurve(0.5f, 1.5f);
  fivePs->main.startSize = MinMaxCurve(0.3f, 0.6f);
  fivePs->main.startColor = color;
  // At 60 stars a second living at most 1.4 seconds, about 84 exist at once, so this cap leaves
  // the flow unbroken.
  fivePs->main.maxParticles = 96;
  fivePs->emission.rateOverTime = 60.0f;
  fivePs->shape.shapeType = ParticleSystemShapeType::Box;
  fivePs->shape.boxSize = Vector3(2.0f * wallX, 0.2f, spots.spawnZ - spots.stripZ);
  fivePs->shape.rotation = Vector3(-90.0f, 0.0f, 0.0f);
  fivePs->renderer.shape = ParticleShape::Star;
  fivePs->colorOverLifetime.enabled = true;
  // Stars fade in over the first 30 percent of their life and out over the rest, so none pops up
  // or vanishes abruptly.
  fivePs->colorOverLifetime.color.keys = {
      {0.0f, Color(1.0f, 1.0f, 1.0f, 0.0f)}, {0.3f, Color(1.0f)}, {1.0f, Color(1.0f, 1.0f, 1.0f, 0.0f)}};
  return fivePs;
}

/// The play field's money display (Map): the money label over the collector, the hazard's loss
/// label below it and the five-fold money field.
void BuildMoneyDisplay(World& world, Transform* rootT, const SceneNode& money, const Vector3& collectorPos, float wallX,
                       const LaneSpots& spots) {
  GameObject* mapObj = world.CreateGameObject("Map", rootT);
  // Inactive until Map has its labels, times and particle system; the last line of this function
  // switches it on.
  mapObj->SetActive(false);
  GameObject* moneyLabel = world.CreateGameObject("MoneyText", mapObj->transform());
  moneyLabel->transform()->SetPosition(collectorPos + money.Vec3("labelOffset"));
  auto* moneyText = moneyLabel->AddComponent<TextMesh>();
  moneyText->characterSize = money.Float("labelSize", 0.05f, 10.0f);
  moneyText->color = money.Col("labelColor");
  GameObject* loss = world.CreateGameObject("RandomDelChoose", moneyLabel->transform());
  // Placed relative to the money label, so it follows when labelOffset moves that one.
  loss->transform()->SetLocalPosition(Vector3(0.0f, 0.0f, -0.6f));
  auto* lossText = loss->AddComponent<TextMesh>();
  // Tied to the main label: a labelSize of 1.5 gives 1.2 here.
  lossText->characterSize = moneyText->characterSize * 0.8f;
  lossText->color = money.Col("lossColor");
  GameObject* fiveFx = world.CreateGameObject("FiveMoneyField", mapObj->transform());
  ParticleSystem* fivePs = AddFiveMoneyField(fiveFx, money.Col("fiveMoneyColor"), wallX, spots);
  auto* map = mapObj->AddComponent<Map>();
  map->psFiveMoney = fivePs;
  map->fFiveMoneyTime = money.Float("fFiveMoneyTime", 0.1f, 3600.0f);
  map->fADSMoneyX5Time = money.Float("fADSMoneyX5Time", 0.1f, 3600.0f);
  map->tranRandomDelChoose = loss->transform();
  map->textMoney = moneyText;
  map->textRandomDelChoose = lossText;
  mapObj->SetActive(true);
}

/// The enemy spawner on the lanes' spawn points, with the recorder of the fight's numbers.
void BuildSpawner(World& world, Transform* rootT, const SceneNode& lanes, const SceneNode& waves,
                  const LaneSpots& spots, Transform* markerStart) {
  GameObject* spawner = world.CreateGameObject("EnemyCreater", rootT);
  // The spawner must not become active before it knows its spawn points, speed and marker start,
  // so it is switched on after the last field.
  spawner->SetActive(false);
  auto* creater = spawner->AddComponent<EnemyCreater>();
  creater->tranCreatePos = spots.spawns;
  creater->fEnemyMoveSpeed = lanes.Float("fEnemyMoveSpeed", 0.1f, 100.0f);
  creater->tranCheckEnemyPos = markerStart;
  creater->nCreateBigEnemyLevel = waves.Int("nCreateBigEnemyLevel", 0, 50);
  creater->nCreateGrowEnemyLevel = waves.Int("nCreateGrowEnemyLevel", 0, 50);
  spawner->AddComponent<CombatStatsRecorder>();
  spawner->SetActive(true);
}

}  // namespace

// Needs the "combat" section, though registering the templates alone does not. Errors in the data
// are raised as each part is built, so parts made before a failure remain in the world.
void BuildCombatScene(World& world, const SceneData& data) {
  const SceneNode c = data["combat"];
  // Comes first so that the templates are registered before the spawner is switched on.
  RegisterCombatTemplates(world, data);
  const CombatLayers layers = RegisterCombatLayers();

  GameObject* root = world.CreateGameObject("Combat");
  Transform* rootT = root->transform();
  // The order of the next steps follows their results: the lanes give the spawn points and the
  // field's length, the walls its width, the wave volumes the marker's start and the collector the
  // place of the labels.
  const LaneSpots spots = BuildLanes(world, rootT, c["lanes"]);
  const float wallX = BuildWalls(world, rootT, c["walls"], layers);
  Transform* markerStart = BuildWaveVolumes(world, rootT, c["waves"], c["laneEnd"], layers);
  BuildBulletRemoval(world, rootT, c["delBullet"], layers);
  const Vector3 collectorPos = BuildMoneyCollector(world, rootT, c["money"], layers);
  BuildMoneyDisplay(world, rootT, c["money"], collectorPos, wallX, spots);
  // Built after the volumes that its enemies and markers will run into, so the field is complete
  // when it becomes active.
  BuildSpawner(world, rootT, c["lanes"], c["waves"], spots, markerStart);

  // The boxes and the five-fold money reach PlayUI: it is made here when no screen has made it.
  if (!PlayUI::_instance) world.CreateGameObject("PlayUI", rootT)->AddComponent<PlayUI>();
}
