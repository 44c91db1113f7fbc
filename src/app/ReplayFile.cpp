#include "app/ReplayFile.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <type_traits>

#ifndef ML_VERSION
#define ML_VERSION "unknown"
#endif
#ifndef ML_BUILD_COMMIT
#define ML_BUILD_COMMIT "unknown"
#endif

namespace {

using json = nlohmann::ordered_json;

/// A replay longer than this is not one the game wrote (a day of play in a window is about 80 MB).
constexpr uintmax_t kMaxReplayBytes = 1ull << 30;
/// Screen sizes a replay may ask for: those --size accepts.
constexpr int kMinWidth = 90, kMinHeight = 160, kMaxSide = 8192;
/// A frame's time step: the loading screen's first frame may take long, but not an hour.
constexpr double kMaxFrameSeconds = 3600.0;
/// Input positions lie on the screen or near it (a drag may leave the window).
constexpr double kMaxCoordinate = 1e5;

// Indexed by InputKind's numeric value: WriteChunk looks the letter up and ParseChunk casts the
// index back, so the order must follow the enum.
const char kKindLetters[] = {'p', 'm', 'r', 'b'};

// Pads with zeros to at least `digits` lower-case digits: Hex(0x2a, 8) gives "0000002a". The 17
// bytes hold the 16 digits of a full uint64_t and the terminator, so `digits` must not exceed 16.
std::string Hex(uint64_t v, int digits) {
  char text[17];
  std::snprintf(text, sizeof text, "%0*llx", digits, static_cast<unsigned long long>(v));
  return text;
}

// Accepts just the form Hex writes: exact length, lower case, no sign and no "0x". ParseChunk
// needs this before FloatOfHex, since std::stoul would also take leading blanks or a sign, and
// throws on text that is no number.
bool IsHex(const std::string& s, size_t digits) {
  if (s.size() != digits) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

json SaveValueJson(const SaveValue& v) {
  // The parentheses matter: with braces nlohmann can take the value as a one-element list and wrap
  // it in an array.
  return std::visit([](const auto& x) { return json(x); }, v.value);
}

// Elements go into a local list first, so `out` stays untouched unless the whole array passes. An
// empty array gives an empty list of T, which still sets the type the variant holds.
template <class T>
bool ListOf(const json& j, SaveValue& out) {
  if (!j.is_array()) return false;
  std::vector<T> list;
  for (const json& e : j) {
    if constexpr (std::is_same_v<T, bool>) {
      if (!e.is_boolean()) return false;
    } else {
      if (!e.is_number_integer()) return false;
      const int64_t n = e.get<int64_t>();
      // For int32_t, 3000000000 is refused here as above 2147483647 instead of being narrowed by
      // the get below.
      if (n < std::numeric_limits<T>::min() || n > std::numeric_limits<T>::max()) return false;
    }
    list.push_back(e.get<T>());
  }
  out.value = std::move(list);
  return true;
}

template <class T>
bool IntOf(const json& j, SaveValue& out) {
  if (!j.is_number_integer()) return false;
  const int64_t n = j.get<int64_t>();
  if (n < std::numeric_limits<T>::min() || n > std::numeric_limits<T>::max()) return false;
  // The cast picks the variant's alternative: storing `n` itself would turn an Int entry into a
  // Long.
  out.value = static_cast<T>(n);
  return true;
}

// The type named in the file decides which JSON form is allowed. Nothing is converted between
// forms, so 1 is no Bool and true is no Int.
bool SaveValueOf(SaveType type, const json& j, SaveValue& out) {
  switch (type) {
    case SaveType::Bool:
      if (!j.is_boolean()) return false;
      out.value = j.get<bool>();
      return true;
    case SaveType::Int: return IntOf<int32_t>(j, out);
    case SaveType::Long: return IntOf<int64_t>(j, out);
    case SaveType::BoolList: return ListOf<bool>(j, out);
    case SaveType::IntList: return ListOf<int32_t>(j, out);
    case SaveType::LongList: return ListOf<int64_t>(j, out);
  }
  return false;
}

// Gives back the float with exactly these bits: "3f800000" is 1.0f. Unlike decimal text, this
// cannot round a time step. The caller checks IsHex(s, 8) first, which keeps the number within 32
// bits.
float FloatOfHex(const std::string& s) {
  return std::bit_cast<float>(static_cast<uint32_t>(std::stoul(s, nullptr, 16)));
}

/// Thrown while reading one line; the reader adds the line number.
struct Bad {
  std::string what;
};

// contains is also false for a value that is not an object, so both cases end in the same message.
// The test must come first because operator[] on a const json does not handle a missing key. The
// reference points into `j` and must not outlive it.
const json& Field(const json& j, const char* key) {
  if (!j.contains(key)) throw Bad{"no \"" + std::string(key) + "\""};
  return j[key];
}

std::string StringField(const json& j, const char* key) {
  const json& v = Field(j, key);
  if (!v.is_string()) throw Bad{"\"" + std::string(key) + "\" is not a text"};
  return v.get<std::string>();
}

bool BoolField(const json& j, const char* key) {
  const json& v = Field(j, key);
  if (!v.is_boolean()) throw Bad{"\"" + std::string(key) + "\" is not true or false"};
  return v.get<bool>();
}

// `lo` and `hi` are themselves allowed. A number written as 1.0 is refused although it is whole,
// because nlohmann stores it as floating point.
int64_t IntField(const json& j, const char* key, int64_t lo, int64_t hi) {
  const json& v = Field(j, key);
  if (!v.is_number_integer()) throw Bad{"\"" + std::string(key) + "\" is not a whole number"};
  const int64_t n =
      v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX) ? hi + 1 : v.get<int64_t>();
  if (n < lo || n > hi) throw Bad{"\"" + std::string(key) + "\" is out of range"};
  return n;
}

// Takes int64_t so that callers can test the numbers before narrowing them to int.
void CheckSize(int64_t w, int64_t h) {
  if (w < kMinWidth || h < kMinHeight || w > kMaxSide || h > kMaxSide) throw Bad{"a screen size is out of range"};
}

ReplayHeader ParseHeader(const json& j) {
  if (!j.is_object() || !j.contains("replay") || j["replay"] != "mergelanes")
    throw Bad{"this is not a replay of the game"};
  const int64_t format = IntField(j, "format", 0, INT32_MAX);
  // Tested before the remaining fields are read, so a file in another format is reported as that
  // and not as one with a missing key.
  if (format != kReplayFormat)
    throw Bad{"replay format " + std::to_string(format) + ", this build reads format " + std::to_string(kReplayFormat)};
  ReplayHeader h;
  h.build = StringField(j, "build");
  const json& seed = Field(j, "seed");
  // The parser stores non-negative integers as unsigned, so the full uint64_t range passes. The
  // second test admits a non-negative number held as signed.
  if (!seed.is_number_unsigned() && !(seed.is_number_integer() && seed.get<int64_t>() >= 0))
    throw Bad{"\"seed\" is not a seed"};
  h.seed = seed.get<uint64_t>();
  h.ads = StringField(j, "ads");
  if (h.ads != "sim" && h.ads != "always" && h.ads != "never") throw Bad{"\"ads\" is not sim, always or never"};
  h.network = StringField(j, "network");
  if (h.network != "online" && h.network != "offline") throw Bad{"\"network\" is not online or offline"};
  const json& size = Field(j, "size");
  if (!size.is_array() || size.size() != 2 || !size[0].is_number_integer() || !size[1].is_number_integer())
    throw Bad{"\"size\" is not [W, H]"};
  CheckSize(size[0].get<int64_t>(), size[1].get<int64_t>());
  h.width = size[0].get<int>();
  h.height = size[1].get<int>();
  h.loadingScene = BoolField(j, "loadingScene");
  h.clock = IntField(j, "clock", 0, INT64_MAX);
  h.tables = StringField(j, "tables");
  // The key itself must be there: null says that the play began without a rating file, while a
  // missing key is refused by Field.
  const json& rating = Field(j, "rating");
  if (!rating.is_null() && !rating.is_string()) throw Bad{"\"rating\" is neither null nor a text"};
  if (rating.is_string()) h.rating = rating.get<std::string>();
  const json& save = Field(j, "save");
  if (!save.is_object()) throw Bad{"\"save\" is not an object"};
  h.readOnly = BoolField(save, "readOnly");
  const json& entries = Field(save, "entries");
  if (!entries.is_array()) throw Bad{"\"save.entries\" is not a list"};
  for (const json& e : entries) {
    if (!e.is_array() || e.size() != 3 || !e[0].is_string() || !e[1].is_string())
      throw Bad{"a saved entry is not [KEY, TYPE, VALUE]"};
    const auto type = SaveTypeFromName(e[1].get<std::string>());
    SaveEntry entry;
    entry.key = e[0].get<std::string>();
    // The order of the tests matters: an empty `type` must be caught before it is dereferenced.
    if (!type || !SaveValueOf(*type, e[2], entry.value))
      throw Bad{"the saved entry \"" + entry.key + "\" does not hold a value of its type"};
    h.save.push_back(std::move(entry));
  }
  return h;
}

// Reads dt first, because the number of frames it yields bounds the frame indices of the events
// and sizes. Runs are expanded here, so users of the chunk see one step a frame.
ReplayChunk ParseChunk(const json& j) {
  if (!j.is_object()) throw Bad{"not an object"};
  ReplayChunk c;
  const json& dt = Field(j, "dt");
  if (!dt.is_array()) throw Bad{"\"dt\" is not a list"};
  for (const json& run : dt) {
    // Each test makes the next one valid: the size before indexing, the string before its text,
    // the unsigned type before the count. The count's limit bounds what one short run can make the
    // insert below allocate.
    if (!run.is_array() || run.size() != 2 || !run[0].is_string() || !IsHex(run[0].get<std::string>(), 8) ||
        !run[1].is_number_unsigned() || run[1].get<uint64_t>() < 1 || run[1].get<uint64_t>() > 1000000)
      throw Bad{"a time step run is not [BITS, COUNT]"};
    const float step = FloatOfHex(run[0].get<std::string>());
    if (!std::isfinite(step) || step < 0.0f || step > kMaxFrameSeconds) throw Bad{"a time step is out of range"};
    // The run ["3c888889", 60] becomes 60 entries of about 1/60 s.
    c.dt.insert(c.dt.end(), run[1].get<size_t>(), step);
  }
  // Usable only once dt is filled. With 60 frames, 59 is the last index accepted; a chunk without
  // frames accepts none.
  const auto frameOf = [&c](const json& v) {
    if (!v.is_number_unsigned() || v.get<uint64_t>() >= c.dt.size()) throw Bad{"a frame lies outside the chunk"};
    return v.get<uint32_t>();
  };
  const json& events = Field(j, "events");
  if (!events.is_array()) throw Bad{"\"events\" is not a list"};
  uint32_t last = 0;
  for (const json& e : events) {
    if (!e.is_array() || e.size() != 4 || !e[1].is_string() || e[1].get<std::string>().size() != 1 ||
        !e[2].is_number() || !e[3].is_number())
      throw Bad{"an input event is not [FRAME, KIND, X, Y]"};
    ReplayEvent ev;
    ev.frame = frameOf(e[0]);
    // ReplayCheck::Poll walks the events with one forward cursor and stops at the first that
    // belongs to another frame, so an event out of order would hold back those behind it. Equal
    // frames are allowed, as one frame may carry several events.
    if (ev.frame < last) throw Bad{"the input events are not in frame order"};
    last = ev.frame;
    const char letter = e[1].get<std::string>()[0];
    size_t k = 0;
    while (k < std::size(kKindLetters) && kKindLetters[k] != letter) ++k;
    if (k == std::size(kKindLetters)) throw Bad{"an input event's kind is not p, m, r or b"};
    ev.kind = static_cast<InputKind>(k);
    const double x = e[2].get<double>(), y = e[3].get<double>();
    // Negating <= makes a NaN fail too, which a plain > test would let through.
    if (!(std::fabs(x) <= kMaxCoordinate) || !(std::fabs(y) <= kMaxCoordinate))
      throw Bad{"an input event lies far off the screen"};
    ev.pos = Vector2(static_cast<float>(x), static_cast<float>(y));
    c.events.push_back(ev);
  }
  const json& sizes = Field(j, "sizes");
  if (!sizes.is_array()) throw Bad{"\"sizes\" is not a list"};
  for (const json& s : sizes) {
    if (!s.is_array() || s.size() != 3 || !s[1].is_number_integer() || !s[2].is_number_integer())
      throw Bad{"a screen size change is not [FRAME, W, H]"};
    CheckSize(s[1].get<int64_t>(), s[2].get<int64_t>());
    c.sizes.push_back({frameOf(s[0]), s[1].get<int>(), s[2].get<int>()});
  }
  const std::string close = StringField(j, "close");
  if (close == "second") c.close = ReplayChunk::Close::Second;
  else if (close == "quit") c.close = ReplayChunk::Close::Quit;
  else if (close == "stop") c.close = ReplayChunk::Close::Stop;
  else throw Bad{"\"close\" is not second, quit or stop"};
  const json& time = Field(j, "time");
  if (!time.is_number() || !std::isfinite(time.get<double>())) throw Bad{"\"time\" is not a number"};
  c.time = time.get<double>();
  const json& hash = Field(j, "hash");
  // A string that is not 16 hex digits falls through to the else branch and is refused there, as a
  // number is.
  if (hash.is_string() && IsHex(hash.get<std::string>(), 16)) c.hash = hash.get<std::string>();
  else if (!hash.is_null()) throw Bad{"\"hash\" is neither null nor 16 hex digits"};
  const json& fields = Field(j, "fields");
  if (!fields.is_object()) throw Bad{"\"fields\" is not an object"};
  // ordered_json keeps the keys in file order. The player's comparison depends on that order and
  // names the first recorded field that differs.
  for (const auto& [name, digest] : fields.items()) {
    if (!digest.is_string() || !IsHex(digest.get<std::string>(), 8)) throw Bad{"a field digest is not 8 hex digits"};
    c.fields.emplace_back(name, digest.get<std::string>());
  }
  return c;
}

}  // namespace

