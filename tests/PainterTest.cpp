// Frames painted in parts: what the painter paints over the last frame must be the whole scene.
#ifdef HOLDOUT_HAVE_SDL
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "DriverTestUtil.h"
#include "platform/Scene.h"
#include "platform/sdl/Painter.h"
#include "present/Tips.h"

namespace {

using plat::sdl::Painter;

// A frame of the design size and a software renderer drawing into it.
struct Target {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  Target(int w, int h) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  }
  ~Target() {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
  }
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;
};

// Pixels that differ between two frames of one size, and the first of them.
struct Difference {
  long count = 0;
  int x = -1, y = -1;
};

Difference Compare(SDL_Surface* a, SDL_Surface* b) {
  Difference d;
  for (int y = 0; y < a->h; ++y) {
    auto* ra = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(a->pixels) +
                                                 static_cast<ptrdiff_t>(y) * a->pitch);
    auto* rb = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(b->pixels) +
                                                 static_cast<ptrdiff_t>(y) * b->pitch);
    for (int x = 0; x < a->w; ++x)
      if (ra[x] != rb[x] && d.count++ == 0) d.x = x, d.y = y;
  }
  return d;
}

long Area(const std::vector<SDL_Rect>& rects) {
  long a = 0;
  for (auto& r : rects) a += static_cast<long>(r.w) * r.h;
  return a;
}

class PainterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SDL_Init(SDL_INIT_VIDEO);
  }
  void SetUp() override {
    std::string err;
    font_ = plat::sdl::PickFont("", err);
    if (font_.empty()) GTEST_SKIP() << err;
    game_.Boot();
  }

  // The frame kept by `painter` (painted in parts) against the same scene drawn whole.
  void ExpectWhole(Target& kept, const std::string& when) {
    Target fresh(kept.surface->w, kept.surface->h);
    Painter whole(fresh.renderer, font_);
    ASSERT_TRUE(whole.Update(game_.scene(), kept.surface->w, kept.surface->h));
    SDL_RenderFlush(fresh.renderer);
    Difference d = Compare(kept.surface, fresh.surface);
    EXPECT_EQ(d.count, 0) << when << ": first at " << d.x << "," << d.y;
  }

  // Frames at 60 Hz, each painted over the last; the areas painted are added up.
  void Frames(Painter& p, Target& t, int n, long* painted = nullptr, int* paintedFrames = nullptr) {
    for (int i = 0; i < n; ++i) {
      game_.scene().Tick(1.f / 60);
      if (p.Update(game_.scene(), t.surface->w, t.surface->h)) {
        SDL_RenderFlush(t.renderer);
        if (painted) *painted += Area(p.painted());
        if (paintedFrames) ++*paintedFrames;
      }
    }
  }

  std::string font_;
  TestGame game_;
};

