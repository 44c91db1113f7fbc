// Seeded scene-data mutation: one value of the real scene data replaced (a number beyond its type or
// range, a negative size, a wrong type, null, a missing key), or the raw bytes of one file damaged (a
// number beyond double range, deep nesting, a list without end, truncation, a huge file, invalid UTF-8,
// flipped bytes). Every case gives either a clean error naming the file and the key (the executable
// exits 2) or a game that starts and plays. The executable runs some cases headless, some in a window
// (under a display; skipped without one) and some on a read-only store, where checks used to differ.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameSession.h"
#include "engine/engine.h"
#include "support/ReadOnlyFolder.h"
#include "support/Reliability.h"
#include "support/RenderTestDisplay.h"
#include "support/SaveFolder.h"
#include "support/ScopedSwitch.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// One place that a case can change. The pointer form matters: the test both resolves it to a value
// and splits it into parent and last key to remove the member.
struct Leaf {
  std::string file;
  Json::json_pointer where;
};

// Records each object member before descending into it, so whole sections can be mutated as well
// as single values. Array elements get no entry of their own; only members found inside them do.
// For example {"a":[{"b":1}]} gives /a and /a/0/b. The parent of a recorded place is therefore an
// object, which the removal by key in the test relies on.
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

/// The game's scene files as their text, by file name.
std::vector<std::pair<std::string, std::string>> SceneTexts() {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& e : fs::directory_iterator(ML_SOURCE_ASSETS)) {
    if (e.path().extension() != ".json") continue;
    std::ifstream in(e.path(), std::ios::binary);
    files.emplace_back(e.path().filename().string(), std::string(std::istreambuf_iterator<char>(in), {}));
  }
  std::sort(files.begin(), files.end());
  return files;
}

/// Where the executable runs a case: each mode once read parts of the scene data the others skipped.
enum class Mode { Headless, Window, ReadOnlyStore };
const char* ModeName(Mode m) {
  switch (m) {
    case Mode::Headless: return "headless";
    case Mode::Window: return "window";
    case Mode::ReadOnlyStore: return "read-only store";
  }
  return "?";
}

/// The executable on one mutated assets folder, in the modes this machine allows.
class BinaryRuns {
 public:
  explicit BinaryRuns(const fs::path& root) : root_(root), readOnly_(root / "rosave") {
    testsupport::SeedFinishedTutorial(root / "rosave");
    readOnlyOk_ = readOnly_.Make();
    std::string why;
    windowOk_ = render_test::EnsureXDisplay(why);
  }
  /// The mode of the n-th binary run, rotating over the ones available here.
  Mode Pick(int64_t n) const {
    std::vector<Mode> modes = {Mode::Headless};
    if (windowOk_) modes.push_back(Mode::Window);
    if (readOnlyOk_) modes.push_back(Mode::ReadOnlyStore);
    return modes[static_cast<size_t>(n) % modes.size()];
  }
  /// Runs the case; exit 2 with the message, or a game that ran (exit 0), else a failure.
  void Check(const fs::path& assets, Mode mode, const std::string& what) {
    ++runs[static_cast<int>(mode)];
    const fs::path save = mode == Mode::ReadOnlyStore ? root_ / "rosave" : root_ / "save";
    const std::string how = mode == Mode::Window ? " --frames 3" : " --headless --seconds 1";
    const std::string cmd = "MERGELANES_ASSETS='" + assets.string() + "' timeout -s KILL 120 '" ML_MERGELANES_EXE "'" +
                            how + " --network online --save-dir '" + save.string() + "' >/dev/null 2>'" +
                            (root_ / "err.txt").string() + "'";
    const int status = std::system(cmd.c_str());
    const std::string where = what + " (" + ModeName(mode) + ")";
    ASSERT_TRUE(WIFEXITED(status)) << where << " killed the game";
    const int code = WEXITSTATUS(status);
    std::ifstream in(root_ / "err.txt");
    const std::string err((std::istreambuf_iterator<char>(in)), {});
    EXPECT_TRUE(code == 0 || code == 2) << where << " exit " << code << ": " << err;
    if (code == 2) EXPECT_NE(err.find("bad scene data"), std::string::npos) << where << ": " << err;
  }
  std::string Summary() const {
    return std::to_string(runs[0]) + " headless, " + std::to_string(runs[1]) + " in a window, " +
           std::to_string(runs[2]) + " on a read-only store";
  }
  int64_t runs[3] = {0, 0, 0};

