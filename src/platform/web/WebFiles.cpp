// The browser's save files: a download of the text, and a file the player picks, read by the page.
#include "platform/web/WebFiles.h"

#include <emscripten/emscripten.h>

#include "platform/Locale.h"

extern "C" {
void hd_download(const char* name, const char* text);
// Opens the file picker; the page answers through hd_file_chosen.
void hd_pick_file(double limit);
}

namespace plat::web {
namespace {

SaveFiles::Done g_pending;

class BrowserFiles : public SaveFiles {
 public:
  bool Offer(const std::string& name, const std::string& text, std::string& where, std::string&) override {
    hd_download(name.c_str(), text.c_str());
    where = kBrowserDownloads({{"name", name}});
    return true;
  }
  // Only the last request is answered: the picker of an earlier one has been replaced.
  void Ask(const std::string&, Done done) override {
    g_pending = std::move(done);
    hd_pick_file(static_cast<double>(kSaveFileLimit));
  }
};

}  // namespace

std::unique_ptr<SaveFiles> BrowserSaveFiles() { return std::make_unique<BrowserFiles>(); }

}  // namespace plat::web

// The picked file's text, or (text null) the fault, "tooLarge" or "unreadable", and the file's name.
extern "C" EMSCRIPTEN_KEEPALIVE void hd_file_chosen(const char* text, const char* fault, const char* name) {
  plat::SaveFiles::Done done = std::move(plat::web::g_pending);
  plat::web::g_pending = nullptr;
  if (!done) return;
  if (text) {
    done(std::string(text), "");
    return;
  }
  const plat::Str& why = std::string(fault ? fault : "") == "tooLarge" ? plat::kFileTooLarge : plat::kPickedUnreadable;
  done(std::nullopt, why({{"file", name ? name : ""}}));
}
