#pragma once
// The house rules of the source tree, as checks over (path, text) pairs, so the tests can run them
// on the real tree and on planted snippets alike. Paths are relative to src/ ("board/Tower.cpp").
//
// - Backend headers (SDL, GL, Bullet, SQLite) appear only in platform/{sdl,gl,bullet,sqlite}/ and app/.
// - Backend folders are included only from app/ and from the backends themselves; the headless
//   backends also from the engine runtime, which creates them as its defaults.
// - The folders of src/ stand in one order, written at the top of the allowed list; every folder is
//   placed in it, and every allowed direction goes down it, so the list holds no cycle.
// - An include from one top-level folder into another needs its direction in the allowed list. An
//   include is resolved as the compiler does: against the including file's folder, then src/.
// - Comments speak of the code, not of the work that produced it or of who did it; so do file names
//   and the comments of CMake files and scripts.
// - Parameterised test suites name their cases, so ctest lists readable, stable names.

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rules {

struct Violation {
  std::string path;
  int line = 0;
  std::string what;
};

using Directions = std::set<std::pair<std::string, std::string>>;

/// The layers of the folder order, lowest first, from the list's "order: a < b, c < d" line.
struct FolderOrder {
  std::vector<std::vector<std::string>> layers;
  /// The layer of a folder, -1 when the order does not place it.
  int Rank(const std::string& folder) const;
  bool Places(const std::string& folder) const { return Rank(folder) >= 0; }
};

/// The order line of the allowed-directions list; a missing, repeated or malformed order line, or a
/// folder placed twice, is reported in `errors` ("line N: ...").
FolderOrder ParseFolderOrder(std::string_view text, std::vector<std::string>& errors);

/// "from -> to" pairs parsed from the allowed-directions list (the order line is skipped); a malformed
/// line, a folder the order does not place or a folder pointing at itself is reported in `errors`.
Directions ParseAllowedIncludes(std::string_view text, const FolderOrder& order, std::vector<std::string>& errors);

/// What is wrong with an allowed list under an order: a direction together with its reverse, a
/// direction that goes up the order or within one layer, and any cycle (named by its folders).
std::vector<std::string> CheckAllowedList(const Directions& allowed, const FolderOrder& order);

/// The folders of src/ that the order does not place.
std::vector<std::string> UnplacedFolders(const std::vector<std::string>& srcFolders, const FolderOrder& order);

/// Whether a file exists at a path below src/ ("board/Tower.h").
using FileExists = std::function<bool(const std::string&)>;

/// The path below src/ that an include names, as the compiler finds it: a quoted include first beside
/// the including file, then below src/. Empty when the include leaves src/ or names a system header.
std::string ResolveInclude(const std::string& includingPath, const std::string& target, bool quoted,
                           const FileExists& exists);

/// The comment text of a C++ source, with every other character blanked but the line breaks, so
/// line numbers survive; string, character and raw string literals are blanked too.
std::string CommentsOnly(std::string_view source);
/// The code of a C++ source: comments and the contents of literals blanked, line breaks kept.
std::string CodeOnly(std::string_view source);

std::vector<Violation> CheckBackendHeaders(const std::string& path, std::string_view source);
std::vector<Violation> CheckBackendFolders(const std::string& path, std::string_view source);
/// Every include into another top-level folder of src/ must be allowed; a file in a folder that the
/// order does not place may include no other folder at all.
std::vector<Violation> CheckIncludeDirections(const std::string& path, std::string_view source,
                                              const Directions& allowed, const FileExists& exists);
/// `path` here is relative to the repository root, since tests and benchmarks are checked too.
/// Names in backticks are code, not prose, and are not checked.
std::vector<Violation> CheckProcessComments(const std::string& path, std::string_view source);
/// The same check over the '#' comments of a CMake file or a shell script.
std::vector<Violation> CheckProcessHashComments(const std::string& path, std::string_view source);
/// A file name (any component of `path`, relative to the repository root) that names the documents
/// the code is built from, or the work around the code, rather than what the file holds.
std::vector<Violation> CheckFileName(const std::string& path);

/// Every INSTANTIATE_TEST_SUITE_P passes a name generator (its fourth argument).
std::vector<Violation> CheckParameterisedSuitesNamed(const std::string& path, std::string_view source);

}  // namespace rules
