// The same seed and the same touches give the same game whatever only shows: sound on or off, shadows
// on or off, the screen's size, headless or in a window. Compared through the dump's state hash, money
// and kills after a scripted run on a board full of level-1 towers against enemies that take several
// shots.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/savestore.h"
#include "support/RenderTestDisplay.h"
#include "support/RunGame.h"
#include "support/TempDir.h"
#include "support/SaveFolder.h"

namespace fs = std::filesystem;

namespace {

struct Setting {
  const char* name;
  bool volume;
  bool shadow;
  const char* flags;  // extra command-line flags
};

class SameGame : public ::testing::Test {
 protected:
  /// The last dump of `script` on a fresh copy of the full board with these settings.
  nlohmann::json Play(const Setting& s, const std::string& script) {
    const fs::path save = dir / s.name;
    testsupport::WriteSaveFolder(save, [&](SaveStore& st) {
      st.SaveBool("Guide", true);
      st.SaveBool("Volume", s.volume);
      st.SaveBool("Shadow", s.shadow);
      st.SaveIntList("DizuoTowerIndex", std::vector<int32_t>(5, 0));
      st.SaveIntList("HebingTowerIndex", std::vector<int32_t>(10, 0));
      // Enemies of 12 to 36 health (a sound health for enemy level 1) take two to five level-1 shots: most hits are not kills, and each
      // of those asks for a hit sound.
      st.SaveLong("EnemyHealt", 12);
      st.SaveLong("EnemyLevel", 1);
    });
    const testsupport::GameRun r = testsupport::RunScript(
        script, std::string("--seed 4 --network online --ads never ") + s.flags + " --save-dir '" + save.string() + "'",
        dir.path());
    EXPECT_EQ(r.code, 0) << s.name << ": " << r.err;
    const auto d = testsupport::DumpLines(r.out);
    EXPECT_FALSE(d.empty()) << s.name;
    return d.empty() ? nlohmann::json::object() : d.back();
  }

  static void ExpectSameGame(const nlohmann::json& a, const nlohmann::json& b, const std::string& what) {
    EXPECT_EQ(a["stateHash"], b["stateHash"]) << what;
    EXPECT_EQ(a["money"], b["money"]) << what;
    EXPECT_EQ(a["kills"], b["kills"]) << what;
    EXPECT_EQ(a["lanes"], b["lanes"]) << what;
  }

  testsupport::TempDir dir{"ml-same"};
};

TEST_F(SameGame, SoundShadowsAndScreenSizeChangeNothingHeadless) {
  // Taps and drags during the run go through the camera, so a different screen must still land them.
  const std::string script = "wait 20\ndrag slot:0 slot:1\nwait 1\ndrag aim:-5,40 aim:5,30\nwait 39\ndump\n";
  const Setting settings[] = {
      {"sound-shadow", true, true, "--headless"},
      {"silent", false, true, "--headless"},
      {"no-shadow", true, false, "--headless"},
      {"silent-no-shadow", false, false, "--headless"},
      {"tall", true, true, "--headless --size 1080x2052"},
      {"small", false, true, "--headless --size 360x640"},
  };
  const nlohmann::json first = Play(settings[0], script);
  // A run that does something: the towers kill, the kills pay.
  EXPECT_GT(first["kills"].get<int64_t>(), 50);
  EXPECT_GT(first["money"].get<int64_t>(), 5000);
  for (size_t i = 1; i < std::size(settings); ++i) ExpectSameGame(first, Play(settings[i], script), settings[i].name);
}

TEST_F(SameGame, AWindowPlaysTheSameGameAsHeadless) {
  std::string why;
  if (!render_test::EnsureXDisplay(why)) GTEST_SKIP() << "the windowed run needs a display: " << why;
  const std::string script = "wait 8\ndrag slot:0 slot:1\nwait 2\ndump\n";
  const nlohmann::json headless = Play({"headless", true, true, "--headless"}, script);
  const nlohmann::json window = Play({"window", true, true, ""}, script);
  const nlohmann::json silentWindow = Play({"window-silent", false, false, "--size 600x1140"}, script);
  EXPECT_GT(headless["kills"].get<int64_t>(), 5);
  ExpectSameGame(headless, window, "window");
  ExpectSameGame(headless, silentWindow, "silent window without shadows");
}

}  // namespace
