// The durable preference store on SQLite; a file of its own so builds without SQLite (the web page) leave it out.
#include <sqlite3.h>

#include "platform/Log.h"
#include "platform/Prefs.h"

namespace plat {

namespace {

// Every Set and Delete is its own transaction in rollback-journal mode with full
// sync, so the value on disk is always a whole old one or a whole new one.
class SqlitePrefs : public PrefStore {
 public:
  explicit SqlitePrefs(sqlite3* db) : db_(db) {}
  ~SqlitePrefs() override {
    sqlite3_finalize(get_);
    sqlite3_finalize(set_);
    sqlite3_finalize(del_);
    sqlite3_close(db_);
  }
  bool Prepare() {
    return sqlite3_prepare_v2(db_, "SELECT value FROM prefs WHERE key = ?1", -1, &get_, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db_, "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                              -1, &set_, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &del_, nullptr) == SQLITE_OK;
  }
  bool Has(const std::string& key) override { return Get(key).has_value(); }
  std::optional<std::string> Get(const std::string& key) override {
    sqlite3_reset(get_);
    sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    std::optional<std::string> out;
    if (sqlite3_step(get_) == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(get_, 0);
      int n = sqlite3_column_bytes(get_, 0);
      out = std::string(reinterpret_cast<const char*>(t ? t : reinterpret_cast<const unsigned char*>("")), n);
    }
    sqlite3_reset(get_);
    return out;
  }
  void Set(const std::string& key, const std::string& value) override {
    sqlite3_reset(set_);
    sqlite3_bind_text(set_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(set_, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(set_) != SQLITE_DONE) Log(std::string("prefs: write failed: ") + sqlite3_errmsg(db_));
    sqlite3_reset(set_);
  }
  void Delete(const std::string& key) override {
    sqlite3_reset(del_);
    sqlite3_bind_text(del_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(del_) != SQLITE_DONE) Log(std::string("prefs: delete failed: ") + sqlite3_errmsg(db_));
    sqlite3_reset(del_);
  }
  // Writes are durable when they return; nothing is buffered.
  void Flush() override {}

 private:
  sqlite3* db_;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* set_ = nullptr;
  sqlite3_stmt* del_ = nullptr;
};

}  // namespace

std::unique_ptr<PrefStore> OpenSqlitePrefs(const std::string& file) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    Log("prefs: cannot open " + file + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 2000);
  char* err = nullptr;
  if (sqlite3_exec(db,
                   "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"
                   "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value TEXT NOT NULL);",
                   nullptr, nullptr, &err) != SQLITE_OK) {
    Log("prefs: cannot prepare " + file + ": " + (err ? err : "?"));
    sqlite3_free(err);
    sqlite3_close(db);
    return nullptr;
  }
  auto store = std::make_unique<SqlitePrefs>(db);
  if (!store->Prepare()) {
    Log("prefs: cannot prepare statements for " + file);
    return nullptr;
  }
  return store;
}

}  // namespace plat
