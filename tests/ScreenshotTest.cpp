// Frames written by `holdout --screenshot`: text and pictures must really reach the pixels.
#ifdef HOLDOUT_HAVE_SDL
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include "platform/sdl/Painter.h"

#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Pixel {
  int r, g, b;
  bool operator==(const Pixel&) const = default;
};

// A decoded PNG, read through SDL_image.
class Shot {
 public:
  explicit Shot(const fs::path& file) {
    SDL_Surface* raw = IMG_Load(file.string().c_str());
    if (raw) {
      s_ = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
      SDL_FreeSurface(raw);
    }
  }
  ~Shot() {
    if (s_) SDL_FreeSurface(s_);
  }
  Shot(const Shot&) = delete;
  Shot& operator=(const Shot&) = delete;
  bool ok() const { return s_ != nullptr; }
  int w() const { return s_->w; }
  int h() const { return s_->h; }
  // x, y in screen pixels (y down).
  Pixel at(int x, int y) const {
    const uint8_t* p =
        static_cast<const uint8_t*>(s_->pixels) + static_cast<ptrdiff_t>(y) * s_->pitch + static_cast<ptrdiff_t>(x) * 4;
    return {p[0], p[1], p[2]};
  }

 private:
  SDL_Surface* s_ = nullptr;
};

// A box in design units with y up (as the scene file writes it), turned into screen rows.
struct Box {
  int x, y, w, h;
  int top() const { return 1280 - (y + h); }
  int bottom() const { return 1280 - y; }
};

struct Ink {
  int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1, count = 0;
  int cx() const { return (minX + maxX) / 2; }
  int cy() const { return (minY + maxY) / 2; }
};

// Pixels inside the box that are not the background colour.
Ink InkIn(const Shot& s, Box b, Pixel background) {
  Ink ink;
  for (int y = b.top(); y < b.bottom(); ++y)
    for (int x = b.x; x < b.x + b.w; ++x)
      if (!(s.at(x, y) == background)) {
        ink.minX = std::min(ink.minX, x);
        ink.maxX = std::max(ink.maxX, x);
        ink.minY = std::min(ink.minY, y);
        ink.maxY = std::max(ink.maxY, y);
        ++ink.count;
      }
  return ink;
}

class ScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("holdout-shot-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the game binary; returns its exit status, with stdout+stderr in `output`.
  int Run(const std::string& args, std::string& output, const std::string& stdinText = "") {
    std::string cmd = std::string("'") + HOLDOUT_BINARY + "' " + args + " >'" + (dir_ / "out.txt").string() + "' 2>&1";
    if (!stdinText.empty()) {
      std::ofstream(dir_ / "in.txt") << stdinText;
      cmd += " <'" + (dir_ / "in.txt").string() + "'";
    }
    int rc = std::system(cmd.c_str());
    std::ifstream in(dir_ / "out.txt");
    std::stringstream ss;
    ss << in.rdbuf();
    output = ss.str();
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }

  // A screenshot of the shipped scene after the given driver commands (one per line).
  fs::path MenuShot(const std::string& name, const std::string& script) {
    fs::path png = dir_ / (name + ".png");
    std::string args = "--screenshot '" + png.string() + "' --seed 7 --assets '" HOLDOUT_SOURCE_ASSETS "'";
    if (!script.empty()) {
      fs::path js = dir_ / (name + ".jsonl");
      std::ofstream(js) << script;
      args += " --driver-script '" + js.string() + "'";
    }
    std::string out;
    EXPECT_EQ(Run(args, out), 0) << out;
    return png;
  }

  // A screenshot of one of the render fixture's scenes (Scenes/<scene>.json).
  fs::path FixtureShot(const std::string& scene) {
    fs::path png = dir_ / (scene + ".png");
    std::string out;
    EXPECT_EQ(Run("--screenshot '" + png.string() + "' --assets '" HOLDOUT_TEST_FIXTURES "/render' --scene Scenes/" +
                      scene + " --data '" HOLDOUT_TEST_FIXTURES "/dayend'",
                  out),
              0)
        << out;
    return png;
  }

  fs::path dir_;
};

constexpr Pixel kWhite{255, 255, 255};

