#include "platform/sqlite/SqliteSaveStore.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>

#include "engine/engine.h"
#include "platform/sqlite/SqliteHeap.h"

namespace fs = std::filesystem;

namespace {

// Marks a file as this game's save store ("MLSV"), so that any other SQLite file left under the name
// is recognised as foreign instead of being read as an empty store.
constexpr int kApplicationId = 0x4D4C5356;

// The value column has no declared type, so SQLite keeps integers and blobs as they were bound,
// which Decode relies on. Check compares the column names and their order, so a change here must
// be made there too.
constexpr const char* kCreateTable =
    "CREATE TABLE save_keys(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value NOT NULL) WITHOUT ROWID";

// Empty is a database without tables or an application id, still to be set up by Configure; Store
// already has the save table.
enum class Layout { Empty, Store };

// The damaged flag decides the file's fate in Open: set, the file is renamed out of the way;
// clear, it stays in place and is at most read.
struct CheckResult {
  bool ok = false;
  bool damaged = false;  // the file itself is bad (as opposed to locked, unwritable, out of memory ...)
  std::string reason;
  Layout layout = Layout::Empty;
};

// An extended code carries its primary code in the low byte: 267, a corruption variant, gives 11,
// which is SQLITE_CORRUPT.
bool IsDamageCode(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

/// Runs a one-row statement; the first column as text (or empty) in `out`. Returns the step code.
int QueryText(sqlite3* db, const char* sql, std::string& out) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(st, 0);
      // SQL NULL becomes an empty string. When there is no row at all, `out` stays as the caller
      // passed it and the return code is the only sign.
      out = t ? reinterpret_cast<const char*>(t) : "";
    }
  }
  sqlite3_finalize(st);
  return rc;
}

// Judges the content in three steps: integrity first, then the application id, then the table's
// columns. A file that belongs to something else is reported as damaged as well, so that Open
// moves it aside instead of writing into it.
CheckResult Check(sqlite3* db) {
  CheckResult r;
  std::string text;
  int rc = QueryText(db, "PRAGMA quick_check", text);
  if (rc != SQLITE_ROW) {
    r.reason = sqlite3_errmsg(db);
    // A plain error of the check itself (as "unsupported file format" for a damaged header) is the
    // file's fault too; being locked, read-only, full or unreachable has codes of its own.
    const int code = sqlite3_extended_errcode(db);
    r.damaged = IsDamageCode(code) || code == SQLITE_ERROR;
    return r;
  }
  if (text != "ok") {
    r.reason = "it fails the integrity check: " + text;
    r.damaged = true;
    return r;
  }
  std::string appId, objects;
  if (QueryText(db, "PRAGMA application_id", appId) != SQLITE_ROW ||
      QueryText(db, "SELECT count(*) FROM sqlite_master", objects) != SQLITE_ROW) {
    r.reason = sqlite3_errmsg(db);
    r.damaged = IsDamageCode(sqlite3_extended_errcode(db));
    return r;
  }
  if (appId == std::to_string(kApplicationId)) {
    std::string columns;
    // Without the table group_concat yields NULL, which QueryText turns into an empty string, so a
    // missing table fails the same comparison as wrong columns.
    QueryText(db, "SELECT group_concat(name, ',') FROM (SELECT name FROM pragma_table_info('save_keys') ORDER BY cid)",
              columns);
    if (columns != "key,type,value") {
      r.reason = "it does not hold the save table";
      r.damaged = true;
      return r;
    }
    r.layout = Layout::Store;
  } else if (appId == "0" && objects == "0") {
    // A new file has id 0 and no schema objects. Id 0 with even one table in it is foreign and
    // takes the next branch.
    r.layout = Layout::Empty;
  } else {
    r.reason = "it is not a save store of this game";
    r.damaged = true;
    return r;
  }
  r.ok = true;
  return r;
}

// Contains no colons or spaces, so it fits into a file name. It resolves only to seconds, which is
// why SetAside also needs a counter.
std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

