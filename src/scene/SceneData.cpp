/*
 * Turns JSON scene files into checked C++ values. SceneData::Load parses the root file and then
 * the files it includes, and keeps an entry per top-level member together with the document that
 * owns it; FromText does this for a single text without following includes. Indexing SceneData
 * gives a SceneNode, and indexing that walks deeper, adding each step to the path, so that the
 * typed readers can throw a SceneDataError naming the exact spot. ParseTracker keeps the same kind
 * of path while the text is still being parsed. FindAssetsDir looks for a folder that holds the
 * root file.
 */
#include "scene/SceneData.h"

#include "engine/BoundedFile.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <sstream>

namespace fs = std::filesystem;
using Json = nlohmann::json;

// An empty path stands for the document as a whole: it prints as "/" in the message, while the
// path field stays empty.
SceneDataError::SceneDataError(const std::string& f, const std::string& p, const std::string& pr)
    : std::runtime_error(f + ": " + (p.empty() ? "/" : p) + ": " + pr), file(f), path(p), problem(pr) {}

// `value` must point into the document that `root` owns. Sharing that ownership keeps the pointer
// valid even when the node outlives the SceneData it came from.
SceneNode::SceneNode(std::shared_ptr<const Json> root, const Json* value, std::string file, std::string path)
    : root_(std::move(root)), value_(value), file_(std::move(file)), path_(std::move(path)) {}

// Never returns, so the readers below go on after a failed check without a return value of their
// own.
void SceneNode::Fail(const std::string& problem) const { throw SceneDataError(file_, path_, problem); }

namespace {
// Signed and unsigned integers read the same to a person, so both are "an integer"; 3.0 is stored
// as a float and is "a number", which is why Int() refuses it.
const char* TypeName(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::object: return "an object";
    case Json::value_t::array: return "an array";
    case Json::value_t::string: return "a string";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "an integer";
    case Json::value_t::number_float: return "a number";
    default: return "an unsupported value";
  }
}
}  // namespace

// Answers false on a value that is not an object instead of throwing. A member set to null still
// counts as present.
bool SceneNode::Has(const std::string& key) const { return value_->is_object() && value_->contains(key); }

SceneNode SceneNode::operator[](const std::string& key) const {
  if (!value_->is_object()) Fail(std::string("expected an object, found ") + TypeName(*value_));
  auto it = value_->find(key);
  // The temporary node exists only for its path: the error then names the missing member
  // ("/shell/light") and not the object that lacks it ("/shell").
  if (it == value_->end()) SceneNode(root_, value_, file_, path_ + "/" + key).Fail("missing required key");
  return SceneNode(root_, &*it, file_, path_ + "/" + key);
}

SceneNode SceneNode::operator[](size_t index) const {
  if (!value_->is_array()) Fail(std::string("expected an array, found ") + TypeName(*value_));
  // Reported as a length, which is what has to change in the file: index 2 of a two-element array
  // gives "needs at least 3 elements, has 2".
  if (index >= value_->size())
    Fail("needs at least " + std::to_string(index + 1) + " elements, has " + std::to_string(value_->size()));
  return SceneNode(root_, &(*value_)[index], file_, path_ + "/" + std::to_string(index));
}

size_t SceneNode::size() const {
  if (!value_->is_array()) Fail(std::string("expected an array, found ") + TypeName(*value_));
  return value_->size();
}

std::vector<std::string> SceneNode::Keys() const {
  if (!value_->is_object()) Fail(std::string("expected an object, found ") + TypeName(*value_));
  std::vector<std::string> k;
  // The library keeps object members sorted by name, so this is alphabetical order and not the
  // order in the file. Names starting with '_' are included here, unlike among the top-level
  // sections.
  for (auto it = value_->begin(); it != value_->end(); ++it) k.push_back(it.key());
  return k;
}

// Whole numbers are accepted too: 5 reads as 5.0f.
float SceneNode::Float() const {
  if (!value_->is_number()) Fail(std::string("expected a number, found ") + TypeName(*value_));
  const double d = value_->get<double>();
  if (!std::isfinite(d)) Fail("expected a finite number");
  // Checked in the type it is used as: 1e39 is a finite double but no float.
  if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
    Fail("number out of single-precision range");
  return static_cast<float>(d);
}

