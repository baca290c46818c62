// The preference store: string keys to string values, has/get/set/delete/flush.
//
//   auto& store = plat::Prefs::Get();
//   store.Set("data", text);            // held until Flush
//   store.Set("other", more);
//   if (plat::PrefError e = store.Flush()) ...   // both written, or neither; e says why
//
// Flush writes every held change in one transaction (on the desktop an SQLite transaction),
// so a crash, a power loss or a refused write leaves all the old values or all the new ones.
// A read tells a missing key from a store that cannot be read now (locked by another
// program, a damaged file): `Read` answers both, `Get` and `Has` treat the second as missing.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace plat {

// Why the store could not be read or written, in kinds the game can explain to a player.
enum class PrefFault { None, ReadOnly, Locked, Full, Damaged, Other };

struct PrefError {
  PrefFault fault = PrefFault::None;
  std::string detail;  // the store's own words, with the file, for the log
  explicit operator bool() const { return fault != PrefFault::None; }
};

struct PrefRead {
  std::optional<std::string> value;  // none: the key is not there (or the store could not say)
  PrefError error;
};

class PrefStore {
 public:
  PrefStore();
  virtual ~PrefStore() = default;

  // A held change first, else what storage holds. Every call reads storage.
  PrefRead Read(const std::string& key);
  // As Read; a store that cannot be read is logged and answers as if the key were missing.
  std::optional<std::string> Get(const std::string& key);
  bool Has(const std::string& key) { return Get(key).has_value(); }
  void Set(const std::string& key, const std::string& value);
  void Delete(const std::string& key);
  // Writes the held changes as one transaction. On failure nothing was written and the
  // changes are dropped (the caller decides whether to try again).
  PrefError Flush();
  // Moves on with every change this store makes or holds, so a reader knows when what it
  // read before may be stale without reading again. No two stores share a version.
  uint64_t Version() const { return version_; }

 protected:
  using Changes = std::map<std::string, std::optional<std::string>>;  // none = delete
  virtual PrefRead Load(const std::string& key) = 0;
  virtual PrefError Commit(const Changes& changes) = 0;

 private:
  Changes held_;
  uint64_t version_ = 0;
};

// In memory: tests, and the driver without --prefs.
class MemoryPrefs : public PrefStore {
 protected:
  PrefRead Load(const std::string& key) override;
  PrefError Commit(const Changes& changes) override;

 private:
  std::map<std::string, std::string> m_;
};

// Opens (creating when needed) the SQLite file; nullptr when it cannot be used, with the
// reason (naming the file) in `why` and in the log. A file that another program holds
// locked is opened: reads and writes then report Locked until the lock is gone.
std::unique_ptr<PrefStore> OpenSqlitePrefs(const std::string& file, std::string* why = nullptr);

class Prefs {
 public:
  static PrefStore& Get();  // the store in use (memory until one is set)
  static void Use(std::unique_ptr<PrefStore> store);
};

}  // namespace plat
