// The canvas's size for a screen shape and the mapping between screen and design units.
#include "platform/Canvas.h"

#include <algorithm>
#include <cmath>

namespace plat {

namespace {
// Each side is kept to at least 1, so insets as large as the screen cannot make FitCanvas divide
// by zero or PlaceCanvas return a zero or negative scale.
Vec2 SafeSize(Vec2 screen, const Insets& s) {
  return {std::max(1.f, screen.x - s.left - s.right), std::max(1.f, screen.y - s.top - s.bottom)};
}
}  // namespace

Vec2 CanvasFit::ToDesign(Vec2 p) const { return {(p.x - origin.x) / scale, size.y - (p.y - origin.y) / scale}; }

Vec2 CanvasFit::ToScreen(Vec2 p) const { return {origin.x + p.x * scale, origin.y + (size.y - p.y) * scale}; }

Insets CanvasFit::Bleed(const Rect& r) const {
  // Half a design unit of slack, so a rounding error in a rect does not lose an edge it touches.
  const float eps = 0.5f;
  const bool left = r.x <= eps, right = r.x + r.w >= size.x - eps;
  const bool bottom = r.y <= eps, top = r.y + r.h >= size.y - eps;
  Insets b;
  // An edge bleeds only when the rect spans the other axis: a picture touching just the left and
  // top edges gets nothing.
  if (left && right) {
    if (top) b.top = origin.y / scale;
    if (bottom) b.bottom = (screen.y - origin.y) / scale - size.y;
  }
  if (top && bottom) {
    if (left) b.left = origin.x / scale;
    if (right) b.right = (screen.x - origin.x) / scale - size.x;
  }
  return b;
}

CanvasFit PlaceCanvas(Vec2 canvas, Vec2 screen, Insets safe) {
  Vec2 area = SafeSize(screen, safe);
  CanvasFit f;
  f.screen = screen;
  f.size = canvas;
  f.scale = std::min(area.x / canvas.x, area.y / canvas.y);
  f.origin = {safe.left + (area.x - canvas.x * f.scale) / 2, safe.top + (area.y - canvas.y * f.scale) / 2};
  return f;
}

CanvasFit FitCanvas(Vec2 screen, Insets safe) {
  Vec2 area = SafeSize(screen, safe);
  float h = std::round(kDesignWidth * area.y / area.x);
  // A screen of 844 by 390 gives 333, raised to 1152; height then limits the scale to about
  // 0.3385, leaving bars of about 300 screen units on each side.
  return PlaceCanvas({kDesignWidth, std::clamp(h, kMinCanvasHeight, kMaxCanvasHeight)}, screen, safe);
}

}  // namespace plat
