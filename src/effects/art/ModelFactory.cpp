/*
 * Hands out the play field's models as shared pointers, building each mesh on its first request
 * and returning the stored one from then on. Requests by level or enemy kind are first brought
 * into range and then index fixed arrays, while the other models go through a map keyed by name.
 * Both routes share one process-wide cache, which is filled and emptied without a lock, so callers
 * must keep such calls from overlapping between threads. Colours, radii and fixed positions are
 * passed on without touching the cache.
 */
#include "effects/art/ModelFactory.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <string>

#include "effects/art/EnemyModels.h"
#include "effects/art/PropModels.h"
#include "effects/art/TowerModels.h"

namespace {

// Must stay one above the highest EnemyKind value (CheckEnemy = 8): KindIndex turns any kind
// beyond it into kind 0.
constexpr int kEnemyKinds = 9;

// The level arrays have one entry more than the top level, so a level is its own index (50 is the
// last of 51) and entry 0 stays null. The map's std::less<> lets Prop search with a plain C string
// without building a std::string.
struct Cache {
  std::array<MeshPtr, ModelFactory::kMaxTowerLevel + 1> towers;
  std::array<Vector3, ModelFactory::kMaxTowerLevel + 1> muzzles{};
  std::array<MeshPtr, ModelFactory::kMaxTowerLevel + 1> bullets;
  std::array<MeshPtr, kEnemyKinds> enemies;
  std::map<std::string, MeshPtr, std::less<>> props;
};

// Constructed on the first call, so it is ready even when the caller runs during another file's
// static initialisation.
Cache& TheCache() {
  static Cache cache;
  return cache;
}

// Levels 0 and -3 become 1, and 73 becomes 50.
int ClampLevel(int level) { return std::clamp(level, 1, ModelFactory::kMaxTowerLevel); }

int KindIndex(EnemyKind kind) {
  const int i = static_cast<int>(kind);
  return (i >= 0 && i < kEnemyKinds) ? i : 0;
}

// The key alone decides what is returned: on a hit `build` is not called, so two models under one
// key would both yield whichever was built first. `build` is a plain function pointer, so a lambda
// passed here cannot capture anything.
MeshPtr Prop(const char* key, Mesh (*build)()) {
  auto& props = TheCache().props;
  auto it = props.find(key);
  if (it != props.end()) return it->second;
  MeshPtr mesh = std::make_shared<const Mesh>(build());
  props.emplace(key, mesh);
  return mesh;
}

// Expects a level already clamped, since it indexes directly. One build yields both mesh and
// muzzle, and the mesh pointer alone marks the pair as present, so it is stored last.
void EnsureTower(int level) {
  Cache& c = TheCache();
  if (c.towers[static_cast<size_t>(level)]) return;
  TowerModels::Result r = TowerModels::BuildTower(level);
  c.muzzles[static_cast<size_t>(level)] = r.muzzle;
  c.towers[static_cast<size_t>(level)] = std::make_shared<const Mesh>(std::move(r.mesh));
}

}  // namespace

MeshPtr ModelFactory::TowerMesh(int level) {
  level = ClampLevel(level);
  EnsureTower(level);
  return TheCache().towers[static_cast<size_t>(level)];
}

Color ModelFactory::TowerBaseColor(int level) { return TowerModels::BaseColor(ClampLevel(level)); }

int ModelFactory::TowerTier(int level) { return TowerModels::Tier(ClampLevel(level)); }

// Builds the whole tower if needed, because the muzzle is known only from that build.
Vector3 ModelFactory::TowerMuzzle(int level) {
  level = ClampLevel(level);
  EnsureTower(level);
  return TheCache().muzzles[static_cast<size_t>(level)];
}

// A tower whose bounds end at y = 2.0 gets its label at 2.3. This too builds the mesh when it is
// not cached yet.
float ModelFactory::TowerLabelHeight(int level) { return TowerMesh(level)->boundsMax.y + 0.3f; }

MeshPtr ModelFactory::BulletMesh(int level) {
  level = ClampLevel(level);
  // A reference into the cache, so the assignment below fills the entry itself.
  MeshPtr& slot = TheCache().bullets[static_cast<size_t>(level)];
  if (!slot) slot = std::make_shared<const Mesh>(TowerModels::BuildBullet(level));
  return slot;
}

float ModelFactory::BulletRadius(int level) { return TowerModels::BulletRadius(ClampLevel(level)); }

MeshPtr ModelFactory::EnemyMesh(EnemyKind kind) {
  const int i = KindIndex(kind);
  MeshPtr& slot = TheCache().enemies[static_cast<size_t>(i)];
  // Builds from the checked index, not from `kind`, so an out-of-range kind shares entry 0 and its
  // model.
  if (!slot) slot = std::make_shared<const Mesh>(EnemyModels::Build(static_cast<EnemyKind>(i)));
  return slot;
}