TEST_F(ScreenshotTest, MenuTitleIsDrawnAndItsLabelReachesThePixels) {
  // The title band at the top of the menu (600x200, 160 below the top edge).
  const Box title{60, 1280 - 360, 600, 200};
  Shot with(MenuShot("with", ""));
  Shot without(MenuShot(
      "without",
      R"({"cmd":"set","target":{"path":"Canvas/MenuView/Title/Label","component":"Text"},"fields":{"text":""}})"
      "\n"));
  ASSERT_TRUE(with.ok() && without.ok());
  ASSERT_EQ(with.w(), 720);
  ASSERT_EQ(with.h(), 1280);

  // Not blank: the title area holds more than one colour.
  Pixel first = with.at(title.x, title.top());
  EXPECT_GT(InkIn(with, title, first).count, 1000);

  // The label's glyphs change pixels inside the title band, and nothing outside it changes.
  int inside = 0, outside = 0;
  for (int y = 0; y < 1280; ++y)
    for (int x = 0; x < 720; ++x) {
      if (with.at(x, y) == without.at(x, y)) continue;
      bool in = x >= title.x && x < title.x + title.w && y >= title.top() && y < title.bottom();
      (in ? inside : outside)++;
    }
  EXPECT_GT(inside, 2000);
  EXPECT_EQ(outside, 0);
}

TEST_F(ScreenshotTest, LabelsPicturesAndAlphaLandWhereTheSceneSaysInTheFixtureScene) {
  Shot s(FixtureShot("render"));
  ASSERT_TRUE(s.ok());

  // Alignment: where the ink of a short label sits inside its rect.
  struct AlignCase {
    const char* name;
    Box box;
    int wantCx, wantCy, tolerance;
  };
  const AlignCase cases[] = {
      {"left", {60, 1140, 600, 100}, 60 + 40, 1280 - 1190, 45},
      {"center", {60, 1020, 600, 100}, 360, 1280 - 1070, 20},
      {"right", {60, 900, 600, 100}, 660 - 40, 1280 - 950, 45},
      {"top", {60, 500, 200, 360}, 160, 1280 - 860 + 27, 30},
      {"bottom", {300, 500, 200, 360}, 400, 1280 - 500 - 27, 30},
  };
  for (const auto& c : cases) {
    Ink ink = InkIn(s, c.box, kWhite);
    ASSERT_GT(ink.count, 100) << c.name;
    EXPECT_NEAR(ink.cx(), c.wantCx, c.tolerance) << c.name;
    EXPECT_NEAR(ink.cy(), c.wantCy, c.tolerance) << c.name;
  }

  // Wrapping: twenty characters of size 40 in a 160-wide rect make five lines inside the width.
  Ink wrapped = InkIn(s, {520, 0, 200, 1280}, kWhite);
  EXPECT_LE(wrapped.maxX, 520 + 160 + 2);
  EXPECT_GE(wrapped.maxY - wrapped.minY, 4 * 40);

  // Rich text colour: the red run is red, the rest of the label stays black.
  int red = 0, black = 0;
  for (int y = 1280 - 480; y < 1280 - 400; ++y)
    for (int x = 60; x < 660; ++x) {
      Pixel p = s.at(x, y);
      if (p.r > 200 && p.g < 60 && p.b < 60) ++red;
      if (p.r < 40 && p.g < 40 && p.b < 40) ++black;
    }
  EXPECT_GT(red, 100);
  EXPECT_GT(black, 30);

  // Pictures: tint, own alpha, alpha group times own alpha, a pixel picture, a placeholder.
  auto near = [](Pixel a, Pixel b) {
    return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
  };
  auto mid = [&](Box b) { return s.at(b.x + b.w / 2, (b.top() + b.bottom()) / 2); };
  EXPECT_TRUE(near(mid({60, 240, 100, 100}), {0x33, 0x66, 0xcc}));
  EXPECT_TRUE(near(mid({180, 240, 100, 100}), {153, 178, 229}));  // half over white
  EXPECT_TRUE(near(mid({300, 240, 100, 100}), {204, 217, 242}));  // a quarter over white
  EXPECT_TRUE(near(mid({420, 240, 100, 100}), {0, 0, 255}));
  Ink hatch = InkIn(s, {540, 240, 120, 100}, kWhite);
  EXPECT_GT(hatch.count, 120 * 100 * 9 / 10);  // the missing picture shows as a box...
  Pixel p0 = mid({540, 240, 120, 100});
  EXPECT_GT(InkIn(s, {540, 240, 120, 100}, p0).count, 200);  // ...with hatching on it

  // Scale 2 about the centre pivot: a 50x50 rect at (110,100) covers 60..160 x 50..150.
  Ink grown = InkIn(s, {0, 0, 280, 230}, kWhite);
  EXPECT_NEAR(grown.minX, 60, 1);
  EXPECT_NEAR(grown.maxX, 159, 1);
  EXPECT_NEAR(grown.minY, 1280 - 150, 1);
  EXPECT_NEAR(grown.maxY, 1280 - 51, 1);
  // Scale 0 and inactive objects draw nothing.
  EXPECT_EQ(InkIn(s, {300, 40, 240, 100}, kWhite).count, 0);
}