 private:
  fs::path root_;
  testsupport::ReadOnlyFolder readOnly_;
  bool readOnlyOk_ = false;
  bool windowOk_ = false;
};

/// The game built in process from `assets`, as every mode builds it: a clean error or a game that runs.
/// True when it started.
bool StartsOrFailsCleanly(const fs::path& assets, const fs::path& save, const std::string& what) {
  try {
    GameSession::Options o;
    o.assetsDir = assets.string();
    o.saveDir = save.string();
    o.network = "online";
    GameSession session(o);
    session.Start();
    session.RunFor(1.0f);
    return true;
  } catch (const SceneDataError& e) {
    EXPECT_FALSE(e.file.empty()) << what;
    EXPECT_FALSE(e.problem.empty()) << what;
  } catch (const std::exception& e) {
    ADD_FAILURE() << what << " threw " << e.what();
  }
  return false;
}

/// One mutation part's cases: each built in process, every n-th also run as the executable (in each
/// mode in turn), and the tally printed at the end.
class MutationRun {
 public:
  MutationRun(const fs::path& root, int64_t binaryEvery)
      : root_(root), every_(binaryEvery), binaries_(std::make_unique<BinaryRuns>(root)) {}
  void Case(int64_t c, const fs::path& assets, const std::string& what) {
    if (StartsOrFailsCleanly(assets, root_ / "save", what)) ++started_;
    else ++errors_;
    if (c % every_ == 0) binaries_->Check(assets, binaries_->Pick(binaryRuns_++), what);
  }
  /// Prints "[ TAG ] COUNT WHAT: ..." and removes the folder, the read-only store unmounted first.
  void Finish(const std::string& tag, int64_t count, const std::string& what) {
    std::cout << "[ " << tag << " ] " << count << " " << what << ": " << errors_ << " clean errors, " << started_
              << " games that started (" << binaryRuns_ << " also run as the executable: " << binaries_->Summary()
              << ")" << std::endl;
    binaries_.reset();
    fs::remove_all(root_);
  }

 private:
  fs::path root_;
  int64_t every_;
  std::unique_ptr<BinaryRuns> binaries_;
  int64_t errors_ = 0, started_ = 0, binaryRuns_ = 0;
};

/// Offsets of `text` where a JSON value starts (just after a ':' or a '[' or ',' in a list; strings
/// are skipped, so the offsets are outside them) and where a string's contents start.
struct Spots {
  std::vector<size_t> values, numbers, strings;
};
Spots FindSpots(const std::string& text) {
  Spots s;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (inString) {
      if (ch == '\\') ++i;
      else if (ch == '"') inString = false;
      continue;
    }
    if (ch == '"') {
      inString = true;
      s.strings.push_back(i + 1);
    } else if (ch == ':' || ch == '[') {
      s.values.push_back(i + 1);
    } else if ((ch == '-' || (ch >= '0' && ch <= '9')) && i > 0 &&
               std::string(":[, ").find(text[i - 1]) != std::string::npos) {
      s.numbers.push_back(i);
    }
  }
  return s;
}

