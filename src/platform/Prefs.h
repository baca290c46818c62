// The preference store: string keys to string values, has/get/set/delete/flush.
//
// The durable store is an SQLite database: every write is one transaction, so a crash
// or power loss mid-save leaves the old value or the new one, never a torn one.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace plat {

class PrefStore {
 public:
  virtual ~PrefStore() = default;
  virtual bool Has(const std::string& key) = 0;
  virtual std::optional<std::string> Get(const std::string& key) = 0;
  virtual void Set(const std::string& key, const std::string& value) = 0;
  virtual void Delete(const std::string& key) = 0;
  virtual void Flush() = 0;
};

class MemoryPrefs : public PrefStore {
 public:
  bool Has(const std::string& key) override { return m_.count(key) > 0; }
  std::optional<std::string> Get(const std::string& key) override;
  void Set(const std::string& key, const std::string& value) override { m_[key] = value; }
  void Delete(const std::string& key) override { m_.erase(key); }
  void Flush() override {}

 private:
  std::map<std::string, std::string> m_;
};

// Opens (creating when needed) the database file; nullptr and a log line on failure.
std::unique_ptr<PrefStore> OpenSqlitePrefs(const std::string& file);

class Prefs {
 public:
  static PrefStore& Get();  // the store in use (memory until one is set)
  static void Use(std::unique_ptr<PrefStore> store);
};

}  // namespace plat