TEST_F(ScreenshotTest, FramesTakeTheScreensShapeAndBackgroundsReachOverTheBars) {
  // The frame has the screen's shape at one pixel per design unit: a tall phone is a tall canvas.
  struct Case {
    const char* size;
    int w, h;
    int barX;  // width of the bars at the sides (backgrounds reach over them)
  };
  const Case cases[] = {{"390x844", 720, 1558, 0}, {"844x390", 2493, 1152, 886}, {"720x960", 864, 1152, 72}};
  for (const auto& c : cases) {
    fs::path png = dir_ / (std::string(c.size) + ".png");
    std::string out;
    ASSERT_EQ(
        Run("--screenshot '" + png.string() + "' --size " + c.size + " --assets '" HOLDOUT_SOURCE_ASSETS "'", out), 0)
        << out;
    Shot s(png);
    ASSERT_TRUE(s.ok()) << c.size;
    EXPECT_EQ(s.w(), c.w) << c.size;
    EXPECT_EQ(s.h(), c.h) << c.size;
    // The menu's paper, never black: in the corners, and in the middle of a side bar.
    for (auto [x, y] : {std::pair{1, 1}, std::pair{c.w - 2, c.h - 2}, std::pair{c.barX / 2, c.h / 2}}) {
      Pixel p = s.at(x, y);
      EXPECT_GT(p.r + p.g + p.b, 3 * 150) << c.size << " at " << x << "," << y;
    }
    // The help control keeps to the canvas's top-right corner (24 units in, 72 wide).
    const int right = c.w - c.barX;
    Pixel corner = s.at(right - 60, 60), paper = s.at(right - 140, 60);
    EXPECT_FALSE(corner == paper) << c.size;
  }
}

