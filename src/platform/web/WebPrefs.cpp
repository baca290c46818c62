// localStorage as the preference store: the whole store is one item, replaced whole at each flush.
#include "platform/web/WebPrefs.h"

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/JsonDepth.h"
#include "platform/Log.h"

extern "C" {
// A malloc'd copy, or null when absent; *failed is set when the browser refused to answer.
char* hd_ls_get(const char* key, int* failed);
// 1 when stored, 2 when the storage is full, 0 when the browser refused otherwise.
int hd_ls_set(const char* key, const char* value);
int hd_ls_remove(const char* key);
}

namespace plat::web {
namespace {

using json = nlohmann::json;

class LocalStoragePrefs : public PrefStore {
 public:
  explicit LocalStoragePrefs(std::string prefix) : prefix_(std::move(prefix)), item_(prefix_ + "prefs") {}

 protected:
  PrefRead Load(const std::string& key) override {
    json all;
    if (PrefError e = ReadAll(all)) return {std::nullopt, e};
    if (auto it = all.find(key); it != all.end() && it->is_string()) return {it->get<std::string>(), {}};
    // A page from before the one item kept each key under its own item.
    int failed = 0;
    std::optional<std::string> old = Item(prefix_ + key, failed);
    if (failed) return {std::nullopt, Refused()};
    return {old, {}};
  }

  PrefError Commit(const Changes& changes) override {
    json all;
    PrefError e = ReadAll(all);
    // A damaged item holds nothing that can be read back: the new values replace it.
    if (e && e.fault != PrefFault::Damaged) return e;
    for (const auto& [key, value] : changes) {
      if (all.contains(key)) continue;
      int failed = 0;
      if (auto old = Item(prefix_ + key, failed)) all[key] = *old;
    }
    for (const auto& [key, value] : changes) {
      if (value)
        all[key] = *value;
      else
        all.erase(key);
    }
    int ok = hd_ls_set(item_.c_str(), all.dump(-1, ' ', false, json::error_handler_t::replace).c_str());
    if (ok == 2) return {PrefFault::Full, "localStorage: the browser's storage for this page is full"};
    if (ok != 1) return Refused();
    // Written whole: the single items of earlier pages are no longer needed.
    for (const auto& [key, value] : changes) hd_ls_remove((prefix_ + key).c_str());
    return {};
  }

 private:
  static std::optional<std::string> Item(const std::string& name, int& failed) {
    char* v = hd_ls_get(name.c_str(), &failed);
    if (!v) return std::nullopt;
    std::string out(v);
    std::free(v);
    return out;
  }
  static PrefError Refused() {
    return {PrefFault::ReadOnly,
            "localStorage: the browser does not let this page keep data (private mode or blocked)"};
  }
  PrefError ReadAll(json& all) {
    int failed = 0;
    std::optional<std::string> text = Item(item_, failed);
    if (failed) return Refused();
    all = json::object();
    if (!text) return {};
    if (JsonNestingDepth(*text) <= 8) all = json::parse(*text, nullptr, false);
    if (!all.is_object()) {
      all = json::object();
      return {PrefFault::Damaged, "localStorage: the item " + item_ + " is not a JSON object"};
    }
    return {};
  }

  std::string prefix_, item_;
};

}  // namespace

std::unique_ptr<PrefStore> OpenLocalStoragePrefs(const std::string& prefix) {
  return std::make_unique<LocalStoragePrefs>(prefix);
}

}  // namespace plat::web

namespace plat {
// The page has no SQLite and no files of its own: a store file cannot be opened here.
std::unique_ptr<PrefStore> OpenSqlitePrefs(const std::string& file, std::string* why) {
  std::string reason = "no preference files in the browser (" + file + "); the page keeps its save in localStorage";
  Log("prefs: " + reason);
  if (why) *why = reason;
  return nullptr;
}
}  // namespace plat
