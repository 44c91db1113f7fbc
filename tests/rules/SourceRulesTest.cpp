// The house rules hold on the source tree, and each check catches a planted breach.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "rules/SourceRules.h"

namespace fs = std::filesystem;

namespace {

// Every tree walk and file read below starts here, so the build has to define ML_SOURCE_DIR as the
// repository root.
const fs::path kRoot = ML_SOURCE_DIR;

// Reads in binary so the bytes arrive unchanged. A file that cannot be opened gives an empty
// string and no error, which is why the tests over the tree also check how much they found.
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
    // A missing folder is skipped, because the directory iterator would throw on it.
    if (!fs::exists(kRoot / folder)) continue;
    for (const auto& e : fs::recursive_directory_iterator(kRoot / folder)) {
      // The extension is compared exactly. The path is stored with forward slashes on every
      // platform, as the rules split paths at '/'.
      const std::string ext = e.path().extension().string();
      if (e.is_regular_file() && (ext == ".h" || ext == ".cpp"))
        out.push_back({fs::relative(e.path(), kRoot).generic_string(), ReadAll(e.path())});
    }
  }
  // Directory iteration has no fixed order; sorting keeps the list of violations the same from run
  // to run.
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

std::string AllowedListText() { return ReadAll(kRoot / "tests/rules/allowed_includes.txt"); }

// ADD_FAILURE marks the running test as failed but does not stop it, so each mistake in the list
// is shown and the order read so far is still returned.
rules::FolderOrder OrderFromTree() {
  std::vector<std::string> errors;
  auto order = rules::ParseFolderOrder(AllowedListText(), errors);
  for (const auto& e : errors) ADD_FAILURE() << "tests/rules/allowed_includes.txt " << e;
  return order;
}

// Parses the order again for itself. A test that also calls OrderFromTree therefore shows a
// mistake in the order line twice.
rules::Directions AllowedFromTree() {
  std::vector<std::string> errors;
  auto allowed = rules::ParseAllowedIncludes(AllowedListText(), OrderFromTree(), errors);
  for (const auto& e : errors) ADD_FAILURE() << "tests/rules/allowed_includes.txt " << e;
  return allowed;
}

/// A file or folder below src/ of the repository.
bool ExistsBelowSrc(const std::string& path) { return fs::exists(kRoot / "src" / path); }

// Runs one check over all of src/ and gathers what it reports. The callable receives the path
// below src/, without the "src/" that FilesUnder leaves on it, because the include rules compare
// top-level folders such as board.
template <typename Check>
std::vector<rules::Violation> OverSrc(Check check) {
  std::vector<rules::Violation> all;
  const auto files = FilesUnder({"src"});
  // With a wrong root there would be no files and so no violations, and the tests would pass
  // without looking at anything.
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
  // With no allowed direction at all, each include between two folders would be reported; stopping
  // here points at the list instead.
  ASSERT_FALSE(allowed.empty());
  auto vs = OverSrc([&](const std::string& p, const std::string& t) {
    return rules::CheckIncludeDirections(p, t, allowed, ExistsBelowSrc);
  });
  EXPECT_TRUE(vs.empty()) << Describe(vs) << "\n(see tests/rules/allowed_includes.txt for how to add a direction)";
}

// Looks only at the folders directly below src/, since the order places top-level folders. A new
// one fails here until it is added to the order line.
TEST(SourceRules, EveryFolderOfTheSourceTreeStandsInTheOrder) {
  std::vector<std::string> folders;
  for (const auto& e : fs::directory_iterator(kRoot / "src"))
    if (e.is_directory()) folders.push_back(e.path().filename().string());
  ASSERT_GT(folders.size(), 5u) << "the source tree was not found at " << kRoot;
  const auto unplaced = rules::UnplacedFolders(folders, OrderFromTree());
  for (const auto& f : unplaced)
    ADD_FAILURE() << "src/" << f << " is not placed in the order at the top of tests/rules/allowed_includes.txt";
}

TEST(SourceRules, AllowedListGoesDownTheOrderWithoutCycles) {
  const auto problems = rules::CheckAllowedList(AllowedFromTree(), OrderFromTree());
  for (const auto& p : problems) ADD_FAILURE() << "tests/rules/allowed_includes.txt: " << p;
}