/// Renames the store and its journal files to `<path>.corrupt-<stamp>[-n]`; the new name, or empty.
std::string SetAside(const std::string& path, std::string& why) {
  const std::string base = path + ".corrupt-" + UtcStamp();
  std::string dest = base;
  std::error_code ec;
  // A second backup within the same second ends in -2, the next in -3. The journal name is tested
  // too, because a rename would silently replace an older backup's journal.
  for (int n = 2; fs::exists(dest, ec) || fs::exists(dest + "-wal", ec); ++n) dest = base + "-" + std::to_string(n);
  // The main file goes first: if this fails, nothing has moved and the store is still complete
  // under its old name.
  fs::rename(path, dest, ec);
  if (ec) {
    why = ec.message();
    return {};
  }
  for (const char* suffix : {"-wal", "-shm"}) {
    if (fs::exists(path + suffix, ec)) {
      fs::rename(path + suffix, dest + suffix, ec);
      if (ec) fs::remove(path + suffix, ec);  // a stale journal must not be replayed into the fresh store
    }
  }
  return dest;
}

// Writes the lowest byte first whatever the machine's byte order: 258 in 4 bytes becomes 02 01 00
// 00. This is the file format, so it must stay in step with GetLE.
void PutLE(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// The inverse of PutLE. Reading byte by byte also avoids any alignment demand on the blob pointer.
uint64_t GetLE(const unsigned char* p, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
  return v;
}

// Packs a list without a length prefix: 1 byte per bool, 4 per int, 8 per long, and Decode gets
// the count from the blob's size. Scalars give an empty string, so Write calls this for list types
// only.
std::string EncodeList(const SaveValue& value) {
  std::string out;
  if (auto* b = std::get_if<std::vector<bool>>(&value.value)) {
    for (bool x : *b) out.push_back(x ? 1 : 0);
  } else if (auto* i = std::get_if<std::vector<int32_t>>(&value.value)) {
    out.reserve(i->size() * 4);
    // The cast to unsigned keeps the bit pattern, so -1 is stored as four FF bytes and Decode's
    // casts turn them back into -1.
    for (int32_t x : *i) PutLE(out, static_cast<uint32_t>(x), 4);
  } else if (auto* l = std::get_if<std::vector<int64_t>>(&value.value)) {
    out.reserve(l->size() * 8);
    for (int64_t x : *l) PutLE(out, static_cast<uint64_t>(x), 8);
  }
  return out;
}

/// Decodes columns (type, value) at `col`, `col + 1`; empty with `why` set when the row is unreadable.
std::optional<SaveValue> Decode(sqlite3_stmt* st, int col, std::string& why) {
  const unsigned char* typeText = sqlite3_column_text(st, col);
  const std::optional<SaveType> type =
      SaveTypeFromName(typeText ? reinterpret_cast<const char*>(typeText) : std::string_view{});
  if (!type) {
    why = "unknown type";
    return std::nullopt;
  }
  const int vcol = col + 1;
  const int storage = sqlite3_column_type(st, vcol);
  switch (*type) {
    case SaveType::Bool:
    case SaveType::Int:
    case SaveType::Long: {
      if (storage != SQLITE_INTEGER) break;
      const int64_t v = sqlite3_column_int64(st, vcol);
      if (*type == SaveType::Long) return SaveValue(v);
      if (*type == SaveType::Bool) {
        if (v == 0 || v == 1) return SaveValue(v == 1);
        break;
      }
      if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
        return SaveValue(static_cast<int32_t>(v));
      break;
    }
    case SaveType::BoolList:
    case SaveType::IntList:
    case SaveType::LongList: {
      if (storage != SQLITE_BLOB) break;
      const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(st, vcol));
      const size_t n = static_cast<size_t>(sqlite3_column_bytes(st, vcol));
      if (*type == SaveType::BoolList) {
        std::vector<bool> out(n);
        for (size_t i = 0; i < n; ++i) {
          if (p[i] > 1) {
            why = "bad list entry";
            return std::nullopt;
          }
          out[i] = p[i] == 1;
        }
        return SaveValue(std::move(out));
      }
      const int width = *type == SaveType::IntList ? 4 : 8;
      if (n % static_cast<size_t>(width) != 0) break;
      if (*type == SaveType::IntList) {
        std::vector<int32_t> out(n / 4);
        for (size_t i = 0; i < out.size(); ++i)
          out[i] = static_cast<int32_t>(static_cast<uint32_t>(GetLE(p + 4 * i, 4)));
        return SaveValue(std::move(out));
      }
      std::vector<int64_t> out(n / 8);
      for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int64_t>(GetLE(p + 8 * i, 8));
      return SaveValue(std::move(out));
    }
  }
  why = std::string("value does not fit its type ") + SaveTypeName(*type);
  return std::nullopt;
}

