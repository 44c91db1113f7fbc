// Replays the kept fuzz inputs through the harness bodies in the ordinary suite (release and ASan
// builds alike): the seed corpora, the real scene files as the scene harness reads them, and every
// minimised crash input kept as a regression case. A replay passes when the game neither crashes nor
// throws past the harness; the sanitizer build reports what a plain build would miss.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/SaveCommand.h"
#include "fuzz/FuzzTargets.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

using Target = std::function<void(const uint8_t*, size_t)>;

std::vector<std::string> Inputs(const std::string& name) {
  std::vector<std::string> out;
  for (const char* kind : {"corpus", "regressions"}) {
    const fs::path dir = fs::path(ML_SOURCE_DIR) / "tests/fuzz" / kind / name;
    if (!fs::is_directory(dir)) continue;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.is_regular_file()) out.push_back(e.path().string());
  }
  return out;
}

void Replay(const std::string& path, const Target& target) {
  const std::string bytes = testsupport::ReadFile(path);
  SCOPED_TRACE(path);
  target(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

struct Harness {
  const char* name;
  Target target;
};

class FuzzReplay : public ::testing::TestWithParam<Harness> {};

TEST_P(FuzzReplay, KeptInputsRunCleanly) {
  const Harness& h = GetParam();
  const auto inputs = Inputs(h.name);
  ASSERT_FALSE(inputs.empty()) << "no kept inputs for " << h.name;
  for (const auto& path : inputs) Replay(path, h.target);
}

INSTANTIATE_TEST_SUITE_P(Harnesses, FuzzReplay,
                         ::testing::Values(Harness{"save_bytes", fuzz::SaveBytes}, Harness{"save_rows", fuzz::SaveRows},
                                           Harness{"script", [](const uint8_t* d, size_t n) { fuzz::Script(d, n); }}),
                         [](const ::testing::TestParamInfo<Harness>& p) { return std::string(p.param.name); });

TEST(FuzzReplay, RealSceneFilesLoadAsTheSceneHarnessPicksThem) {
  const auto& files = fuzz::SceneFiles();
  ASSERT_GE(files.size(), 2u);
  for (size_t i = 0; i < files.size(); ++i) {
    std::string input(1, static_cast<char>(i));
    input += testsupport::ReadFile(fs::path(ML_SOURCE_ASSETS) / files[i]);
    SCOPED_TRACE(files[i]);
    fuzz::Scene(reinterpret_cast<const uint8_t*>(input.data()), input.size());
  }
  for (const auto& path : Inputs("scene")) Replay(path, fuzz::Scene);
}

TEST(FuzzReplay, ScriptSeedsAreScriptsTheRunnerAccepts) {
  // A seed with a bad line would stop at that line and leave the rest of it unexplored.
  const fs::path dir = fs::path(ML_SOURCE_DIR) / "tests/fuzz/corpus/script";
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string text = testsupport::ReadFile(e.path());
    SCOPED_TRACE(e.path().filename().string());
    EXPECT_EQ(fuzz::Script(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 0);
  }
  const std::string bad = "tap nowhere\n";
  EXPECT_EQ(fuzz::Script(reinterpret_cast<const uint8_t*>(bad.data()), bad.size()), 2);
}

TEST(FuzzReplay, RowSeedsHoldTheStoresTheyWereTakenFrom) {
  // The row seeds were encoded from the store seeds of the same name: decoded into a new store, each
  // must show exactly the same keys, types and values, or the row harness would start far from play.
  for (const char* stage : {"after-5s", "after-600s", "after-3600s"}) {
    SCOPED_TRACE(stage);
    const fs::path corpus = fs::path(ML_SOURCE_DIR) / "tests/fuzz/corpus";
    testsupport::TempDir original("fuzz-rows-a"), decoded("fuzz-rows-b");
    fs::copy_file(corpus / "save_bytes" / (std::string(stage) + ".db"), original / "save.db");
    const std::string rows = testsupport::ReadFile(corpus / "save_rows" / (std::string(stage) + ".rows"));
    fuzz::WriteSaveRows(reinterpret_cast<const uint8_t*>(rows.data()), rows.size(), decoded.str());
    std::ostringstream a, b, err;
    ASSERT_EQ(RunSaveShow(original.str(), a, err), 0) << err.str();
    ASSERT_EQ(RunSaveShow(decoded.str(), b, err), 0) << err.str();
    EXPECT_EQ(b.str(), a.str());
    EXPECT_NE(a.str().find("BuyTowerMoney long[] ["), std::string::npos);
  }
}

TEST(FuzzReplay, SceneMutatorLeavesDeepDocumentsToTheByteMutator) {
  // An earlier mutation can nest a document far deeper than a recursive walk of it survives; the
  // mutator must hand such an input back untouched rather than overflow the stack on the next round.
  const size_t depth = 400000;
  std::string deep = "\x01{\"a\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
  const std::string before = deep;
  for (unsigned seed = 0; seed < 8; ++seed) {
    EXPECT_EQ(fuzz::MutateSceneJson(reinterpret_cast<uint8_t*>(deep.data()), deep.size(), deep.size(), seed), 0u);
    EXPECT_EQ(deep, before);
  }
  // A shallow document is still mutated in place, within the room it was given.
  const std::string shallow = "\x01{\"a\":[1,[2,{\"b\":3}]]}";
  size_t changed = 0;
  for (unsigned seed = 0; seed < 8; ++seed) {
    std::string room = shallow + std::string(4096, ' ');
    const size_t n = fuzz::MutateSceneJson(reinterpret_cast<uint8_t*>(room.data()), shallow.size(), room.size(), seed);
    EXPECT_LE(n, room.size());
    if (n > 0 && room.substr(0, n) != shallow) ++changed;
  }
  EXPECT_GT(changed, 0u);
}

}  // namespace
