// The screenshot's PNG encoder: the file a PNG reader decodes holds exactly the frame's pixels,
// whatever the frame's height does to its bands of rows.
#ifdef HOLDOUT_HAVE_SDL
#include "platform/sdl/PngWriter.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

// A frame whose every pixel differs from its neighbours, and that no deflate shortcut could guess.
SDL_Surface* Frame(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  uint32_t v = 12345;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch);
    for (int x = 0; x < w; ++x) {
      v = v * 1103515245u + 12345u;
      // Flat stretches too, as the game's frames have, so some bands compress to little.
      row[x] = y % 5 == 0 ? 0xff204060u : (0xff000000u | (v >> 8));
    }
  }
  return s;
}

TEST(PngWriterTest, TheDecodedFileHoldsTheFramesPixelsAtAnyHeight) {
  const fs::path dir = fs::temp_directory_path() / ("holdout-png-" + std::to_string(getpid()));
  fs::create_directories(dir);
  // Heights that divide into the bands evenly, leave a short last band, or fewer rows than bands.
  const struct { int w, h; } sizes[] = {{720, 1280}, {33, 1281}, {5, 3}, {1, 1}, {17, 9}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    SDL_Surface* frame = Frame(size.w, size.h);
    const fs::path file = dir / "frame.png";
    std::string err;
    ASSERT_TRUE(plat::sdl::WritePng(frame, file.string(), err)) << err;
    SDL_Surface* read = IMG_Load(file.c_str());
    ASSERT_TRUE(read) << IMG_GetError();
    SDL_Surface* back = SDL_ConvertSurfaceFormat(read, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(read);
    ASSERT_EQ(back->w, size.w);
    ASSERT_EQ(back->h, size.h);
    int wrong = 0;
    for (int y = 0; y < size.h; ++y)
      for (int x = 0; x < size.w; ++x) {
        auto at = [&](SDL_Surface* s) {
          return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                   static_cast<ptrdiff_t>(y) * s->pitch)[x];
        };
        wrong += at(frame) != at(back);
      }
    EXPECT_EQ(wrong, 0);
    // The same frame is written as the same bytes.
    auto bytes = [](const fs::path& f) {
      std::ifstream in(f, std::ios::binary);
      return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    };
    const auto first = bytes(file);
    ASSERT_TRUE(plat::sdl::WritePng(frame, file.string(), err)) << err;
    EXPECT_EQ(bytes(file), first);
    SDL_FreeSurface(back);
    SDL_FreeSurface(frame);
  }
  fs::remove_all(dir);
}

}  // namespace
#endif
