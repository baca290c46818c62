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
