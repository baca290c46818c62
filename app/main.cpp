// holdout: the game in a window, the headless driver, and the designers' tools.
#include <iostream>
#include <string>
#include <vector>

#include "Check.h"
#include "Driver.h"
#include "Game.h"
#include "SaveCommand.h"
#include "Sim.h"
#include "Tour.h"
#include "platform/Log.h"
#ifdef HOLDOUT_HAVE_SDL
#include "Desktop.h"
#endif

// The text goes to stderr even for --help. Callers choose the exit status: 0 after --help, 2 after
// options that did not parse.
static void Usage() {
  std::cerr << "usage:\n"
               "  holdout [--assets DIR] [--size WxH] [--fullscreen] [--font FILE] [--dev] [--seed N] [--lang zh|en] "
               "[--driver-script "
               "FILE]\n"
               "  holdout --screenshot FILE.png [--driver-script FILE] [--size WxH] [--assets DIR] [--seed N] [--lang "
               "zh|en]\n"
               "  holdout --headless --driver [--size WxH] [--assets DIR] [--data DIR] [--prefs FILE] [--seed N] "
               "[--lang zh|en]\n"
               "  holdout check [--assets DIR] [--data DIR] [--stats] [--lang en]\n"
               "  holdout check --story [--mode M] [--out FILE.md] [--assets DIR] [--data DIR]\n"
               "  holdout save export|import FILE [--prefs P] [--assets DIR] [--data DIR]\n"
               "  holdout sim --games N [--mode M] [--player P|all] [--strategy random|careful] [--seed S] [--plot "
               "FILE.svg]\n"
               "              [--check-invariants]\n"
               "  holdout tour [--size WxH] [--out DIR] [--known FILE] [--assets DIR] [--seed N]\n";
}

// The first argument picks the route. check, sim, save and tour get the arguments after their own
// name and their result becomes the exit status; anything else goes whole to ParseOptions. A
// command word counts only in first place, so `holdout --seed 1 check` hands all three words to
// ParseOptions.
int main(int argc, char** argv) {
  // Drops the program name, so args[0] is the first word typed. The list may be empty, which is
  // why each test below checks that before reading args[0].
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "check") return RunCheck({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "sim") return RunSim({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "save") return RunSave({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "tour") {
#ifdef HOLDOUT_HAVE_SDL
    // Must come before RunTour, which measures and draws with whatever renderer is installed by
    // then.
    desktop::InstallTourRenderer();
#endif
    return RunTour({args.begin() + 1, args.end()});
  }
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    Usage();
    return 0;
  }
  GameOptions opts;
  std::string err;
  if (!ParseOptions(args, opts, err)) {
    std::cerr << "holdout: " << err << '\n';
    Usage();
    return 2;
  }
  if (opts.headless) {
    if (!opts.driver) {
      std::cerr << "holdout: --headless runs the driver; add --driver\n";
      return 2;
    }
#ifdef HOLDOUT_HAVE_SDL
    // A font asked for by name must be one, before the driver takes its first command.
    if (std::string fontError; !desktop::CheckFontOption(opts.font, fontError)) {
      std::cerr << fontError << '\n';
      return 2;
    }
#endif
    Game game;
    // A false result ends the program with the status the call left, which is 0 unless it set
    // another.
    if (int status = 0; !game.BootOrReport(opts, status)) return status;
#ifdef HOLDOUT_HAVE_SDL
    // Installed before the loop starts, so the hook is in place for the first driver command.
    desktop::InstallScreenshotHook(opts.font);
#endif
    return RunDriverLoop(game.scene());
  }
#ifdef HOLDOUT_HAVE_SDL
  // Reached only without --headless, so a headless run never looks at the screenshot option.
  if (!opts.screenshot.empty()) return desktop::RunScreenshot(opts);
  return desktop::RunDesktop(opts);
#else
  std::cerr << "holdout: this build has no window or renderer (SDL2 was not found); "
               "play headless with --headless --driver\n";
  // Status 1 marks a build that cannot do this; a bad command line gives 2.
  return 1;
#endif
}
