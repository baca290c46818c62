// The durable preference store on SQLite; a file of its own so builds without SQLite (the web page) leave it out.
#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/Log.h"
#include "platform/Prefs.h"

namespace plat {

namespace {

// Another program's save takes milliseconds; waiting longer would freeze the frame.
constexpr int kBusyWaitMs = 250;

// What went wrong, in the kinds the game explains, with SQLite's and the system's words.
PrefError Fault(sqlite3* db, int rc, const std::string& file) {
  int sys = db ? sqlite3_system_errno(db) : 0;
  int primary = rc & 0xff;
  PrefFault kind = PrefFault::Other;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
    kind = PrefFault::Locked;
  else if (primary == SQLITE_READONLY || primary == SQLITE_PERM || primary == SQLITE_AUTH)
    kind = PrefFault::ReadOnly;
  else if (primary == SQLITE_FULL)
    kind = PrefFault::Full;
  else if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
    kind = PrefFault::Damaged;
  else if (primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR) {
    // The journal beside the file could not be made or grown: the folder or the disk says why.
    if (sys == EACCES || sys == EPERM || sys == EROFS) kind = PrefFault::ReadOnly;
    // A file that cannot grow (a disk or a quota at its end) may fail its writes without a reason.
    else if (sys == ENOSPC || sys == EFBIG || sys == EDQUOT || rc == SQLITE_IOERR_WRITE ||
             rc == SQLITE_IOERR_TRUNCATE || rc == SQLITE_IOERR_FSYNC)
      kind = PrefFault::Full;
  }
  std::string detail = file + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  if (sys != 0 && primary != SQLITE_BUSY && primary != SQLITE_LOCKED)
    detail += std::string(" (") + std::strerror(sys) + ")";
  return {kind, detail};
}

void Configure(sqlite3* db) {
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyWaitMs);
}

// Every Flush is one transaction in rollback-journal mode with full sync, so what is on
// disk is always all the old values or all the new ones.
class SqlitePrefs : public PrefStore {
 public:
  SqlitePrefs(sqlite3* db, std::string file) : db_(db), file_(std::move(file)) {}
  ~SqlitePrefs() override {
    Finalize();
    sqlite3_close(db_);
  }

  // Makes the table and the statements; a store locked by another program is not ready
  // yet and says so, and the next read or write tries again.
  PrefError Ready() {
    if (ready_) return {};
    char* err = nullptr;
    int rc = sqlite3_exec(db_,
                          "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"
                          "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value TEXT NOT NULL);",
                          nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK) return Fault(db_, rc, file_);
    rc = sqlite3_prepare_v2(db_, "SELECT value FROM prefs WHERE key = ?1", -1, &get_, nullptr);
    if (rc == SQLITE_OK)
      rc = sqlite3_prepare_v2(
          db_, "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value", -1,
          &set_, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &del_, nullptr);
    if (rc != SQLITE_OK) {
      PrefError e = Fault(db_, rc, file_);
      Finalize();
      return e;
    }
    ready_ = true;
    return {};
  }

 protected:
  PrefRead Load(const std::string& key) override {
    if (PrefError e = Ready()) return {std::nullopt, e};
    sqlite3_reset(get_);
    sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    PrefRead out;
    int rc = sqlite3_step(get_);
    if (rc == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(get_, 0);
      int n = sqlite3_column_bytes(get_, 0);
      out.value = std::string(reinterpret_cast<const char*>(t ? t : reinterpret_cast<const unsigned char*>("")), n);
    } else if (rc != SQLITE_DONE) {
      out.error = Fault(db_, rc, file_);
    }
    sqlite3_reset(get_);
    return out;
  }

  PrefError Commit(const Changes& changes) override {
    // A file that was read-only when opened stays so for this connection: after the player
    // has fixed it, only a new connection can write.
    if (sqlite3_db_readonly(db_, "main") == 1) Reopen();
    if (PrefError e = Ready()) return e;
    // IMMEDIATE takes the write lock first, so a store another program holds fails here, whole.
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Fault(db_, rc, file_);
    for (const auto& [key, value] : changes) {
      sqlite3_stmt* st = value ? set_ : del_;
      sqlite3_reset(st);
      sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
      if (value) sqlite3_bind_text(st, 2, value->data(), static_cast<int>(value->size()), SQLITE_TRANSIENT);
      rc = sqlite3_step(st);
      sqlite3_reset(st);
      if (rc != SQLITE_DONE) return Abandon(rc);
    }
    rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Abandon(rc);
    return {};
  }

 private:
  // The reason first: rolling back replaces SQLite's last message.
  PrefError Abandon(int rc) {
    PrefError e = Fault(db_, rc, file_);
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return e;
  }
  void Reopen() {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_db_readonly(db, "main") == 1) {
      sqlite3_close(db);
      return;
    }
    Finalize();
    sqlite3_close(db_);
    db_ = db;
    Configure(db_);
    ready_ = false;
  }
  void Finalize() {
    for (sqlite3_stmt** st : {&get_, &set_, &del_}) {
      sqlite3_finalize(*st);
      *st = nullptr;
    }
  }

  sqlite3* db_;
  std::string file_;
  bool ready_ = false;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* set_ = nullptr;
  sqlite3_stmt* del_ = nullptr;
};

}  // namespace

std::unique_ptr<PrefStore> OpenSqlitePrefs(const std::string& file, std::string* why) {
  auto refuse = [&](const std::string& reason) -> std::unique_ptr<PrefStore> {
    Log("prefs: " + reason);
    if (why) *why = reason;
    return nullptr;
  };
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path parent = fs::absolute(fs::path(file), ec).parent_path();
  if (!parent.empty() && !fs::is_directory(parent, ec)) return refuse("the folder of " + file + " does not exist");
  if (fs::is_directory(fs::path(file), ec)) return refuse(file + " is a folder, not a file");
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    PrefError e = Fault(db, rc, file);
    sqlite3_close(db);
    return refuse("cannot open " + e.detail);
  }
  Configure(db);
  auto store = std::make_unique<SqlitePrefs>(db, file);
  if (PrefError e = store->Ready()) {
    if (e.fault != PrefFault::Locked) {
      if (e.fault == PrefFault::Damaged) return refuse(file + " is not a saved-game store: " + e.detail);
      return refuse("cannot use " + e.detail);
    }
    Log("prefs: " + e.detail + "; another program holds it, the game reads it again when it needs it");
  }
  if (sqlite3_db_readonly(db, "main") == 1) Log("prefs: " + file + " is read-only: saves will fail");
  return store;
}

}  // namespace plat