// Both limits are allowed values: with 10 .. 120, 120 passes and 121 fails. The failure is raised
// on the member's node, so its path ends in `key`.
float SceneNode::Float(const std::string& key, float min, float max) const {
  SceneNode n = (*this)[key];
  const float v = n.Float();
  if (v < min || v > max) {
    std::ostringstream s;
    s << "value " << v << " is outside " << min << " .. " << max;
    n.Fail(s.str());
  }
  return v;
}

int SceneNode::Int() const {
  if (!value_->is_number_integer()) Fail(std::string("expected an integer, found ") + TypeName(*value_));
  // Unsigned values are tested before the signed read below, which would wrap the large ones:
  // 18446744073709551615 would come out as -1 and pass the range check.
  if (value_->is_number_unsigned() && value_->get<uint64_t>() > static_cast<uint64_t>(INT32_MAX))
    Fail("integer out of 32-bit range");
  const int64_t v = value_->get<int64_t>();
  if (v < INT32_MIN || v > INT32_MAX) Fail("integer out of 32-bit range");
  return static_cast<int>(v);
}

// Inclusive at both ends like the ranged Float; the 32-bit check in Int() comes first, so `v` is
// already exact when it is compared.
int SceneNode::Int(const std::string& key, int min, int max) const {
  SceneNode n = (*this)[key];
  const int v = n.Int();
  if (v < min || v > max)
    n.Fail("value " + std::to_string(v) + " is outside " + std::to_string(min) + " .. " + std::to_string(max));
  return v;
}

