// `holdout save export FILE` and `holdout save import FILE`, on the store the game itself uses.
#include "SaveCommand.h"

#include <iostream>

#include "Game.h"
#include "day/SaveAndReload.h"
#include "platform/SaveFiles.h"
#include "platform/Scene.h"
#ifdef HOLDOUT_HAVE_SDL
#include "Desktop.h"
#endif

namespace {

// Exports the saved game to a file, or imports one, by booting the whole game without a window and
// using the SaveAndReload component on its Canvas. RunSave takes the operation and the file from
// the first two words, hands the rest to ParseOptions, settles the store's path and only then
// boots. Usage returns the exit status 2 itself, so a bad call can end in one return statement.
int Usage(const std::string& error) {
  if (!error.empty()) std::cerr << "holdout save: " << error << '\n';
  std::cerr << "usage: holdout save export FILE [--prefs P] [--assets DIR] [--data DIR]\n"
               "       holdout save import FILE [--prefs P] [--assets DIR] [--data DIR]\n";
  return 2;
}

}  // namespace

int RunSave(const std::vector<std::string>& args) {
  if (args.size() < 2 || (args[0] != "export" && args[0] != "import"))
    return Usage(args.empty() ? "" : "export or import?");
  const std::string& op = args[0];
  const std::string& file = args[1];
  GameOptions opts;
  std::string err;
  // The size test above makes begin() + 2 valid. "export a.json --prefs p.db" leaves "--prefs
  // p.db" to parse.
  if (!ParseOptions({args.begin() + 2, args.end()}, opts, err)) return Usage(err);
  opts.headless = true;
  opts.driver = true;
  if (opts.prefs.empty()) {
#ifdef HOLDOUT_HAVE_SDL
    opts.prefs = desktop::DefaultPrefsFile(err);
#endif
    // A build without SDL looks up no default folder, so there --prefs is required.
    if (opts.prefs.empty()) return Usage("no --prefs, and no folder of the game's own (" + err + ")");
  }
  // The checks a reload makes need the tables and the facilities of the scene.
  Game game;
  if (int status = 0; !game.BootOrReport(opts, status)) return status;
  auto* canvas = game.scene().FindWithTag("Canvas");
  auto* sr = canvas ? canvas->GetComponent<SaveAndReload>() : nullptr;
  if (!sr) {
    std::cerr << "holdout save: the scene has no SaveAndReload on the Canvas\n";
    return 1;
  }
  std::string why;
  if (op == "export") {
    std::string text;
    // The || stops at the first failure, so a refused export does not touch the file.
    if (!sr->ExportText(text, why) || !plat::WriteFileWhole(file, text, why)) {
      std::cerr << "holdout save: cannot export " << opts.prefs << ": " << why << '\n';
      return 1;
    }
    std::cout << "holdout save: exported the saved game in " << opts.prefs << " to " << file << '\n';
    return 0;
  }
  std::optional<std::string> text = plat::ReadFileUpTo(file, plat::kSaveFileLimit, why);
  int day = 0;
  if (!text || !sr->ImportText(*text, why, &day)) {
    std::cerr << "holdout save: cannot import " << file << ": " << why << '\n';
    return 1;
  }
  std::cout << "holdout save: imported day " << day << " from " << file << " into " << opts.prefs << '\n';
  return 0;
}
