// The preference store of the web page: the browser's localStorage, written through at each flush.
#pragma once
#include <memory>
#include <string>

#include "platform/Prefs.h"

namespace plat::web {

// Keys are stored in localStorage under prefix + key. Reads see the writes not yet flushed.
std::unique_ptr<PrefStore> OpenLocalStoragePrefs(const std::string& prefix);

}  // namespace plat::web
