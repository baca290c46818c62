// The preference store in use, the held changes every store shares, and the in-memory store.
#include "platform/Prefs.h"

#include "platform/Log.h"

namespace plat {

namespace {
// One counter serves all the stores, so a version read from one store stays distinct after Use
// puts another in its place. The first number given is 1.
uint64_t NextVersion() {
  static uint64_t last = 0;
  return ++last;
}
}  // namespace

PrefStore::PrefStore() : version_(NextVersion()) {}

PrefRead PrefStore::Read(const std::string& key) {
  // A held delete is an entry holding nullopt, so it is found here and reads as missing even while
  // storage still has the old value.
  if (auto it = held_.find(key); it != held_.end()) return {it->second, {}};
  return Load(key);
}

std::optional<std::string> PrefStore::Get(const std::string& key) {
  PrefRead r = Read(key);
  if (r.error) Log("prefs: cannot read " + key + ": " + r.error.detail);
  return r.value;
}

void PrefStore::Set(const std::string& key, const std::string& value) {
  held_[key] = value;
  version_ = NextVersion();
}

void PrefStore::Delete(const std::string& key) {
  held_[key] = std::nullopt;
  version_ = NextVersion();
}

PrefError PrefStore::Flush() {
  if (held_.empty()) return {};
  PrefError e = Commit(held_);
  // Cleared even when Commit failed. Reads then fall back to storage, so what Get answers may
  // change, and the version has to move in that case too.
  held_.clear();
  version_ = NextVersion();
  if (e) Log("prefs: write failed: " + e.detail);
  return e;
}

PrefRead MemoryPrefs::Load(const std::string& key) {
  auto it = m_.find(key);
  if (it == m_.end()) return {};
  return {it->second, {}};
}

PrefError MemoryPrefs::Commit(const Changes& changes) {
  for (const auto& [key, value] : changes) {
    if (value)
      m_[key] = *value;
    else
      m_.erase(key);
  }
  return {};
}

namespace {
std::unique_ptr<PrefStore> g_store;
}  // namespace

PrefStore& Prefs::Get() {
  if (!g_store) g_store = std::make_unique<MemoryPrefs>();
  return *g_store;
}

// The previous store is destroyed here, so a reference kept from Get ends with it. After a null
// store, the next Get makes an empty MemoryPrefs.
void Prefs::Use(std::unique_ptr<PrefStore> store) { g_store = std::move(store); }

}  // namespace plat