/// Sets up a freshly opened connection (WAL; single saves unsynced, see the header); empty on success,
/// else the reason.
std::string Configure(sqlite3* db, Layout layout) {
  std::string mode;
  if (QueryText(db, "PRAGMA journal_mode=WAL", mode) != SQLITE_ROW || mode != "wal")
    return std::string("cannot switch to the WAL journal: ") + sqlite3_errmsg(db);
  char* err = nullptr;
  if (sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, &err) != SQLITE_OK) {
    std::string why = err ? err : "unknown error";
    sqlite3_free(err);
    return why;
  }
  if (layout == Layout::Store) {
    // A real write, so that a store that only looks writable (read-only file, a folder that refuses the
    // journal, a full disk) is found now and opened read-only, instead of failing at every save.
    const std::string probe = "PRAGMA application_id=" + std::to_string(kApplicationId);
    if (sqlite3_exec(db, probe.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      std::string why = std::string("cannot write to it: ") + (err ? err : "unknown error");
      sqlite3_free(err);
      return why;
    }
  } else {
    const std::string sql =
        "BEGIN IMMEDIATE; PRAGMA application_id=" + std::to_string(kApplicationId) + "; " + kCreateTable + "; COMMIT";
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      std::string why = std::string("cannot create the save table: ") + (err ? err : "unknown error");
      sqlite3_free(err);
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      return why;
    }
  }
  return {};
}

/// The file as a URI with `params`, escaping what URIs reserve.
std::string FileUri(const std::string& path, const char* params) {
  // Unescaped, a ? or # in a folder name would end the path early, and a % would be read as an
  // escape. A space becomes %20.
  std::string out = "file:";
  for (const unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      // Room for the percent sign, two hex digits and the terminating zero; c is unsigned, so two
      // digits are enough.
      char esc[4];
      std::snprintf(esc, sizeof esc, "%%%02X", c);
      out += esc;
    }
  }
  return out + "?" + params;
}

/// Whether a journal beside the file may hold saves that are not yet in the file itself.
bool HasJournal(const std::string& path) {
  // A missing journal makes file_size report an error, which counts as no journal, as does an
  // empty one.
  std::error_code ec;
  const auto size = fs::file_size(path + "-wal", ec);
  return !ec && size > 0;
}

}  // namespace

std::unique_ptr<SqliteSaveStore> SqliteSaveStore::OpenReadOnly(const std::string& path, std::string& why) {
  // Plain read-only first; it needs the journal's index file, which a read-only folder may not let
  // SQLite create. Then as immutable, which needs no index but would skip a journal, so only without one.
  for (const bool immutable : {false, true}) {
    // Leaving here keeps the reason from the first attempt in `why`.
    if (immutable && HasJournal(path)) break;
    sqlite3* db = nullptr;
    const std::string uri = FileUri(path, immutable ? "immutable=1" : "mode=ro");
    const int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_busy_timeout(db, 2000);
      const CheckResult check = Check(db);
      if (check.ok) {
        // An empty database is accepted without a table: Prepare then makes no statements, and
        // Read finds nothing but unsaved values. From here on the store owns the connection.
        std::unique_ptr<SqliteSaveStore> store(new SqliteSaveStore(db, path, check.layout == Layout::Store, true));
        if (store->Prepare()) return store;
        why = "cannot read it";
        return nullptr;
      }
      why = check.reason;
    } else {
      why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    }
    // A failed open usually still hands back a connection that must be closed; closing null does
    // nothing.
    sqlite3_close_v2(db);
  }
  return nullptr;
}

std::string SqliteSaveStore::FilePath(const std::string& saveDir) { return (fs::path(saveDir) / "save.db").string(); }

