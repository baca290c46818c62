// Drawings cooked when the game is built: the painter copies a cooked picture only while it was
// cooked from the very drawing it shows, and the cooked pixels are the ones it would rasterise.
#ifdef HOLDOUT_HAVE_SDL
#include "platform/sdl/CookedPicture.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "DriverTestUtil.h"
#include "platform/Resources.h"
#include "platform/sdl/Painter.h"

namespace {
namespace fs = std::filesystem;
using namespace plat::sdl;

const std::string kBackground = "Sprites/ui/paper_bg";  // the menu's full-screen paper, 720 x 1280

std::string Drawing() { return *plat::ReadFile(fs::path(HOLDOUT_SOURCE_ASSETS) / (kBackground + ".svg")); }

bool SamePixels(SDL_Surface* a, SDL_Surface* b) {
  if (!a || !b || a->w != b->w || a->h != b->h || a->format->format != b->format->format) return false;
  for (int y = 0; y < a->h; ++y)
    if (std::memcmp(static_cast<uint8_t*>(a->pixels) + static_cast<ptrdiff_t>(y) * a->pitch,
                    static_cast<uint8_t*>(b->pixels) + static_cast<ptrdiff_t>(y) * b->pitch,
                    static_cast<size_t>(a->w) * 4) != 0)
      return false;
  return true;
}

class CookedPictureTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SDL_Init(SDL_INIT_VIDEO);
  }
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("holdout-cooked-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
  }
  void TearDown() override {
    SetCookedDir({});
    fs::remove_all(dir_);
  }
  // The colour of the menu's top-left pixel (bare paper) drawn at the design size.
  uint32_t MenuCorner() {
    std::string err;
    const std::string font = PickFont("", err);
    if (font.empty()) return 0;
    TestGame game;
    game.Boot();
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(frame);
    {
      Painter p(r, font);
      p.Draw(game.scene(), 720, 1280);
      SDL_RenderFlush(r);
    }
    uint32_t corner = static_cast<uint32_t*>(frame->pixels)[0];
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(frame);
    return corner;
  }
  fs::path dir_;
};

TEST_F(CookedPictureTest, ReadsBackTheRasterisedPixelsOnlyForTheDrawingItWasCookedFrom) {
  const std::string svg = Drawing();
  SDL_Surface* drawn = RasteriseSvg(svg, 720, 1280);
  ASSERT_TRUE(drawn);
  const fs::path file = CookedFile(dir_, kBackground, 720, 1280);
  std::string err;
  ASSERT_TRUE(WriteCooked(file, drawn, DrawingHash(svg), err)) << err;
  SDL_Surface* back = ReadCooked(file, DrawingHash(svg));
  EXPECT_TRUE(SamePixels(drawn, back)) << "the cooked pixels are the rasterised ones";
  if (back) SDL_FreeSurface(back);

  // Read into pixels that are already where they are kept (rows wider than the picture), the same.
  int w = 0, h = 0;
  uint32_t format = 0;
  ASSERT_TRUE(CookedSize(file, w, h, format));
  EXPECT_EQ(w, drawn->w);
  EXPECT_EQ(h, drawn->h);
  EXPECT_EQ(format, drawn->format->format);
  SDL_Surface* into = SDL_CreateRGBSurfaceWithFormat(0, w + 3, h, 32, format);
  SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(into->pixels, w, h, 32, into->pitch, format);
  EXPECT_TRUE(ReadCookedInto(file, DrawingHash(svg), w, h, format, into->pixels, into->pitch));
  EXPECT_TRUE(SamePixels(drawn, view)) << "read into rows of another pitch";
  // Only the very picture asked for: another size, format or drawing is refused.
  EXPECT_FALSE(ReadCookedInto(file, DrawingHash(svg), w - 1, h, format, into->pixels, into->pitch));
  EXPECT_FALSE(ReadCookedInto(file, DrawingHash(svg), w, h - 1, format, into->pixels, into->pitch));
  const uint32_t other = format == SDL_PIXELFORMAT_RGBA8888 ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA8888;
  EXPECT_FALSE(ReadCookedInto(file, DrawingHash(svg), w, h, other, into->pixels, into->pitch));
  EXPECT_FALSE(ReadCookedInto(file, DrawingHash(svg + " "), w, h, format, into->pixels, into->pitch));
  SDL_FreeSurface(view);
  SDL_FreeSurface(into);

  // A changed drawing is rasterised again, and so is a damaged file.
  EXPECT_FALSE(ReadCooked(file, DrawingHash(svg + " ")));
  fs::resize_file(file, fs::file_size(file) / 2);
  EXPECT_FALSE(ReadCooked(file, DrawingHash(svg)));
  EXPECT_FALSE(ReadCooked(dir_ / "none.pic", DrawingHash(svg)));
  EXPECT_FALSE(ReadCookedInto(file, DrawingHash(svg), w, h, format, nullptr, 0)) << "a damaged file";
  EXPECT_FALSE(CookedSize(dir_ / "none.pic", w, h, format));
  SDL_FreeSurface(drawn);
}

TEST_F(CookedPictureTest, ThePainterDrawsACookedPictureOnlyWhileItMatchesTheDrawing) {
  const uint32_t rasterised = MenuCorner();
  if (rasterised == 0) GTEST_SKIP() << "no font for the game's text";
  // A cooked picture of plain red: seen only when the painter takes it instead of the drawing.
  SDL_Surface* red = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(red, nullptr, SDL_MapRGBA(red->format, 255, 0, 0, 255));
  const uint32_t redPixel = SDL_MapRGBA(red->format, 255, 0, 0, 255);
  struct Case {
    const char* what;
    std::string cookedFrom;
    int w, h;
    bool used;
  };
  const Case cases[] = {
      {"cooked from the drawing, at the size drawn", Drawing(), 720, 1280, true},
      {"cooked from an older drawing", Drawing() + "<!-- older -->", 720, 1280, false},
      {"cooked at another size", Drawing(), 360, 640, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    std::string err;
    ASSERT_TRUE(WriteCooked(CookedFile(dir_, kBackground, c.w, c.h), red, DrawingHash(c.cookedFrom), err)) << err;
    SetCookedDir(dir_);
    const uint32_t corner = MenuCorner();
    if (c.used)
      EXPECT_EQ(corner, redPixel);
    else
      EXPECT_EQ(corner, rasterised);
  }
  SDL_FreeSurface(red);
}

}  // namespace
#endif
