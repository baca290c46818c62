// Small vector types for positions, sizes and scales (design units, y up).
#pragma once

namespace plat {

struct Vec2 {
  float x = 0, y = 0;
  Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  Vec2 operator*(Vec2 o) const { return {x * o.x, y * o.y}; }
  Vec2 operator*(float s) const { return {x * s, y * s}; }
  bool operator==(const Vec2&) const = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  bool operator==(const Vec3&) const = default;
};

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;  // x,y = bottom-left corner
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  Vec2 Center() const { return {x + w / 2, y + h / 2}; }
};

// The canvas is always this wide; this height is the reference portrait screen (9:16) and
// the canvas's height until a screen says otherwise (platform/Canvas.h).
constexpr float kDesignWidth = 720.f;
constexpr float kDesignHeight = 1280.f;

}  // namespace plat