// Pictures made to break the decoders: each is drawn, or refused with one line and drawn as
// the missing-picture box, and `holdout check` names the refused ones.
TEST_F(ScreenshotTest, HostilePicturesAreDrawnOrRefusedButNeverCrashTheRenderer) {
  const fs::path assets = dir_ / "assets";
  fs::create_directories(assets / "Scenes");
  fs::create_directories(assets / "Sprites");
  // A root attribute long enough to exhaust the stack of a recursive matcher, drawn large
  // enough to be rasterised in bands (which rewrites the root's sizing attributes).
  std::ofstream(assets / "Sprites" / "long.svg")
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\" viewBox=\"0 0 10 10"
      << std::string(50000, ' ') << "\"><rect width=\"10\" height=\"10\" fill=\"#ff0000\"/></svg>";
  // A PNG header that asks for 30000x30000 pixels (3.6 GB decoded).
  const unsigned char huge[] = {0x89, 'P',  'N',  'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I',  'H',  'D',  'R', 0,
                                0,    0x75, 0x30, 0,   0,    0x75, 0x30, 8,    6, 0, 0, 0,  0x5d, 0x2c, 0x3a, 0x7e};
  std::ofstream(assets / "Sprites" / "huge.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(huge), sizeof huge);
  std::ofstream(assets / "Sprites" / "vast.svg")
      << "<svg width=\"30000\" height=\"30000\"><rect width=\"9\" height=\"9\"/></svg>";
  std::ofstream(assets / "Sprites" / "text.png") << "not a picture at all\n";
  auto image = [](const char* name, int x, int y, int w, int h, const char* sprite) {
    return std::string("{\"name\": \"") + name + "\", \"rect\": {\"anchor\": [0, 0], \"pivot\": [0, 0], \"pos\": [" +
           std::to_string(x) + ", " + std::to_string(y) + "], \"size\": [" + std::to_string(w) + ", " +
           std::to_string(h) + "]}, \"components\": {\"Image\": {\"sprite\": \"" + sprite + "\"}}}";
  };
  std::ofstream(assets / "Scenes" / "pictures.json")
      << "{\"objects\": [{\"name\": \"Canvas\", \"rect\": {\"fill\": true}, \"components\": {\"Image\": {\"color\": "
         "\"#ffffff\"}}, "
         "\"children\": ["
      << image("Long", 0, 100, 720, 400, "Sprites/long") << ", " << image("Huge", 180, 600, 120, 100, "Sprites/huge")
      << ", " << image("Vast", 340, 600, 120, 100, "Sprites/vast") << ", "
      << image("Text", 500, 600, 120, 100, "Sprites/text") << "]}]}";
  const std::string base =
      "--assets '" + assets.string() + "' --scene Scenes/pictures --data '" HOLDOUT_TEST_FIXTURES "/dayend'";

  fs::path png = dir_ / "pictures.png";
  std::string out;
  ASSERT_EQ(Run("--headless --driver " + base, out,
                R"({"cmd":"screenshot","file":")" + png.string() + "\"}\n{\"cmd\":\"log\"}\n{\"cmd\":\"quit\"}\n"),
            0)
      << out;
  for (const char* why :
       {"huge.png: the picture is 30000x30000, larger than 8192 on a side",
        "vast.svg: the drawing is 30000x30000, larger than 8192 on a side", "text.png: not a PNG picture"}) {
    SCOPED_TRACE(why);
    const size_t at = out.find(why);
    EXPECT_NE(at, std::string::npos) << out;
    EXPECT_EQ(out.find(why, at + 1), std::string::npos) << "one line for the frame\n" << out;
  }
  Shot s(png);
  ASSERT_TRUE(s.ok());
  const Pixel red = s.at(360, 1280 - 300);
  EXPECT_GT(red.r, 200);
  EXPECT_LT(red.g, 60) << "the drawing with the long attribute is drawn";
  for (int x : {180, 340, 500}) {
    SCOPED_TRACE(x);
    EXPECT_GT(InkIn(s, {x, 600, 120, 100}, kWhite).count, 120 * 100 * 9 / 10) << "drawn as the missing-picture box";
  }

  ASSERT_EQ(Run("check " + base, out), 1) << out;
  for (const char* what :
       {"Canvas/Huge: Image.sprite: picture Sprites/huge cannot be drawn: the picture is 30000x30000",
        "Canvas/Vast: Image.sprite: picture Sprites/vast cannot be drawn: the drawing is 30000x30000",
        "Canvas/Text: Image.sprite: picture Sprites/text cannot be drawn: not a PNG picture"})
    EXPECT_NE(out.find(what), std::string::npos) << what << "\n" << out;
  EXPECT_EQ(out.find("Sprites/long"), std::string::npos) << out;
}

// Where a glyph's ink is: pixels at least half covered, in a box of their own.
struct Mask {
  int w = 0, h = 0;
  std::vector<bool> on;
  int count() const { return static_cast<int>(std::count(on.begin(), on.end(), true)); }
};

// Share of pixels that differ between two masks laid over each other by their top-left corners.
double Mismatch(const Mask& a, const Mask& b) {
  int differ = 0, w = std::max(a.w, b.w), h = std::max(a.h, b.h);
  auto at = [](const Mask& m, int x, int y) { return x < m.w && y < m.h && m.on[y * m.w + x]; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) differ += at(a, x, y) != at(b, x, y);
  return static_cast<double>(differ) / std::max(1, std::max(a.count(), b.count()));
}

// The pixels of a w x h area that `on` picks, cropped to where they are.
template <class On> Mask Crop(int w, int h, On on) {
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (on(x, y)) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  Mask m;
  if (x1 < 0) return m;
  m.w = x1 - x0 + 1;
  m.h = y1 - y0 + 1;
  m.on.assign(static_cast<size_t>(m.w) * m.h, false);
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x) m.on[y * m.w + x] = on(x0 + x, y0 + y);
  return m;
}

// Black-on-white ink inside a box of the screenshot: pixels at least half dark.
Mask ShotMask(const Shot& s, Box b) {
  return Crop(b.w, b.h, [&](int x, int y) {
    Pixel p = s.at(b.x + x, b.top() + y);
    return (p.r + p.g + p.b) / 3 < 128;
  });
}

