#include "rules/SourceRules.h"

#include <algorithm>
#include <cctype>
#include <regex>
#include <sstream>

namespace rules {
namespace {

struct Include {
  int line;
  std::string target;  // as written between the quotes or angle brackets
};

std::vector<Include> Includes(std::string_view source) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
  std::vector<Include> out;
  std::istringstream in{std::string(source)};
  std::string text;
  int n = 0;
  while (std::getline(in, text)) {
    ++n;
    std::smatch m;
    if (std::regex_search(text, m, kInclude)) out.push_back({n, m[1].str()});
  }
  return out;
}

std::string TopFolder(const std::string& path) {
  auto slash = path.find('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool StartsWith(const std::string& s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }

bool InRealBackend(const std::string& path) {
  for (std::string_view b : {"platform/sdl/", "platform/gl/", "platform/bullet/", "platform/sqlite/", "platform/web/"})
    if (StartsWith(path, b)) return true;
  return false;
}

}  // namespace

const std::set<std::string>& Folders() {
  static const std::set<std::string> kFolders = {"core",  "save",    "board", "combat", "boosts", "screens", "ads",
                                                 "audio", "effects", "scene", "app",    "engine", "platform"};
  return kFolders;
}

std::set<std::pair<std::string, std::string>> ParseAllowedIncludes(std::string_view text,
                                                                   std::vector<std::string>& errors) {
  static const std::regex kLine(R"(^\s*([a-z]+)\s*->\s*([a-z]+)\s*$)");
  std::set<std::pair<std::string, std::string>> out;
  std::istringstream in{std::string(text)};
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    std::smatch m;
    if (!std::regex_match(line, m, kLine)) {
      errors.push_back("line " + std::to_string(n) + ": not of the form 'from -> to': " + line);
      continue;
    }
    const std::string from = m[1], to = m[2];
    for (const std::string& f : {from, to})
      if (!Folders().count(f)) errors.push_back("line " + std::to_string(n) + ": unknown folder '" + f + "'");
    if (from == to) errors.push_back("line " + std::to_string(n) + ": a folder may always include itself");
    out.emplace(from, to);
  }
  return out;
}

namespace {

/// The source with either its comments or its code kept and everything else blanked, line breaks
/// kept. Literals count as neither: their contents are always blanked.
std::string Keep(std::string_view s, bool comments) {
  std::string out(s.size(), ' ');
  enum class State { Code, Line, Block, String, Char, Raw } st = State::Code;
  std::string rawEnd;  // )delim" closing the current raw string
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const char next = i + 1 < s.size() ? s[i + 1] : '\0';
    if (c == '\n') {
      out[i] = '\n';
      if (st == State::Line) st = State::Code;
      continue;
    }
    switch (st) {
      case State::Code:
        if (!comments && !(c == '/' && (next == '/' || next == '*'))) out[i] = c;
        if (c == '/' && next == '/') {
          st = State::Line;
          ++i;
        } else if (c == '/' && next == '*') {
          st = State::Block;
          ++i;
        } else if (c == '"' && i > 0 && s[i - 1] == 'R') {
          const size_t open = s.find('(', i);
          if (open == std::string_view::npos) return out;
          rawEnd = ")" + std::string(s.substr(i + 1, open - i - 1)) + "\"";
          st = State::Raw;
          i = open;
        } else if (c == '"') {
          st = State::String;
        } else if (c == '\'' && !(i > 0 && std::isalnum(static_cast<unsigned char>(s[i - 1])))) {
          st = State::Char;  // not a digit separator as in 1'000
        }
        break;
      case State::Line:
      case State::Block:
        if (st == State::Block && c == '*' && next == '/') {
          st = State::Code;
          ++i;
        } else if (comments) {
          out[i] = c;
        }
        break;
      case State::String:
      case State::Char:
        if (c == '\\') ++i;
        else if (c == (st == State::String ? '"' : '\'')) st = State::Code;
        break;
      case State::Raw:
        if (s.compare(i, rawEnd.size(), rawEnd) == 0) {
          i += rawEnd.size() - 1;
          st = State::Code;
        }
        break;
    }
  }
  return out;
}

}  // namespace

std::string CommentsOnly(std::string_view source) { return Keep(source, true); }
std::string CodeOnly(std::string_view source) { return Keep(source, false); }

std::vector<Violation> CheckBackendHeaders(const std::string& path, std::string_view source) {
  static const std::regex kBackend(
      R"(^(SDL[^/]*\.h|SDL2/.*|GL/.*|GLES[0-9]*/.*|EGL/.*|KHR/.*|sqlite3(ext)?\.h|bt[A-Z].*|bullet/.*|LinearMath/.*|Bullet[A-Za-z]*/.*|emscripten(\.h|/.*))$)");
  std::vector<Violation> out;
  if (InRealBackend(path) || TopFolder(path) == "app") return out;
  for (const Include& inc : Includes(source))
    if (std::regex_match(inc.target, kBackend))
      out.push_back(
          {path, inc.line, "backend header <" + inc.target + "> outside platform/{sdl,gl,bullet,sqlite,web} and app/"});
  return out;
}

