// cook_pictures: rasterises every drawing under ASSETS/Sprites at its natural size into OUT, as the
// painter would draw it at that size, so the game copies those pixels instead of rasterising them.
//   cook_pictures ASSETS OUT
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/PictureFile.h"
#include "platform/Resources.h"
#include "platform/sdl/CookedPicture.h"

namespace fs = std::filesystem;

// Walks the tree once, writing each drawing's pixels with a hash of its source text. A drawing
// that is unreadable or refused is reported and skipped, while a failure to rasterise or write
// ends the run with 1.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: cook_pictures ASSETS OUT\n");
    return 2;
  }
  const fs::path assets = argv[1], out = argv[2];
  std::error_code ec;
  // Emptied first, so cooked files of deleted or resized drawings do not linger.
  fs::remove_all(out, ec);
  int cooked = 0;
  for (const auto& e : fs::recursive_directory_iterator(assets / "Sprites", ec)) {
    if (!e.is_regular_file() || e.path().extension() != ".svg") continue;
    std::string why;
    auto text = plat::ReadFile(e.path(), &why);
    plat::SvgRoot root;
    if (!text || !plat::PictureRefusal(e.path(), *text).empty() || !plat::ParseSvgRoot(*text, root)) {
      std::fprintf(stderr, "cook_pictures: %s left to the game (%s)\n", e.path().c_str(),
                   why.empty() ? "not a drawing the game draws" : why.c_str());
      continue;
    }
    // Rounded up before stepping: a width of 10.2 goes in as 11.
    const int w = plat::sdl::PictureStep(static_cast<int>(std::ceil(root.width)));
    const int h = plat::sdl::PictureStep(static_cast<int>(std::ceil(root.height)));
    SDL_Surface* s = plat::sdl::RasteriseSvg(*text, w, h);
    // ASSETS/Sprites/ui/a.svg becomes Sprites/ui/a, the name the cooked file is filed under.
    fs::path res = fs::relative(e.path(), assets).replace_extension();
    std::string err;
    bool ok = s && plat::sdl::WriteCooked(plat::sdl::CookedFile(out, res.generic_string(), w, h), s,
                                          plat::sdl::DrawingHash(*text), err);
    if (s) SDL_FreeSurface(s);
    // With no surface nothing was written and err is empty, so the reason comes from SDL.
    if (!ok) {
      std::fprintf(stderr, "cook_pictures: %s: %s\n", e.path().c_str(), s ? err.c_str() : SDL_GetError());
      return 1;
    }
    ++cooked;
  }
  // Set when Sprites cannot be opened: the loop then runs zero times, which would otherwise pass
  // for success.
  if (ec) {
    std::fprintf(stderr, "cook_pictures: cannot read %s: %s\n", (assets / "Sprites").c_str(), ec.message().c_str());
    return 1;
  }
  std::printf("cook_pictures: %d drawings at their natural size in %s\n", cooked, out.c_str());
  return 0;
}
