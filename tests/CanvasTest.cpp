// The canvas following the screen's shape: its size, its place on the screen, the mapping
// of screen points to design points, and layouts and taps after the screen changes.
#include <gtest/gtest.h>

#include "platform/Canvas.h"
#include "platform/Component.h"
#include "platform/Scene.h"
#include "platform/SceneLoader.h"
#include "platform/Schema.h"
#include "platform/Tween.h"
#include "platform/headless/Headless.h"

namespace {

struct Counter : plat::Component {
  int taps = 0;
  void Tap() { ++taps; }
};
plat::Registrar<Counter> counterReg("CanvasTestCounter", {}, {plat::Method("Tap", &Counter::Tap)});

TEST(Canvas, HeightFollowsTheScreenWithinItsLimitsAndSitsInTheSafeArea) {
  struct Case {
    const char* what;
    plat::Vec2 screen;
    plat::Insets safe;
    float height, scale, originX, originY;
  };
  const Case cases[] = {
      {"the design screen", {720, 1280}, {}, 1280, 1, 0, 0},
      {"a 9:16 phone", {360, 640}, {}, 1280, 0.5f, 0, 0},
      {"a tall phone", {390, 844}, {}, 1558, 390.f / 720, 0, (844 - 1558 * 390.f / 720) / 2},
      {"a tall screen at one pixel per unit", {720, 1560}, {}, 1560, 1, 0, 0},
      {"the shortest canvas", {720, 1152}, {}, 1152, 1, 0, 0},
      {"shorter than the limit: bars at the sides", {720, 960}, {}, 1152, 960.f / 1152, 60, 0},
      {"a landscape phone", {844, 390}, {}, 1152, 390.f / 1152, (844 - 720 * 390.f / 1152) / 2, 0},
      {"taller than the limit: bars above and below",
       {300, 1000},
       {},
       1600,
       300.f / 720,
       0,
       (1000 - 1600 * 300.f / 720) / 2},
      // 763 / 390 * 720 is 1408.6: the whole-unit canvas is a hair taller, so thin bars at the sides.
      {"a notch and a home indicator",
       {390, 844},
       {47, 0, 34, 0},
       1409,
       763.f / 1409,
       (390 - 720 * 763.f / 1409) / 2,
       47},
      {"a landscape notch", {844, 390}, {0, 47, 21, 47}, 1152, 369.f / 1152, 47 + (750 - 720 * 369.f / 1152) / 2, 0},
  };
  for (const auto& c : cases) {
    plat::CanvasFit f = plat::FitCanvas(c.screen, c.safe);
    EXPECT_EQ(f.size.x, 720) << c.what;
    EXPECT_EQ(f.size.y, c.height) << c.what;
    EXPECT_NEAR(f.scale, c.scale, 1e-5) << c.what;
    EXPECT_NEAR(f.origin.x, c.originX, 1e-3) << c.what;
    EXPECT_NEAR(f.origin.y, c.originY, 1e-3) << c.what;
    EXPECT_EQ(f.screen, c.screen) << c.what;
  }
}

TEST(Canvas, ScreenPointsMapToDesignPointsAndBack) {
  const plat::CanvasFit fits[] = {
      plat::FitCanvas({390, 844}), plat::FitCanvas({720, 960}),  // bars at the sides
      plat::FitCanvas({844, 390}, {0, 47, 21, 47}),              // bars and insets
      plat::FitCanvas({2560, 1440}),                             // a resized desktop window
  };
  for (const auto& f : fits) {
    const float w = f.size.x * f.scale, h = f.size.y * f.scale;
    // The canvas's corners: top-left on the screen is the design point (0, height), y up.
    plat::Vec2 tl = f.ToDesign(f.origin), br = f.ToDesign({f.origin.x + w, f.origin.y + h});
    EXPECT_NEAR(tl.x, 0, 1e-3);
    EXPECT_NEAR(tl.y, f.size.y, 1e-3);
    EXPECT_NEAR(br.x, f.size.x, 1e-3);
    EXPECT_NEAR(br.y, 0, 1e-3);
    for (plat::Vec2 p : {plat::Vec2{10, 20}, plat::Vec2{360, 640}, plat::Vec2{719, 1151}}) {
      plat::Vec2 back = f.ToDesign(f.ToScreen(p));
      EXPECT_NEAR(back.x, p.x, 1e-3);
      EXPECT_NEAR(back.y, p.y, 1e-3);
    }
    // A point in a bar or an inset is off the canvas, so it reaches no control.
    if (f.origin.x > 1) { EXPECT_LT(f.ToDesign({f.origin.x / 2, f.origin.y + h / 2}).x, 0); }
  }
}

TEST(Canvas, LayoutsAndTapsFollowTheScreenWhenItChanges) {
  plat::Scene s;
  plat::Scene::SetCurrent(&s);
  auto errors = plat::SceneLoader::LoadText(s, R"({"objects": [
    {"name": "View", "rect": {"fill": true}, "components": {"Image": {"raycastTarget": false}},
     "children": [
       {"name": "Top", "rect": {"anchor": [0.5, 1], "pivot": [0.5, 1], "pos": [0, -20], "size": [200, 80]},
        "components": {"Image": {}, "CanvasTestCounter": {}}, "onTap": "CanvasTestCounter.Tap"},
       {"name": "Bottom", "rect": {"anchor": [0.5, 0], "pivot": [0.5, 0], "pos": [0, 20], "size": [200, 80]},
        "components": {"Image": {}}}]}]})",
                                            "canvas.json");
  ASSERT_TRUE(errors.empty()) << errors[0];
  auto* top = s.Find("View/Top");
  auto* counter = top->GetComponent<Counter>();
  // The screen point a finger would press: the middle of the control as drawn on that screen.
  auto pressAt = [&](plat::Vec2 screenPoint) {
    s.UpdateLayout();
    s.TapAt(s.canvas().ToDesign(screenPoint));
  };
  struct Shape {
    plat::Vec2 screen;
    float height;
  };
  // Turned, resized and turned back: each time the bars sit at the canvas's edges.
  for (Shape shape :
       {Shape{{390, 844}, 1558}, Shape{{844, 390}, 1152}, Shape{{1000, 1600}, 1152}, Shape{{720, 1280}, 1280}}) {
    s.SetScreen(shape.screen);
    s.UpdateLayout();
    EXPECT_EQ(s.canvasSize().y, shape.height);
    EXPECT_FLOAT_EQ(s.Find("View")->WorldRect().h, shape.height);
    plat::Rect t = top->WorldRect(), b = s.Find("View/Bottom")->WorldRect();
    EXPECT_FLOAT_EQ(t.y + t.h, shape.height - 20);
    EXPECT_FLOAT_EQ(b.y, 20);
    const plat::CanvasFit& f = s.canvas();
    int before = counter->taps;
    pressAt(f.ToScreen({360, shape.height - 60}));
    EXPECT_EQ(counter->taps, before + 1) << "the top control's middle on a " << shape.screen.x << "x" << shape.screen.y;
    // Where the control was on the design screen (60 units below a 1280 canvas's top) is empty
    // on a taller canvas.
    if (shape.height > 1280 + 120) {
      pressAt(f.ToScreen({360, 1280 - 60}));
      EXPECT_EQ(counter->taps, before + 1);
    }
  }
}

