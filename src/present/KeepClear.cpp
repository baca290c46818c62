// Moving the toast to where it covers no control.
#include "present/KeepClear.h"

#include <algorithm>
#include <cmath>

#include "platform/Scene.h"
#include "platform/Schema.h"
#include "platform/UI.h"

namespace {
bool Under(const plat::GameObject* o, const plat::GameObject* root) {
  for (; o && root; o = o->parent())
    if (o == root) return true;
  return false;
}
}  // namespace

std::vector<plat::Rect> ControlsInReach(plat::Scene& scene, const plat::GameObject* except) {
  std::vector<plat::Rect> out;
  const std::vector<plat::GameObject*>& reachable = scene.Reachable();
  plat::Vec2 canvas = scene.canvasSize();
  for (plat::GameObject* o : reachable) {
    if (Under(o, except)) continue;
    plat::Rect r = o->WorldRect();
    if (r.w >= canvas.x - 0.5f && r.h >= canvas.y - 0.5f) continue;
    out.push_back(r);
  }
  return out;
}

float Overlap(const plat::Rect& a, const plat::Rect& b, float margin) {
  float w = std::min(a.x + a.w, b.x + b.w + margin) - std::max(a.x, b.x - margin);
  float h = std::min(a.y + a.h, b.y + b.h + margin) - std::max(a.y, b.y - margin);
  return w > 0 && h > 0 ? w * h : 0.f;
}

void KeepClear::Start() {
  home_ = gameObject->anchoredPosition;
  homeSet_ = true;
}

bool KeepClear::LetsPointerThrough() const {
  for (const plat::GameObject* g = gameObject; g; g = g->parent())
    if (auto* cg = g->GetComponent<plat::CanvasGroup>(); cg && !cg->blocksRaycasts) return true;
  return false;
}

bool KeepClear::Showing() const {
  if (gameObject->IsHidden()) return false;
  for (const plat::GameObject* g = gameObject; g; g = g->parent())
    if (auto* cg = g->GetComponent<plat::CanvasGroup>(); cg && cg->alpha() <= 0.f) return false;
  return true;
}

void KeepClear::Update() {
  bool showing = Showing();
  if (!showing) {
    shown_ = false;
    return;
  }
  plat::Scene& scene = *gameObject->scene();
  if (!shown_) {
    shown_ = true;
    Place();
    return;
  }
  // Controls come and go while it shows (a panel opens): move only when one is under it now. That
  // is asked again only when something moved or a different set of controls takes taps; a fade
  // that leaves both as they were (the toast's own, to begin with) asks nothing.
  const std::vector<plat::GameObject*>& reach = scene.Reachable();
  if (plat::Scene::ShapeVersion() == checkedShape_ && reach == checkedReach_) return;
  checkedShape_ = plat::Scene::ShapeVersion();
  checkedReach_ = reach;
  plat::Rect here = gameObject->WorldRect();
  for (const plat::Rect& c : ControlsInReach(scene, gameObject))
    if (Overlap(here, c, margin) > 0) return Place();
}

void KeepClear::Place() {
  if (!homeSet_) Start();
  plat::Scene& scene = *gameObject->scene();
  plat::Rect at;
  std::vector<plat::Rect> controls;
  if (LetsPointerThrough()) {
    // Where it stands changes no hit test, so the controls are the same wherever it is: it is
    // measured at home without being moved there, and moves at most once, to the place found.
    controls = ControlsInReach(scene, gameObject);
    const plat::Vec2 now = gameObject->anchoredPosition;
    gameObject->anchoredPosition = home_;
    at = gameObject->WorldRect();
    gameObject->anchoredPosition = now;
  } else {
    gameObject->SetAnchoredPosition(home_);
    controls = ControlsInReach(scene, gameObject);
    at = gameObject->WorldRect();
  }
  float canvasH = scene.canvasSize().y;
  float lowest = -at.y, highest = canvasH - (at.y + at.h);  // offsets that keep it on the canvas
  float stride = std::max(1.f, step);
  float bestOffset = 0, bestCover = -1;
  // Offsets 0, +s, -s, +2s, -2s, ... until both ends of the canvas are passed.
  for (int k = 0;; ++k) {
    float d = (k % 2 ? 1 : -1) * std::ceil(k / 2.f) * stride;
    if (std::fabs(d) > std::max(std::fabs(lowest), std::fabs(highest)) + stride) break;
    if (d < lowest || d > highest) continue;
    plat::Rect r = at;
    r.y += d;
    float cover = 0;
    for (const plat::Rect& c : controls) cover += Overlap(r, c, margin);
    if (bestCover < 0 || cover < bestCover) {
      bestCover = cover;
      bestOffset = d;
    }
    if (cover == 0) break;
  }
  float scale = gameObject->parent() ? gameObject->parent()->WorldScale().y : 1.f;
  gameObject->SetAnchoredPosition({home_.x, home_.y + bestOffset / (scale != 0 ? scale : 1.f)});
  // The best place for the controls as they are: looked for again when they or the toast change.
  checkedReach_ = scene.Reachable();
  checkedShape_ = plat::Scene::ShapeVersion();
}

static plat::Registrar<KeepClear> reg("KeepClear",
                                      {plat::Field("margin", &KeepClear::margin),
                                       plat::Field("step", &KeepClear::step)},
                                      {plat::Method("Place", &KeepClear::Place)});
