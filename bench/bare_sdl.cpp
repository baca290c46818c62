// Yardsticks made of SDL alone.
//   bare_sdl FONT OUT.png     draws one line of text offscreen and saves a PNG (for `holdout --screenshot`)
//   bare_sdl --window FONT    shows that line in a window of the game's size and waits for events
//                             until the window is closed (for the idle window)
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <string>

static int Window(const char* fontFile) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
    std::fprintf(stderr, "bare_sdl: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960, 0);
  SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_PRESENTVSYNC) : nullptr;
  TTF_Font* font = TTF_OpenFontIndex(fontFile, 32, 0);
  if (!w || !r || !font) {
    std::fprintf(stderr, "bare_sdl: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Surface* line = TTF_RenderUTF8_Blended(font, "城市还在，我们也还在", SDL_Color{43, 38, 34, 255});
  SDL_Texture* tex = SDL_CreateTextureFromSurface(r, line);
  SDL_Rect dst{40, 450, line->w, line->h};
  bool draw = true;
  for (SDL_Event e; SDL_WaitEvent(&e);) {
    if (e.type == SDL_QUIT) break;
    if (e.type == SDL_WINDOWEVENT) draw = true;
    if (!draw) continue;
    SDL_SetRenderDrawColor(r, 240, 232, 214, 255);
    SDL_RenderClear(r);
    SDL_RenderCopy(r, tex, nullptr, &dst);
    SDL_RenderPresent(r);
    draw = false;
  }
  SDL_DestroyTexture(tex);
  SDL_FreeSurface(line);
  TTF_CloseFont(font);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  TTF_Quit();
  SDL_Quit();
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--window") return Window(argv[2]);
  if (argc != 3) {
    std::fprintf(stderr, "usage: bare_sdl FONT OUT.png | bare_sdl --window FONT\n");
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
