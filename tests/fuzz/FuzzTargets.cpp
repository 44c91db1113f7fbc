#include "fuzz/FuzzTargets.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include "app/GameSession.h"
#include "app/SaveCommand.h"
#include "app/ScriptRunner.h"
#include "core/EventsMgr.h"
#include "engine/engine.h"
#include "engine/savestore.h"
#include "platform/sqlite/SqliteSaveStore.h"
#include "save/MyDataManager.h"
#include "scene/SceneData.h"

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace fuzz {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kDataKeys = static_cast<int>(MyDataManager::kLastKey) + 1;

/// One folder per process under the temp folder, removed at exit. A function-local static: it is
/// made on the first input, after every registry the game fills at start-up, so it goes first at
/// exit and never outlives what it uses.
class Sandbox {
 public:
  static Sandbox& Get() {
    static Sandbox box;
    return box;
  }
  const fs::path& root() const { return root_; }
  /// A fresh, empty folder for one input.
  fs::path Fresh(const char* name) {
    const fs::path p = root_ / name;
    std::error_code ec;
    fs::remove_all(p, ec);
    fs::create_directories(p);
    return p;
  }
  /// Removes what an input left.
  void Clear(const fs::path& p) {
    std::error_code ec;
    fs::remove_all(p, ec);
  }
  ~Sandbox() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

 private:
  Sandbox() {
    std::string tmpl = (fs::temp_directory_path() / "mergelanes-fuzz-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    root_ = tmpl;
    // The game's log lines for rejected inputs would drown the fuzzer's own output.
    if (!std::getenv("ML_FUZZ_LOG")) Debug::SetEchoToStderr(false);
  }
  fs::path root_;
};

void WriteBytes(const fs::path& p, const uint8_t* data, size_t size) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  if (size > 0) f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

GameSession::Options SessionOptions(const std::string& assetsDir, const fs::path& saveDir) {
  GameSession::Options o;
  o.assetsDir = assetsDir;
  o.saveDir = saveDir.string();
  o.seed = 1;
  o.network = "online";
  o.ads = "always";
  o.screenWidth = 540;
  o.screenHeight = 960;
  return o;
}

/// Builds the play scene on the save folder as it is, runs `frames` frames and sends the quit. The
/// event bus is reset around it so that no listener of this run reaches the next.
void PlayAndQuit(const std::string& assetsDir, const fs::path& saveDir, int frames) {
  EventsMgr::ResetForTests();
  {
    GameSession session(SessionOptions(assetsDir, saveDir));
    session.Start();
    for (int i = 0; i < frames && !session.quitRequested(); ++i) session.Frame(kFrame);
    session.Quit();
  }
  EventsMgr::ResetForTests();
}

/// A little-endian integer of up to `n` bytes.
int64_t LittleEndian(const uint8_t* p, size_t n) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
  if (n == 4) return static_cast<int32_t>(static_cast<uint32_t>(v));
  return static_cast<int64_t>(v);
}

SaveValue RowValue(int type, const uint8_t* p, size_t n) {
  switch (static_cast<SaveType>(type)) {
    case SaveType::Bool: return SaveValue{n > 0 && (p[0] & 1)};
    case SaveType::Int: {
      uint8_t b[4] = {0, 0, 0, 0};
      std::memcpy(b, p, std::min<size_t>(n, 4));
      return SaveValue{static_cast<int32_t>(LittleEndian(b, 4))};
    }
    case SaveType::Long: {
      uint8_t b[8] = {0, 0, 0, 0, 0, 0, 0, 0};
      std::memcpy(b, p, std::min<size_t>(n, 8));
      return SaveValue{LittleEndian(b, 8)};
    }
    case SaveType::BoolList: {
      std::vector<bool> v;
      for (size_t i = 0; i < n; ++i) v.push_back(p[i] & 1);
      return SaveValue{v};
    }
    case SaveType::IntList: {
      std::vector<int32_t> v;
      for (size_t i = 0; i + 4 <= n; i += 4) v.push_back(static_cast<int32_t>(LittleEndian(p + i, 4)));
      return SaveValue{v};
    }
    case SaveType::LongList: {
      std::vector<int64_t> v;
      for (size_t i = 0; i + 8 <= n; i += 8) v.push_back(LittleEndian(p + i, 8));
      return SaveValue{v};
    }
  }
  return SaveValue{false};
}

}  // namespace

