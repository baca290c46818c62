// Animations: fades, vertical moves, scales and typewriter text over the frame clock.
//
// Every animation starts from the property's current value, runs for a duration with
// the default easing (ease-out quadratic) and calls its completion callback in the
// frame it ends. An animation dies with the object it animates (no callback then).
//
//   plat::Anim::FadeGroup(group, 1.f, 1.f).OnComplete([this] { Step(); });
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

class GameObject;
class Text;
class Image;
class CanvasGroup;

struct TweenState {
  GameObject* owner = nullptr;
  float duration = 0, elapsed = 0;
  bool killed = false, done = false, started = false;
  std::function<void()> begin;       // reads start values when the tween first runs
  std::function<void(float)> apply;  // eased progress 0..1
  std::function<void()> onComplete;
  std::string kind;
};

class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(std::shared_ptr<TweenState> s) : s_(std::move(s)) {}
  TweenHandle& OnComplete(std::function<void()> fn);
  void Kill();
  bool active() const;

 private:
  std::shared_ptr<TweenState> s_;
};

class TweenManager {
 public:
  TweenHandle Add(std::shared_ptr<TweenState> s);
  void Advance(float dt);
  void KillFor(GameObject* o);
  void KillFor(GameObject* o, const std::string& kind);  // only that kind: "scale", "moveY", ...
  size_t activeCount() const;
  // Whether a running animation moves the object or one above it (a scroll, a bob).
  bool Moving(const GameObject* o) const;
  void Clear();

 private:
  std::vector<std::shared_ptr<TweenState>> list_;
};

float EaseOutQuad(float t);

namespace Anim {
TweenHandle FadeGroup(CanvasGroup* g, float to, float duration);
TweenHandle FadeImage(Image* img, float to, float duration);
TweenHandle FadeText(Text* t, float to, float duration);
TweenHandle MoveWorldY(GameObject* o, float y, float duration);
TweenHandle Scale(GameObject* o, float to, float duration);
// Reveals `text` character by character; rich-text tags appear whole.
TweenHandle Typewriter(Text* t, const std::string& text, float duration);
// A call after a delay; dies with `owner` when one is given.
TweenHandle Delay(float seconds, std::function<void()> fn, GameObject* owner = nullptr);
}  // namespace Anim

}  // namespace plat