// Guards the list itself: even a direction someone has added on purpose fails here if it runs from
// the engine or platform into game code, or from any placed folder into app.
TEST(SourceRules, AllowedListKeepsTheLayersApart) {
  const auto allowed = AllowedFromTree();
  const auto order = OrderFromTree();
  for (const auto& layer : order.layers)
    for (const auto& f : layer) {
      // For a folder such as board, neither engine -> board nor platform -> board may be listed.
      // The two names are left out of the test as targets, so platform -> engine stays possible.
      for (const char* below : {"engine", "platform"})
        if (f != "engine" && f != "platform")
          EXPECT_FALSE(allowed.count({below, f}))
              << below << " -> " << f << ": the engine and its backends include no game code";
      EXPECT_FALSE(allowed.count({f, "app"})) << f << " -> app: nothing includes the executable's code";
    }
  EXPECT_EQ(order.Rank("engine"), 0) << "the engine runtime is the lowest layer";
}

TEST(SourceRules, CommentsSpeakOfTheCode) {
  std::vector<rules::Violation> all;
  // Covers this file too, so the planted phrases further down are kept in string literals, which
  // the check blanks.
  for (const auto& f : FilesUnder({"src", "tests", "bench"})) {
    auto vs = rules::CheckProcessComments(f.path, f.text);
    all.insert(all.end(), vs.begin(), vs.end());
  }
  EXPECT_TRUE(all.empty()) << Describe(all);
}

TEST(SourceRules, BuildFilesAndScriptsSpeakOfTheCode) {
  // These three are named outright because the walk below does not reach the root or .ci.
  std::vector<std::string> files = {"CMakeLists.txt", "CMakePresets.json", ".ci/run"};
  for (const char* folder : {"cmake", "scripts", "tests", "bench"}) {
    if (!fs::exists(kRoot / folder)) continue;
    for (const auto& e : fs::recursive_directory_iterator(kRoot / folder)) {
      const std::string name = e.path().filename().string();
      const std::string ext = e.path().extension().string();
      if (e.is_regular_file() && (ext == ".cmake" || ext == ".sh" || name == "CMakeLists.txt" || ext == ".txt"))
        files.push_back(fs::relative(e.path(), kRoot).generic_string());
    }
  }
  std::vector<rules::Violation> all;
  size_t read = 0;
  for (const auto& f : files) {
    // A named file that does not exist is passed over and not counted, so the count below shows
    // whether the root was right.
    if (!fs::is_regular_file(kRoot / f)) continue;
    ++read;
    auto vs = rules::CheckProcessHashComments(f, ReadAll(kRoot / f));
    all.insert(all.end(), vs.begin(), vs.end());
  }
  // Fewer than four files read means the wrong root, not a clean result.
  EXPECT_GT(read, 3u) << "the build files were not found at " << kRoot;
  EXPECT_TRUE(all.empty()) << Describe(all);
}