// Gives "unknown+unknown" when the build sets neither macro. ReadReplay compares the whole string,
// so another commit of the same version already brings a warning.
std::string ReplayBuild() { return std::string(ML_VERSION) + "+" + ML_BUILD_COMMIT; }

// Overwrites `out` in place: the first n slots are refilled, the list grows only when this dump
// has more fields than it has slots, and a leftover tail is cut off at the end. stateHash goes to
// `out.hash` and never into the fields, even when it is not a string.
void ReplayStateOf(const DumpJson& dump, JsonText& text, ReplayState& out) {
  size_t n = 0;
  bool hashed = false;
  for (auto it = dump.begin(); it != dump.end(); ++it) {
    if (it.key() == "stateHash") {
      if (it->is_string()) {
        // A string already there is kept, so that assign can reuse its storage.
        if (!out.hash) out.hash.emplace();
        out.hash->assign(it->get_ref<const DumpString&>());
        hashed = true;
      }
      continue;
    }
    if (n == out.fields.size()) out.fields.emplace_back();
    out.fields[n].first.assign(it.key());
    out.fields[n].second = Hex(Fnv32(text.Of(*it)), 8);
    ++n;
  }
  // `out` may still hold the hash of an earlier dump, which must not pass for this one's.
  if (!hashed) out.hash.reset();
  out.fields.resize(n);
}