// An error while looking, such as a folder that may not be entered, also gives false.
bool SqliteSaveStore::Exists(const std::string& saveDir) {
  std::error_code ec;
  return fs::exists(FilePath(saveDir), ec);
}

std::unique_ptr<SqliteSaveStore> SqliteSaveStore::Open(const std::string& saveDir) {
  SqliteHeap::Install();
  std::error_code ec;
  fs::create_directories(saveDir, ec);
  if (ec) {
    Debug::LogError("Save store: cannot create the save dir " + saveDir + ": " + ec.message());
    return nullptr;
  }
  const std::string path = FilePath(saveDir);
  for (int attempt = 0; attempt < 2; ++attempt) {
    const bool existed = fs::exists(path, ec);
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    CheckResult check;
    if (rc != SQLITE_OK) {
      check.reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
      // A file that exists and that we may read and write, but that SQLite cannot open, is damaged;
      // a permission problem is not the file's fault and is left alone.
      check.damaged =
          IsDamageCode(rc) || ((rc & 0xff) == SQLITE_CANTOPEN && existed && access(path.c_str(), R_OK | W_OK) == 0);
    } else {
      // Until the file is known to be good, closing must not checkpoint: that would fold a journal into
      // a damaged file and delete it, and the journal belongs in the backup as it is.
      sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
      sqlite3_busy_timeout(db, 2000);
      check = Check(db);
      if (check.ok && sqlite3_db_readonly(db, "main") == 1) {
        check.ok = false;
        check.reason = "the file is read-only";
      } else if (check.ok) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        std::string why = Configure(db, check.layout);
        if (why.empty()) {
          std::unique_ptr<SqliteSaveStore> store(new SqliteSaveStore(db, path, true));
          if (store->Prepare()) return store;
          return nullptr;
        }
        check.ok = false;
        check.reason = why;
        check.damaged = IsDamageCode(sqlite3_extended_errcode(db));
      }
    }
    sqlite3_close_v2(db);
    if (!check.damaged && existed && fs::exists(path, ec)) {
      std::string why;
      if (std::unique_ptr<SqliteSaveStore> store = OpenReadOnly(path, why)) {
        Debug::LogError("Save store: cannot write to " + path + " (" + check.reason +
                        "); loaded the saved progress read-only: progress will not be saved");
        return store;
      }
      Debug::LogError("Save store: cannot open " + path + ": " + check.reason + "; nor read it: " + why +
                      "; progress will not be saved");
      return nullptr;
    }
    if (!check.damaged || !existed || attempt > 0) {
      Debug::LogError("Save store: cannot open " + path + ": " + check.reason + "; progress will not be saved");
      return nullptr;
    }
    std::string why;
    const std::string dest = SetAside(path, why);
    if (dest.empty()) {
      Debug::LogError("Save store: " + path + " is unreadable (" + check.reason + ") and could not be moved aside (" +
                      why + "); progress will not be saved");
      return nullptr;
    }
    Debug::LogError("Save store: " + path + " is unreadable (" + check.reason + "); moved it to " + dest +
                    " and started a fresh store");
  }
  return nullptr;
}

std::unique_ptr<SqliteSaveStore> SqliteSaveStore::OpenExisting(const std::string& saveDir, std::string* error) {
  SqliteHeap::Install();
  const std::string path = FilePath(saveDir);
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    if (error) *error = "no save store at " + path;
    return nullptr;
  }
  std::string why;
  std::unique_ptr<SqliteSaveStore> store = OpenReadOnly(path, why);
  if (!store && error) *error = "cannot read " + path + ": " + why;
  return store;
}

bool SqliteSaveStore::Delete(const std::string& saveDir, std::string* error) {
  const std::string path = FilePath(saveDir);
  // Files are removed from a folder, so a folder that cannot be written (a read-only mount, no write
  // permission) keeps the whole store: said as such, before anything is tried.
  if (::access(saveDir.c_str(), W_OK) != 0) {
    const int err = errno;
    if (error)
      *error =
          "the save store " + path + " is read-only (" + std::strerror(err) + " in " + saveDir + "); nothing deleted";
    return false;
  }
  // The store first: while it stays, its journal must stay beside it, or the last writes are lost.
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::error_code ec;
    fs::remove(path + suffix, ec);
    if (ec) {
      if (error) *error = "cannot delete " + path + suffix + ": " + ec.message();
      return false;
    }
  }
  return true;
}

