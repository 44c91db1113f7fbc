/*
 * Puts a typed layer over a backend's Read and Write, and supplies the text form of types and
 * values, the process-wide store pointer and the default save folder. Each save wraps its argument
 * in a SaveValue and passes it to Write. Each load goes through LoadAs, which takes the exact
 * type, then a widened integer, and otherwise logs and returns the default. SaveType, the
 * variant's alternatives and kTypeNames must keep one order, because indexes are cast straight
 * between them.
 */
#include "engine/savestore.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/engine.h"

namespace {

constexpr const char* kTypeNames[] = {"bool", "int", "long", "bool[]", "int[]", "long[]"};

SaveStore* gCurrent = nullptr;

template <class T>
void AppendNumber(std::string& out, T v) {
  // std::to_string would print a bool as 1 or 0, hence the separate branch.
  if constexpr (std::is_same_v<T, bool>) out += v ? "true" : "false";
  else out += std::to_string(v);
}

template <class T>
void AppendList(std::string& out, const std::vector<T>& list) {
  out += '[';
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) out += ',';
    // T is named rather than deduced because an element of std::vector<bool> may be a proxy
    // object, which would miss the bool branch. An empty list comes out as [].
    AppendNumber<T>(out, list[i]);
  }
  out += ']';
}

}  // namespace

// A value outside the table gives "?", which SaveTypeFromName does not accept back.
const char* SaveTypeName(SaveType type) {
  const auto i = static_cast<size_t>(type);
  return i < std::size(kTypeNames) ? kTypeNames[i] : "?";
}

std::optional<SaveType> SaveTypeFromName(std::string_view name) {
  for (size_t i = 0; i < std::size(kTypeNames); ++i)
    if (name == kTypeNames[i]) return static_cast<SaveType>(i);
  return std::nullopt;
}

std::string FormatSaveValue(const SaveValue& v) {
  std::string out;
  std::visit(
      [&out](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::vector<bool>>) AppendList<bool>(out, x);
        else if constexpr (std::is_same_v<T, std::vector<int32_t>> || std::is_same_v<T, std::vector<int64_t>>)
          AppendList(out, x);
        else AppendNumber<T>(out, x);
      },
      v.value);
  return out;
}

// Widening goes one way. An Int 7 asked for as Long becomes a Long 7, but a Long asked for as Int
// yields nothing, however small its value, and a bool never turns into a number.
std::optional<SaveValue> WidenSaveValue(const SaveValue& v, SaveType type) {
  if (v.type() == type) return v;
  if (type == SaveType::Long && v.type() == SaveType::Int) return SaveValue(int64_t{std::get<int32_t>(v.value)});
  if (type == SaveType::LongList && v.type() == SaveType::IntList) {
    const auto& narrow = std::get<std::vector<int32_t>>(v.value);
    return SaveValue(std::vector<int64_t>(narrow.begin(), narrow.end()));
  }
  return std::nullopt;
}

bool SaveStore::HasKey(std::string_view key) const { return Read(key).has_value(); }

bool SaveStore::HasKey(std::string_view key, SaveType type) const {
  const std::optional<SaveValue> v = Read(key);
  if (!v) return false;
  // Uses the same widening rule as LoadAs, so a key this accepts is one the matching load can
  // read.
  if (WidenSaveValue(*v, type)) return true;
  Debug::LogError("Save store: key \"" + std::string(key) + "\" holds a " + SaveTypeName(v->type()) + " where a " +
                  SaveTypeName(type) + " is expected; treating it as absent");
  return false;
}

// T and `type` must name the same alternative, as the Load methods below pair them; otherwise the
// std::get after widening would throw.
template <class T>
T SaveStore::LoadAs(std::string_view key, SaveType type, T def) const {
  std::optional<SaveValue> v = Read(key);
  if (!v) return def;
  // `v` is this call's own copy, so a list can be moved out of it. When the type does not match
  // nothing has been moved, and the steps below can still use the value.
  if (T* got = std::get_if<T>(&v->value)) return std::move(*got);
  if (std::optional<SaveValue> wide = WidenSaveValue(*v, type)) return std::get<T>(std::move(wide->value));
  Debug::LogError("Save store: key \"" + std::string(key) + "\" holds a " + SaveTypeName(v->type()) + " where a " +
                  SaveTypeName(type) + " is expected; using the default");
  return def;
}