// "wb" empties an existing file of that name, and binary mode keeps each newline the single byte
// that the digest counts.
bool ReplayWriter::Open(const std::string& path) {
  file_ = std::fopen(path.c_str(), "wb");
  open_ = file_ != nullptr;
  return open_;
}

void ReplayWriter::WriteLine(const DumpJson& j) {
  if (!open_) return;
  const std::string_view line = text_.Of(j);
  // The newline is digested separately because ReadReplay gets its lines from std::getline without
  // it and adds it back. Both sides must cover the same bytes.
  digest_.Add(line);
  digest_.AddByte('\n');
  bytes_ += line.size() + 1;
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fputc('\n', file_);
  // Whole lines reach the file as they are made: a play that is killed leaves a replay up to there.
  std::fflush(file_);
}

void ReplayWriter::WriteHeader(const ReplayHeader& h) {
  DumpJson entries = DumpJson::array();
  for (const SaveEntry& e : h.save) entries.push_back({e.key, SaveTypeName(e.value.type()), SaveValueJson(e.value)});
  DumpJson j;
  j["replay"] = "mergelanes";
  j["format"] = kReplayFormat;
  j["build"] = h.build;
  j["seed"] = h.seed;
  j["ads"] = h.ads;
  j["network"] = h.network;
  j["size"] = {h.width, h.height};
  j["loadingScene"] = h.loadingScene;
  j["clock"] = h.clock;
  j["tables"] = h.tables;
  j["rating"] = h.rating ? DumpJson(*h.rating) : DumpJson(nullptr);
  // nlohmann turns a list of pairs that each start with a string into an object, whereas the
  // three-element entries above stay arrays.
  j["save"] = {{"readOnly", h.readOnly}, {"entries", std::move(entries)}};
  WriteLine(j);
}