float ModelFactory::EnemyLabelHeight(EnemyKind kind) {
  return EnemyModels::LabelHeight(static_cast<EnemyKind>(KindIndex(kind)));
}

Color ModelFactory::EnemyColor(EnemyKind kind) {
  return EnemyModels::KindColor(static_cast<EnemyKind>(KindIndex(kind)));
}

MeshPtr ModelFactory::MoneyDropMesh() { return Prop("MoneyDrop", &PropModels::MoneyDrop); }

MeshPtr ModelFactory::TowerBoxMesh(int kind) {
  // Each size needs its own key, as Prop does not see the argument fixed inside the lambda.
  if (kind == 4) return Prop("TowerBox4", [] { return PropModels::TowerBox(4); });
  return Prop("TowerBox2", [] { return PropModels::TowerBox(2); });
}

MeshPtr ModelFactory::SlotMesh() { return Prop("Slot", &PropModels::Slot); }
MeshPtr ModelFactory::BaseMesh() { return Prop("Base", &PropModels::Base); }
float ModelFactory::SlotTopHeight() { return PropModels::kSlotTop; }
float ModelFactory::BaseTopHeight() { return PropModels::kBaseTop; }

MeshPtr ModelFactory::BinMesh() { return Prop("Bin", &PropModels::Bin); }
MeshPtr ModelFactory::BinRotorMesh() { return Prop("BinRotor", &PropModels::BinRotor); }
Vector3 ModelFactory::BinRotorPosition(bool left) {
  return {left ? -PropModels::kBinRotorX : PropModels::kBinRotorX, PropModels::kBinRotorY, 0.0f};
}

MeshPtr ModelFactory::BuyButtonMesh() { return Prop("BuyButton", &PropModels::BuyButton); }
Vector3 ModelFactory::BuyButtonTowerPosition() { return {0.0f, PropModels::kBuyButtonTop, 0.0f}; }
MeshPtr ModelFactory::CollectorMesh() { return Prop("Collector", &PropModels::Collector); }

MeshPtr ModelFactory::GroundMesh() { return Prop("Ground", &PropModels::Ground); }
MeshPtr ModelFactory::LaneMesh() { return Prop("Lane", &PropModels::Lane); }
void ModelFactory::PaintLaneMarkings(Material& material) { PropModels::PaintLaneMarkings(material); }
MeshPtr ModelFactory::WallMesh() { return Prop("Wall", &PropModels::Wall); }
MeshPtr ModelFactory::BarFrameMesh() { return Prop("BarFrame", &PropModels::BarFrame); }
MeshPtr ModelFactory::BarFillMesh() { return Prop("BarFill", &PropModels::BarFill); }
MeshPtr ModelFactory::BarButtonMesh() { return Prop("BarButton", &PropModels::BarButton); }
MeshPtr ModelFactory::MenuButtonMesh() { return Prop("MenuButton", &PropModels::MenuButton); }
MeshPtr ModelFactory::BoxButtonMesh() { return Prop("BoxButton", &PropModels::BoxButton); }

MeshPtr ModelFactory::GateMesh() { return Prop("Gate", &PropModels::Gate); }
MeshPtr ModelFactory::GateCoreMesh() { return Prop("GateCore", &PropModels::GateCore); }
MeshPtr ModelFactory::ArrowMarkerMesh() { return Prop("ArrowMarker", &PropModels::ArrowMarker); }

MeshPtr ModelFactory::RingMesh() { return Prop("Ring", &PropModels::Ring); }
MeshPtr ModelFactory::SparkMesh() { return Prop("Spark", &PropModels::Spark); }
MeshPtr ModelFactory::BeamMesh() { return Prop("Beam", &PropModels::Beam); }
MeshPtr ModelFactory::StarMesh() { return Prop("Star", &PropModels::Star); }
MeshPtr ModelFactory::CubeMesh() { return Prop("Cube", &PropModels::Cube); }
MeshPtr ModelFactory::SphereMesh() { return Prop("Sphere", &PropModels::Sphere); }

// Empty entries are skipped, so TowerMesh(0) followed by TowerMesh(1) adds one, not two.
int ModelFactory::CachedCount() {
  const Cache& c = TheCache();
  int n = static_cast<int>(c.props.size());
  for (const MeshPtr& m : c.towers) n += m ? 1 : 0;
  for (const MeshPtr& m : c.bullets) n += m ? 1 : 0;
  for (const MeshPtr& m : c.enemies) n += m ? 1 : 0;
  return n;
}

// The muzzles may stay: with its tower pointer null, EnsureTower rewrites a level's muzzle before
// TowerMuzzle reads it.
void ModelFactory::ClearCache() {
  Cache& c = TheCache();
  c.towers.fill(nullptr);
  c.bullets.fill(nullptr);
  c.enemies.fill(nullptr);
  c.props.clear();
}