int64_t SceneNode::Long(const std::string& key) const {
  SceneNode n = (*this)[key];
  if (!n.value_->is_number_integer()) n.Fail(std::string("expected an integer, found ") + TypeName(*n.value_));
  // The same wrap guard as in Int(), here at the 64-bit limit: 9223372036854775808 is one too many
  // and fails instead of turning negative.
  if (n.value_->is_number_unsigned() && n.value_->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
    n.Fail("integer out of 64-bit range");
  return n.value_->get<int64_t>();
}

bool SceneNode::Bool(const std::string& key) const {
  SceneNode n = (*this)[key];
  // Only the JSON words true and false pass; 0 and 1 are integers and are refused.
  if (!n.value_->is_boolean()) n.Fail(std::string("expected true or false, found ") + TypeName(*n.value_));
  return n.value_->get<bool>();
}

std::string SceneNode::Str() const {
  if (!value_->is_string()) Fail(std::string("expected a string, found ") + TypeName(*value_));
  return value_->get<std::string>();
}

// Shared by the vector and list readers, so that an element out of bounds is reported at its own
// index, such as "/camera/euler/1".
float SceneNode::Coordinate() const {
  const float v = Float();
  if (std::fabs(v) > kCanvasExtent) {
    std::ostringstream s;
    s << "value " << v << " is outside -" << kCanvasExtent << " .. " << kCanvasExtent;
    Fail(s.str());
  }
  return v;
}

Vector3 SceneNode::Vec3() const {
  // The exact length is checked first, so a missing or surplus element is reported as a wrong
  // shape and the three reads below cannot run past the end.
  if (!value_->is_array() || value_->size() != 3) Fail("expected [x, y, z]");
  return Vector3((*this)[0].Coordinate(), (*this)[1].Coordinate(), (*this)[2].Coordinate());
}

Vector2 SceneNode::Vec2(const std::string& key) const {
  SceneNode n = (*this)[key];
  if (!n.value_->is_array() || n.value_->size() != 2) n.Fail("expected [x, y]");
  return Vector2(n[0].Coordinate(), n[1].Coordinate());
}

namespace {
// Streams drop trailing zeros, so a limit prints as "200" where std::to_string would give
// "200.000000".
std::string Num(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}
}  // namespace

// Vec3 has already held the elements to the wide canvas range; this narrows them to the field. A y
// of 250 fails as "coordinate 1 (250) lies outside the play field (+-200)".
Vector3 SceneNode::Position() const {
  const Vector3 p = Vec3();
  for (int i = 0; i < 3; ++i)
    if (std::fabs(p[i]) > kFieldExtent)
      Fail("coordinate " + std::to_string(i) + " (" + Num(p[i]) + ") lies outside the play field (+-" +
           Num(kFieldExtent) + ")");
  return p;
}

// The largest side, 400, spans the whole field from -200 to 200. Zero is refused along with
// negative sides, so callers get a box with volume.
Vector3 SceneNode::Size(const std::string& key) const {
  const SceneNode n = (*this)[key];
  const Vector3 v = n.Vec3();
  for (int i = 0; i < 3; ++i)
    if (!(v[i] > 0.0f) || v[i] > 2.0f * kFieldExtent)
      n.Fail("side " + std::to_string(i) + " (" + Num(v[i]) + ") must be above 0 and at most " +
             Num(2.0f * kFieldExtent));
  return v;
}

// The member is looked up here as well as in Vec2, which returns bare numbers, so that a failure
// can name its path. [0, 40] fails on side 0.
Vector2 SceneNode::UISize(const std::string& key) const {
  const SceneNode n = (*this)[key];
  const Vector2 v = Vec2(key);
  for (int i = 0; i < 2; ++i)
    if (!(v[i] > 0.0f) || v[i] > kCanvasExtent)
      n.Fail("side " + std::to_string(i) + " (" + Num(v[i]) + ") must be above 0 and at most " + Num(kCanvasExtent));
  return v;
}

Vector2 SceneNode::UIPos(const std::string& key) const {
  const SceneNode n = (*this)[key];
  const Vector2 v = Vec2(key);
  for (int i = 0; i < 2; ++i)
    if (std::fabs(v[i]) > kCanvasExtent)
      n.Fail("coordinate " + std::to_string(i) + " (" + Num(v[i]) + ") lies off the canvas (+-" + Num(kCanvasExtent) +
             ")");
  return v;
}

Color SceneNode::Col() const {
  if (value_->is_string()) {
    const std::string s = value_->get<std::string>();
    // Reads the two digits at offset i as one channel: "#ff8000" gives 255/255 = 1, 128/255 =
    // about 0.502 and 0.
    auto hex = [&](size_t i) -> float {
      const std::string byte = s.substr(i, 2);
      char* end = nullptr;
      const long v = std::strtol(byte.c_str(), &end, 16);
      if (!end || *end != '\0') Fail("bad colour \"" + s + "\": expected #rrggbb or #rrggbbaa");
      return static_cast<float>(v) / 255.0f;
    };
    // Seven characters hold '#' and three pairs, nine hold a fourth for alpha. The length is
    // settled before s[0] and hex() so that their offsets, up to 7, lie inside the string. Without
    // a fourth pair the colour is opaque.
    if (s.size() != 7 && s.size() != 9) Fail("bad colour \"" + s + "\": expected #rrggbb or #rrggbbaa");
    if (s[0] != '#') Fail("bad colour \"" + s + "\": expected #rrggbb or #rrggbbaa");
    return Color(hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f);
  }
  // Channels here are fractions, not bytes: [255, 0, 0] fails the range check below. An array of
  // another length falls through to the general error at the end.
  if (value_->is_array() && (value_->size() == 3 || value_->size() == 4)) {
    Color c((*this)[0].Float(), (*this)[1].Float(), (*this)[2].Float(),
            value_->size() == 4 ? (*this)[3].Float() : 1.0f);
    for (int i = 0; i < 4; ++i)
      if (c[i] < 0.0f || c[i] > 1.0f) Fail("colour channels must lie in 0 .. 1");
    return c;
  }
  Fail("expected a colour (\"#rrggbb\" or [r, g, b, a])");
}

// An empty list gives an empty vector; a value that is not an array fails in n.size().
std::vector<float> SceneNode::Floats(const std::string& key) const {
  SceneNode n = (*this)[key];
  std::vector<float> out;
  for (size_t i = 0; i < n.size(); ++i) out.push_back(n[i].Coordinate());
  return out;
}

// ---------------------------------------------------------------------------------------------

namespace {

/// Bounds on a scene file, far above what the game's own files need (the largest is some 11 KB,
/// nests 8 deep and holds no list longer than a dozen entries), so that a damaged or hostile file
/// is refused before it can exhaust memory or the stack.
constexpr size_t kMaxFileBytes = 1u << 20;
// Counts the objects and arrays open at once, the top-level object included, so the 65th opening
// bracket is the one that fails.
constexpr int kMaxDepth = 64;
constexpr size_t kMaxListLength = 10000;

/// Follows the parser through the document, so that an error names the JSON path it was found at,
/// and enforces the depth and list-length bounds while parsing (before a deep or long value is built).
class ParseTracker {
 public:
  explicit ParseTracker(std::string file) : file_(std::move(file)) {}

  // The library calls this at each step of the parse. Returning true keeps the value just read;
  // false would drop it from the document. The depth argument is not needed, since frames_ has one
  // entry per open container.
  bool operator()(int /*depth*/, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
      case Json::parse_event_t::array_start:
        if (frames_.size() >= static_cast<size_t>(kMaxDepth))
          Fail("nested more than " + std::to_string(kMaxDepth) + " levels deep");
        frames_.push_back({event == Json::parse_event_t::array_start, 0, {}});
        break;
      case Json::parse_event_t::key: frames_.back().key = parsed.get<std::string>(); break;
      case Json::parse_event_t::object_end:
      case Json::parse_event_t::array_end:
        // Popped before counting, because the container that has just closed is itself an element
        // of the one around it: in [[1], [2]] the outer count becomes 1 when [1] ends.
        frames_.pop_back();
        CountElement();
        break;
      case Json::parse_event_t::value: CountElement(); break;
    }
    return true;
  }

  /// The path of the value being read: the member whose key came last, the element being counted.
  std::string Path() const {
    // An array's count is the number of elements finished, and so the zero-based index of the one
    // being read: after two complete entries the third is "/2".
    std::string p;
    for (const Frame& f : frames_) p += "/" + (f.array ? std::to_string(f.count) : f.key);
    return p;
  }

  [[noreturn]] void Fail(const std::string& problem) const { throw SceneDataError(file_, Path(), problem); }

 private:
  struct Frame {
    bool array;
    size_t count;
    std::string key;
  };

  // Does nothing for object members or the top-level value, so only arrays are limited in length.
  // Entry 10,001 fails, at index 10000.
  void CountElement() {
    if (frames_.empty() || !frames_.back().array) return;
    // Named at the first element too many.
    if (frames_.back().count == kMaxListLength)
      Fail("a list longer than " + std::to_string(kMaxListLength) + " entries");
    ++frames_.back().count;
  }

  std::string file_;
  std::vector<Frame> frames_;
};

/// The JSON library's exceptions carry an "[json.exception.NAME.ID] " prefix that says nothing to
/// the person fixing the file.
std::string Problem(const Json::exception& e) {
  // The prefix goes only when the text really starts with it; otherwise the message is kept whole.
  std::string what = e.what();
  if (const size_t close = what.find("] "); what.rfind("[json.exception.", 0) == 0 && close != std::string::npos)
    what.erase(0, close + 2);
  return "not valid JSON: " + what;
}

std::shared_ptr<const Json> ParseText(const std::string& text, const std::string& file) {
  ParseTracker tracker(file);
  std::shared_ptr<Json> doc;
  try {
    // Passed by reference because the parser copies its callback: the tracker used in the catch
    // block must be the one that followed the parse. A SceneDataError thrown by the tracker is not
    // a Json::exception and passes through unchanged.
    doc = std::make_shared<Json>(Json::parse(text, std::ref(tracker)));
  } catch (const Json::exception& e) {
    // Every error of the library (a syntax error, a number beyond double range, bad UTF-8), at the
    // path the parser had reached.
    tracker.Fail(Problem(e));
  }
  // A bare list or number is valid JSON but has no sections to offer.
  if (!doc->is_object()) throw SceneDataError(file, "", "the top level must be an object");
  return doc;
}

std::shared_ptr<const Json> ParseFile(const fs::path& p) {
  std::string text;
  const FileRead r = ReadRegularFile(p.string(), kMaxFileBytes, text);
  if (r != FileRead::Ok) throw SceneDataError(p.string(), "", "cannot be read: " + DescribeFileRead(r, kMaxFileBytes));
  return ParseText(text, p.string());
}
}  // namespace

