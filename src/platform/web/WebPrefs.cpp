// localStorage as the preference store: each key one item, so a save is replaced whole or not at all.
#include "platform/web/WebPrefs.h"

#include <cstdlib>
#include <map>
#include <optional>

#include "platform/Log.h"

extern "C" {
char* hd_ls_get(const char* key);  // malloc'd copy, or null when absent
int hd_ls_set(const char* key, const char* value);
int hd_ls_remove(const char* key);
}

namespace plat::web {
namespace {

class LocalStoragePrefs : public PrefStore {
 public:
  explicit LocalStoragePrefs(std::string prefix) : prefix_(std::move(prefix)) {}
  bool Has(const std::string& key) override { return Get(key).has_value(); }
  std::optional<std::string> Get(const std::string& key) override {
    if (auto it = pending_.find(key); it != pending_.end()) return it->second;
    char* v = hd_ls_get((prefix_ + key).c_str());
    if (!v) return std::nullopt;
    std::string out(v);
    std::free(v);
    return out;
  }
  void Set(const std::string& key, const std::string& value) override { pending_[key] = value; }
  void Delete(const std::string& key) override { pending_[key] = std::nullopt; }
  void Flush() override {
    for (auto& [key, value] : pending_) {
      std::string item = prefix_ + key;
      bool ok = value ? hd_ls_set(item.c_str(), value->c_str()) : hd_ls_remove(item.c_str());
      if (!ok) Log("prefs: the browser refused to store " + key + " (storage full or disabled)");
    }
    pending_.clear();
  }

 private:
  std::string prefix_;
  std::map<std::string, std::optional<std::string>> pending_;  // null = delete
};

}  // namespace

std::unique_ptr<PrefStore> OpenLocalStoragePrefs(const std::string& prefix) {
  return std::make_unique<LocalStoragePrefs>(prefix);
}

}  // namespace plat::web

namespace plat {
// The page has no SQLite and no files of its own: a store file cannot be opened here.
std::unique_ptr<PrefStore> OpenSqlitePrefs(const std::string& file) {
  Log("prefs: no preference files in the browser (" + file + "); the page keeps its save in localStorage");
  return nullptr;
}
}  // namespace plat