// The glyphs as SDL_ttf draws them from a font file's Chinese face, emboldened or not.
Mask GlyphMask(const char* file, int px, bool embolden, const char* text) {
  TTF_Font* font = TTF_OpenFontIndex(file, px, plat::sdl::ChineseFace(file));
  if (!font) return {};
  TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
  if (embolden) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
  SDL_Surface* raw = TTF_RenderUTF8_Blended(font, text, SDL_Color{255, 255, 255, 255});
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  Mask m = Crop(s->w, s->h,
                [&](int x, int y) { return static_cast<const uint8_t*>(s->pixels)[y * s->pitch + x * 4 + 3] >= 128; });
  SDL_FreeSurface(s);
  SDL_FreeSurface(raw);
  TTF_CloseFont(font);
  return m;
}

TEST_F(ScreenshotTest, BoldLabelsAreDrawnWithTheRealBoldFaceWhenItIsInstalled) {
  const char* regular = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
  const char* bold = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
  if (!fs::exists(regular) || !fs::exists(bold)) GTEST_SKIP() << "fonts-noto-cjk is not installed";
  // A bold label, a <b> run and a plain label, each the dense character whose counters a
  // thickened regular face fills.
  std::ofstream(dir_ / "bold.jsonl")
      << R"({"cmd":"set","target":{"path":"Canvas/Left","component":"Text"},"fields":{"text":"剧","fontSize":80,"bold":true}})"
         "\n"
      << R"({"cmd":"set","target":{"path":"Canvas/Center","component":"Text"},"fields":{"text":"<b>剧</b>","fontSize":80}})"
         "\n"
      << R"({"cmd":"set","target":{"path":"Canvas/Right","component":"Text"},"fields":{"text":"剧","fontSize":80}})"
         "\n";
  fs::path png = dir_ / "bold.png";
  std::string out;
  ASSERT_EQ(Run("--screenshot '" + png.string() +
                    "' --assets '" HOLDOUT_TEST_FIXTURES "/render' --scene Scenes/render"
                    " --data '" HOLDOUT_TEST_FIXTURES "/dayend' --driver-script '" +
                    (dir_ / "bold.jsonl").string() + "'",
                out),
            0)
      << out;
  Shot s(png);
  ASSERT_TRUE(s.ok());

  ASSERT_EQ(TTF_Init(), 0);
  Mask realBold = GlyphMask(bold, 80, false, "剧");
  Mask fakeBold = GlyphMask(regular, 80, true, "剧");
  Mask plain = GlyphMask(regular, 80, false, "剧");
  ASSERT_GT(realBold.count(), 500);
  // The two kinds of bold are told apart by their pixels, so the comparisons below mean something.
  ASSERT_GT(Mismatch(realBold, fakeBold), 0.15);

  EXPECT_LT(Mismatch(ShotMask(s, {60, 1140, 600, 100}), realBold), 0.05) << "bold label";
  EXPECT_LT(Mismatch(ShotMask(s, {60, 1020, 600, 100}), realBold), 0.05) << "<b> run";
  EXPECT_LT(Mismatch(ShotMask(s, {60, 900, 600, 100}), plain), 0.05) << "plain label";
  TTF_Quit();
}

