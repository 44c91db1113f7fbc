// The house rules hold on the source tree, and each check catches a planted breach.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "rules/SourceRules.h"

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = ML_SOURCE_DIR;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct SourceFile {
  std::string path;  // relative to the repository root
  std::string text;
};

/// Every C++ file under the given folders of the repository, sorted by path.
std::vector<SourceFile> FilesUnder(std::initializer_list<const char*> folders) {
  std::vector<SourceFile> out;
  for (const char* folder : folders) {
    if (!fs::exists(kRoot / folder)) continue;
    for (const auto& e : fs::recursive_directory_iterator(kRoot / folder)) {
      const std::string ext = e.path().extension().string();
      if (e.is_regular_file() && (ext == ".h" || ext == ".cpp"))
        out.push_back({fs::relative(e.path(), kRoot).generic_string(), ReadAll(e.path())});
    }
  }
  std::sort(out.begin(), out.end(), [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
  return out;
}

/// The path below src/ of a repository path.
std::string BelowSrc(const std::string& path) { return path.substr(4); }

std::string Describe(const std::vector<rules::Violation>& vs) {
  std::string s;
  for (const auto& v : vs) s += "\n  " + v.path + ":" + std::to_string(v.line) + ": " + v.what;
  return s;
}

std::set<std::pair<std::string, std::string>> AllowedFromTree() {
  std::vector<std::string> errors;
  auto allowed = rules::ParseAllowedIncludes(ReadAll(kRoot / "tests/rules/allowed_includes.txt"), errors);
  for (const auto& e : errors) ADD_FAILURE() << "tests/rules/allowed_includes.txt " << e;
  return allowed;
}

template <typename Check>
std::vector<rules::Violation> OverSrc(Check check) {
  std::vector<rules::Violation> all;
  const auto files = FilesUnder({"src"});
  EXPECT_GT(files.size(), 100u) << "the source tree was not found at " << kRoot;
  for (const auto& f : files) {
    auto vs = check(BelowSrc(f.path), f.text);
    all.insert(all.end(), vs.begin(), vs.end());
  }
  return all;
}

TEST(SourceRules, BackendHeadersOnlyInTheirBackendsAndApp) {
  auto vs = OverSrc([](const std::string& p, const std::string& t) { return rules::CheckBackendHeaders(p, t); });
  EXPECT_TRUE(vs.empty()) << Describe(vs);
}

TEST(SourceRules, BackendFoldersIncludedOnlyFromApp) {
  auto vs = OverSrc([](const std::string& p, const std::string& t) { return rules::CheckBackendFolders(p, t); });
  EXPECT_TRUE(vs.empty()) << Describe(vs);
}

TEST(SourceRules, FoldersIncludeEachOtherOnlyInTheAllowedDirections) {
  const auto allowed = AllowedFromTree();
  ASSERT_FALSE(allowed.empty());
  auto vs =
      OverSrc([&](const std::string& p, const std::string& t) { return rules::CheckIncludeDirections(p, t, allowed); });
  EXPECT_TRUE(vs.empty()) << Describe(vs) << "\n(see tests/rules/allowed_includes.txt for how to add a direction)";
}

TEST(SourceRules, AllowedListKeepsTheLayersApart) {
  const auto allowed = AllowedFromTree();
  for (const auto& f : rules::Folders()) {
    for (const char* below : {"engine", "platform"})
      if (f != "engine" && f != "platform")
        EXPECT_FALSE(allowed.count({below, f}))
            << below << " -> " << f << ": the engine and its backends include no game code";
    EXPECT_FALSE(allowed.count({f, "app"})) << f << " -> app: nothing includes the executable's code";
  }
}

TEST(SourceRules, CommentsSpeakOfTheCode) {
  std::vector<rules::Violation> all;
  for (const auto& f : FilesUnder({"src", "tests", "bench"})) {
    auto vs = rules::CheckProcessComments(f.path, f.text);
    all.insert(all.end(), vs.begin(), vs.end());
  }
  EXPECT_TRUE(all.empty()) << Describe(all);
}

TEST(SourceRules, ParameterisedSuitesNameTheirCases) {
  std::vector<rules::Violation> all;
  for (const auto& f : FilesUnder({"tests"})) {
    auto vs = rules::CheckParameterisedSuitesNamed(f.path, f.text);
    all.insert(all.end(), vs.begin(), vs.end());
  }
  EXPECT_TRUE(all.empty()) << Describe(all) << "\n(give the suite a generator: tests/support/ParamNames.h)";
}

TEST(SourceRules, UnnamedParameterisedSuitesAreFound) {
  const char* src =
      "INSTANTIATE_TEST_SUITE_P(A, T, ::testing::Values(1, 2));\n"
      "INSTANTIATE_TEST_SUITE_P(B, T, ::testing::Values(Case{1, \"a, b\"}),\n"
      "                         [](const auto& i) { return std::to_string(i.index); });\n"
      "// INSTANTIATE_TEST_SUITE_P(C, T, Values(1));\n"
      "INSTANTIATE_TEST_SUITE_P(\n    D, T,\n    ::testing::Values(f(1, 2), g(3)));\n";
  const auto vs = rules::CheckParameterisedSuitesNamed("tests/x/XTest.cpp", src);
  ASSERT_EQ(vs.size(), 2u);
  EXPECT_EQ(vs[0].line, 1);
  EXPECT_EQ(vs[1].line, 5);
}

TEST(SourceRules, TestFoldersMirrorTheSourceFolders) {
  // tests/<folder> holds the tests of src/<folder>; tests/support the fixtures, tests/rules these, and
  // tests/fuzz the fuzz harnesses with their dictionaries and kept inputs.
  for (const auto& e : fs::directory_iterator(kRoot / "tests")) {
    if (!e.is_directory()) continue;
    const std::string name = e.path().filename().string();
    if (name == "support" || name == "rules" || name == "fuzz") continue;
    EXPECT_TRUE(fs::is_directory(kRoot / "src" / name)) << "tests/" << name << " has no src/" << name;
    // Fixtures shared by test files live in tests/support.
    for (const auto& f : fs::recursive_directory_iterator(e.path())) {
      const std::string file = f.path().filename().string();
      if (f.is_regular_file() && (file.size() < 8 || file.compare(file.size() - 8, 8, "Test.cpp") != 0))
        ADD_FAILURE() << "tests/" << name << "/" << file << " is not a test file: fixtures go in tests/support";
    }
  }
}

// --- each check on planted snippets ------------------------------------------------------------

struct Planted {
  const char* name;
  const char* path;  // below src/
  const char* source;
  size_t backendHeaders, backendFolders, directions, comments;
};

void PrintTo(const Planted& p, std::ostream* os) { *os << p.name; }

class PlantedSource : public ::testing::TestWithParam<Planted> {};

TEST_P(PlantedSource, IsFoundByExactlyTheRulesItBreaks) {
  const Planted& c = GetParam();
  const std::set<std::pair<std::string, std::string>> allowed = {
      {"board", "core"},  {"scene", "board"},  {"app", "engine"},      {"app", "platform"},
      {"save", "engine"}, {"audio", "engine"}, {"engine", "platform"}, {"platform", "engine"}};
  EXPECT_EQ(rules::CheckBackendHeaders(c.path, c.source).size(), c.backendHeaders);
  EXPECT_EQ(rules::CheckBackendFolders(c.path, c.source).size(), c.backendFolders);
  EXPECT_EQ(rules::CheckIncludeDirections(c.path, c.source, allowed).size(), c.directions);
  EXPECT_EQ(rules::CheckProcessComments(std::string("src/") + c.path, c.source).size(), c.comments);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlantedSource,
    ::testing::Values(
        Planted{"CleanGameFile", "board/A.cpp", "#include \"core/B.h\"\n#include <vector>\n// Lanes in screen order.\n",
                0, 0, 0, 0},
        Planted{"SdlInGame", "board/A.cpp", "#include <SDL2/SDL.h>\n", 1, 0, 0, 0},
        Planted{"GlSqliteBulletInGame", "core/A.h",
                "#include <GL/gl.h>\n#include <sqlite3.h>\n#include <btBulletDynamicsCommon.h>\n", 3, 0, 0, 0},
        Planted{"BulletInPlatformHeader", "engine/physics.h", "  #  include <LinearMath/btVector3.h>\n", 1, 0, 0, 0},
        Planted{"SdlInItsBackend", "platform/sdl/SdlInput.cpp",
                "#include <SDL.h>\n#include \"platform/gl/GLRenderer.h\"\n", 0, 0, 0, 0},
        Planted{"BackendsInApp", "app/main.cpp", "#include <SDL.h>\n#include \"platform/sqlite/SqliteSaveStore.h\"\n",
                0, 0, 0, 0},
        Planted{"SqliteBackendInGame", "save/A.cpp", "#include \"platform/sqlite/SqliteSaveStore.h\"\n", 0, 1, 1, 0},
        Planted{"HeadlessBackendInGame", "audio/A.cpp", "#include \"platform/headless/HeadlessAudio.h\"\n", 0, 1, 1, 0},
        Planted{"HeadlessBackendInEngine", "engine/audio.cpp", "#include \"platform/headless/HeadlessAudio.h\"\n", 0, 0,
                0, 0},
        Planted{"GlBackendInEngine", "engine/render.cpp", "#include \"platform/gl/GLRenderer.h\"\n", 0, 1, 0, 0},
        Planted{"NewDirectionIsACycle", "core/A.cpp", "#include \"board/B.h\"\n", 0, 0, 1, 0},
        Planted{"EngineIncludesGame", "engine/A.cpp", "#include \"core/B.h\"\n#include \"engine/pool.h\"\n", 0, 0, 1,
                0},
        Planted{"SameFolderAndLocal", "scene/A.cpp",
                "#include \"scene/B.h\"\n#include \"C.h\"\n#include \"board/D.h\"\n", 0, 0, 0, 0},
        Planted{"WorkNotes", "board/A.cpp",
                "// TO"
                "DO: faster\nint a; /* FIX"
                "ME */\n// for n"
                "ow the lane is fixed\n",
                0, 0, 0, 3},
        Planted{"StageOfTheWork", "board/A.h",
                "// Minimal decl"
                "aration; the boosts code extends it.\n// Only the hooks are here so f"
                "ar.\n"
                "// until th"
                "en the check does nothing\n// a place"
                "holder\n// returns a st"
                "ub\n",
                0, 0, 0, 5},
        Planted{"TheSpecification", "board/A.h",
                "// as the s"
                "pec says\n// see Pa"
                "rt 6.1\n",
                0, 0, 0, 2},
        Planted{"WordsOnlyInCodeOrStrings", "board/A.cpp",
                "const char* k = \"TO"
                "DO // for n"
                "ow\";\nauto s = R\"(// FIX"
                "ME)\";\nchar q = '\"'; // The mesh built so f"
                "ar.\n"
                "int n = 1'000; // Parts of the lane: 3.\n// The load under `sp"
                "ec`.\n",
                0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<Planted>& p) { return std::string(p.param.name); });

TEST(SourceRules, CommentsOnlyKeepsLinesAndDropsCode) {
  const std::string src = "int a = 1; // one\n/* two\nthree */ int b;\nconst char* s = \"// no\";\n";
  const std::string c = rules::CommentsOnly(src);
  ASSERT_EQ(c.size(), src.size());
  EXPECT_EQ(std::count(c.begin(), c.end(), '\n'), 4);
  EXPECT_NE(c.find("one"), std::string::npos);
  EXPECT_NE(c.find("three"), std::string::npos);
  EXPECT_EQ(c.find("int"), std::string::npos);
  EXPECT_EQ(c.find("no"), std::string::npos);
}

TEST(SourceRules, AllowedListRejectsMalformedLines) {
  std::vector<std::string> errors;
  auto allowed = rules::ParseAllowedIncludes(
      "# header\nboard -> core   # why\nboard core\nboard -> lobby\ncore -> core\n", errors);
  EXPECT_EQ(allowed.count({"board", "core"}), 1u);
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[0].find("line 3"), std::string::npos);
  EXPECT_NE(errors[1].find("lobby"), std::string::npos);
  EXPECT_NE(errors[2].find("line 5"), std::string::npos);
}

}  // namespace
