#pragma once
// The house rules of the source tree, as checks over (path, text) pairs, so the tests can run them
// on the real tree and on planted snippets alike. Paths are relative to src/ ("board/Tower.cpp").
//
// - Backend headers (SDL, GL, Bullet, SQLite) appear only in platform/{sdl,gl,bullet,sqlite}/ and app/.
// - Backend folders are included only from app/ and from the backends themselves; the headless
//   backends also from the engine runtime, which creates them as its defaults.
// - An include from one top-level folder into another needs its direction in the allowed list.
// - Comments speak of the code, not of the work that produced it.
// - Parameterised test suites name their cases, so ctest lists readable, stable names.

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

/// The folders of src/ that the include directions speak of.
const std::set<std::string>& Folders();

/// "from -> to" pairs parsed from the allowed-directions list; a malformed line, an unknown folder
/// or a folder pointing at itself is reported in `errors` ("line N: ...").
std::set<std::pair<std::string, std::string>> ParseAllowedIncludes(std::string_view text,
                                                                   std::vector<std::string>& errors);

/// The comment text of a C++ source, with every other character blanked but the line breaks, so
/// line numbers survive; string, character and raw string literals are blanked too.
std::string CommentsOnly(std::string_view source);
/// The code of a C++ source: comments and the contents of literals blanked, line breaks kept.
std::string CodeOnly(std::string_view source);

std::vector<Violation> CheckBackendHeaders(const std::string& path, std::string_view source);
std::vector<Violation> CheckBackendFolders(const std::string& path, std::string_view source);
std::vector<Violation> CheckIncludeDirections(const std::string& path, std::string_view source,
                                              const std::set<std::pair<std::string, std::string>>& allowed);
/// `path` here is relative to the repository root, since tests and benchmarks are checked too.
/// Names in backticks are code, not prose, and are not checked.
std::vector<Violation> CheckProcessComments(const std::string& path, std::string_view source);

/// Every INSTANTIATE_TEST_SUITE_P passes a name generator (its fourth argument).
std::vector<Violation> CheckParameterisedSuitesNamed(const std::string& path, std::string_view source);

}  // namespace rules