// The menu's pulsing line, a toast that fades in and out over it, a button that jumps and hides,
// and the fade into the next view: every frame painted in parts must be the frame drawn whole, at the design size and
// in a window of another shape (pictures scaled, the canvas letterboxed).
TEST_F(PainterTest, FramesPaintedInPartsAreTheWholeScene) {
  for (auto [w, h] : {std::pair{720, 1280}, std::pair{540, 1100}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    game_.Boot();
    game_.scene().SetScreen({static_cast<float>(w), static_cast<float>(h)});
    Target t(w, h);
    ASSERT_TRUE(t.renderer);
    Painter p(t.renderer, font_);
    p.PaintInto(t.surface);  // as the window does: its fades blended by the painter, the fresh frame's by SDL
    ASSERT_TRUE(p.Update(game_.scene(), w, h));
    Frames(p, t, 45);
    ExpectWhole(t, "the pulsing line");
    ShowTip(game_.scene().FindWithTag("Tips"), "这里什么都没有");
    Frames(p, t, 20);
    ExpectWhole(t, "a toast fading in");
    Frames(p, t, 100);
    ExpectWhole(t, "the toast gone");
    // A jump leaves the old place to be painted over; a hidden object leaves its whole area.
    plat::GameObject* about = game_.scene().Find("Canvas/MenuView/About");
    ASSERT_TRUE(about);
    about->SetAnchoredPosition(about->anchoredPosition + plat::Vec2{0, 300});
    Frames(p, t, 1);
    ExpectWhole(t, "a button moved");
    about->SetActive(false);
    Frames(p, t, 1);
    ExpectWhole(t, "a button hidden");
    about->SetActive(true);
    ASSERT_TRUE(game_.Cmd(R"({"cmd":"tap","text":"新的生活"})")["ok"].get<bool>());
    for (int k = 0; k < 4; ++k) {
      Frames(p, t, 7);
      ExpectWhole(t, "the next view fading in, frame " + std::to_string(7 * (k + 1)));
    }
  }
}

// A whole frame drawn into the output's own pixels, its scaled copies stretched by the painter on
// other threads and laid over, against the same frame with every copy left to SDL: the menu and the
// game view, at the design size, in a window of another shape (every picture scaled, the backgrounds
// reaching over the bars) and on a tall screen.
// docs/screenshots/event.jsonl: the first survivor chosen, the game entered.
const char* const kToTheGameView[] = {
    R"({"cmd":"call","target":{"component":"MenuController"},"method":"SelectPlayer","args":[1]})",
    R"({"cmd":"advance","seconds":1})",
    R"({"cmd":"tap","text":"阿吉"})",
    R"({"cmd":"advance","seconds":1})",
    R"({"cmd":"call","target":{"component":"PlayerPanel"},"method":"Confirm","args":[]})",
    R"({"cmd":"advance","seconds":1})",
    R"({"cmd":"call","target":{"component":"GuideController"},"method":"EnterGame","args":[]})",
    R"({"cmd":"advance","seconds":2.5})",
};

TEST_F(PainterTest, AWholeFrameWithItsCopiesStretchedAheadIsSdlsFrame) {
  for (auto [w, h] : {std::pair{720, 1280}, std::pair{540, 1100}, std::pair{720, 1560}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    game_.Boot();
    game_.scene().SetScreen({static_cast<float>(w), static_cast<float>(h)});
    for (const char* view : {"the menu", "the game view"}) {
      if (std::string(view) == "the game view") {
        for (const char* cmd : kToTheGameView) ASSERT_TRUE(game_.Cmd(cmd)["ok"].get<bool>()) << cmd;
      }
      Target ahead(w, h), sdl(w, h);
      ASSERT_TRUE(ahead.renderer && sdl.renderer);
      {
        Painter p(ahead.renderer, font_);
        p.PaintInto(ahead.surface);
        p.Draw(game_.scene(), w, h);
        SDL_RenderFlush(ahead.renderer);
      }
      {
        Painter p(sdl.renderer, font_);
        p.Draw(game_.scene(), w, h);
        SDL_RenderFlush(sdl.renderer);
      }
      Difference d = Compare(ahead.surface, sdl.surface);
      EXPECT_EQ(d.count, 0) << view << ": first at " << d.x << "," << d.y;
    }
  }
}

// The painter's own blend of a tinted or fading copy against SDL's blitter: every source alpha
// under every fade, tints, both window formats, rows that do not fill a register, a clip.
TEST(BlendModulated, GivesThePixelsOfSdlsBlit) {
  struct Case {
    Uint32 format;
    int w, h;
    SDL_Color mod;
    SDL_Rect clip;
  };
  const Case cases[] = {
      {SDL_PIXELFORMAT_ARGB8888, 256, 9, {255, 255, 255, 0}, {0, 0, 300, 300}},
      {SDL_PIXELFORMAT_RGB888, 256, 9, {107, 107, 71, 255}, {0, 0, 300, 300}},
      {SDL_PIXELFORMAT_RGB888, 37, 5, {255, 255, 255, 131}, {3, 1, 30, 3}},
      {SDL_PIXELFORMAT_ARGB8888, 13, 7, {1, 254, 128, 77}, {2, 2, 9, 4}},
  };
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (const Case& c : cases) {
    // Every fade level for the first two cases' all-alpha rows; the others at their own.
    for (int fade = 0; fade < 256; fade += c.w == 256 ? 1 : 64) {
      SDL_Color mod = c.mod;
      if (c.w == 256) mod.a = static_cast<uint8_t>(fade);
      // Neither tinted nor faded, SDL blends on a path of its own, and the painter leaves it that.
      if (mod.r == 255 && mod.g == 255 && mod.b == 255 && mod.a == 255) continue;
      SCOPED_TRACE("format " + std::to_string(c.format) + " size " + std::to_string(c.w) + " fade " +
                   std::to_string(mod.a));
      SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, SDL_PIXELFORMAT_ARGB8888);
      SDL_Surface* mine = SDL_CreateRGBSurfaceWithFormat(0, c.w + 4, c.h + 4, 32, c.format);
      SDL_Surface* sdl = SDL_CreateRGBSurfaceWithFormat(0, c.w + 4, c.h + 4, 32, c.format);
      ASSERT_TRUE(src && mine && sdl);
      for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
          static_cast<uint32_t*>(src->pixels)[y * src->pitch / 4 + x] =
              (static_cast<uint32_t>(c.w == 256 ? x : next() & 255) << 24) | (next() & 0xFFFFFF);
      for (int k = 0; k < mine->h * mine->pitch / 4; ++k) {
        uint32_t v = next();
        if (c.format == SDL_PIXELFORMAT_RGB888) v &= 0xFFFFFF;
        static_cast<uint32_t*>(mine->pixels)[k] = static_cast<uint32_t*>(sdl->pixels)[k] = v;
      }
      SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
      SDL_SetSurfaceColorMod(src, mod.r, mod.g, mod.b);
      SDL_SetSurfaceAlphaMod(src, mod.a);
      SDL_SetClipRect(sdl, &c.clip);
      SDL_Rect to{2, 1, c.w, c.h};
      SDL_BlitSurface(src, nullptr, sdl, &to);
      ASSERT_TRUE(plat::sdl::BlendModulated(static_cast<const uint32_t*>(src->pixels), src->pitch, c.w, c.h, mine,
                                            SDL_Point{2, 1}, c.clip, mod));
      Difference d = Compare(mine, sdl);
      EXPECT_EQ(d.count, 0) << "first at " << d.x << "," << d.y;
      SDL_FreeSurface(src);
      SDL_FreeSurface(mine);
      SDL_FreeSurface(sdl);
      if (d.count) return;
    }
  }
}

// Nothing changed: nothing is painted. The menu's pulsing line, floating title and fading
// pictures: only their own areas, every frame.
TEST_F(PainterTest, AnimationsPaintTheirOwnAreasAndAStillSceneNothing) {
  Target t(720, 1280);
  ASSERT_TRUE(t.renderer);
  Painter p(t.renderer, font_);
  ASSERT_TRUE(p.Update(game_.scene(), 720, 1280));
  EXPECT_EQ(Area(p.painted()), 720L * 1280) << "the first frame is painted whole";
  EXPECT_FALSE(p.Update(game_.scene(), 720, 1280)) << "a frame with no change";
  EXPECT_TRUE(p.painted().empty());

  long painted = 0;
  int frames = 0;
  Frames(p, t, 30, &painted, &frames);
  EXPECT_GE(frames, 25) << "the line pulses";
  // The line (600x60 units), the title (600x200) and the picture (420 wide) with their margins
  // stay well under a quarter of the frame.
  EXPECT_LT(painted / std::max(frames, 1), 720L * 1280 / 4);
  plat::GameObject* hint = game_.scene().Find("Canvas/MenuView/Hint");
  ASSERT_TRUE(hint);
  plat::Rect r = hint->WorldRect();
  SDL_Rect box{static_cast<int>(r.x), static_cast<int>(1280 - r.y - r.h), static_cast<int>(r.w), static_cast<int>(r.h)};
  ASSERT_FALSE(p.painted().empty());
  SDL_Rect covered = p.painted()[0];
  for (auto& a : p.painted()) SDL_UnionRect(&covered, &a, &covered);
  SDL_Rect inside{};
  EXPECT_TRUE(SDL_IntersectRect(&covered, &box, &inside)) << "the painted area is the line's";

  // A window that lost its pixels gets them all again.
  p.Invalidate();
  EXPECT_TRUE(p.Update(game_.scene(), 720, 1280));
  EXPECT_EQ(Area(p.painted()), 720L * 1280);
}

}  // namespace
#endif