TEST(SourceRules, FileNamesSpeakOfWhatTheyHold) {
  std::vector<rules::Violation> all;
  for (const char* folder : {"src", "tests", "bench", "scripts", "cmake", "assets"}) {
    if (!fs::exists(kRoot / folder)) continue;
    for (const auto& e : fs::recursive_directory_iterator(kRoot / folder)) {
      // The walk returns folders as well as files, so a folder name is checked even when it is
      // empty. A badly named folder is reported again for each entry below it, as its name is a
      // component of their paths.
      auto vs = rules::CheckFileName(fs::relative(e.path(), kRoot).generic_string());
      all.insert(all.end(), vs.begin(), vs.end());
    }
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
  // tests/<folder> holds the tests of src/<folder>; tests/support the fixtures, tests/rules these,
  // tests/fuzz the fuzz harnesses with their dictionaries and kept inputs, and tests/web the browser
  // suite of the page (JavaScript, run by node against build/web).
  for (const auto& e : fs::directory_iterator(kRoot / "tests")) {
    if (!e.is_directory()) continue;
    const std::string name = e.path().filename().string();
    // These folders have no counterpart below src/, so the mirror rule leaves them out.
    if (name == "support" || name == "rules" || name == "fuzz" || name == "web") continue;
    EXPECT_TRUE(fs::is_directory(kRoot / "src" / name)) << "tests/" << name << " has no src/" << name;
    // Fixtures shared by test files live in tests/support.
    for (const auto& f : fs::recursive_directory_iterator(e.path())) {
      const std::string file = f.path().filename().string();
      // The length is tested first: for a name shorter than 8 characters the subtraction would
      // wrap round and compare would throw.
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
  // How many violations each of the four checks must report. A zero matters as much as a count, as
  // it shows that the snippet does not trip a neighbouring rule.
  size_t backendHeaders, backendFolders, directions, comments;
};

// GoogleTest finds this by argument lookup and prints the case name on failure; without it the
// struct would be shown as raw bytes.
void PrintTo(const Planted& p, std::ostream* os) { *os << p.name; }

class PlantedSource : public ::testing::TestWithParam<Planted> {};

/// The planted tree: the folders of src/ and one header, HebingParent.h in board/.
bool PlantedExists(const std::string& p) {
  // Folder names are listed along with the header because CheckIncludeDirections asks whether the
  // target's top folder exists. gtest and nlohmann are absent, so includes of them count as
  // library headers.
  static const std::set<std::string> kThere = {"core",    "save",   "board",    "combat",  "boosts",
                                               "screens", "ads",    "audio",    "effects", "scene",
                                               "app",     "engine", "platform", "lobby",   "board/HebingParent.h"};
  return kThere.count(p) > 0;
}

// Runs all four checks on each snippet, so a case pins down both the rule it breaks and the rules
// it must leave alone.
TEST_P(PlantedSource, IsFoundByExactlyTheRulesItBreaks) {
  const Planted& c = GetParam();
  // A small list of its own, so that changes to the real allowed list cannot alter these cases.
  // effects may include core but not board, for example.
  const rules::Directions allowed = {{"board", "core"},      {"scene", "board"}, {"app", "engine"},
                                     {"app", "platform"},    {"save", "engine"}, {"audio", "engine"},
                                     {"platform", "engine"}, {"effects", "core"}};
  EXPECT_EQ(rules::CheckBackendHeaders(c.path, c.source).size(), c.backendHeaders);
  EXPECT_EQ(rules::CheckBackendFolders(c.path, c.source).size(), c.backendFolders);
  EXPECT_EQ(rules::CheckIncludeDirections(c.path, c.source, allowed, PlantedExists).size(), c.directions);
  // The comment check takes paths from the repository root, while the cases store them below src/.
  EXPECT_EQ(rules::CheckProcessComments(std::string("src/") + c.path, c.source).size(), c.comments);
}

// WebInGame breaks three rules: emscripten.h is a backend header, platform/web is a backend
// folder, and screens -> platform is not allowed. HeadlessBackendInEngine breaks only the
// direction, since the engine may use the headless backends. GlBackendInEngine breaks both the
// folder rule and the direction. StageOfTheWork has five comment lines and five hits, although its
// first line holds two phrases. The final lambda turns each name into the test name, so names must
// be unique and made of letters and digits.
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
        Planted{"WebInItsBackend", "platform/web/WebPage.cpp", "#include <SDL.h>\n#include <emscripten/html5.h>\n", 0,
                0, 0, 0},
        Planted{"WebInGame", "screens/A.cpp", "#include <emscripten.h>\n#include \"platform/web/WebPage.h\"\n", 1, 1, 1,
                0},
        Planted{"SqliteBackendInGame", "save/A.cpp", "#include \"platform/sqlite/SqliteSaveStore.h\"\n", 0, 1, 1, 0},
        Planted{"HeadlessBackendInGame", "audio/A.cpp", "#include \"platform/headless/HeadlessAudio.h\"\n", 0, 1, 1, 0},
        Planted{"HeadlessBackendInEngine", "engine/audio.cpp", "#include \"platform/headless/HeadlessAudio.h\"\n", 0, 0,
                1, 0},
        Planted{"GlBackendInEngine", "engine/render.cpp", "#include \"platform/gl/GLRenderer.h\"\n", 0, 1, 1, 0},
        Planted{"HeadlessBackendFromEngine", "engine/audio.cpp", "#include \"../platform/headless/HeadlessAudio.h\"\n",
                0, 0, 1, 0},
        Planted{"RelativePathIntoAHigherFolder", "effects/A.cpp", "#include \"../board/HebingParent.h\"\n", 0, 0, 1, 0},
        Planted{"RelativePathWithinTheFolder", "effects/art/A.cpp", "#include \"../B.h\"\n#include \"./C.h\"\n", 0, 0,
                0, 0},
        Planted{"RelativePathDownTheOrder", "effects/art/A.cpp", "#include \"../../core/B.h\"\n", 0, 0, 0, 0},
        Planted{"NewFolderIncludesBoard", "lobby/A.cpp", "#include \"board/HebingParent.h\"\n", 0, 0, 1, 0},
        Planted{"LibraryHeadersAreNoFolders", "board/A.cpp",
                "#include <gtest/gtest.h>\n#include <nlohmann/json.hpp>\n#include \"stb_truetype.h\"\n", 0, 0, 0, 0},
        Planted{"AngleIncludeOfAFolder", "core/A.cpp", "#include <board/HebingParent.h>\n", 0, 0, 1, 0},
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

// The blanked text must be as long as the source and keep its four line breaks. Text from both
// comment forms survives, including the second line of the block, while the // inside the string
// is not taken for a comment.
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

// For tests that need a well-formed order. The streamed errors.front() is evaluated only when the
// expectation fails, which means the list is not empty.
rules::FolderOrder Order(const char* text) {
  std::vector<std::string> errors;
  auto order = rules::ParseFolderOrder(text, errors);
  EXPECT_TRUE(errors.empty()) << errors.front();
  return order;
}

TEST(SourceRules, AllowedListRejectsMalformedLines) {
  std::vector<std::string> errors;
  const char* text = "# header\norder: core < board\nboard -> core   # why\nboard core\nboard -> lobby\ncore -> core\n";
  auto order = rules::ParseFolderOrder(text, errors);
  ASSERT_TRUE(errors.empty());
  auto allowed = rules::ParseAllowedIncludes(text, order, errors);
  EXPECT_EQ(allowed.count({"board", "core"}), 1u);
  // In line order: "board core" has no arrow, lobby is not in the order, and core points at
  // itself.
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[0].find("line 4"), std::string::npos);
  EXPECT_NE(errors[1].find("lobby"), std::string::npos);
  EXPECT_NE(errors[2].find("line 6"), std::string::npos);
}

TEST(SourceRules, OrderLineReadsLayersAndRejectsMistakes) {
  // The comment at the end of the line is cut before the split, so the last layer is app alone.
  // The comma puts audio and effects together, which leaves four layers for five folders.
  const auto order = Order("# c\norder: engine < core < audio, effects < app  # lowest first\n");
  ASSERT_EQ(order.layers.size(), 4u);
  EXPECT_EQ(order.Rank("engine"), 0);
  EXPECT_EQ(order.Rank("effects"), 2);
  EXPECT_EQ(order.Rank("audio"), 2);
  // A folder that is not placed gets -1, which cannot be mistaken for the lowest layer, 0.
  EXPECT_EQ(order.Rank("lobby"), -1);

  struct Case {
    const char* text;
    const char* error;  // a piece of the one error expected
  };
  // Each text holds one mistake and must give exactly one error, so a mistake may not set off a
  // second report. The first has a direction but no order line at all.
  for (const Case& c : {Case{"core -> engine\n", "no 'order"}, Case{"order: core < core\n", "placed twice"},
                        Case{"order: core < Board\n", "not a folder name"},
                        Case{"order: core\norder: board\n", "line 2: a second order line"}}) {
    std::vector<std::string> errors;
    rules::ParseFolderOrder(c.text, errors);
    ASSERT_EQ(errors.size(), 1u) << c.text;
    EXPECT_NE(errors[0].find(c.error), std::string::npos) << c.text << " gave " << errors[0];
  }
}

TEST(SourceRules, AllowedListBreachesAreFound) {
  // Ranks here are engine 0, core 1, audio and effects 2, board 3 and screens 4; lobby, park and
  // yard are not placed.
  const auto order = Order("order: engine < core < audio, effects < board < screens\n");
  struct Case {
    const char* name;
    rules::Directions allowed;
    std::vector<const char*> problems;  // a piece of each problem expected, in order
  };
  // A two-way pair gives two problems, one for the pair and one for the half that climbs, but no
  // cycle. The three-folder loop gives one climb, from core at 1 to screens at 4, and then the
  // cycle named from board, the first by name. The last case shows that folders without a rank are
  // still walked.
  const std::vector<Case> cases = {
      {"DownTheOrder", {{"core", "engine"}, {"board", "core"}, {"screens", "audio"}}, {}},
      {"TwoWayPair",
       {{"board", "core"}, {"core", "board"}},
       {"board -> core and its reverse", "core -> board goes up the order"}},
      {"UpTheOrder", {{"audio", "screens"}}, {"audio -> screens goes up the order"}},
      {"WithinALayer", {{"audio", "effects"}}, {"audio -> effects joins two folders of one layer"}},
      {"ThreeFolderCycle",
       {{"board", "core"}, {"core", "screens"}, {"screens", "board"}},
       {"core -> screens goes up", "cycle: board -> core -> screens -> board"}},
      {"CycleOutsideTheOrder", {{"lobby", "park"}, {"park", "yard"}, {"yard", "lobby"}}, {"cycle: lobby -> park"}},
  };
  for (const Case& c : cases) {
    const auto got = rules::CheckAllowedList(c.allowed, order);
    std::string all;
    for (const auto& g : got) all += "\n  " + g;
    // Has to stop the test on a mismatch, because the loop below uses the same index for both
    // lists.
    ASSERT_EQ(got.size(), c.problems.size()) << c.name << all;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NE(got[i].find(c.problems[i]), std::string::npos) << c.name << all;
  }
}

TEST(SourceRules, UnplacedFoldersAreNamed) {
  // The unplaced folders come back in the order given, not sorted, so the expected list follows
  // the input.
  const auto order = Order("order: engine < core, save < app\n");
  EXPECT_EQ(rules::UnplacedFolders({"app", "core", "lobby", "engine", "save", "web"}, order),
            (std::vector<std::string>{"lobby", "web"}));
  EXPECT_TRUE(rules::UnplacedFolders({"app", "core"}, order).empty());
}

TEST(SourceRules, IncludesResolveBesideTheFileThenBelowSrc) {
  // Only these three files exist, which decides whether a quoted include resolves beside its file
  // or falls through to src/.
  const auto exists = [](const std::string& p) {
    return p == "board/HebingParent.h" || p == "effects/art/Mesh.h" || p == "board/PickTower.h";
  };
  struct Case {
    const char* from;
    const char* target;
    bool quoted;
    const char* resolved;
  };
  // Mesh.h is found beside effects/art/A.cpp. screens/Gone.h does not exist, yet its path is still
  // worked out from core/x, because the target starts with "../". From core/A.cpp,
  // "../../outside.h" climbs past src/ and gives an empty result, as "../up.h" does from a file in
  // src/ itself. glm/glm.hpp comes back unchanged, since the existence of the target is not
  // required.
  for (const Case& c : {Case{"effects/A.cpp", "../board/HebingParent.h", true, "board/HebingParent.h"},
                        Case{"effects/art/A.cpp", "Mesh.h", true, "effects/art/Mesh.h"},
                        Case{"effects/A.cpp", "art/Mesh.h", true, "effects/art/Mesh.h"},
                        Case{"board/A.cpp", "PickTower.h", true, "board/PickTower.h"},
                        Case{"core/A.cpp", "board/PickTower.h", true, "board/PickTower.h"},
                        Case{"core/A.cpp", "board/PickTower.h", false, "board/PickTower.h"},
                        Case{"core/x/A.cpp", "../../screens/Gone.h", true, "screens/Gone.h"},
                        Case{"core/A.cpp", "../../outside.h", true, ""}, Case{"A.cpp", "../up.h", true, ""},
                        Case{"core/A.cpp", "glm/glm.hpp", false, "glm/glm.hpp"}}) {
    EXPECT_EQ(rules::ResolveInclude(c.from, c.target, c.quoted, exists), c.resolved) << c.from << " " << c.target;
  }
}

// The number found counts lines with a hit, not phrases, because the check reports a line once.
struct PlantedText {
  const char* name;
  const char* path;  // relative to the repository root
  const char* text;
  size_t found;
};

// Found by argument lookup like the overload for Planted, so a failure names the case.
void PrintTo(const PlantedText& p, std::ostream* os) { *os << p.name; }

class PlantedComment : public ::testing::TestWithParam<PlantedText> {};

// The paths lie in different folders to show that the comment check applies the same patterns
// whatever the path; the path only ends up in the report.
TEST_P(PlantedComment, WordsAboutTheWorkAreFoundInSourcesOfEveryFolder) {
  const PlantedText& c = GetParam();
  EXPECT_EQ(rules::CheckProcessComments(c.path, c.text).size(), c.found) << c.text;
}

// The phrases are cut apart so that this file does not carry them in its own comments.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlantedComment,
    ::testing::Values(PlantedText{"WhoWroteItInATest", "tests/board/ATest.cpp",
                                  "// Written by the le"
                                  "ad after the code revi"
                                  "ew.\n",
                                  1},
                      PlantedText{"ReviewerAndSession", "tests/core/BTest.cpp",
                                  "// the revie"
                                  "wer asked for it\n/* in the previous sess"
                                  "ion */\n// an aud"
                                  "it found this\n",
                                  3},
                      PlantedText{"HelpersAndBrief", "bench/A.cpp",
                                  "// another hel"
                                  "per changed this\n// as the bri"
                                  "ef says\n// we tr"
                                  "ied a map first\n",
                                  3},
                      PlantedText{"TheDocuments", "src/core/A.h",
                                  "// see the desi"
                                  "gn doc\n// as in iss"
                                  "ue 25\n",
                                  2},
                      PlantedText{
                          "CodeWordsThatLookAlike", "src/app/A.cpp",
                          "// The review sheet of the towers.\n// The session's input is cut before the window.\n"
                          "// Transform helpers for primitives.\n// Labels swell briefly; the draw is issued.\n",
                          0}),
    [](const ::testing::TestParamInfo<PlantedText>& p) { return std::string(p.param.name); });

TEST(SourceRules, HashCommentsOfBuildFilesAndScriptsAreRead) {
  // The first line holds a real comment with a phrase in it. The hash on the second line is inside
  // quotes and opens no comment, and the one after it starts a harmless comment, so one violation
  // is left.
  const char* cmake =
      "# The game tar"
      "get, written by the le"
      "ad\nset(X \"# revie"
      "wed by us\")  # plain\n";
  const auto vs = rules::CheckProcessHashComments("CMakeLists.txt", cmake);
  ASSERT_EQ(vs.size(), 1u);
  EXPECT_EQ(vs[0].line, 1);
  const char* shell =
      "#!/bin/sh\necho \"$#\" ${#args}\n# for n"
      "ow skip the slow tests\n";
  const auto ss = rules::CheckProcessHashComments("scripts/test.sh", shell);
  ASSERT_EQ(ss.size(), 1u);
  EXPECT_EQ(ss[0].line, 3);
}

TEST(SourceRules, FileNamesAboutTheWorkAreFound) {
  struct Case {
    const char* path;
    bool found;
  };
  // A folder name counts as well as a file name, as tests/review_fixes shows. Part61Rules is
  // caught by the number after its first word, while PartyHat reads as party and hat, and
  // UIParticleView as uiparticle and view.
  for (const Case& c :
       {Case{"tests/board/SpecTest.cpp", true}, Case{"src/core/design.h", true}, Case{"tests/DesignNotes.txt", true},
        Case{"src/app/Part61Rules.h", true}, Case{"tests/review_fixes/ATest.cpp", true},
        Case{"scripts/issue25.sh", true}, Case{"src/app/GameSession.cpp", false},
        Case{"src/effects/UIParticleView.cpp", false}, Case{"src/app/UIGallery.h", false},
        Case{"tests/rules/allowed_includes.txt", false}, Case{"src/screens/PartyHat.h", false}}) {
    // None of the paths has more than one offending component, so a hit means exactly one
    // violation.
    EXPECT_EQ(rules::CheckFileName(c.path).size(), c.found ? 1u : 0u) << c.path;
  }
}

}  // namespace
