// The desktop's pointer input: SDL mouse and finger events reach the scene's one pointer path.
#ifdef HOLDOUT_HAVE_SDL
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/Scene.h"
#include "platform/SceneLoader.h"
#include "platform/sdl/SdlPointer.h"

namespace {

// A growing button whose tap shows a popup at once (display mode 2), on a 720x1280 window.
struct Desk {
  // The scene is declared before the pointer, and the destructor body runs before either is
  // destroyed, so the current-scene pointer is cleared while the scene still exists.
  plat::Scene s;
  plat::sdl::SdlPointer pointer;
  // The scene is made current before its objects are loaded, and loading must report no problems.
  // The popup starts at scale 0, which is what lets a tap show.
  Desk() {
    plat::Scene::SetCurrent(&s);
    EXPECT_TRUE(plat::SceneLoader::LoadText(s, R"({"objects": [
      {"name": "Button", "rect": {"pos": [0, 0], "size": [200, 100]},
       "components": {"Image": {}, "CuteButton": {}, "Description": {"Desc": "Popup", "displayMode": 2}}},
      {"name": "Popup", "scale": 0, "rect": {"pos": [0, 400], "size": [100, 100]}}]})",
                                            "desk.json")
                    .empty());
    // Window y runs down and canvas y runs up, so y is flipped: the away point at 1200 lands at
    // canvas y 80.
    pointer.mouseToCanvas = [](float x, float y) { return plat::Vec2{x, 1280 - y}; };
    // SDL gives finger positions as fractions of the window, so they are scaled before the flip:
    // 0.9375 * 1280 = 1200, then 1280 - 1200 = 80.
    pointer.fingerToCanvas = [](float x, float y) { return plat::Vec2{x * 720, 1280 - y * 1280}; };
  }
  ~Desk() { plat::Scene::SetCurrent(nullptr); }
  float button() { return s.Find("Button")->localScale().x; }
  // Nothing here hides the popup again, so one Desk can prove only one tap.
  bool tapped() { return s.Find("Popup")->localScale().x == 1.f; }
  // SDL puts motion and button data in different union members, so the one matching the type must
  // be filled. Passing SDL_TOUCH_MOUSEID as `which` marks the event as SDL's copy of a touch.
  void mouse(Uint32 type, float x, float y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.which = which;
      e.motion.x = static_cast<Sint32>(x);
      e.motion.y = static_cast<Sint32>(y);
    } else {
      e.button.which = which;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = static_cast<Sint32>(x);
      e.button.y = static_cast<Sint32>(y);
    }
    // Handle must return true for dropped touch copies too, since they are sent through here as
    // well.
    EXPECT_TRUE(pointer.Handle(s, e));
  }
  void finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x / 720;
    e.tfinger.y = y / 1280;
    EXPECT_TRUE(pointer.Handle(s, e));
  }
};

// The button's centre in window points (y down) and a point on nothing.
constexpr float kX = 360, kY = 640, kAwayY = 1200;

TEST(SdlPointer, FingersTapWithoutHoverAndOnlyTheFirstFingerCounts) {
  Desk d;
  d.finger(SDL_FINGERDOWN, 7, kX, kY);
  EXPECT_EQ(d.button(), 1.f) << "a finger does not hover";
  d.finger(SDL_FINGERUP, 7, kX, kY);
  EXPECT_TRUE(d.tapped());
  EXPECT_EQ(d.button(), 1.f);

  // A fresh Desk is needed because the first one's popup is already showing. Building it also
  // makes its scene the current one.
  Desk two;
  two.finger(SDL_FINGERDOWN, 1, kX, kAwayY);
  two.finger(SDL_FINGERDOWN, 2, kX, kY);
  two.finger(SDL_FINGERUP, 2, kX, kY);
  EXPECT_FALSE(two.tapped()) << "a second finger is not the pointer";
  two.finger(SDL_FINGERUP, 1, kX, kAwayY);
  two.finger(SDL_FINGERDOWN, 2, kX, kY);
  two.finger(SDL_FINGERUP, 2, kX, kY);
  EXPECT_TRUE(two.tapped()) << "once the first lifts, the next finger down is";
}

TEST(SdlPointer, TheMouseHoversAndClicksButItsCopiesOfTouchesAreDropped) {
  Desk d;
  d.mouse(SDL_MOUSEMOTION, kX, kY, SDL_TOUCH_MOUSEID);
  d.mouse(SDL_MOUSEBUTTONDOWN, kX, kY, SDL_TOUCH_MOUSEID);
  d.mouse(SDL_MOUSEBUTTONUP, kX, kY, SDL_TOUCH_MOUSEID);
  EXPECT_EQ(d.button(), 1.f);
  EXPECT_FALSE(d.tapped()) << "mouse events made from a touch are not a second tap";

  d.mouse(SDL_MOUSEMOTION, kX, kY);
  EXPECT_FLOAT_EQ(d.button(), 1.2f);
  d.mouse(SDL_MOUSEBUTTONDOWN, kX, kY);
  d.mouse(SDL_MOUSEBUTTONUP, kX, kY);
  EXPECT_TRUE(d.tapped());
  // A leave event carries no position, so it goes to Handle directly; the button must shrink from
  // 1.2 back to 1.
  SDL_Event leave{};
  leave.type = SDL_WINDOWEVENT;
  leave.window.event = SDL_WINDOWEVENT_LEAVE;
  EXPECT_TRUE(d.pointer.Handle(d.s, leave));
  EXPECT_EQ(d.button(), 1.f) << "the mouse left the window";
}

}  // namespace
#endif  // HOLDOUT_HAVE_SDL
