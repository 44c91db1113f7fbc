// Seeded scene-data mutation: one value of the real scene data replaced (a number beyond its type or
// range, a negative size, a wrong type, null, a missing key). Every case gives either a clean error
// naming the file and the key (the executable exits 2) or a game that starts and plays.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameSession.h"
#include "engine/engine.h"
#include "support/Reliability.h"
#include "support/SaveFolder.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

struct Leaf {
  std::string file;
  Json::json_pointer where;
};

void CollectLeaves(const Json& j, const Json::json_pointer& at, const std::string& file, std::vector<Leaf>& out) {
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (it.key() == "include" || it.key().rfind('_', 0) == 0) continue;  // notes for people, file names
      out.push_back({file, at / it.key()});                                // the member itself (to remove)
      CollectLeaves(*it, at / it.key(), file, out);
    }
  } else if (j.is_array()) {
    for (size_t i = 0; i < j.size(); ++i) CollectLeaves(j[i], at / i, file, out);
  }
}

Json Mutant(std::mt19937_64& rng, const Json& was) {
  static const Json kValues[] = {1e39,
                                 -1e39,
                                 3.4e38,
                                 -1.0,
                                 0.0,
                                 -0.0,
                                 1e-40,
                                 1e9,
                                 -1e9,
                                 2147483648LL,
                                 -2147483649LL,
                                 9223372036854775807LL,
                                 18446744073709551615ULL,
                                 0.5,
                                 7,
                                 -7,
                                 "",
                                 "x",
                                 "#zzzzzz",
                                 true,
                                 false,
                                 nullptr,
                                 Json::array(),
                                 Json::object(),
                                 Json::array({1e39, 0, 0}),
                                 Json::array({0, -1, 0})};
  if (was.is_number() && rng() % 3 == 0) {
    const double scale[] = {-1.0, 0.0, 1e6, -1e6, 1e30, 0.001};
    return was.get<double>() * scale[rng() % std::size(scale)];
  }
  return kValues[rng() % std::size(kValues)];
}

}  // namespace

TEST(Reliability, MutatedSceneDataGivesACleanErrorOrAGameThatStarts) {
  const reliability::Plan plan = reliability::PlanFor("ML_SCENE_MUTATIONS", 40, 2000);
  const fs::path root = reliability::TempFolder("mutation");
  const fs::path assets = root / "assets";
  std::vector<std::pair<std::string, Json>> files;
  for (const auto& e : fs::directory_iterator(ML_SOURCE_ASSETS)) {
    if (e.path().extension() != ".json") continue;
    std::ifstream in(e.path());
    files.emplace_back(e.path().filename().string(), Json::parse(in));
  }
  std::vector<Leaf> leaves;
  for (const auto& [name, doc] : files) CollectLeaves(doc, Json::json_pointer(), name, leaves);
  ASSERT_GT(leaves.size(), 100u);
  testsupport::SeedFinishedTutorial(root / "save");

  std::mt19937_64 rng(plan.seed);
  int64_t errors = 0, started = 0, binaryRuns = 0;
  Debug::SetEchoToStderr(false);
  for (int64_t c = 0; c < plan.count; ++c) {
    const Leaf& leaf = leaves[rng() % leaves.size()];
    fs::remove_all(assets);
    fs::create_directories(assets);
    std::string change;
    for (auto [name, doc] : files) {
      if (name == leaf.file) {
        if (rng() % 8 == 0) {
          doc[leaf.where.parent_pointer()].erase(leaf.where.back());
          change = leaf.file + " " + leaf.where.to_string() + " removed";
        } else {
          const Json to = Mutant(rng, doc[leaf.where]);
          change = leaf.file + " " + leaf.where.to_string() + " = " + to.dump();
          doc[leaf.where] = to;
        }
      }
      std::ofstream(assets / name) << doc.dump(1);
    }
    // In process, as every mode builds the game (the loading scene's part is checked there too).
    try {
      GameSession::Options o;
      o.assetsDir = assets.string();
      o.saveDir = (root / "save").string();
      o.network = "online";
      GameSession session(o);
      session.Start();
      session.RunFor(1.0f);
      ++started;
    } catch (const SceneDataError& e) {
      ++errors;
      EXPECT_FALSE(e.file.empty()) << plan.Describe(c) << ": " << change;
      EXPECT_FALSE(e.problem.empty()) << plan.Describe(c) << ": " << change;
    } catch (const std::exception& e) {
      ADD_FAILURE() << plan.Describe(c) << ": " << change << " threw " << e.what();
    }
    // And every few cases the executable itself: exit 2 with the message, or a game that ran.
    if (c % 10 == 0) {
      ++binaryRuns;
      const std::string cmd = "MERGELANES_ASSETS='" + assets.string() +
                              "' '" ML_MERGELANES_EXE "' --headless --seconds 1 --network online --save-dir '" +
                              (root / "save").string() + "' >/dev/null 2>'" + (root / "err.txt").string() + "'";
      const int status = std::system(cmd.c_str());
      ASSERT_TRUE(WIFEXITED(status)) << plan.Describe(c) << ": " << change << " killed the game";
      const int code = WEXITSTATUS(status);
      EXPECT_TRUE(code == 0 || code == 2) << plan.Describe(c) << ": " << change << " exit " << code;
      if (code == 2) {
        std::ifstream in(root / "err.txt");
        const std::string err((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(err.find("bad scene data"), std::string::npos) << plan.Describe(c) << ": " << err;
      }
    }
  }
  Debug::SetEchoToStderr(true);
  std::cout << "[ mutation ] " << plan.count << " mutated scene files: " << errors << " clean errors, " << started
            << " games that started (" << binaryRuns << " also run as the executable)" << std::endl;
  fs::remove_all(root);
}