void WriteSaveRows(const uint8_t* data, size_t size, const std::string& saveDir) {
  auto store = SqliteSaveStore::Open(saveDir);
  if (!store) return;
  store->BeginBatch();
  size_t at = 0;
  while (at < size) {
    std::string key;
    const uint8_t keyLen = data[at++];
    if (keyLen == 0xFF) {
      if (at >= size) break;
      key = MyDataManager::KeyName(static_cast<MyDataManager::DataKey>(data[at++] % kDataKeys));
    } else {
      const size_t n = std::min<size_t>(keyLen, size - at);
      key.assign(reinterpret_cast<const char*>(data + at), n);
      at += n;
    }
    if (at >= size) break;
    const int type = data[at++] % 6;
    size_t valueLen = 0;
    if (at < size) valueLen = data[at++];
    if (at < size) valueLen |= static_cast<size_t>(data[at++]) << 8;
    const size_t n = std::min(valueLen, size - at);
    store->Write(key, RowValue(type, data + at, n));
    at += n;
  }
  store->CommitBatch();
}

namespace {

/// A copy of the source tree's assets, made once per process; Scene inputs change one file of it
/// and put the original back afterwards.
const fs::path& AssetsCopy() {
  static const fs::path dir = [] {
    const fs::path d = Sandbox::Get().root() / "assets";
    fs::create_directories(d);
    for (const auto& e : fs::directory_iterator(ML_SOURCE_ASSETS))
      if (e.is_regular_file()) fs::copy_file(e.path(), d / e.path().filename(), fs::copy_options::overwrite_existing);
    return d;
  }();
  return dir;
}

/// A save folder whose tutorial is done, written once per process; Script inputs start from a copy.
const fs::path& TutorialDoneSave() {
  static const fs::path dir = [] {
    const fs::path d = Sandbox::Get().root() / "tutorial-done";
    fs::create_directories(d);
    auto store = SqliteSaveStore::Open(d.string());
    if (store) store->Write("Guide", SaveValue{true});
    return d;
  }();
  return dir;
}

}  // namespace

const std::vector<std::string>& SceneFiles() {
  static const std::vector<std::string> files = [] {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(ML_SOURCE_ASSETS))
      if (e.is_regular_file() && e.path().extension() == ".json") out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }();
  return files;
}

std::string EncodeSaveRow(const std::string& key, int type, const std::string& valueBytes) {
  std::string out;
  out.push_back(static_cast<char>(std::min<size_t>(key.size(), 0xFE)));
  out += key.substr(0, 0xFE);
  out.push_back(static_cast<char>(type));
  const size_t n = std::min<size_t>(valueBytes.size(), 0xFFFF);
  out.push_back(static_cast<char>(n & 0xFF));
  out.push_back(static_cast<char>(n >> 8));
  out += valueBytes.substr(0, n);
  return out;
}