// Takes over the connection, which the destructor closes. Prepare has to run before Read or Write
// can reach the file.
SqliteSaveStore::SqliteSaveStore(sqlite3* db, std::string path, bool hasTable, bool readOnly)
    : db_(db), path_(std::move(path)), hasTable_(hasTable), readOnly_(readOnly) {}

SqliteSaveStore::~SqliteSaveStore() {
  if (batchDepth_ > 0) Debug::LogError("Save store: closed inside a batch; its saves are dropped");
  // Statements go first, because sqlite3_close_v2 keeps a connection alive until its last
  // statement is finalized. Null statements are accepted.
  sqlite3_finalize(readStmt_);
  sqlite3_finalize(writeStmt_);
  sqlite3_close_v2(db_);  // an open transaction is rolled back here
}

bool SqliteSaveStore::Prepare() {
  if (!hasTable_) return true;
  if (sqlite3_prepare_v3(db_, "SELECT type, value FROM save_keys WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                         &readStmt_, nullptr) != SQLITE_OK ||
      (!readOnly_ && sqlite3_prepare_v3(db_, "INSERT OR REPLACE INTO save_keys(key, type, value) VALUES(?1, ?2, ?3)",
                                        -1, SQLITE_PREPARE_PERSISTENT, &writeStmt_, nullptr) != SQLITE_OK)) {
    Debug::LogError("Save store: cannot prepare statements on " + path_ + ": " + sqlite3_errmsg(db_));
    return false;
  }
  return true;
}

bool SqliteSaveStore::Exec(const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) == SQLITE_OK) return true;
  Debug::LogError(std::string("Save store: \"") + sql + "\" failed on " + path_ + ": " + (err ? err : "unknown error"));
  sqlite3_free(err);
  return false;
}

void SqliteSaveStore::BeginBatch() {
  if (batchDepth_++ > 0 || readOnly_) return;
  // The setting cannot change inside a transaction: it goes up before and back down after.
  batchFailed_ = !Exec("PRAGMA synchronous=FULL") || !Exec("BEGIN IMMEDIATE");
  // What earlier saves could not write goes first, so that this batch retries it.
  const auto waiting = unsaved_;
  for (const auto& [key, value] : waiting) Write(key, value);
}

// SQLite answers 1 for NORMAL and 2 for FULL, so on a writable store this shows whether a batch
// has raised the setting. A failed query gives -1.
int SqliteSaveStore::SynchronousSetting() const {
  std::string v;
  return QueryText(db_, "PRAGMA synchronous", v) == SQLITE_ROW ? std::atoi(v.c_str()) : -1;
}

void SqliteSaveStore::CommitBatch() {
  if (batchDepth_ == 0) {
    Debug::LogError("Save store: CommitBatch without BeginBatch");
    return;
  }
  if (--batchDepth_ > 0 || readOnly_) return;
  const bool committed = !batchFailed_ && Exec("COMMIT");
  if (!committed) {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    Debug::LogError("Save store: a batch of saves to " + path_ +
                    " failed and none of it was stored; it is kept for this run and tried again with the next batch");
    batchFailed_ = false;
    ++failures_;
    for (auto& [key, value] : batchSaves_) unsaved_.insert_or_assign(key, std::move(value));
  } else {
    for (const auto& entry : batchSaves_) unsaved_.erase(entry.first);
  }
  batchSaves_.clear();
  Exec("PRAGMA synchronous=NORMAL");
}