TEST(Canvas, AMoveRunningWhileTheScreenChangesEndsWhereTheAnchorPutsIt) {
  plat::Scene s;
  plat::Scene::SetCurrent(&s);
  auto errors = plat::SceneLoader::LoadText(s, R"({"objects": [
    {"name": "Title", "rect": {"anchor": [0.5, 1], "pivot": [0.5, 1], "pos": [0, -160], "size": [600, 200]}}]})",
                                            "move.json");
  ASSERT_TRUE(errors.empty()) << errors[0];
  auto* title = s.Find("Title");
  // A bob of 10 up from 160 below the top; halfway through, the phone turns to a taller canvas.
  plat::Anim::MoveWorldY(title, title->worldPosition().y + 10, 1.f);
  plat::headless::RunFrames(s, 30);
  s.SetScreen({390, 844});
  plat::headless::RunFrames(s, 40);
  EXPECT_EQ(s.tweens().activeCount(), 0u);
  EXPECT_FLOAT_EQ(title->worldPosition().y, 1558 - 150) << "10 above its place under the new top";
  // Asked for in one frame, the screen turned before the next one starts it.
  plat::Anim::MoveWorldY(title, title->worldPosition().y + 10, 1.f);
  s.SetScreen({720, 1280});
  plat::headless::RunFrames(s, 70);
  EXPECT_FLOAT_EQ(title->worldPosition().y, 1280 - 140);
}

}  // namespace