std::vector<Violation> CheckBackendFolders(const std::string& path, std::string_view source) {
  static const std::regex kReal(R"(^platform/(sdl|gl|bullet|sqlite|web)/)");
  static const std::regex kHeadless(R"(^platform/headless/)");
  std::vector<Violation> out;
  const std::string top = TopFolder(path);
  if (top == "app") return out;
  for (const Include& inc : Includes(source)) {
    if (std::regex_search(inc.target, kReal) && !InRealBackend(path))
      out.push_back({path, inc.line, "backend folder included: \"" + inc.target + "\" (only app/ may)"});
    else if (std::regex_search(inc.target, kHeadless) && top != "platform" && top != "engine")
      out.push_back(
          {path, inc.line, "headless backend included: \"" + inc.target + "\" (only app/, engine/ and platform/ may)"});
  }
  return out;
}

std::vector<Violation> CheckIncludeDirections(const std::string& path, std::string_view source,
                                              const std::set<std::pair<std::string, std::string>>& allowed) {
  std::vector<Violation> out;
  const std::string from = TopFolder(path);
  if (!Folders().count(from)) return out;
  for (const Include& inc : Includes(source)) {
    const std::string to = TopFolder(inc.target);
    if (to.empty() || to == from || !Folders().count(to)) continue;
    if (!allowed.count({from, to}))
      out.push_back(
          {path, inc.line,
           "include direction " + from + " -> " + to + " is not in the allowed list (\"" + inc.target + "\")"});
  }
  return out;
}

std::vector<Violation> CheckProcessComments(const std::string& path, std::string_view source) {
  struct Phrase {
    std::regex re;
    const char* what;
  };
  using std::regex_constants::icase;
  static const std::vector<Phrase> kPhrases = {
      {std::regex(R"(\b(TODO|FIXME|XXX|HACK)\b)"), "a work note"},
      {std::regex(R"(\bfor (now|the time being)\b)", icase), "a stage of the work"},
      {std::regex(R"(\buntil then\b)", icase), "a stage of the work"},
      {std::regex(R"(\b(is|are) here so far\b)", icase), "a stage of the work"},
      {std::regex(R"(\bminimal declaration\b)", icase), "a stage of the work"},
      {std::regex(R"(\bplace-?holders?\b)", icase), "a stage of the work"},
      {std::regex(R"(\bstub(s|bed)?\b)", icase), "a stage of the work"},
      {std::regex(R"(\blater (change|commit|step|version|part)s?\b)", icase), "a stage of the work"},
      {std::regex(R"(\b(not yet implemented|not implemented yet)\b)", icase), "a stage of the work"},
      {std::regex(R"(\bcode extends it\b)", icase), "a stage of the work"},
      {std::regex(R"(\bspec(ification)?s?\b)", icase), "the behaviour document"},
      {std::regex(R"(\bPart [0-9])"), "the behaviour document"},
  };
  std::vector<Violation> out;
  std::istringstream in{CommentsOnly(source)};
  std::string text;
  int n = 0;
  while (std::getline(in, text)) {
    ++n;
    if (text.find_first_not_of(' ') == std::string::npos) continue;
    // Names of the code in `backticks` are not prose.
    static const std::regex kCodeName("`[^`]*`");
    text = std::regex_replace(text, kCodeName, "``");
    for (const Phrase& p : kPhrases) {
      std::smatch m;
      if (std::regex_search(text, m, p.re)) {
        out.push_back({path, n, std::string("comment speaks of ") + p.what + ": \"" + m[0].str() + "\""});
        break;
      }
    }
  }
  return out;
}

std::vector<Violation> CheckParameterisedSuitesNamed(const std::string& path, std::string_view source) {
  static const std::string kMacro = "INSTANTIATE_TEST_SUITE_P";
  std::vector<Violation> out;
  const std::string code = CodeOnly(source);
  for (size_t at = code.find(kMacro); at != std::string::npos; at = code.find(kMacro, at + kMacro.size())) {
    size_t i = code.find_first_not_of(" \t\n", at + kMacro.size());
    if (i == std::string::npos || code[i] != '(') continue;
    int depth = 0, args = 1;
    for (; i < code.size(); ++i) {
      const char c = code[i];
      if (c == '(' || c == '{' || c == '[') ++depth;
      else if (c == ')' || c == '}' || c == ']') {
        if (--depth == 0) break;
      } else if (c == ',' && depth == 1) {
        ++args;
      }
    }
    if (args < 4) {
      const int line = 1 + static_cast<int>(std::count(code.begin(), code.begin() + static_cast<long>(at), '\n'));
      out.push_back(
          {path, line, "parameterised suite without a name generator: its ctest names would be parameter bytes"});
    }
  }
  return out;
}

}  // namespace rules
