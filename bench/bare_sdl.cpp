// The yardstick for `holdout --screenshot`: SDL alone draws one line of text offscreen and saves a PNG.
//   bare_sdl FONT OUT.png
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bare_sdl FONT OUT.png\n");
    return 2;
  }
  // The same set-up as the game's screenshots: offscreen video, software renderer into a surface.
  SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
    std::fprintf(stderr, "bare_sdl: %s\n", SDL_GetError());
    return 1;
  }
  IMG_Init(IMG_INIT_PNG);
  SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(frame);
  TTF_Font* font = TTF_OpenFontIndex(argv[1], 32, 0);
  if (!frame || !r || !font) {
    std::fprintf(stderr, "bare_sdl: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetRenderDrawColor(r, 240, 232, 214, 255);
  SDL_RenderClear(r);
  SDL_Surface* line = TTF_RenderUTF8_Blended(font, "城市还在，我们也还在", SDL_Color{43, 38, 34, 255});
  SDL_Texture* tex = SDL_CreateTextureFromSurface(r, line);
  SDL_Rect dst{60, 600, line->w, line->h};
  SDL_RenderCopy(r, tex, nullptr, &dst);
  SDL_RenderFlush(r);
  int rc = IMG_SavePNG(frame, argv[2]) == 0 ? 0 : 1;
  SDL_DestroyTexture(tex);
  SDL_FreeSurface(line);
  TTF_CloseFont(font);
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(frame);
  TTF_Quit();
  SDL_Quit();
  return rc;
}