void ReplayWriter::WriteChunk(const ReplayChunk& c) {
  DumpJson dt = DumpJson::array();
  for (size_t i = 0; i < c.dt.size();) {
    // Steps join a run when their bits are equal, not their values, so 0.0f and -0.0f stay apart.
    // Steps a, a, b give [a, 2] and [b, 1].
    size_t n = 1;
    while (i + n < c.dt.size() && std::bit_cast<uint32_t>(c.dt[i + n]) == std::bit_cast<uint32_t>(c.dt[i])) ++n;
    dt.push_back({Hex(std::bit_cast<uint32_t>(c.dt[i]), 8), n});
    i += n;
  }
  DumpJson events = DumpJson::array();
  for (const ReplayEvent& e : c.events)
    events.push_back({e.frame, std::string(1, kKindLetters[static_cast<size_t>(e.kind)]), e.pos.x, e.pos.y});
  DumpJson sizes = DumpJson::array();
  for (const ReplaySize& s : c.sizes) sizes.push_back({s.frame, s.width, s.height});
  // Indexed by ReplayChunk::Close, so the order must follow that enum. ParseChunk accepts the same
  // three words.
  static const char* const kClose[] = {"second", "quit", "stop"};
  DumpJson j = DumpJson::object();
  j.get_ref<DumpJson::object_t&>().reserve(8);
  j["dt"] = std::move(dt);
  j["events"] = std::move(events);
  j["sizes"] = std::move(sizes);
  j["close"] = kClose[static_cast<size_t>(c.close)];
  j["time"] = c.time;
  j["hash"] = c.hash ? DumpJson(*c.hash) : DumpJson(nullptr);
  DumpJson fields = DumpJson::object();
  fields.get_ref<DumpJson::object_t&>().reserve(c.fields.size());
  for (const auto& [name, digest] : c.fields) fields[DumpString(name.data(), name.size())] = digest;
  j["fields"] = std::move(fields);
  WriteLine(j);
  DumpArena::Forget(std::move(j));
}

