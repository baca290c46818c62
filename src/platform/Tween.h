// Animations: fades, vertical moves, scales and typewriter text over the frame clock.
//
// Every animation starts from the property's current value, runs for a duration with
// the default easing (ease-out quadratic) and calls its completion callback in the
// frame it ends. An animation dies with the object it animates (no callback then).
//
//   plat::Anim::FadeGroup(group, 1.f, 1.f).OnComplete([this] { Step(); });
//
// The player's settings reach running animations every frame: a typewriter follows the text
// speed, and an animation marked with Reduced() follows the reduced-motion choice.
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

// What an animation becomes while the player asks for reduced motion (Settings::ReducedMotion).
// The cross-fade is Settings::CrossFadeSeconds(); a move or a scale has none and happens at once.
enum class Calm {
  Keep,   // content, or a wait: runs as designed (the end scroll, the hold on black)
  Quick,  // only decoration: over within the cross-fade, so what follows comes sooner
  Early,  // the change takes the first cross-fade, then it waits out its designed time
  Late,   // it waits, and the change takes the last cross-fade of its designed time
};

struct TweenState {
  GameObject* owner = nullptr;
  float duration = 0, elapsed = 0;
  bool killed = false, done = false, started = false;
  std::function<void()> begin;       // reads start values when the tween first runs
  std::function<void(float)> apply;  // eased progress 0..1
  std::function<void()> onComplete;
  std::string kind;
  Calm calm = Calm::Keep;
  bool textPace = false;  // a typewriter: its time follows the text-speed setting
  bool ambient = false;   // decoration: runs while nothing happens, waits while hidden (Ambient())
  float speed = 1;        // a caller's hurry: designed seconds per second
  float ahead = 0;        // designed seconds to jump at the next step
};

class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(std::shared_ptr<TweenState> s) : s_(std::move(s)) {}
  TweenHandle& OnComplete(std::function<void()> fn);
  // How it behaves under reduced motion (Calm::Keep unless said).
  TweenHandle& Reduced(Calm c);
  // Marks it as slow decoration that goes on while the player does nothing (a pulse, a bob, a
  // slow cross-fade): a window may draw frames at a lower rate while only such animations run.
  // While its object is hidden (inactive or at scale 0 on the way to the root) no time passes for
  // it, so it goes on from where it stood when its view shows again, and a hidden view costs its
  // frames nothing.
  TweenHandle& Ambient();
  void Kill();
  // Ends it now: the last value, then the completion callback.
  void Finish();
  // Runs it at `speed` times its designed pace from the next frame (1: as designed).
  void Hurry(float speed);
  // Jumps `seconds` of its designed time at the next frame.
  void Forward(float seconds);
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
  // Ends that kind of animation of the object now, with its last value and its callback.
  void FinishFor(GameObject* o, const std::string& kind);
  // Running animations, those of hidden decorations included (they wait, but have not ended).
  size_t activeCount() const;
  // The running animations that are not slow decoration (TweenHandle::Ambient), delays included.
  size_t livelyCount() const;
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
// Reveals `text` character by character; rich-text tags appear whole. `duration` is the time at the
// normal text speed; the player's speed scales it, and "instant" writes the whole text at once.
TweenHandle Typewriter(Text* t, const std::string& text, float duration);
// A call after a delay; dies with `owner` when one is given.
TweenHandle Delay(float seconds, std::function<void()> fn, GameObject* owner = nullptr);
}  // namespace Anim

}  // namespace plat