// Frames keep their corners at their drawn size whatever the rect's shape; strips repeat at their pitch.
TEST_F(ScreenshotTest, NineSliceCornersKeepTheirSizeAndTilesRepeat) {
  Shot s(FixtureShot("frames"));
  ASSERT_TRUE(s.ok());
  constexpr Pixel kBlack{0, 0, 0}, kRed{255, 0, 0}, kBlue{0, 0, 255};
  auto near = [](Pixel a, Pixel b) {
    return std::abs(a.r - b.r) <= 40 && std::abs(a.g - b.g) <= 40 && std::abs(a.b - b.b) <= 40;
  };
  struct Probe {
    const char* what;
    int x, y;  // screen pixels, y down
    Pixel want;
  };
  const Probe probes[] = {
      // 300x100 at (100, 180): 10-unit corners, red edges, blue middle.
      {"sliced: top-left corner", 105, 185, kBlack},
      {"sliced: bottom-right corner", 395, 275, kBlack},
      {"sliced: top edge past the corner", 150, 185, kRed},
      {"sliced: left edge", 105, 230, kRed},
      {"sliced: just inside the corners", 125, 195, kBlue},
      {"sliced: middle", 250, 230, kBlue},
      // borderScale 2: the corners are 20 units.
      {"twice the edges: inside the larger corner", 115, 395, kBlack},
      {"twice the edges: past it", 125, 395, kRed},
      // The same picture stretched: its corner grows to 75x25.
      {"stretched: the corner grows", 150, 585, kBlack},
      {"stretched: and reaches down", 125, 600, kBlack},
      // A 20-unit tile (black over white) repeated down a 100-unit rect from its top at 580.
      {"tile 1, black", 550, 585, kBlack},
      {"tile 1, white", 550, 595, kWhite},
      {"tile 2, black", 550, 605, kBlack},
      {"tile 5, black", 550, 665, kBlack},
      {"tile 5, white", 550, 675, kWhite},
  };
  for (const auto& p : probes) {
    Pixel got = s.at(p.x, p.y);
    EXPECT_TRUE(near(got, p.want)) << p.what << ": " << got.r << "," << got.g << "," << got.b;
  }
}

TEST_F(ScreenshotTest, DriverScreenshotCommandRendersOnDemandAndBadFontIsAClearError) {
  fs::path png = dir_ / "driver.png";
  std::string out;
  int rc = Run("--headless --driver --assets '" HOLDOUT_SOURCE_ASSETS "'", out,
               R"({"cmd":"screenshot","file":")" + png.string() + "\"}\n{\"cmd\":\"quit\"}\n");
  EXPECT_EQ(rc, 0) << out;
  EXPECT_NE(out.find(R"({"ok":true})"), std::string::npos) << out;
  Shot s(png);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.w(), 720);
  EXPECT_EQ(s.h(), 1280);
  // The screen's shape given to the driver shapes its frames too.
  rc = Run("--headless --driver --size 360x800 --assets '" HOLDOUT_SOURCE_ASSETS "'", out,
           R"({"cmd":"screenshot","file":")" + png.string() + "\"}\n{\"cmd\":\"quit\"}\n");
  EXPECT_EQ(rc, 0) << out;
  Shot tall(png);
  ASSERT_TRUE(tall.ok());
  EXPECT_EQ(tall.w(), 720);
  EXPECT_EQ(tall.h(), 1600);

  // No font, or a file that is not one: a clear message and status 2, in every mode, before any frame.
  { std::ofstream empty(dir_ / "empty.ttf"); }
  struct FontCase {
    std::string file, says;
  };
  const FontCase fonts[] = {{"/no/such/font.ttc", "no font for the game's text"},
                            {"/etc/passwd", "/etc/passwd is not a font the game can read"},
                            {(dir_ / "empty.ttf").string(), "empty.ttf is not a font the game can read"}};
  for (const auto& f : fonts) {
    SCOPED_TRACE(f.file);
    rc = Run("--screenshot '" + (dir_ / "none.png").string() + "' --font '" + f.file +
                 "' --assets '" HOLDOUT_SOURCE_ASSETS "'",
             out);
    EXPECT_EQ(rc, 2) << out;
    EXPECT_NE(out.find(f.says), std::string::npos) << out;
    EXPECT_NE(out.find("--font"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(dir_ / "none.png"));
    rc = Run("--headless --driver --font '" + f.file + "' --assets '" HOLDOUT_SOURCE_ASSETS "'", out,
             "{\"cmd\":\"quit\"}\n");
    EXPECT_EQ(rc, 2) << out;
    EXPECT_NE(out.find(f.says), std::string::npos) << out;
  }

  // A failing script command is reported with its line, and the run says so in its status.
  std::ofstream(dir_ / "bad.jsonl") << "{\"cmd\":\"frames\",\"n\":1}\n{\"cmd\":\"nonsense\"}\n";
  rc = Run("--screenshot '" + (dir_ / "bad.png").string() + "' --driver-script '" + (dir_ / "bad.jsonl").string() +
               "' --assets '" HOLDOUT_SOURCE_ASSETS "'",
           out);
  EXPECT_NE(rc, 0);
  EXPECT_NE(out.find("bad.jsonl:2"), std::string::npos) << out;
}

}  // namespace
#endif  // HOLDOUT_HAVE_SDL
