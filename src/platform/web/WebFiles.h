// Save files in the browser: an export is a download, an import an upload through the file picker.
#pragma once
#include <memory>

#include "platform/SaveFiles.h"

namespace plat::web {
std::unique_ptr<SaveFiles> BrowserSaveFiles();
}  // namespace plat::web
