// Bad combat scene data: the error names the file, the key and the problem.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "core/EventsMgr.h"
#include "engine/engine.h"
#include "scene/CombatScene.h"
#include "scene/SceneData.h"
#include "support/ParamNames.h"

namespace {

// Both tests read the combat file from the source assets, damage one spot of the parsed JSON and
// pass the text on through SceneData::FromText into BuildCombatScene. FromText is called outside
// the try block, so the damaged text has to parse, and the expected error has to come from
// building the scene.
nlohmann::json CombatJson() {
  std::ifstream in(std::string(ML_SOURCE_ASSETS) + "/combat.json");
  return nlohmann::json::parse(in);
}

struct BadCase {
  const char* pointer;  // JSON pointer into the combat file
  nlohmann::json value;
  const char* key;  // what the error's path must end with
};

class CombatSceneDataTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(CombatSceneDataTest, BadValuesAreReportedWithFileKeyAndProblem) {
  nlohmann::json j = CombatJson();
  // On an object, this operator adds a key that does not exist. A misspelt pointer therefore
  // leaves the real value untouched, and the row ends in the "no error" failure.
  j[nlohmann::json::json_pointer(GetParam().pointer)] = GetParam().value;
  const SceneData data = SceneData::FromText(j.dump(), "combat.json");
  World world;
  try {
    BuildCombatScene(world, data);
    FAIL() << "no error for " << GetParam().pointer;
  } catch (const SceneDataError& e) {
    EXPECT_EQ(e.file, "combat.json");
    const std::string key = GetParam().key;
    EXPECT_GE(e.path.size(), key.size());
    // Only the end of the path is compared. The row that edits colliderSize/0 expects a path
    // ending in colliderSize, so the error belongs to the size as a whole and not to its first
    // number.
    EXPECT_EQ(e.path.substr(e.path.size() - key.size()), key) << e.path;
    EXPECT_FALSE(e.problem.empty());
  }
}

// The pointer also supplies the test's name, and GoogleTest needs distinct names within a suite,
// so two rows should not share a pointer.
INSTANTIATE_TEST_SUITE_P(Table, CombatSceneDataTest,
                         ::testing::Values(BadCase{"/combat/lanes/x", nlohmann::json::array({-7, -5, -3}), "x"},
                                           BadCase{"/combat/lanes/fEnemyMoveSpeed", "fast", "fEnemyMoveSpeed"},
                                           BadCase{"/combat/laneEnd/centerZ", 9.0, "centerZ"},
                                           BadCase{"/combat/waves/checkZ", 70.0, "checkZ"},
                                           BadCase{"/combat/enemies/colliderSize", nlohmann::json::array({1.5, 0, 1.5}),
                                                   "colliderSize"},
                                           // Wider than the bullets' look-ahead reach.
                                           BadCase{"/combat/enemies/colliderSize/0", 3.0, "colliderSize"},
                                           BadCase{"/combat/walls/colliderEndZ", 0.0, "colliderEndZ"},
                                           BadCase{"/combat/money/fFiveMoneyTime", -1.0, "fFiveMoneyTime"}),
                         testsupport::NamedBy([](const BadCase& c) { return std::string(c.pointer); }));

// The table's tests run under the suite name Table/CombatSceneDataTest, so this plain TEST does
// not clash with their fixture.
TEST(CombatSceneDataTest, AMissingSectionIsNamed) {
  nlohmann::json j = CombatJson();
  j["combat"].erase("money");
  const SceneData data = SceneData::FromText(j.dump(), "combat.json");
  World world;
  try {
    BuildCombatScene(world, data);
    FAIL() << "no error";
  } catch (const SceneDataError& e) {
    EXPECT_NE(e.path.find("money"), std::string::npos) << e.path;
  }
}

}  // namespace
