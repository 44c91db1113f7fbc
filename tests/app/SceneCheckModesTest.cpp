// Bad scene data is refused the same way in every mode: headless, script, sim, in a window and on a
// read-only store, also where only some modes show the part it belongs to (a window's start fade, a
// read-only store's notice, the loading scene).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/ReadOnlyFolder.h"
#include "support/RenderTestDisplay.h"
#include "support/RunGame.h"
#include "support/SaveFolder.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

struct BadValue {
  const char* file;
  const char* pointer;
  nlohmann::json value;
};

class SceneCheckModes : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::SeedFinishedTutorial(save); }
  /// A copy of the game's assets with one value replaced.
  void Plant(const BadValue& b) {
    fs::remove_all(assets);
    fs::copy(ML_SOURCE_ASSETS, assets, fs::copy_options::recursive);
    nlohmann::json j;
    std::ifstream(assets / b.file) >> j;
    j[nlohmann::json::json_pointer(b.pointer)] = b.value;
    std::ofstream(assets / b.file, std::ios::trunc) << j.dump(1);
  }
  testsupport::GameRun Run(const std::string& args) {
    return testsupport::RunGame(args + " --network online --save-dir " + testsupport::Quoted(save), dir / "err.txt",
                                "MERGELANES_ASSETS=" + testsupport::Quoted(assets) + " timeout -s KILL 120");
  }
  testsupport::TempDir dir{"ml-scenemodes"};
  const fs::path assets = dir / "assets";
  const fs::path save = dir / "save";
};

const BadValue kBad[] = {
    {"hud.json", "/hud/startFade/time", "x"},             // drawn only after a window's loading scene
    {"notice.json", "/saveNotice/text/size", "abc"},      // shown only on a read-only store
    {"ui.json", "/shell/loading/spinnerStepTime", 1e39},  // the loading scene, a window's alone
    {"popups.json", "/popups/messagePos/0", 9.3e18},      // a position far off the canvas
    {"guide.json", "/guide/button/size/1", 9.3e18},       // a size far beyond it
};

void ExpectRefused(const testsupport::GameRun& r, const BadValue& b, const std::string& mode) {
  EXPECT_EQ(r.code, 2) << mode << ", " << b.pointer << ": " << r.err;
  EXPECT_NE(r.err.find("bad scene data"), std::string::npos) << mode << ": " << r.err;
  EXPECT_NE(r.err.find(b.file), std::string::npos) << mode << ": " << r.err;
  EXPECT_NE(r.err.find(b.pointer), std::string::npos) << mode << ": " << r.err;
}

}  // namespace

TEST_F(SceneCheckModes, EveryModeWithoutAWindowRefusesTheSameData) {
  std::ofstream(dir / "s.txt") << "wait 1\nquit\n";
  const std::string modes[] = {"--headless --seconds 1", "--headless --script " + testsupport::Quoted(dir / "s.txt"),
                               "sim --seconds 1 --report " + testsupport::Quoted(dir / "r.json")};
  for (const BadValue& b : kBad) {
    Plant(b);
    for (const std::string& mode : modes) ExpectRefused(Run(mode), b, mode);
  }
}

TEST_F(SceneCheckModes, AWindowRefusesTheSameData) {
  std::string why;
  if (!render_test::EnsureXDisplay(why)) GTEST_SKIP() << "the windowed run needs a display: " << why;
  for (const BadValue& b : kBad) {
    Plant(b);
    ExpectRefused(Run("--frames 3"), b, "window");
  }
}

TEST_F(SceneCheckModes, AReadOnlyStoreRefusesTheSameData) {
  testsupport::ReadOnlyFolder readOnly(save);
  if (!readOnly.Make()) GTEST_SKIP() << "this machine lets the test write through any read-only setting";
  for (const BadValue& b : kBad) {
    Plant(b);
    ExpectRefused(Run("--headless --seconds 1"), b, "read-only store");
  }
}

TEST_F(SceneCheckModes, TheGamesOwnDataPlaysInEveryMode) {
  fs::copy(ML_SOURCE_ASSETS, assets, fs::copy_options::recursive);
  EXPECT_EQ(Run("--headless --seconds 1").code, 0) << testsupport::ReadFile(dir / "err.txt");
  std::string why;
  if (render_test::EnsureXDisplay(why)) {
    EXPECT_EQ(Run("--frames 3").code, 0) << testsupport::ReadFile(dir / "err.txt");
  }
  testsupport::ReadOnlyFolder readOnly(save);
  if (readOnly.Make()) EXPECT_EQ(Run("--headless --seconds 1").code, 0) << testsupport::ReadFile(dir / "err.txt");
}
