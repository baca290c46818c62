// Keeps a notice (the toast) off the controls a player can tap now.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace plat {
class Scene;
}

// While its object shows (its alpha group above 0), the object moves up or down the canvas to
// the place nearest to where the scene file put it whose rect, widened by `margin`, meets no
// control that takes taps there. Full-canvas catchers (a panel's background, a dimming backdrop)
// do not count: they lie under everything. With no free place it takes the one that covers least.
class KeepClear : public plat::Component {
 public:
  float margin = 8;  // gap kept between the object and any control
  float step = 8;    // the places tried lie this far apart
  void Start() override;
  void Update() override;
  // Back to where the scene file put it, or the nearest free place from there.
  void Place();

 private:
  bool Showing() const;
  bool LetsPointerThrough() const;  // under an alpha group that lets the pointer through
  bool homeSet_ = false, shown_ = false;
  plat::Vec2 home_;
  // What the last check saw: the scene's shape and the controls in reach.
  uint64_t checkedShape_ = 0;
  std::vector<plat::GameObject*> checkedReach_;
};

// The rects (canvas units, y up) of every control that would take a tap now, without the
// full-canvas catchers, and without `except` and what lies under it (a notice that takes a tap itself).
std::vector<plat::Rect> ControlsInReach(plat::Scene& scene, const plat::GameObject* except = nullptr);
// Area of the overlap of a and b, with b widened by margin on every side.
float Overlap(const plat::Rect& a, const plat::Rect& b, float margin = 0);