std::optional<SaveValue> SqliteSaveStore::Read(std::string_view key) const {
  // A batch that has failed writes nothing more: its later saves are only in batchSaves_.
  if (batchFailed_)
    if (auto it = batchSaves_.find(key); it != batchSaves_.end()) return it->second;
  if (auto it = unsaved_.find(key); it != unsaved_.end()) return it->second;
  if (!readStmt_) return std::nullopt;
  sqlite3_bind_text(readStmt_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  std::optional<SaveValue> out;
  const int rc = sqlite3_step(readStmt_);
  if (rc == SQLITE_ROW) {
    std::string why;
    out = Decode(readStmt_, 0, why);
    if (!out)
      Debug::LogError("Save store: key \"" + std::string(key) + "\" is unreadable (" + why +
                      "); treating it as absent");
  } else if (rc != SQLITE_DONE) {
    Debug::LogError("Save store: cannot read key \"" + std::string(key) + "\": " + sqlite3_errmsg(db_));
  }
  sqlite3_reset(readStmt_);
  sqlite3_clear_bindings(readStmt_);
  return out;
}

void SqliteSaveStore::Write(std::string_view key, const SaveValue& value) {
  if (readOnly_) {
    unsaved_.insert_or_assign(std::string(key), value);
    return;
  }
  if (!writeStmt_) {
    Debug::LogError("Save store: " + path_ + " is not open for saving; key \"" + std::string(key) +
                    "\" was not stored");
    return;
  }
  if (batchDepth_ > 0) {
    batchSaves_.insert_or_assign(std::string(key), value);
    if (batchFailed_) return;  // the batch fails as a whole; CommitBatch reports it and keeps its saves
    if (!Put(key, value)) batchFailed_ = true;
    return;
  }
  if (Put(key, value)) {
    if (auto it = unsaved_.find(key); it != unsaved_.end()) unsaved_.erase(it);
    return;
  }
  unsaved_.insert_or_assign(std::string(key), value);
  ++failures_;
}

bool SqliteSaveStore::Put(std::string_view key, const SaveValue& value) {
  const char* typeName = SaveTypeName(value.type());
  sqlite3_bind_text(writeStmt_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_text(writeStmt_, 2, typeName, -1, SQLITE_STATIC);
  std::string blob;
  switch (value.type()) {
    case SaveType::Bool: sqlite3_bind_int64(writeStmt_, 3, std::get<bool>(value.value) ? 1 : 0); break;
    case SaveType::Int: sqlite3_bind_int64(writeStmt_, 3, std::get<int32_t>(value.value)); break;
    case SaveType::Long: sqlite3_bind_int64(writeStmt_, 3, std::get<int64_t>(value.value)); break;
    default:
      blob = EncodeList(value);
      if (blob.empty()) sqlite3_bind_zeroblob(writeStmt_, 3, 0);
      else sqlite3_bind_blob(writeStmt_, 3, blob.data(), static_cast<int>(blob.size()), SQLITE_STATIC);
      break;
  }
  const int rc = sqlite3_step(writeStmt_);
  if (rc != SQLITE_DONE)
    Debug::LogError("Save store: cannot save key \"" + std::string(key) + "\" to " + path_ + ": " +
                    sqlite3_errmsg(db_));
  sqlite3_reset(writeStmt_);
  sqlite3_clear_bindings(writeStmt_);
  return rc == SQLITE_DONE;
}

std::vector<SaveEntry> SqliteSaveStore::Entries() const {
  std::vector<SaveEntry> out;
  if (hasTable_) ListFile(out);
  for (const auto& [key, value] : unsaved_) {
    auto it = std::lower_bound(out.begin(), out.end(), key,
                               [](const SaveEntry& e, const std::string& k) { return e.key < k; });
    if (it != out.end() && it->key == key) it->value = value;
    else out.insert(it, SaveEntry{key, value});
  }
  return out;
}

void SqliteSaveStore::ListFile(std::vector<SaveEntry>& out) const {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT key, type, value FROM save_keys ORDER BY key", -1, &st, nullptr) != SQLITE_OK) {
    Debug::LogError("Save store: cannot list " + path_ + ": " + sqlite3_errmsg(db_));
    return;
  }
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const unsigned char* k = sqlite3_column_text(st, 0);
    std::string key = k ? reinterpret_cast<const char*>(k) : "";
    std::string why;
    if (std::optional<SaveValue> v = Decode(st, 1, why)) out.push_back(SaveEntry{std::move(key), std::move(*v)});
    else Debug::LogError("Save store: key \"" + key + "\" is unreadable (" + why + "); left out");
  }
  if (rc != SQLITE_DONE) Debug::LogError("Save store: listing " + path_ + " stopped: " + sqlite3_errmsg(db_));
  sqlite3_finalize(st);
}