/// One file's bytes damaged in one of the ways a value mutation through a JSON library never writes.
std::string RawMutant(std::mt19937_64& rng, const std::string& text, std::string& change) {
  const Spots spots = FindSpots(text);
  auto pick = [&](const std::vector<size_t>& v) { return v.empty() ? text.size() / 2 : v[rng() % v.size()]; };
  std::string t = text;
  switch (rng() % 8) {
    case 0: {  // a number beyond double range, in place of one of the file's numbers
      const size_t at = pick(spots.numbers);
      size_t end = at;
      while (end < t.size() && std::string("-+.eE0123456789").find(t[end]) != std::string::npos) ++end;
      const std::string big[] = {"1e400", "-1e400", "1" + std::string(400, '0'), "2e308", "1e-400"};
      const std::string& b = big[rng() % std::size(big)];
      change = "number at " + std::to_string(at) + " = " + b.substr(0, 12);
      t.replace(at, end - at, b);
      break;
    }
    case 1: {  // deep nesting where a value starts, closed or not
      const size_t depths[] = {65, 1000, 100000};
      const size_t d = depths[rng() % std::size(depths)];
      const bool closed = rng() % 2 == 0;
      const size_t at = pick(spots.values);
      change = std::to_string(d) + " nested lists at " + std::to_string(at) + (closed ? "" : ", never closed");
      t.insert(at, std::string(d, '[') + (closed ? std::string(d, ']') + "," : std::string()));
      break;
    }
    case 2: {  // a list far longer than any of the game's
      const size_t at = pick(spots.values);
      std::string list = "[0";
      for (int i = 0; i < 20000; ++i) list += ",0";
      change = "a list of 20001 entries at " + std::to_string(at);
      t.insert(at, list + "],");
      break;
    }
    case 3: {  // truncated anywhere
      const size_t at = t.empty() ? 0 : rng() % t.size();
      change = "truncated at " + std::to_string(at);
      t.resize(at);
      break;
    }
    case 4: {  // a huge file: the same JSON padded past the size bound
      change = "padded to 2 MiB";
      t.insert(pick(spots.values), std::string(2u << 20, ' '));
      break;
    }
    case 5: {  // invalid UTF-8 inside a string
      const std::string bad[] = {"\xff", "\xfe\xff",         "\xc0\x80", "\xed\xa0\x80",
                                 "\x80", "\xf4\x90\x80\x80", "\xe2\x82"};
      const size_t at = pick(spots.strings);
      change = "invalid UTF-8 in a string at " + std::to_string(at);
      t.insert(at, bad[rng() % std::size(bad)]);
      break;
    }
    case 6: {  // a few bytes flipped at random
      const int n = 1 + static_cast<int>(rng() % 4);
      change = std::to_string(n) + " random bytes";
      for (int i = 0; i < n && !t.empty(); ++i) t[rng() % t.size()] = static_cast<char>(rng() % 256);
      break;
    }
    default: {  // NUL bytes and control characters where a value starts
      const size_t at = pick(spots.values);
      change = "control bytes at " + std::to_string(at);
      t.insert(at, std::string("\0\x01\x1f", 3));
      break;
    }
  }
  return t;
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

  // Every tenth case also as the executable.
  MutationRun run(root, 10);
  std::mt19937_64 rng(plan.seed);
  std::optional<testsupport::QuietStderr> quiet(std::in_place);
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
    run.Case(c, assets, plan.Describe(c) + ": " + change);
  }
  quiet.reset();  // the summary below is for the reader
  run.Finish("mutation", plan.count, "mutated scene files");
}

TEST(Reliability, DamagedSceneBytesGiveACleanErrorOrAGameThatStarts) {
  const reliability::Plan plan = reliability::PlanFor("ML_SCENE_BYTES", 24, 1000);
  const fs::path root = reliability::TempFolder("scenebytes");
  const fs::path assets = root / "assets";
  const auto files = SceneTexts();
  ASSERT_GT(files.size(), 5u);
  testsupport::SeedFinishedTutorial(root / "save");
  // Every third case also as the executable.
  MutationRun run(root, 3);
  std::mt19937_64 rng(plan.seed);
  std::optional<testsupport::QuietStderr> quiet(std::in_place);
  for (int64_t c = 0; c < plan.count; ++c) {
    const size_t victim = rng() % files.size();
    fs::remove_all(assets);
    fs::create_directories(assets);
    std::string change;
    for (size_t i = 0; i < files.size(); ++i) {
      const std::string text = i == victim ? RawMutant(rng, files[i].second, change) : files[i].second;
      std::ofstream(assets / files[i].first, std::ios::binary) << text;
    }
    run.Case(c, assets, plan.Describe(c) + ": " + files[victim].first + " " + change);
  }
  quiet.reset();  // the summary below is for the reader
  run.Finish("bytes   ", plan.count, "damaged scene files");
}