namespace {

/// Values a JSON writer cannot produce but a file can hold, written into the text in place of a
/// marker string after the document has been dumped.
const char* const kRawNumbers[] = {"1e400",       "-1e400",     "1e-400", "9.3e18", "-9.3e18", "18446744073709551616",
                                   "-2147483649", "4294967296", "-0",     "0",      "-1",      "1e38",
                                   "0.0000001"};

/// The deepest nesting of brackets and braces outside strings, found without recursion. The mutator
/// walks and dumps the parsed document recursively, so an input that an earlier mutation nested
/// thousands deep must go to the byte mutator instead of overflowing the stack here.
size_t NestingDepth(const uint8_t* data, size_t size) {
  size_t depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

void CollectValues(nlohmann::json& v, std::vector<nlohmann::json*>& out) {
  out.push_back(&v);
  if (v.is_object() || v.is_array())
    for (auto& child : v) CollectValues(child, out);
}

}  // namespace

size_t MutateSceneJson(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
  // Scene files nest 8 deep at most; well past that the loader's own depth bound is what is tested,
  // and byte mutations exercise it as well as this mutator would.
  constexpr size_t kMaxWalkDepth = 64;
  if (size < 2 || NestingDepth(data + 1, size - 1) > kMaxWalkDepth) return 0;
  nlohmann::json doc = nlohmann::json::parse(data + 1, data + size, nullptr, false);
  if (doc.is_discarded()) return 0;
  std::vector<nlohmann::json*> values;
  CollectValues(doc, values);
  std::mt19937 rng(seed);
  nlohmann::json& target = *values[std::uniform_int_distribution<size_t>(0, values.size() - 1)(rng)];
  static const std::string kMarker = "@@raw@@";
  std::string raw;
  switch (std::uniform_int_distribution<int>(0, 7)(rng)) {
    case 0:
    case 1: raw = kRawNumbers[std::uniform_int_distribution<size_t>(0, std::size(kRawNumbers) - 1)(rng)]; break;
    case 2: target = "x"; break;
    case 3:
      target = std::uniform_int_distribution<int>(0, 1)(rng) ? nlohmann::json(nullptr) : nlohmann::json(true);
      break;
    case 4:
      target = std::uniform_int_distribution<int>(0, 1)(rng) ? nlohmann::json::array() : nlohmann::json::object();
      break;
    case 5: {
      const int depth = std::uniform_int_distribution<int>(1, 16)(rng) * 1000;
      raw = std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
      break;
    }
    case 6: {
      // A long list of the target itself (or of a number), as a list that grew without bound.
      nlohmann::json item = target.is_array() && !target.empty() ? target[0] : nlohmann::json(1);
      target = nlohmann::json::array();
      // No longer than the input may grow: the copies are made in memory before the size check.
      const size_t fit = maxSize / (item.dump().size() + 1);
      const size_t n = std::min<size_t>(std::uniform_int_distribution<size_t>(100, 20000)(rng), fit);
      for (size_t i = 0; i < n; ++i) target.push_back(item);
      break;
    }
    default:
      if (target.is_object() && !target.empty()) target.erase(target.begin());
      else if (target.is_array() && !target.empty()) target.erase(target.begin());
      else target = -1;
      break;
  }
  if (!raw.empty()) target = kMarker;
  std::string text = doc.dump();
  if (!raw.empty()) {
    const size_t at = text.find('"' + kMarker + '"');
    if (at == std::string::npos) return 0;
    text.replace(at, kMarker.size() + 2, raw);
  }
  if (text.size() + 1 > maxSize) return 0;
  std::memcpy(data + 1, text.data(), text.size());
  return text.size() + 1;
}

void SaveBytes(const uint8_t* data, size_t size) {
  Sandbox& box = Sandbox::Get();
  const fs::path dir = box.Fresh("save-bytes");
  WriteBytes(dir / "save.db", data, size);
  std::ostringstream out, err;
  RunSaveShow(dir.string(), out, err);
  PlayAndQuit(ML_SOURCE_ASSETS, dir, 3);
  box.Clear(dir);
}

void SaveRows(const uint8_t* data, size_t size) {
  Sandbox& box = Sandbox::Get();
  const fs::path dir = box.Fresh("save-rows");
  WriteSaveRows(data, size, dir.string());
  PlayAndQuit(ML_SOURCE_ASSETS, dir, 30);
  box.Clear(dir);
}

void Scene(const uint8_t* data, size_t size) {
  if (size == 0) return;
  Sandbox& box = Sandbox::Get();
  const fs::path& assets = AssetsCopy();
  const std::string& file = SceneFiles()[data[0] % SceneFiles().size()];
  WriteBytes(assets / file, data + 1, size - 1);
  const fs::path dir = box.Fresh("scene");
  try {
    PlayAndQuit(assets.string(), dir, 3);
  } catch (const SceneDataError&) {
    // Rejected with a message naming the file, the path and the problem: what bad data must get.
  }
  fs::copy_file(fs::path(ML_SOURCE_ASSETS) / file, assets / file, fs::copy_options::overwrite_existing);
  box.Clear(dir);
}

int Script(const uint8_t* data, size_t size) {
  Sandbox& box = Sandbox::Get();
  const fs::path dir = box.Fresh("script");
  fs::copy_file(TutorialDoneSave() / "save.db", dir / "save.db");
  const fs::path script = box.root() / "input.script";
  WriteBytes(script, data, size);
  int code = 0;
  EventsMgr::ResetForTests();
  {
    GameSession session(SessionOptions(ML_SOURCE_ASSETS, dir));
    session.Start();
    std::ostringstream out, err;
    ScriptRunner runner(session, out, err);
    if (runner.Load(script.string())) {
      for (int frame = 0; frame < 240; ++frame) {
        if (runner.Step() != ScriptRunner::Status::Running) break;
        if (session.quitRequested()) break;
        session.Frame(kFrame);
      }
    }
    code = runner.exitCode();
    session.Quit();
  }
  EventsMgr::ResetForTests();
  box.Clear(dir);
  return code;
}

}  // namespace fuzz
