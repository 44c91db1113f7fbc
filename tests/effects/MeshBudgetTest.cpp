// Triangle budgets of the meshes drawn many times a frame. Under a software rasteriser the frame is
// bound by per-vertex and per-triangle work on the main thread, so the sizes of these meshes set the
// frame rate at the peak load: about 300 bullets, 150 money drops, 70 enemies and five towers of the
// last level. Each budget is what its part of that frame can afford, not the size a model has today.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/CombatLoad.h"
#include "effects/art/ModelFactory.h"
#include "engine/render.h"
#include "scene/SceneData.h"
#include "support/MeshChecks.h"
#include "support/ScopedSwitch.h"

namespace {

constexpr int kLevels = ModelFactory::kMaxTowerLevel;

// A bullet is a few pixels across at 540x960: 300 of them at 48 triangles are 14,400.
constexpr size_t kBulletTriangles = 48;
// A coin some ten pixels across: 150 of them at 64 are 9,600.
constexpr size_t kMoneyDropTriangles = 64;
// Seventy enemies, nearly all of the ordinary kind, each drawn twice (the shadow pass too): 90 each
// is 12,600. The other kinds walk a few at a time and may carry more detail.
constexpr size_t kEnemyTriangles = 90;
constexpr size_t kRareEnemyTriangles = 160;
// Five towers, drawn twice: 1,000 each is 10,000.
constexpr size_t kTowerTriangles = 1000;
// The whole opaque scene at the peak and mid-game loads, and the shadow pass's share of it.
constexpr long kPeakFrameTriangles = 45000;
constexpr long kPeakShadowTriangles = 16000;
constexpr long kMidFrameTriangles = 18000;

struct Budget {
  std::string what;
  MeshPtr mesh;
  size_t maxTriangles;
};

std::vector<Budget> FrequentMeshes() {
  std::vector<Budget> out;
  for (int level = 1; level <= kLevels; ++level) {
    out.push_back({"bullet " + std::to_string(level), ModelFactory::BulletMesh(level), kBulletTriangles});
    out.push_back({"tower " + std::to_string(level), ModelFactory::TowerMesh(level), kTowerTriangles});
  }
  out.push_back({"ordinary enemy", ModelFactory::EnemyMesh(EnemyKind::Enemy), kEnemyTriangles});
  for (EnemyKind kind :
       {EnemyKind::CoinEnemy, EnemyKind::FiveMoneyEnemy, EnemyKind::TowerBox2, EnemyKind::TowerBox4,
        EnemyKind::BigEnemy, EnemyKind::GrowUpEnemy, EnemyKind::GrowDownEnemy, EnemyKind::CheckEnemy}) {
    out.push_back(
        {"enemy kind " + std::to_string(static_cast<int>(kind)), ModelFactory::EnemyMesh(kind), kRareEnemyTriangles});
  }
  out.push_back({"money drop", ModelFactory::MoneyDropMesh(), kMoneyDropTriangles});
  return out;
}

TEST(MeshBudget, FrequentlyDrawnMeshesStayWithinTheirTriangleBudget) {
  for (const Budget& b : FrequentMeshes()) {
    SCOPED_TRACE(b.what);
    ASSERT_TRUE(b.mesh);
    EXPECT_TRUE(meshcheck::WellFormed(*b.mesh));
    EXPECT_LE(b.mesh->indices.size() / 3, b.maxTriangles);
  }
}

TEST(MeshBudget, VerticesAreSharedWhereFlatShadingAllows) {
  // A vertex may repeat a position only with another normal or colour (a flat face's corner); an
  // exact copy is work the vertex stage does twice for nothing.
  for (const Budget& b : FrequentMeshes()) {
    SCOPED_TRACE(b.what);
    std::set<std::tuple<float, float, float, float, float, float, float, float, float>> seen;
    int copies = 0;
    for (const MeshVertex& v : b.mesh->vertices) {
      const auto key = std::make_tuple(v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z,
                                       v.color.r, v.color.g, v.color.b);
      if (!seen.insert(key).second) ++copies;
    }
    EXPECT_EQ(copies, 0);
    // Every vertex is used by some triangle.
    std::vector<bool> used(b.mesh->vertices.size(), false);
    for (uint32_t i : b.mesh->indices) used[i] = true;
    EXPECT_EQ(std::count(used.begin(), used.end(), false), 0);
  }
}

struct FrameCount {
  long triangles = 0;
  long shadowTriangles = 0;
  std::set<std::string> casters;
};

/// Triangles of the opaque meshes the renderer would draw in one frame of a combat load, after ten
/// seconds of play have filled the field.
FrameCount CountFrame(const CombatLoad::Shape& shape) {
  const testsupport::QuietStderr quiet;
  static const SceneData data = SceneData::Load(FindAssetsDir("/proc/self/exe"));
  CombatLoad game(data, shape, /*visual=*/true, 540, 960);
  for (int i = 0; i < 600; ++i) game.Frame();
  FrameCount c;
  for (const MeshRenderer* r : MeshRenderer::All()) {
    if (!r->mesh || !r->gameObject || r->gameObject->world() != &game.world() || !r->isActiveAndEnabled()) continue;
    if (r->material.color.a < 0.999f) continue;
    const long t = static_cast<long>(r->mesh->indices.size() / 3);
    c.triangles += t;
    if (r->castShadows) {
      c.shadowTriangles += t;
      c.casters.insert(r->mesh->name);
    }
  }
  return c;
}

TEST(MeshBudget, CombatLoadsDrawWithinTheFrameBudget) {
  const FrameCount peak = CountFrame(CombatLoad::Peak());
  EXPECT_LE(peak.triangles, kPeakFrameTriangles);
  EXPECT_LE(peak.shadowTriangles, kPeakShadowTriangles);
  EXPECT_GT(peak.triangles, 0);
  const FrameCount mid = CountFrame(CombatLoad::Mid());
  EXPECT_LE(mid.triangles, kMidFrameTriangles);
  EXPECT_GT(mid.triangles, 0);
}

TEST(MeshBudget, OnlyShadowsThatShowAreCast) {
  // Enemies and towers throw shadows that ground them on the lanes; a bullet or a coin is too small
  // and too fast for one to read, and a lane strip lies flat under its own.
  const FrameCount peak = CountFrame(CombatLoad::Peak());
  EXPECT_TRUE(peak.casters.count(ModelFactory::EnemyMesh(EnemyKind::Enemy)->name));
  EXPECT_TRUE(peak.casters.count(ModelFactory::TowerMesh(kLevels)->name));
  for (const std::string& quiet :
       {ModelFactory::BulletMesh(kLevels)->name, ModelFactory::MoneyDropMesh()->name, ModelFactory::LaneMesh()->name})
    EXPECT_FALSE(peak.casters.count(quiet)) << quiet << " casts a shadow";
}

}  // namespace
