#pragma once
// The on-disk save store: one SQLite file, `save.db`, in the save dir.
//
// Durability: WAL journal. Every save is committed when the call returns, so it survives the game
// crashing or being killed; a crash mid-batch leaves none of that batch. A batch (the save-all of pause,
// focus loss and quit) is also synced to the device before CommitBatch returns (synchronous=FULL), and
// with it every save before it. A single save outside a batch (a coin won in play) is not synced on its
// own (synchronous=NORMAL): only a power cut or an OS crash before the next batch or checkpoint can
// take it back, never half of it, and play does not wait on the disk for each one. Keys and values only
// ever travel as bound parameters.
//
// Damage: a file that SQLite cannot open, that fails its quick check or that is not laid out as a save
// store is renamed to `save.db.corrupt-<UTC time>` (its -wal and -shm files follow it, so the old file
// can still be opened with its journal), one log line says so and where it went, and a fresh store is
// started in its place.
//
// Read-only: a store that can be read but not written (read-only mount, a folder without write
// permission, a full disk) is opened read-only with its progress. Saves then go to memory only, for the
// rest of the run, and ReadOnly() is true.
//
// Failing: a save that fails on a writable store (the disk filled during play) is kept in memory, where
// reads find it, and Failing() is true; every batch writes what is kept again first, and the first batch
// that commits ends the state. A failed batch keeps all of its saves the same way.

#include <map>
#include <memory>
#include <string>

#include "engine/savestore.h"

struct sqlite3;
struct sqlite3_stmt;

class SqliteSaveStore : public SaveStore {
 public:
  /// Opens `<saveDir>/save.db`, creating the dir and the file as needed and setting a damaged file
  /// aside; read-only (see above) when the file can be read but not written. Null only when no store can
  /// be had at all (an unwritable dir without a store, a damaged file that cannot be moved ...); the
  /// reason is logged.
  static std::unique_ptr<SqliteSaveStore> Open(const std::string& saveDir);
  /// Opens an existing store as it is, read-only: never creates, repairs, moves or writes anything, and
  /// works beside a running game and on a read-only folder. Null when there is no store or it cannot be
  /// read; `error` (if given) then says why.
  static std::unique_ptr<SqliteSaveStore> OpenExisting(const std::string& saveDir, std::string* error = nullptr);
  /// Deletes the store (the file and its -wal and -shm). False with `error` set when a file could not be
  /// removed; true also when there was nothing to delete.
  static bool Delete(const std::string& saveDir, std::string* error = nullptr);
  /// `<saveDir>/save.db`.
  static std::string FilePath(const std::string& saveDir);
  /// Whether `<saveDir>/save.db` exists.
  static bool Exists(const std::string& saveDir);

  ~SqliteSaveStore() override;

  void BeginBatch() override;
  void CommitBatch() override;
  std::vector<SaveEntry> Entries() const override;
  std::optional<SaveValue> Read(std::string_view key) const override;
  void Write(std::string_view key, const SaveValue& value) override;
  bool ReadOnly() const override { return readOnly_; }
  bool Failing() const override { return !readOnly_ && !unsaved_.empty(); }

  const std::string& path() const { return path_; }
  /// SQLite's synchronous setting of the connection as it stands (1 NORMAL, 2 FULL; -1 unknown).
  int SynchronousSetting() const;

 private:
  SqliteSaveStore(sqlite3* db, std::string path, bool hasTable, bool readOnly = false);
  static std::unique_ptr<SqliteSaveStore> OpenReadOnly(const std::string& path, std::string& why);
  bool Prepare();
  bool Exec(const char* sql);
  /// One row written through the prepared statement; false (logged) when SQLite refused it.
  bool Put(std::string_view key, const SaveValue& value);
  void ListFile(std::vector<SaveEntry>& out) const;

  sqlite3* db_ = nullptr;
  std::string path_;
  bool hasTable_ = false;
  bool batchFailed_ = false;
  bool readOnly_ = false;
  /// Saves made to a read-only store, or that failed on a writable one; they win over the file's values.
  std::map<std::string, SaveValue, std::less<>> unsaved_;
  /// The saves of the open batch, kept until it commits or fails.
  std::map<std::string, SaveValue, std::less<>> batchSaves_;
  sqlite3_stmt* readStmt_ = nullptr;
  sqlite3_stmt* writeStmt_ = nullptr;
};
