// The preference store of the web page: the browser's localStorage, one item for the whole store.
#pragma once
#include <memory>
#include <string>

#include "platform/Prefs.h"

namespace plat::web {

// Every key lives in one localStorage item, prefix + "prefs" (a JSON object of key to
// value), so a flush that changes several keys is one setItem: the browser keeps the
// old object or the new one, never half of each. Items prefix + key from earlier pages
// are still read, and are folded into the one item at the next flush.
std::unique_ptr<PrefStore> OpenLocalStoragePrefs(const std::string& prefix);

}  // namespace plat::web