// The end line bypasses WriteLine because its digest covers the lines before it and cannot cover
// itself; bytes_ leaves it out too. `frames` must equal the number of time steps in all chunks
// written, or ReadReplay refuses the file. Once closed, another call does nothing.
void ReplayWriter::Close(uint64_t frames, bool quit, bool cut) {
  if (!open_) return;
  json j;
  j["end"] = true;
  j["frames"] = frames;
  j["quit"] = quit;
  j["cut"] = cut;
  j["digest"] = Hex(digest_.h, 16);
  const std::string line = j.dump() + "\n";
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fclose(file_);
  file_ = nullptr;
  open_ = false;
}

// Expects a fresh `out`: chunks are appended to it, and out.ended is consulted while reading.
// After a failure it may hold the part read so far.
bool ReadReplay(const std::string& path, Replay& out, std::string& problem, std::vector<std::string>& warnings) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    problem = "not a file";
    return false;
  }
  // On an error file_size returns the largest uintmax_t, so that case is refused here as well.
  if (std::filesystem::file_size(path, ec) > kMaxReplayBytes) {
    problem = "larger than any replay the game writes";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    problem = "cannot be read";
    return false;
  }
  std::string line;
  Fnv64 digest;
  uint64_t frames = 0;
  size_t number = 0;
  try {
    while (std::getline(in, line)) {
      ++number;
      // getline meets the end of the file within a line only when that line has no newline. After
      // a whole last line eof is still unset, and the next getline ends the loop.
      if (in.eof()) throw Bad{"the line is cut short"};
      if (out.ended) throw Bad{"text after the end line"};
      // The last argument turns exceptions off, so text that does not parse comes back as a
      // discarded value.
      const json j = json::parse(line, nullptr, false);
      if (j.is_discarded()) throw Bad{"not a JSON line"};
      if (number == 1) {
        out.header = ParseHeader(j);
      } else if (j.is_object() && j.contains("end")) {
        // At this point the digest covers just the lines before this one, because a line is added
        // only after it has been handled.
        if (StringField(j, "digest") != Hex(digest.h, 16)) throw Bad{"the digest does not match what the file holds"};
        if (static_cast<uint64_t>(IntField(j, "frames", 0, INT64_MAX)) != frames)
          throw Bad{"the frame count does not match the chunks"};
        out.quit = BoolField(j, "quit");
        out.cut = BoolField(j, "cut");
        out.ended = true;
      } else {
        out.chunks.push_back(ParseChunk(j));
        frames += out.chunks.back().dt.size();
      }
      digest.Add(line);
      digest.AddByte('\n');
    }
  } catch (const Bad& b) {
    problem = "line " + std::to_string(number) + ": " + b.what;
    return false;
  } catch (const std::exception& e) {
    problem = "line " + std::to_string(number) + ": " + e.what();
    return false;
  }
  if (number == 0) {
    problem = "empty";
    return false;
  }
  if (out.header.build != ReplayBuild())
    warnings.push_back("recorded by build " + out.header.build + ", this is " + ReplayBuild() +
                       "; the format matches, so it is replayed, but another build may part from it");
  if (!out.ended)
    warnings.push_back("the replay has no end line (the game stopped before closing it); replaying the " +
                       std::to_string(out.chunks.size()) + " chunks it holds");
  return true;
}