SceneData SceneData::FromText(const std::string& text, const std::string& file) {
  SceneData d;
  const std::shared_ptr<const Json> doc = ParseText(text, file);
  // Needs no test for repeats, unlike Load, since one parsed object holds a key only once.
  // "include" is skipped and not followed.
  for (auto it = doc->begin(); it != doc->end(); ++it)
    if (it.key() != "include" && it.key()[0] != '_') d.sections_.push_back({it.key(), {file, doc}});
  return d;
}

SceneData SceneData::Load(const std::string& assetsDir) {
  SceneData d;
  d.assetsDir_ = assetsDir;
  const fs::path rootPath = fs::path(assetsDir) / "play.json";
  auto root = ParseFile(rootPath);
  // Adds one document's members as sections. Each entry shares ownership of its document and
  // remembers its file, so later errors name the included file and not the root.
  auto add = [&](const std::shared_ptr<const Json>& doc, const std::string& file) {
    for (auto it = doc->begin(); it != doc->end(); ++it) {
      const std::string& k = it.key();
      // Skipped in included files too, so includes do not nest: only the root's list is followed.
      if (k == "include" || k[0] == '_') continue;  // "_why" notes are for people
      for (auto& s : d.sections_)
        if (s.first == k) throw SceneDataError(file, "/" + k, "section already defined in " + s.second.file);
      d.sections_.push_back({k, {file, doc}});
    }
  };
  // The root goes in first, so when an include repeats one of its sections, the include is the
  // file reported.
  add(root, rootPath.string());
  if (root->contains("include")) {
    const Json& inc = (*root)["include"];
    if (!inc.is_array()) throw SceneDataError(rootPath.string(), "/include", "expected an array of file names");
    for (size_t i = 0; i < inc.size(); ++i) {
      if (!inc[i].is_string())
        throw SceneDataError(rootPath.string(), "/include/" + std::to_string(i), "expected a file name");
      const std::string name = inc[i].get<std::string>();
      // Two dots anywhere in the name are enough to refuse it, so "a..b.json" fails just as
      // "../b.json" does.
      if (name.find("..") != std::string::npos || fs::path(name).is_absolute())
        throw SceneDataError(rootPath.string(), "/include/" + std::to_string(i),
                             "included files must lie inside the assets folder");
      const fs::path p = fs::path(assetsDir) / name;
      add(ParseFile(p), p.string());
    }
  }
  return d;
}

