// The preference store in use, and the in-memory store (tests, the driver without --prefs).
#include "platform/Prefs.h"

namespace plat {

std::optional<std::string> MemoryPrefs::Get(const std::string& key) {
  auto it = m_.find(key);
  if (it == m_.end()) return std::nullopt;
  return it->second;
}

namespace {
std::unique_ptr<PrefStore> g_store;
}  // namespace

PrefStore& Prefs::Get() {
  if (!g_store) g_store = std::make_unique<MemoryPrefs>();
  return *g_store;
}

void Prefs::Use(std::unique_ptr<PrefStore> store) { g_store = std::move(store); }

}  // namespace plat
