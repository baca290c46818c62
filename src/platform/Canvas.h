// The canvas every layout is written for, and where it sits on a screen.
//
// The canvas is always kDesignWidth (720) design units wide. Its height follows the shape of
// the screen's safe area, between kMinCanvasHeight and kMaxCanvasHeight, so a tall phone gets
// a taller canvas instead of black bars; only a screen shaped beyond those limits (a landscape
// phone, a very wide window) gets bars. Layouts place objects with anchors (top bars to the
// top, bottom controls to the bottom), so every view is right at any height in the range.
//
//   CanvasFit fit = FitCanvas({390, 844});      // size {720, 1558}, scale 0.5417
//   Vec2 p = fit.ToDesign({195, 422});          // {360, 779}: the middle of the canvas
#pragma once
#include "platform/Math.h"

namespace plat {

// The shortest and tallest canvas (design units). The game view needs 1152 units for its
// status bar, three event cards, three journal lines, the shelter and the bottom controls;
// 1600 is a 20:9 phone, taller than nearly every phone in use.
constexpr float kMinCanvasHeight = 1152.f;
constexpr float kMaxCanvasHeight = 1600.f;

// Parts of the screen that the system covers (a notch, a home indicator), in screen units.
struct Insets {
  float top = 0, right = 0, bottom = 0, left = 0;
  bool operator==(const Insets&) const = default;
};

// The canvas placed on a screen. Screen units are pixels or CSS pixels, origin at the top
// left and y down; design units have their origin at the canvas's bottom left and y up.
struct CanvasFit {
  Vec2 screen{kDesignWidth, kDesignHeight};  // the whole screen (or window)
  Vec2 size{kDesignWidth, kDesignHeight};    // the canvas, design units
  float scale = 1;                           // screen units per design unit
  Vec2 origin{0, 0};                         // the canvas's top-left corner on the screen
  Vec2 ToDesign(Vec2 screenPoint) const;
  Vec2 ToScreen(Vec2 designPoint) const;
  // How far a picture with this rect (design units, y up) is drawn past the canvas's edges: a
  // picture that spans the canvas along an edge it touches goes on to the screen's edge there,
  // so backgrounds, dimmers and full-width bars cover the bars and the insets; zero elsewhere.
  Insets Bleed(const Rect& r) const;
  bool operator==(const CanvasFit&) const = default;
};

// The canvas for a screen: its height from the safe area's shape within the limits (whole
// units), centred in the safe area.
CanvasFit FitCanvas(Vec2 screen, Insets safe = {});
// A canvas of a given size on a screen, as large as it fits, centred in the safe area.
CanvasFit PlaceCanvas(Vec2 canvas, Vec2 screen, Insets safe = {});

}  // namespace plat
