// svg_to_png: renders an SVG file to a square PNG of a given size, with its transparency (icons).
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>

// Loads the drawing at SIZE by SIZE and saves it only if the surface came back exactly that size.
// Exits with 2 for bad arguments, 1 when reading or writing fails.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: svg_to_png IN.svg SIZE OUT.png\n");
    return 2;
  }
  // Text that is not a number gives 0, which the range check refuses.
  const int size = std::atoi(argv[2]);
  if (size < 1 || size > 4096) {
    std::fprintf(stderr, "svg_to_png: SIZE must be 1 to 4096, not %s\n", argv[2]);
    return 2;
  }
  SDL_RWops* in = SDL_RWFromFile(argv[1], "rb");
  SDL_Surface* s = in ? IMG_LoadSizedSVG_RW(in, size, size) : nullptr;
  // The loader leaves the stream open, so it is closed here.
  if (in) SDL_RWclose(in);
  if (!s) {
    std::fprintf(stderr, "svg_to_png: cannot read %s: %s\n", argv[1], IMG_GetError());
    return 1;
  }
  const bool ok = s->w == size && s->h == size && IMG_SavePNG(s, argv[3]) == 0;
  if (!ok)
    std::fprintf(stderr, "svg_to_png: cannot write %s at %dx%d (got %dx%d): %s\n", argv[3], size, size, s->w, s->h,
                 IMG_GetError());
  SDL_FreeSurface(s);
  return ok ? 0 : 1;
}
