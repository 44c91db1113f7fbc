/*
 * Checks the models the factory hands out for towers, bullets, enemies and props against the
 * limits of the game's layout: size, triangle count, pivot, facing, colour and label height. Tests
 * ask ModelFactory for a mesh by level, kind or name and then read its vertices, indices and
 * recorded bounds, with no rendering involved. The factory's cache is shared state between the
 * tests: repeated requests return the same mesh, and many tests keep plain references that rely on
 * the cache as owner. The last test empties that cache, so it holds its own pointers to the meshes
 * it still needs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "effects/art/ModelFactory.h"
#include "support/MeshChecks.h"

namespace {

// Levels count from 1, so loops run from 1 to kLevels inclusive and code that indexes a vector by
// level has to subtract one.
constexpr int kLevels = ModelFactory::kMaxTowerLevel;

// Straight-line distance in RGB, with alpha dropped by the conversion to Vector3. Pure red against
// pure green gives the square root of 2, about 1.41, so thresholds such as 0.05 or 0.2 are small
// steps on this scale.
float ColorDistance(const Color& a, const Color& b) { return glm::length(Vector3(a) - Vector3(b)); }

// Compares positions and indices exactly and in order, ignoring colours and names. The same shape
// with its vertices in another order therefore counts as different.
bool SameGeometry(const Mesh& a, const Mesh& b) {
  // The size check has to come first, because the loop below uses a's vertex count to index into
  // b.
  if (a.vertices.size() != b.vertices.size() || a.indices != b.indices) return false;
  for (size_t i = 0; i < a.vertices.size(); ++i)
    if (a.vertices[i].position != b.vertices[i].position) return false;
  return true;
}

TEST(TowerModels, EveryLevelIsWellFormedAndWithinBudget) {
  for (int level = 1; level <= kLevels; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    // The pointer is kept and asserted before it is dereferenced; a failed ASSERT leaves the whole
    // test, so later levels are not tried.
    MeshPtr m = ModelFactory::TowerMesh(level);
    ASSERT_TRUE(m);
    EXPECT_TRUE(meshcheck::WellFormed(*m));
    EXPECT_LE(m->indices.size() / 3, 1500u);
    // Triangles wound inwards contribute negative volume, so a part turned inside out pulls the
    // sum down even when the mesh is otherwise well formed.
    EXPECT_GT(meshcheck::SignedVolume(*m), 0.2) << "parts facing inwards";
  }
}

TEST(TowerModels, EveryLevelFitsItsFootprintAndHeight) {
  const float half = ModelFactory::kTowerHalfFootprint;
  for (int level = 1; level <= kLevels; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    // The MeshPtr returned here is a temporary, so the reference stays valid only while the cache
    // owns the mesh. Do not call ClearCache between taking such a reference and its last use.
    const Mesh& m = *ModelFactory::TowerMesh(level);
    EXPECT_GE(m.boundsMin.x, -half);
    EXPECT_LE(m.boundsMax.x, half);
    EXPECT_GE(m.boundsMin.z, -half);
    EXPECT_LE(m.boundsMax.z, half);
    EXPECT_NEAR(m.boundsMin.y, 0.0f, 1e-4f) << "the pivot stands on the floor";
    EXPECT_GE(m.boundsMax.y, ModelFactory::kTowerMinHeight);
    EXPECT_LE(m.boundsMax.y, ModelFactory::kTowerMaxHeight);
    // The recorded bounds are the vertices' own.
    Mesh copy = m;
    // Recalculated on a copy, since m is const and is the very mesh the cache hands to other
    // callers.
    copy.RecalculateBounds();
    EXPECT_EQ(copy.boundsMin, m.boundsMin);
    EXPECT_EQ(copy.boundsMax, m.boundsMax);
  }
}

TEST(TowerModels, MuzzleSitsAtTheFrontOfTheModel) {
  for (int level = 1; level <= kLevels; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const Mesh& m = *ModelFactory::TowerMesh(level);
    const Vector3 muzzle = ModelFactory::TowerMuzzle(level);
    EXPECT_GT(muzzle.z, 0.5f);
    EXPECT_LE(muzzle.z, ModelFactory::kTowerHalfFootprint);
    EXPECT_NEAR(muzzle.x, 0.0f, 1e-5f) << "bullets leave along the tower's axis";
    EXPECT_GT(muzzle.y, 0.3f);
    EXPECT_LT(muzzle.y, m.boundsMax.y);
    // Nothing at the muzzle's height reaches past it: the bullet appears at the tip, not inside.
    for (const MeshVertex& v : m.vertices) {
      // Only vertices within 0.25 of the muzzle's height count. For a muzzle at y 0.8 and z 0.9,
      // those between y 0.55 and 1.05 must stay at or below z 0.95, while a part higher up may
      // reach further forward.
      if (std::fabs(v.position.y - muzzle.y) < 0.25f) {
        ASSERT_LE(v.position.z, muzzle.z + 0.05f);
      }
    }
  }
}

// Compares each pair once, 1225 pairs for 50 levels. A pair passes when either colour or shape
// differs, so a shape may be reused in another colour.
TEST(TowerModels, AllFiftyDiffer) {
  std::vector<MeshPtr> meshes;
  for (int level = 1; level <= kLevels; ++level) meshes.push_back(ModelFactory::TowerMesh(level));
  for (int i = 0; i < kLevels; ++i) {
    for (int j = i + 1; j < kLevels; ++j) {
      const bool colourDiffers =
          ColorDistance(ModelFactory::TowerBaseColor(i + 1), ModelFactory::TowerBaseColor(j + 1)) > 0.05f;
      const bool shapeDiffers = !SameGeometry(*meshes[static_cast<size_t>(i)], *meshes[static_cast<size_t>(j)]);
      EXPECT_TRUE(colourDiffers || shapeDiffers) << "levels " << i + 1 << " and " << j + 1 << " look the same";
    }
  }
}

// The 0.08 asked of neighbours is stricter than the 0.05 in the pairwise test above, so adjacent
// levels must be told apart by colour alone.
TEST(TowerModels, NeighbouringLevelsDifferInColourAndDetailGrowsWithinATier) {
  for (int level = 2; level <= kLevels; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    EXPECT_GT(ColorDistance(ModelFactory::TowerBaseColor(level - 1), ModelFactory::TowerBaseColor(level)), 0.08f);
    // Growth in index count is only required inside a tier. From level 9 to 10 the tier changes
    // from 0 to 1 and the check is skipped, so a new tier may start with a simpler model.
    if (ModelFactory::TowerTier(level) == ModelFactory::TowerTier(level - 1)) {
      EXPECT_GT(ModelFactory::TowerMesh(level)->indices.size(), ModelFactory::TowerMesh(level - 1)->indices.size());
    }
  }
}

TEST(TowerModels, TiersChangeEveryTenLevels) {
  // Each boundary is pinned from both sides. The values follow level / 10 in whole numbers except
  // at 50, which would give 5 but has to stay in the last tier, 4.
  const std::vector<std::pair<int, int>> cases = {{1, 0},  {9, 0},  {10, 1}, {19, 1}, {20, 2}, {29, 2},
                                                  {30, 3}, {39, 3}, {40, 4}, {49, 4}, {50, 4}};
  for (auto [level, tier] : cases) EXPECT_EQ(ModelFactory::TowerTier(level), tier) << "level " << level;
}

TEST(TowerModels, LabelClearsTheModel) {
  for (int level = 1; level <= kLevels; ++level) {
    const float top = ModelFactory::TowerMesh(level)->boundsMax.y;
    EXPECT_GT(ModelFactory::TowerLabelHeight(level), top) << "level " << level;
    EXPECT_LT(ModelFactory::TowerLabelHeight(level), top + 1.0f) << "level " << level;
  }
}

// Comparing MeshPtr values compares identity: a clamped level must share the mesh of the nearest
// valid level, not merely get an equal copy.
TEST(TowerModels, OutOfRangeLevelsClampInsteadOfFailing) {
  EXPECT_EQ(ModelFactory::TowerMesh(0), ModelFactory::TowerMesh(1));
  EXPECT_EQ(ModelFactory::TowerMesh(-7), ModelFactory::TowerMesh(1));
  EXPECT_EQ(ModelFactory::TowerMesh(51), ModelFactory::TowerMesh(50));
  EXPECT_EQ(ModelFactory::BulletMesh(1000), ModelFactory::BulletMesh(50));
  EXPECT_EQ(ModelFactory::TowerBaseColor(0), ModelFactory::TowerBaseColor(1));
}

TEST(BulletModels, EveryLevelIsSmallWellFormedAndColouredAfterItsTower) {
  for (int level = 1; level <= kLevels; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const Mesh& m = *ModelFactory::BulletMesh(level);
    EXPECT_TRUE(meshcheck::WellFormed(m));
    const float r = ModelFactory::BulletRadius(level);
    EXPECT_GT(r, 0.1f);
    EXPECT_LT(r, 0.35f);
    const Vector3 extent = m.boundsMax - m.boundsMin;
    EXPECT_LT(std::max({extent.x, extent.y, extent.z}), 1.0f);
    // The sum of the two corners is twice the centre, so this limit lets the centre lie up to 0.15
    // from the pivot.
    EXPECT_LT(glm::length(m.boundsMax + m.boundsMin), 0.3f) << "centred on its pivot";
  }
  // Bullets of neighbouring levels take their towers' different hues.
  for (int level = 2; level <= kLevels; ++level) {
    const Mesh& a = *ModelFactory::BulletMesh(level - 1);
    const Mesh& b = *ModelFactory::BulletMesh(level);
    // Fails only when both the colour and the geometry match. The first vertex's colour stands for
    // the whole bullet.
    EXPECT_FALSE(a.vertices.front().color == b.vertices.front().color && SameGeometry(a, b)) << "level " << level;
  }
}

// The name labels failures and is also the exact mesh name expected from the factory, which for
// the tower boxes differs from the enumerator.
struct EnemyCase {
  EnemyKind kind;
  const char* name;
};
// A new enemy kind is tested only once it is added here. CheckEnemy is left to the prop table as
// the wave marker, because the minimum width asked of enemies is not meant for it.
const EnemyCase kEnemies[] = {
    {EnemyKind::Enemy, "Enemy"},
    {EnemyKind::CoinEnemy, "CoinEnemy"},
    {EnemyKind::FiveMoneyEnemy, "FiveMoneyEnemy"},
    {EnemyKind::BigEnemy, "BigEnemy"},
    {EnemyKind::GrowUpEnemy, "GrowUpEnemy"},
    {EnemyKind::GrowDownEnemy, "GrowDownEnemy"},
    {EnemyKind::TowerBox2, "EnemyTowerBox2"},
    {EnemyKind::TowerBox4, "EnemyTowerBox4"},
};

TEST(EnemyModels, EveryKindIsWellFormedAndFitsItsLane) {
  for (const EnemyCase& c : kEnemies) {
    SCOPED_TRACE(c.name);
    const Mesh& m = *ModelFactory::EnemyMesh(c.kind);
    EXPECT_TRUE(meshcheck::WellFormed(m));
    EXPECT_GT(meshcheck::SignedVolume(m), 0.05);
    EXPECT_EQ(m.name, c.name);
    const float width = m.boundsMax.x - m.boundsMin.x;
    EXPECT_GE(width, 1.1f);
    EXPECT_LE(width, c.kind == EnemyKind::BigEnemy ? 1.9f : 1.6f) << "a lane is 2 wide";
    EXPECT_LE(m.boundsMax.z - m.boundsMin.z, 1.6f);
    if (c.kind == EnemyKind::BigEnemy) {
      // For a centred body boundsMax.x is half the width, so 2.5 times that means 1.25 times the
      // ordinary enemy's width. If that enemy is 1.2 wide, the big one must exceed 0.6 * 2.5 =
      // 1.5.
      EXPECT_GT(width, ModelFactory::EnemyMesh(EnemyKind::Enemy)->boundsMax.x * 2.5f);
    }
    EXPECT_NEAR(m.boundsMin.y, 0.0f, 1e-4f);
    EXPECT_GT(ModelFactory::EnemyLabelHeight(c.kind), m.boundsMax.y);
    EXPECT_LE(m.indices.size() / 3, 1500u);
  }
}

// Stricter than the tower comparison: each pair of kinds must differ in colour and in shape, not
// just in one of them.
TEST(EnemyModels, KindsReadApartByColourAndShape) {
  for (size_t i = 0; i < std::size(kEnemies); ++i) {
    for (size_t j = i + 1; j < std::size(kEnemies); ++j) {
      EXPECT_GT(ColorDistance(ModelFactory::EnemyColor(kEnemies[i].kind), ModelFactory::EnemyColor(kEnemies[j].kind)),
                0.2f)
          << kEnemies[i].name << " / " << kEnemies[j].name;
      EXPECT_FALSE(
          SameGeometry(*ModelFactory::EnemyMesh(kEnemies[i].kind), *ModelFactory::EnemyMesh(kEnemies[j].kind)));
    }
  }
}

TEST(EnemyModels, FacesLookTowardsTheCamera) {
  // Enemies walk towards -z with zero rotation: their eyes (white boxes) sit on the -z side.
  for (EnemyKind kind : {EnemyKind::Enemy, EnemyKind::BigEnemy, EnemyKind::CoinEnemy}) {
    const Mesh& m = *ModelFactory::EnemyMesh(kind);
    float whiteZ = 0.0f;
    int whites = 0;
    // White is matched exactly, alpha included, so an eye colour even slightly off white would not
    // be counted.
    for (const MeshVertex& v : m.vertices)
      if (v.color == Color(1.0f)) {
        whiteZ += v.position.z;
        ++whites;
      }
    // Also guards the division below, which would otherwise be by zero for a model without white
    // vertices.
    ASSERT_GT(whites, 0);
    EXPECT_LT(whiteZ / static_cast<float>(whites), -0.3f);
  }
}

TEST(EnemyModels, GrowingBodiesStandOnTheirPivotAtHalfAUnit) {
  for (EnemyKind kind : {EnemyKind::GrowUpEnemy, EnemyKind::GrowDownEnemy}) {
    const Mesh& m = *ModelFactory::EnemyMesh(kind);
    EXPECT_NEAR(m.boundsMin.y, 0.0f, 1e-5f);
    EXPECT_NEAR(m.boundsMax.y, 0.5f, 1e-4f);
    EXPECT_NEAR(ModelFactory::EnemyLabelHeight(kind), m.boundsMax.y + 0.1f, 1e-5f);
  }
}

TEST(EnemyModels, UnknownKindFallsBackToTheOrdinaryEnemy) {
  // Values on both sides of the enumerators are tried, since a fallback that checks only an upper
  // bound would let -1 through.
  EXPECT_EQ(ModelFactory::EnemyMesh(static_cast<EnemyKind>(42)), ModelFactory::EnemyMesh(EnemyKind::Enemy));
  EXPECT_EQ(ModelFactory::EnemyMesh(static_cast<EnemyKind>(-1)), ModelFactory::EnemyMesh(EnemyKind::Enemy));
}

// The getter is a function so that the mesh is fetched when the test runs, not when the table is
// built. That way the table itself keeps no mesh alive.
struct PropCase {
  const char* name;
  std::function<MeshPtr()> get;
  Vector3 maxHalfExtent;  // largest |x|, top y, largest |z| the layout leaves room for
};

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<PropCase>& Props() {
  static const std::vector<PropCase> props = {
      {"wave marker", [] { return ModelFactory::EnemyMesh(EnemyKind::CheckEnemy); }, {0.6f, 1.2f, 0.6f}},
      {"money drop", [] { return ModelFactory::MoneyDropMesh(); }, {0.4f, 0.4f, 0.1f}},
      {"tower box 2", [] { return ModelFactory::TowerBoxMesh(2); }, {0.8f, 1.6f, 0.8f}},
      {"tower box 4", [] { return ModelFactory::TowerBoxMesh(4); }, {0.8f, 1.6f, 0.8f}},
      {"slot", [] { return ModelFactory::SlotMesh(); }, {1.15f, 0.2f, 1.15f}},  // slot step 2.4
      {"base", [] { return ModelFactory::BaseMesh(); }, {1.45f, 0.4f, 1.45f}},  // base spacing 3
      {"bin", [] { return ModelFactory::BinMesh(); }, {1.2f, 1.3f, 1.0f}},
      {"bin rotor", [] { return ModelFactory::BinRotorMesh(); }, {0.4f, 0.4f, 0.8f}},
      {"buy button", [] { return ModelFactory::BuyButtonMesh(); }, {1.1f, 0.5f, 1.1f}},
      {"collector", [] { return ModelFactory::CollectorMesh(); }, {1.2f, 0.5f, 1.2f}},
      {"ground", [] { return ModelFactory::GroundMesh(); }, {30.0f, 0.0f, 76.0f}},
      {"lane", [] { return ModelFactory::LaneMesh(); }, {1.0f, 0.05f, ModelFactory::kLaneLength}},
      {"wall", [] { return ModelFactory::WallMesh(); }, {0.4f, 1.3f, ModelFactory::kLaneLength}},
      {"bar frame", [] { return ModelFactory::BarFrameMesh(); }, {0.45f, 0.4f, ModelFactory::kBarLength + 0.2f}},
      {"bar fill", [] { return ModelFactory::BarFillMesh(); }, {0.45f, 0.4f, ModelFactory::kBarLength}},
      {"bar button", [] { return ModelFactory::BarButtonMesh(); }, {0.7f, 0.5f, 0.7f}},
      {"gate", [] { return ModelFactory::GateMesh(); }, {2.2f, 0.5f, 0.3f}},
      {"gate core", [] { return ModelFactory::GateCoreMesh(); }, {0.6f, 0.6f, 0.6f}},
      {"arrow marker", [] { return ModelFactory::ArrowMarkerMesh(); }, {1.4f, 0.2f, 1.4f}},
      {"ring", [] { return ModelFactory::RingMesh(); }, {1.1f, 0.1f, 1.1f}},
      {"spark", [] { return ModelFactory::SparkMesh(); }, {0.2f, 0.2f, 0.2f}},
      {"beam", [] { return ModelFactory::BeamMesh(); }, {0.1f, 0.1f, 1.0f}},
      {"star", [] { return ModelFactory::StarMesh(); }, {0.5f, 0.5f, 0.1f}},
      {"cube", [] { return ModelFactory::CubeMesh(); }, {0.5f, 0.5f, 0.5f}},
      {"sphere", [] { return ModelFactory::SphereMesh(); }, {0.5f, 0.5f, 0.5f}},
  };
  return props;
}

TEST(PropModels, EveryModelIsWellFormedAndFitsTheLayout) {
  for (const PropCase& p : Props()) {
    SCOPED_TRACE(p.name);
    MeshPtr m = p.get();
    ASSERT_TRUE(m);
    EXPECT_TRUE(meshcheck::WellFormed(*m));
    // Takes the farther reach on either side of the pivot: bounds of -0.4 to 0.3 give 0.4. Models
    // that start at their pivot, such as the lane, therefore need their full length as the limit.
    // For y only the top is compared below, so depth under the pivot is not limited.
    const Vector3 e = glm::max(glm::abs(m->boundsMin), glm::abs(m->boundsMax));
    EXPECT_LE(e.x, p.maxHalfExtent.x + 1e-4f);
    EXPECT_LE(m->boundsMax.y, p.maxHalfExtent.y + 1e-4f);
    EXPECT_LE(e.z, p.maxHalfExtent.z + 1e-4f);
    EXPECT_LE(m->indices.size() / 3, 3000u);
  }
}

TEST(PropModels, PivotsWhereTheirUsersExpectThem) {
  // The fill grows from its pivot: scale z 0..1 must run it from z = 0 to the full bar.
  const Mesh& fill = *ModelFactory::BarFillMesh();
  EXPECT_NEAR(fill.boundsMin.z, 0.0f, 1e-5f);
  EXPECT_NEAR(fill.boundsMax.z, ModelFactory::kBarLength, 1e-4f);
  // Lanes and walls start at their pivot and run the lane length.
  for (MeshPtr m : {ModelFactory::LaneMesh(), ModelFactory::WallMesh()}) {
    EXPECT_NEAR(m->boundsMin.z, 0.0f, 1e-4f);
    EXPECT_NEAR(m->boundsMax.z, ModelFactory::kLaneLength, 1e-4f);
  }
  // Rotors turn about their own z axis: centred on it.
  const Mesh& rotor = *ModelFactory::BinRotorMesh();
  // Minimum plus maximum is twice the centre, so the tolerance of 0.05 allows the rotor to sit
  // 0.025 off its axis.
  EXPECT_NEAR(rotor.boundsMin.x + rotor.boundsMax.x, 0.0f, 0.05f);
  EXPECT_NEAR(rotor.boundsMin.y + rotor.boundsMax.y, 0.0f, 0.05f);
  // Gate leaves hinge at the pivot and reach along +x.
  const Mesh& gate = *ModelFactory::GateMesh();
  EXPECT_GT(gate.boundsMax.x, 1.5f);
  EXPECT_GT(gate.boundsMin.x, -0.3f);
  // Rotors sit inside the bin, one each side.
  const Mesh& bin = *ModelFactory::BinMesh();
  for (bool left : {true, false}) {
    const Vector3 p = ModelFactory::BinRotorPosition(left);
    EXPECT_EQ(p.x < 0.0f, left);
    // Takes 0.35 as the rotor's reach to each side: a rotor at x -0.5 needs the bin to extend
    // beyond -0.85.
    EXPECT_GT(p.x - 0.35f, bin.boundsMin.x);
    EXPECT_LT(p.x + 0.35f, bin.boundsMax.x);
  }
  // Standing heights match the tops of the pads.
  EXPECT_NEAR(ModelFactory::SlotMesh()->boundsMax.y, ModelFactory::SlotTopHeight(), 1e-5f);
  EXPECT_NEAR(ModelFactory::BaseMesh()->boundsMax.y, ModelFactory::BaseTopHeight(), 0.05f);
}

TEST(PropModels, BoxKindsDiffer) {
  EXPECT_NE(ModelFactory::TowerBoxMesh(2), ModelFactory::TowerBoxMesh(4));
  // An unknown box count falls back to the box for 2 and must return the same cached mesh.
  EXPECT_EQ(ModelFactory::TowerBoxMesh(7), ModelFactory::TowerBoxMesh(2));
  EXPECT_GT(ModelFactory::TowerBoxMesh(4)->boundsMax.y, ModelFactory::TowerBoxMesh(2)->boundsMax.y);
}

TEST(ModelCache, ReturnsTheSameMeshUntilCleared) {
  MeshPtr tower = ModelFactory::TowerMesh(17);
  MeshPtr enemy = ModelFactory::EnemyMesh(EnemyKind::BigEnemy);
  MeshPtr slot = ModelFactory::SlotMesh();
  EXPECT_EQ(ModelFactory::TowerMesh(17), tower);
  EXPECT_EQ(ModelFactory::EnemyMesh(EnemyKind::BigEnemy), enemy);
  EXPECT_EQ(ModelFactory::SlotMesh(), slot);
  EXPECT_NE(ModelFactory::TowerMesh(18), tower);
  // A lower bound, because earlier tests in the same process may have filled the cache. The four
  // certain entries are tower 17, the big enemy, the slot and tower 18, which the line above
  // requested.
  EXPECT_GE(ModelFactory::CachedCount(), 4);

  ModelFactory::ClearCache();
  EXPECT_EQ(ModelFactory::CachedCount(), 0);
  MeshPtr again = ModelFactory::TowerMesh(17);
  // This comparison is meaningful because tower still owns the old mesh: its address cannot be
  // reused for the new one.
  EXPECT_NE(again, tower);
  EXPECT_TRUE(SameGeometry(*again, *tower)) << "models are built the same every time";
  EXPECT_FALSE(tower->vertices.empty()) << "a mesh held elsewhere outlives the cache";
}

}  // namespace