void SaveStore::SaveBool(std::string_view key, bool v) {
  SaveValue value;
  // Naming the alternative ties the stored type to the method called, leaving no implicit
  // conversion to choose between bool and the integer widths.
  value.value.emplace<bool>(v);
  Write(key, value);
}
void SaveStore::SaveInt(std::string_view key, int32_t v) {
  SaveValue value;
  value.value.emplace<int32_t>(v);
  Write(key, value);
}
void SaveStore::SaveLong(std::string_view key, int64_t v) {
  SaveValue value;
  value.value.emplace<int64_t>(v);
  Write(key, value);
}
void SaveStore::SaveBoolList(std::string_view key, const std::vector<bool>& v) { Write(key, SaveValue(v)); }
void SaveStore::SaveIntList(std::string_view key, const std::vector<int32_t>& v) { Write(key, SaveValue(v)); }
void SaveStore::SaveLongList(std::string_view key, const std::vector<int64_t>& v) { Write(key, SaveValue(v)); }

bool SaveStore::LoadBool(std::string_view key, bool def) const { return LoadAs<bool>(key, SaveType::Bool, def); }
int32_t SaveStore::LoadInt(std::string_view key, int32_t def) const { return LoadAs<int32_t>(key, SaveType::Int, def); }
int64_t SaveStore::LoadLong(std::string_view key, int64_t def) const {
  return LoadAs<int64_t>(key, SaveType::Long, def);
}
std::vector<bool> SaveStore::LoadBoolList(std::string_view key, std::vector<bool> def) const {
  return LoadAs<std::vector<bool>>(key, SaveType::BoolList, std::move(def));
}
std::vector<int32_t> SaveStore::LoadIntList(std::string_view key, std::vector<int32_t> def) const {
  return LoadAs<std::vector<int32_t>>(key, SaveType::IntList, std::move(def));
}
std::vector<int64_t> SaveStore::LoadLongList(std::string_view key, std::vector<int64_t> def) const {
  return LoadAs<std::vector<int64_t>>(key, SaveType::LongList, std::move(def));
}

SaveStore& SaveStores::Current() {
  if (gCurrent) return *gCurrent;
  return InMemory();
}

// Only the pointer is kept: call SetCurrent(nullptr) before destroying the store, or Current()
// would return a dangling reference.
void SaveStores::SetCurrent(SaveStore* store) { gCurrent = store; }

std::string DefaultSaveDir() {
  namespace fs = std::filesystem;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative or empty XDG_DATA_HOME is ignored, so the save folder does not depend on the
  // working directory through it.
  if (xdg && xdg[0] == '/') return (fs::path(xdg) / "mergelanes").string();
  // Tries a non-empty HOME, then the user's password entry; if both are missing, the path stays
  // relative to the working directory as ./.local/share/mergelanes. The folder is only named here,
  // not created.
  fs::path home(".");
  if (const char* h = std::getenv("HOME"); h && h[0]) home = h;
  else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) home = pw->pw_dir;
  return (home / ".local" / "share" / "mergelanes").string();
}

void WriteSaveEntries(const std::vector<SaveEntry>& entries, std::ostream& out) {
  // Sorts pointers so that no key or list is copied and the caller's order stays as it was. A list
  // {1, 2} under key "a" is written as: a int[] [1,2]
  std::vector<const SaveEntry*> sorted;
  sorted.reserve(entries.size());
  for (const SaveEntry& e : entries) sorted.push_back(&e);
  std::sort(sorted.begin(), sorted.end(), [](const SaveEntry* a, const SaveEntry* b) { return a->key < b->key; });
  for (const SaveEntry* e : sorted)
    out << e->key << ' ' << SaveTypeName(e->value.type()) << ' ' << FormatSaveValue(e->value) << '\n';
}