bool SceneData::Has(const std::string& section) const {
  for (auto& s : sections_)
    if (s.first == section) return true;
  return false;
}

SceneNode SceneData::operator[](const std::string& section) const {
  // Indexing a const object requires the key to exist; it does, because the section's name was
  // taken from this same document.
  for (auto& s : sections_)
    if (s.first == section) return SceneNode(s.second.doc, &(*s.second.doc)[section], s.second.file, "/" + section);
  throw SceneDataError(assetsDir_.empty() ? "play.json" : (fs::path(assetsDir_) / "play.json").string(), "/" + section,
                       "missing section (in play.json or one of its includes)");
}

std::string FindAssetsDir(const std::string& executablePath) {
  // The error_code form makes a path that cannot be examined count as "not here" instead of
  // throwing and ending the search.
  auto ok = [](const fs::path& p) {
    std::error_code ec;
    return fs::exists(p / "play.json", ec);
  };
  // A variable that is unset, empty or names a folder without play.json is passed over without a
  // message, and the search goes on.
  if (const char* env = std::getenv("MERGELANES_ASSETS"); env && *env && ok(env)) return env;
  std::error_code ec;
  fs::path exe = fs::canonical(fs::path(executablePath), ec);
  // A program started through PATH may be given as a bare name that does not resolve from the
  // working directory; on Linux this link still leads to it. This call resets `ec`, so the test
  // below sees the result of the last attempt.
  if (ec) exe = fs::canonical("/proc/self/exe", ec);
  if (!ec) {
    const fs::path dir = exe.parent_path();
    // The first match wins, so assets beside the executable take precedence over an installed
    // copy.
    for (const fs::path& c : {dir / "assets", dir / ".." / "share" / "mergelanes", dir / ".." / "assets"})
      if (ok(c)) return fs::weakly_canonical(c).string();
  }
#ifdef ML_SOURCE_ASSETS
  // Tried last, and only in builds that define the macro, so the folders near the executable win
  // over the source tree.
  if (ok(ML_SOURCE_ASSETS)) return ML_SOURCE_ASSETS;
#endif
  return {};
}
