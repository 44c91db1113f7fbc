/*
 * Builds gallery sheets straight into a World, with no frame run, and inspects the objects that
 * result. Collect walks the world and gathers renderers, labels, camera and light into a Sheet,
 * which ExpectAllInView then projects onto the screen. A Sheet holds plain pointers to the world's
 * components, so the World has to outlive it.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/Gallery.h"
#include "effects/art/ModelFactory.h"
#include "engine/render.h"
#include "engine/text3d.h"
#include "support/LogCapture.h"

namespace {

struct Sheet {
  std::vector<MeshRenderer*> renderers;
  std::vector<TextMesh*> labels;
  Camera* camera = nullptr;
  bool sun = false;
};

Sheet Collect(World& world) {
  Sheet s;
  world.ForEachObject([&](GameObject* g) {
    // The vectors grow from object to object; the counts in the tests depend on it.
    g->GetComponents(s.renderers);
    g->GetComponents(s.labels);
    if (auto* c = g->GetComponent<Camera>()) s.camera = c;
    if (g->GetComponent<Light>()) s.sun = true;
  });
  return s;
}

/// Every corner of every model's bounds projects inside the screen, in front of the camera.
void ExpectAllInView(const Sheet& s, const World& world) {
  // A fatal failure leaves this helper only; the calling test carries on after it.
  ASSERT_NE(s.camera, nullptr);
  for (MeshRenderer* mr : s.renderers) {
    Vector3 lo, hi;
    ASSERT_TRUE(mr->WorldBounds(lo, hi)) << mr->gameObject->name;
    for (int k = 0; k < 8; ++k) {
      // The bits of k choose low or high per axis: k = 5 (binary 101) gives hi.x, lo.y, hi.z.
      const Vector3 corner((k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z);
      const Vector3 p = s.camera->WorldToScreenPoint(corner);
      // Depth needs its own check, as a point behind the camera can still project to coordinates
      // within the screen.
      EXPECT_GT(p.z, 0.0f) << mr->gameObject->name;
      EXPECT_GE(p.x, 0.0f) << mr->gameObject->name;
      EXPECT_LE(p.x, static_cast<float>(world.screenWidth())) << mr->gameObject->name;
      EXPECT_GE(p.y, 0.0f) << mr->gameObject->name;
      EXPECT_LE(p.y, static_cast<float>(world.screenHeight())) << mr->gameObject->name;
    }
  }
}

TEST(Gallery, TowerSheetShowsEveryLevelWithItsNumber) {
  World world;
  world.SetScreenSize(540, 960);
  BuildGallery(world, "towers");
  const Sheet s = Collect(world);
  ASSERT_EQ(s.renderers.size(), static_cast<size_t>(ModelFactory::kMaxTowerLevel));
  // Other labels do no harm: the set only has to contain each number from 1 to kMaxTowerLevel.
  std::set<std::string> numbers;
  for (TextMesh* t : s.labels) numbers.insert(t->text);
  for (int level = 1; level <= ModelFactory::kMaxTowerLevel; ++level) {
    EXPECT_TRUE(numbers.count(std::to_string(level))) << level;
    bool found = false;
    for (MeshRenderer* mr : s.renderers) found = found || mr->mesh == ModelFactory::TowerMesh(level);
    EXPECT_TRUE(found) << "level " << level << " has no model on the sheet";
  }
  EXPECT_TRUE(s.sun);
  ExpectAllInView(s, world);
}

TEST(Gallery, EnemyAndEffectSheetsFitTheScreen) {
  for (const char* which : {"enemies", "effects"}) {
    SCOPED_TRACE(which);
    // A new world for each sheet keeps the first one's objects out of the second one's counts.
    World world;
    world.SetScreenSize(540, 960);
    BuildGallery(world, which);
    const Sheet s = Collect(world);
    EXPECT_GE(s.renderers.size(), std::string(which) == "enemies" ? 9u : 20u);
    EXPECT_GE(s.labels.size(), std::string(which) == "enemies" ? 9u : 20u);
    ExpectAllInView(s, world);
  }
}

TEST(Gallery, UnknownSheetBuildsNothingAndSaysSo) {
  World world;
  testsupport::LogCapture log;
  BuildGallery(world, "no such sheet");
  log.Stop();
  EXPECT_TRUE(world.roots().empty());
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("no such sheet"), std::string::npos);
}

}  // namespace
