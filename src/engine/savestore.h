#pragma once
// The device's key-value save store: text keys, each holding one typed value (bool, 32-bit integer,
// 64-bit integer, or a list of one of these). Every save is committed when it returns, so the game
// crashing or being killed loses none; a batch groups several saves into one all-or-nothing write and
// is also synced to the device (see the backend for what a single save leaves to the next batch).
//
// A key that holds another type than the one asked for is a corrupt key: it is logged and reads as
// absent (the load returns the caller's default, the typed HasKey answers false). The one exception is a
// narrower integer under a wider key (a 32-bit integer or list where a 64-bit one is asked for): it is
// read as the wider type, since no value is lost. Nothing here throws and nothing reports an error to
// the caller; failures go to the debug log.
//
// A store that can be read but not written (read-only mount, folder without write permission, full
// disk) is opened read-only: it loads the saved progress, keeps every later save in memory for the rest
// of the run, and says so through ReadOnly().
//
// Backends: SqliteSaveStore (platform/sqlite, the game's on-disk store) and MemorySaveStore
// (platform/headless, tests and the fallback when no file can be opened).

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

enum class SaveType { Bool, Int, Long, BoolList, IntList, LongList };

/// "bool", "int", "long", "bool[]", "int[]", "long[]".
const char* SaveTypeName(SaveType type);
/// Inverse of SaveTypeName; empty for an unknown name.
std::optional<SaveType> SaveTypeFromName(std::string_view name);

/// One stored value with its type. The variant's alternative order matches SaveType.
struct SaveValue {
  using Storage = std::variant<bool, int32_t, int64_t, std::vector<bool>, std::vector<int32_t>, std::vector<int64_t>>;
  Storage value;

  SaveValue() = default;
  SaveValue(Storage v) : value(std::move(v)) {}  // NOLINT(google-explicit-constructor)
  SaveType type() const { return static_cast<SaveType>(value.index()); }
  bool operator==(const SaveValue&) const = default;
};

/// `v` as `type` when it holds that type or a narrower integer type of the same shape; else nothing.
std::optional<SaveValue> WidenSaveValue(const SaveValue& v, SaveType type);

/// The value as `save show` prints it: true/false, a decimal, or [v1,v2,...] without spaces.
std::string FormatSaveValue(const SaveValue& v);

struct SaveEntry {
  std::string key;
  SaveValue value;
};

class SaveStore {
 public:
  virtual ~SaveStore() = default;
  SaveStore() = default;
  SaveStore(const SaveStore&) = delete;
  SaveStore& operator=(const SaveStore&) = delete;

  /// Whether the key holds a value of any type.
  bool HasKey(std::string_view key) const;
  /// Whether the key holds a value of exactly this type; a value of another type is logged as corrupt.
  bool HasKey(std::string_view key, SaveType type) const;

  void SaveBool(std::string_view key, bool v);
  void SaveInt(std::string_view key, int32_t v);
  void SaveLong(std::string_view key, int64_t v);
  void SaveBoolList(std::string_view key, const std::vector<bool>& v);
  void SaveIntList(std::string_view key, const std::vector<int32_t>& v);
  void SaveLongList(std::string_view key, const std::vector<int64_t>& v);

  /// The stored value, or `def` when the key is absent or corrupt.
  bool LoadBool(std::string_view key, bool def = false) const;
  int32_t LoadInt(std::string_view key, int32_t def = 0) const;
  int64_t LoadLong(std::string_view key, int64_t def = 0) const;
  std::vector<bool> LoadBoolList(std::string_view key, std::vector<bool> def = {}) const;
  std::vector<int32_t> LoadIntList(std::string_view key, std::vector<int32_t> def = {}) const;
  std::vector<int64_t> LoadLongList(std::string_view key, std::vector<int64_t> def = {}) const;

  /// Groups the saves up to the matching CommitBatch into one transaction: after a crash either all
  /// of them are stored or none. Batches nest; only the outermost commit writes.
  virtual void BeginBatch() = 0;
  virtual void CommitBatch() = 0;
  bool InBatch() const { return batchDepth_ > 0; }

  /// True when saves cannot reach the device: they last only as long as the process.
  virtual bool ReadOnly() const { return false; }
  /// True while saves of this run wait in memory because writing them failed although the store is
  /// writable (a disk that filled during play). Reads see them; every batch tries to write them again,
  /// and the first that succeeds ends the state.
  virtual bool Failing() const { return false; }
  /// Saves that failed to reach the device up to now: each failed save outside a batch and each failed
  /// batch counts once.
  int64_t failures() const { return failures_; }

  /// Every readable key with its value, sorted by key (byte order).
  virtual std::vector<SaveEntry> Entries() const = 0;

  /// Value-level access for backends and tools; `Read` yields nothing for an absent or unreadable key.
  virtual std::optional<SaveValue> Read(std::string_view key) const = 0;
  virtual void Write(std::string_view key, const SaveValue& value) = 0;

 protected:
  int batchDepth_ = 0;
  int64_t failures_ = 0;

 private:
  template <class T>
  T LoadAs(std::string_view key, SaveType type, T def) const;
};

/// Begins a batch on construction and commits it on destruction.
class SaveBatch {
 public:
  explicit SaveBatch(SaveStore& store) : store_(store) { store_.BeginBatch(); }
  ~SaveBatch() { store_.CommitBatch(); }
  SaveBatch(const SaveBatch&) = delete;
  SaveBatch& operator=(const SaveBatch&) = delete;

 private:
  SaveStore& store_;
};

/// The process-wide store the game saves to. Not owned. Until one is set (or after SetCurrent(nullptr))
/// Current() is a process-wide in-memory store, so the game never runs without one.
struct SaveStores {
  static SaveStore& Current();
  static void SetCurrent(SaveStore* store);
  /// That process-wide in-memory store. Defined beside the in-memory backend (platform/headless),
  /// which the engine library links, so the runtime names no backend.
  static SaveStore& InMemory();
};

/// `$XDG_DATA_HOME/mergelanes` when XDG_DATA_HOME is an absolute path, else `~/.local/share/mergelanes`.
std::string DefaultSaveDir();

/// Writes every entry as `KEY TYPE VALUE` lines, sorted by key.
void WriteSaveEntries(const std::vector<SaveEntry>& entries, std::ostream& out);
