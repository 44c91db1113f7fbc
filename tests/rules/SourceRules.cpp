/*
 * Turns source text, include lines, comments and file names into lists of broken rules. For
 * include directions, Includes pulls out the targets, ResolveInclude turns each into a path below
 * src/, and the top folder of that path is looked up in the allowed pairs. ParseFolderOrder has to
 * run before ParseAllowedIncludes and CheckAllowedList, which both take its result. The comment
 * and code checks blank what they must not see in place instead of cutting it out, so line numbers
 * can still be counted afterwards. Nothing here reads the disk itself: callers pass in the text
 * and a callback that answers whether a path exists.
 */
#include "rules/SourceRules.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <sstream>

namespace rules {
namespace {

struct Include {
  int line;
  std::string target;  // as written between the quotes or angle brackets
  bool quoted;
};

// Matches the raw text one line at a time. Only blanks may stand before the hash, so an include
// behind // is not picked up. Group 1 is the opening quote or bracket, which sets quoted, and
// group 2 is the target.
std::vector<Include> Includes(std::string_view source) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<Include> out;
  std::istringstream in{std::string(source)};
  std::string text;
  int n = 0;
  while (std::getline(in, text)) {
    ++n;
    std::smatch m;
    if (std::regex_search(text, m, kInclude)) out.push_back({n, m[2].str(), m[1].str() == "\""});
  }
  return out;
}

// board/A.cpp gives board. A path without a slash, such as A.cpp or stb_truetype.h, gives an empty
// string, which CheckIncludeDirections reads as "in no folder".
std::string TopFolder(const std::string& path) {
  auto slash = path.find('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Searching backwards from position 0 can only match at the very start, so the rest of the string
// is not scanned.
bool StartsWith(const std::string& s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }

// The slash at the end of each prefix keeps a longer folder name from passing as a backend.
// platform/headless/ is not listed, so files there are held to the same backend header rule as
// game code.
bool InRealBackend(const std::string& path) {
  for (std::string_view b : {"platform/sdl/", "platform/gl/", "platform/bullet/", "platform/sqlite/", "platform/web/"})
    if (StartsWith(path, b)) return true;
  return false;
}

}  // namespace

// Searches from the lowest layer up and returns its index, so folders of one layer share a rank:
// in "engine < core < audio, effects" both audio and effects have rank 2.
int FolderOrder::Rank(const std::string& folder) const {
  for (size_t i = 0; i < layers.size(); ++i)
    if (std::find(layers[i].begin(), layers[i].end(), folder) != layers[i].end()) return static_cast<int>(i);
  return -1;
}

namespace {

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r");
  // An all-blank string has to return here, because substr throws when its start is npos.
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

/// The lines of the list with their comments cut off, numbered from 1; blank lines are skipped.
std::vector<std::pair<int, std::string>> ListLines(std::string_view text) {
  std::vector<std::pair<int, std::string>> out;
  std::istringstream in{std::string(text)};
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    // The comment goes before the trim, so the blanks in front of it go too: "board -> core   #
    // why" becomes "board -> core", and a line holding only a comment becomes empty and is
    // dropped.
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    line = Trim(line);
    if (!line.empty()) out.emplace_back(n, line);
  }
  return out;
}

bool IsOrderLine(const std::string& line) { return line.rfind("order:", 0) == 0; }

std::string At(int line) { return "line " + std::to_string(line) + ": "; }

}  // namespace

// Splits the order line at '<' into layers and each layer at ',' into folders. Parsing goes on
// after a mistake, so one run reports several; a caller that finds errors holds an order that may
// lack folders.
FolderOrder ParseFolderOrder(std::string_view text, std::vector<std::string>& errors) {
  static const std::regex kFolder("[a-z]+");
  FolderOrder order;
  int found = 0;
  for (const auto& [n, line] : ListLines(text)) {
    if (!IsOrderLine(line)) continue;
    // Only the first order line builds layers. A further one is reported and ignored, so it cannot
    // add to the ranks already set.
    if (++found > 1) {
      errors.push_back(At(n) + "a second order line");
      continue;
    }
    // Shared by all layers of the line, so "core < core" is caught just as "core, core" is.
    std::set<std::string> seen;
    // Six is the length of "order:".
    std::istringstream layers(line.substr(6));
    std::string layer;
    while (std::getline(layers, layer, '<')) {
      // The layer is added before its names are checked, so a rejected name does not shift the
      // ranks after it: in "core < Board < app", app still has rank 2.
      order.layers.emplace_back();
      std::istringstream folders(layer);
      std::string folder;
      while (std::getline(folders, folder, ',')) {
        folder = Trim(folder);
        if (!std::regex_match(folder, kFolder)) {
          errors.push_back(At(n) + "not a folder name in the order: '" + folder + "'");
        } else if (!seen.insert(folder).second) {
          errors.push_back(At(n) + "folder '" + folder + "' placed twice in the order");
        } else {
          order.layers.back().push_back(folder);
        }
      }
    }
  }
  if (found == 0) errors.push_back("no 'order: a < b, c < d' line");
  return order;
}

Directions ParseAllowedIncludes(std::string_view text, const FolderOrder& order, std::vector<std::string>& errors) {
  static const std::regex kLine(R"(^([a-z]+)\s*->\s*([a-z]+)$)");
  Directions out;
  for (const auto& [n, line] : ListLines(text)) {
    if (IsOrderLine(line)) continue;
    std::smatch m;
    if (!std::regex_match(line, m, kLine)) {
      errors.push_back(At(n) + "not of the form 'from -> to': " + line);
      continue;
    }
    const std::string from = m[1], to = m[2];
    for (const std::string& f : {from, to})
      if (!order.Places(f)) errors.push_back(At(n) + "folder '" + f + "' is not placed in the order");
    if (from == to) errors.push_back(At(n) + "a folder may always include itself");
    // A pair reported above for an unplaced folder or for pointing at itself is still added, so
    // callers must look at the errors as well as the result. A repeated pair folds into one
    // without an error.
    out.emplace(from, to);
  }
  return out;
}

// Problems of single pairs come first, in the sorted order of the set, and cycles follow.
// AllowedListBreachesAreFound compares the list position by position, so this sequence matters.
std::vector<std::string> CheckAllowedList(const Directions& allowed, const FolderOrder& order) {
  std::vector<std::string> out;
  for (const auto& [from, to] : allowed) {
    const std::string d = from + " -> " + to;
    // Both halves of a two-way pair are in the set; asking for from < to reports it once, on
    // "board -> core" and not again on "core -> board".
    if (from < to && allowed.count({to, from}))
      out.push_back(d + " and its reverse are both allowed: a two-way pair is a cycle");
    const int rf = order.Rank(from), rt = order.Rank(to);
    // Without a rank on both sides there is no up or down to compare. Such pairs still take part
    // in the cycle walk below.
    if (rf < 0 || rt < 0) continue;
    if (rt > rf) out.push_back(d + " goes up the order");
    else if (rt == rf && from != to) out.push_back(d + " joins two folders of one layer");
  }
  // Cycles of any length, found by a depth-first walk; each is named once, from its smallest folder.
  std::map<std::string, std::vector<std::string>> next;
  for (const auto& [from, to] : allowed)
    if (from != to) next[from].push_back(to);
  std::set<std::string> reported;
  // Held in a std::function because a lambda declared with auto cannot name itself in its own
  // body. The path holds the folders walked so far, start first, and is restored after each step.
  std::function<void(std::vector<std::string>&)> walk = [&](std::vector<std::string>& path) {
    // Looking up a folder without outgoing directions inserts an empty entry, even while the loop
    // at the end runs over this same map. That works because std::map keeps iterators and
    // references valid on insertion; a container without that promise would break the walk.
    for (const std::string& to : next[path.back()]) {
      if (to == path.front()) {
        // A path of two folders is a two-way pair, which is already reported above, so only three
        // or more count as a cycle here.
        if (path.size() > 2 && *std::min_element(path.begin(), path.end()) == path.front()) {
          std::string c;
          for (const std::string& f : path) c += f + " -> ";
          if (reported.insert(c).second) out.push_back("cycle: " + c + path.front());
        }
      } else if (to > path.front() && std::find(path.begin(), path.end(), to) == path.end()) {
        // Only folders that sort after the start are entered, so board -> core -> screens -> board
        // is found from board and not again from core or screens. Folders already on the path are
        // skipped, which keeps the recursion finite.
        path.push_back(to);
        walk(path);
        path.pop_back();
      }
    }
  };
  for (const auto& [from, tos] : next) {
    std::vector<std::string> path{from};
    walk(path);
  }
  return out;
}

std::vector<std::string> UnplacedFolders(const std::vector<std::string>& srcFolders, const FolderOrder& order) {
  std::vector<std::string> out;
  for (const std::string& f : srcFolders)
    if (!order.Places(f)) out.push_back(f);
  return out;
}

namespace {

/// A '/'-separated path with "." and ".." folded; a leading ".." that leaves the root is kept.
std::string Normalise(const std::string& path) {
  std::vector<std::string> parts;
  std::istringstream in(path);
  std::string part;
  while (std::getline(in, part, '/')) {
    // Double or leading slashes give empty pieces, which are dropped like ".".
    if (part.empty() || part == ".") continue;
    // In core/../../outside.h the first ".." removes core. The second has nothing left to remove
    // and is kept, giving ../outside.h, which LeavesRoot recognises.
    if (part == ".." && !parts.empty() && parts.back() != "..") parts.pop_back();
    else parts.push_back(part);
  }
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

bool LeavesRoot(const std::string& normalised) { return normalised == ".." || StartsWith(normalised, "../"); }

}  // namespace

std::string ResolveInclude(const std::string& includingPath, const std::string& target, bool quoted,
                           const FileExists& exists) {
  if (quoted) {
    const size_t slash = includingPath.rfind('/');
    // The slash is kept so that the target can be appended directly; a file lying in src/ itself
    // gets an empty folder.
    const std::string dir = slash == std::string::npos ? std::string() : includingPath.substr(0, slash + 1);
    const std::string beside = Normalise(dir + target);
    // A file beside the including one wins over one below src/. For core/A.cpp including
    // board/PickTower.h, core/board/PickTower.h does not exist, so the search moves on to
    // board/PickTower.h.
    if (!LeavesRoot(beside) && exists(beside)) return beside;
    const std::string below = Normalise(target);
    // Found nowhere: a path that climbs is read as the including file's, as it is written to be.
    if (!exists(below) && StartsWith(target, "../")) return LeavesRoot(beside) ? std::string() : beside;
    // The path is returned whether or not a file is there, so a library header comes back as
    // written. CheckIncludeDirections sorts those out by their top folder.
    return LeavesRoot(below) ? std::string() : below;
  }
  const std::string below = Normalise(target);
  return LeavesRoot(below) ? std::string() : below;
}

namespace {

/// The source with either its comments or its code kept and everything else blanked, line breaks
/// kept. Literals count as neither: their contents are always blanked.
std::string Keep(std::string_view s, bool comments) {
  // The result starts blank and wanted characters are copied to the same index, so it keeps the
  // length of the source and positions in both agree.
  std::string out(s.size(), ' ');
  enum class State { Code, Line, Block, String, Char, Raw } st = State::Code;
  std::string rawEnd;  // )delim" closing the current raw string
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const char next = i + 1 < s.size() ? s[i + 1] : '\0';
    // Handled ahead of the states: a line break ends a line comment, while a block comment or raw
    // string carries on over it.
    if (c == '\n') {
      out[i] = '\n';
      if (st == State::Line) st = State::Code;
      continue;
    }
    switch (st) {
      case State::Code:
        // The slash that opens a comment is held back from the code. The quote that opens a
        // literal is copied, as the state is still Code when it is read.
        if (!comments && !(c == '/' && (next == '/' || next == '*'))) out[i] = c;
        if (c == '/' && next == '/') {
          st = State::Line;
          ++i;
        } else if (c == '/' && next == '*') {
          st = State::Block;
          ++i;
        } else if (c == '"' && i > 0 && s[i - 1] == 'R') {
          // The delimiter lies between the quote and the bracket: R"x( is closed by )x". Without a
          // bracket no end can be worked out, and the rest stays blank.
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
        // Steps over the escaped character, so an escaped quote does not end the literal.
        if (c == '\\') ++i;
        else if (c == (st == State::String ? '"' : '\'')) st = State::Code;
        break;
      case State::Raw:
        // Only the whole end marker closes a raw string, so quotes, backslashes and // inside it
        // mean nothing. The index stops on the last character of the marker and the loop moves
        // past it.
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

// The pattern must fit the whole target, so btBulletDynamicsCommon.h is caught by its bt and
// capital letter, while platform/sdl/SdlInput.h is not a backend header and is left to
// CheckBackendFolders.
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
    // Looks at the target as written. The real backends may include one another, as platform/sdl
    // does with platform/gl, but other platform/ files and the engine may not include them.
    if (std::regex_search(inc.target, kReal) && !InRealBackend(path))
      out.push_back({path, inc.line, "backend folder included: \"" + inc.target + "\" (only app/ may)"});
    else if (std::regex_search(inc.target, kHeadless) && top != "platform" && top != "engine")
      out.push_back(
          {path, inc.line, "headless backend included: \"" + inc.target + "\" (only app/, engine/ and platform/ may)"});
  }
  return out;
}

std::vector<Violation> CheckIncludeDirections(const std::string& path, std::string_view source,
                                              const Directions& allowed, const FileExists& exists) {
  std::vector<Violation> out;
  const std::string from = TopFolder(path);
  // Files directly in src/ belong to no folder, so they have no direction to check.
  if (from.empty()) return out;
  for (const Include& inc : Includes(source)) {
    const std::string resolved = ResolveInclude(path, inc.target, inc.quoted, exists);
    const std::string to = TopFolder(resolved);
    // The target folder is empty for plain names such as vector or stb_truetype.h and for includes
    // that leave src/.
    if (to.empty() || to == from) continue;
    if (!exists(to)) continue;  // no folder of src/: a system or library header, such as <gtest/gtest.h>
    if (!allowed.count({from, to}))
      out.push_back({path, inc.line,
                     "include direction " + from + " -> " + to + " is not in the allowed list (\"" + inc.target +
                         "\" is " + resolved + ")"});
  }
  return out;
}

namespace {

// One pattern and the words that complete the message "comment speaks of ...".
struct Phrase {
  std::regex re;
  const char* what;
};

// Built once, on the first call, because compiling these patterns for each line would be slow.
// Order matters when a line fits several, since the caller reports only the first. Patterns
// without icase match only the capitals as written, which lets ordinary lower-case words through.
const std::vector<Phrase>& ProcessPhrases() {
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
      {std::regex(R"(\bdesign (doc|document|notes?)s?\b|\bdesign\.md\b)", icase), "the design document"},
      {std::regex(R"(\breview(er|ers|ed)\b|\b(code|architecture|design|peer) reviews?\b)", icase),
       "who looked at the work"},
      {std::regex(R"(\baudit(s|ed|ors?)?\b)", icase), "who looked at the work"},
      {std::regex(R"(\b(this|that|previous|earlier|last|next|later|another|coding|work) sessions?\b)", icase),
       "how the work was done"},
      {std::regex(R"(\bhelpers? (engineers?|agents?|wrote|added|changed|fixed|did)\b)", icase), "who did the work"},
      {std::regex(R"(\b(another|other) helpers?\b)", icase), "who did the work"},
      {std::regex(R"(\b(written|added|fixed|changed|authored|requested|suggested) by (the |a |an |our )?)"
                  R"((lead|reviewers?|helpers?|engineers?|authors?|team|agents?|assistants?|someone|me|us)\b)",
                  icase),
       "who did the work"},
      {std::regex(R"(\b(I|we) (wrote|added|changed|fixed|decided|tried|were asked)\b)"), "who did the work"},
      {std::regex(R"(\bthe (lead|brief)\b)", icase), "who did the work"},
      {std::regex(R"(\bissue (notes?|#?[0-9]+)\b|\bticket #?[0-9]+)", icase), "the work's bookkeeping"},
      {std::regex(R"(\b(LLM|language model|AI assistant|coding agent)s?\b)", icase), "who did the work"},
  };
  return kPhrases;
}

/// The phrase checks over comment text that keeps its line breaks (anything else blanked).
std::vector<Violation> CheckCommentText(const std::string& path, const std::string& comments) {
  std::vector<Violation> out;
  std::istringstream in{comments};
  std::string text;
  int n = 0;
  while (std::getline(in, text)) {
    ++n;
    // Lines that held only code are all blanks by this point and need no pattern run over them.
    if (text.find_first_not_of(' ') == std::string::npos) continue;
    // Names of the code in `backticks` are not prose.
    static const std::regex kCodeName("`[^`]*`");
    // The marks stay when the name between them goes, so the words on either side cannot join into
    // a phrase.
    text = std::regex_replace(text, kCodeName, "``");
    for (const Phrase& p : ProcessPhrases()) {
      std::smatch m;
      if (std::regex_search(text, m, p.re)) {
        out.push_back({path, n, std::string("comment speaks of ") + p.what + ": \"" + m[0].str() + "\""});
        // A line is reported once, however many phrases it holds.
        break;
      }
    }
  }
  return out;
}

}  // namespace

std::vector<Violation> CheckProcessComments(const std::string& path, std::string_view source) {
  return CheckCommentText(path, CommentsOnly(source));
}

std::vector<Violation> CheckProcessHashComments(const std::string& path, std::string_view source) {
  // The text after a '#' outside quotes, up to the end of its line; "$#" and "${#" are shell code.
  std::string comments(source.size(), ' ');
  bool inComment = false;
  char quote = 0;
  for (size_t i = 0; i < source.size(); ++i) {
    const char c = source[i];
    if (c == '\n') {
      comments[i] = '\n';
      inComment = false;
      // Quotes are closed at the line break, so a lone apostrophe does not hide the comments of
      // the lines after it.
      quote = 0;
      continue;
    }
    if (inComment) {
      // Tested ahead of the quotes, so an apostrophe inside a comment opens nothing.
      comments[i] = c;
    } else if (quote) {
      if (c == '\\') ++i;
      else if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '#' && !(i > 0 && (source[i - 1] == '$' || source[i - 1] == '{'))) {
      inComment = true;
    }
  }
  return CheckCommentText(path, comments);
}

std::vector<Violation> CheckFileName(const std::string& path) {
  // Each component's words, split at case changes, digits and punctuation: "LanePart2Test.cpp" reads
  // "lane part <digits> test cpp", and "part" before digits counts as a numbered section.
  // Spelled in pieces, so that this list of words a file name must not hold does not hold them itself.
  // clang-format off
  static const std::set<std::string> kWords = {"sp" "ec", "sp" "ecs", "sp" "ecification", "des" "ign",
                                               "rev" "iew", "rev" "iews", "rev" "iewer", "iss" "ue", "iss" "ues",
                                               "br" "ief", "br" "iefs", "au" "dit"};
  // clang-format on
  std::vector<Violation> out;
  std::istringstream parts(path);
  std::string part;
  while (std::getline(parts, part, '/')) {
    // Starts with one empty word. Each character that is not a letter adds another, which the
    // letters after it fill; GameSession gives game and session, while a run of capitals stays
    // together, so UIGallery is one word.
    std::vector<std::string> words(1);
    for (size_t i = 0; i < part.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(part[i]);
      const bool upper = std::isupper(c) != 0;
      const bool lowerBefore = i > 0 && std::islower(static_cast<unsigned char>(part[i - 1]));
      if (!std::isalpha(c)) {
        words.emplace_back();
        continue;
      }
      if (upper && lowerBefore) words.emplace_back();
      words.back() += static_cast<char>(std::tolower(c));
    }
    for (size_t w = 0; w < words.size(); ++w) {
      // In Part61Rules the 6 adds an empty word and the 1 adds the next, which rules then fills.
      // The empty one left after "part" marks it as a numbered section.
      const bool partNumber = words[w] == "part" && w + 1 < words.size() && words[w + 1].empty();
      if (kWords.count(words[w]) || partNumber) {
        out.push_back({path, 0, "file name \"" + part + "\" speaks of the work, not of what the file holds"});
        break;
      }
    }
  }
  return out;
}

std::vector<Violation> CheckParameterisedSuitesNamed(const std::string& path, std::string_view source) {
  static const std::string kMacro = "INSTANTIATE_TEST_SUITE_P";
  std::vector<Violation> out;
  // Works on the code alone, so a macro named in a comment or string is not counted, nor is a
  // comma inside a literal.
  const std::string code = CodeOnly(source);
  for (size_t at = code.find(kMacro); at != std::string::npos; at = code.find(kMacro, at + kMacro.size())) {
    size_t i = code.find_first_not_of(" \t\n", at + kMacro.size());
    // The name without a bracket after it is a mere mention and not a use.
    if (i == std::string::npos || code[i] != '(') continue;
    // Commas separate arguments, so the count starts at 1. In (A, T, Values(1, 2)) two commas lie
    // at depth 1 and give 3, while the one inside Values lies at depth 2 and is passed over.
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
      // Blanking kept the positions, so the line breaks before the macro name give its line.
      const int line = 1 + static_cast<int>(std::count(code.begin(), code.begin() + static_cast<long>(at), '\n'));
      out.push_back(
          {path, line, "parameterised suite without a name generator: its ctest names would be parameter bytes"});
    }
  }
  return out;
}

}  // namespace rules
