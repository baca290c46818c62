// The animation facility: a list of running tweens advanced once per frame.
#include "platform/Tween.h"

#include <algorithm>

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Settings.h"
#include "platform/UI.h"

namespace plat {

float EaseOutQuad(float t) { return 1.f - (1.f - t) * (1.f - t); }

namespace {

void Complete(TweenState& s) {
  if (!s.started) {
    s.started = true;
    if (s.begin) s.begin();
  }
  if (s.apply) s.apply(1.f);
  s.done = true;
  if (s.onComplete) {
    auto fn = std::move(s.onComplete);
    s.onComplete = nullptr;
    fn();
  }
}

// How long the visible change of a calmed animation may take.
float CalmSeconds(const TweenState& s) {
  if (s.kind == "moveY" || s.kind == "scale") return 0.f;
  return std::min(s.duration, Settings::CrossFadeSeconds());
}

// Share of `span` that `x` seconds cover, 0..1 (a span of 0 is all or nothing).
float Within(float x, float span) {
  if (span <= 0) return x >= 0 ? 1.f : 0.f;
  return std::clamp(x / span, 0.f, 1.f);
}

}  // namespace

TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
  if (s_) s_->onComplete = std::move(fn);
  return *this;
}
TweenHandle& TweenHandle::Reduced(Calm c) {
  if (s_) s_->calm = c;
  return *this;
}
TweenHandle& TweenHandle::Ambient() {
  if (s_) s_->ambient = true;
  return *this;
}
void TweenHandle::Kill() {
  if (s_) s_->killed = true;
}
void TweenHandle::Finish() {
  if (active()) Complete(*s_);
}
void TweenHandle::Hurry(float speed) {
  if (s_) s_->speed = std::max(0.f, speed);
}
void TweenHandle::Forward(float seconds) {
  if (s_) s_->ahead += std::max(0.f, seconds);
}
bool TweenHandle::active() const { return s_ && !s_->killed && !s_->done; }

TweenHandle TweenManager::Add(std::shared_ptr<TweenState> s) {
  list_.push_back(s);
  Scene::TouchLook();  // what it changes says so through its setters as it runs
  return TweenHandle(std::move(s));
}

void TweenManager::Advance(float dt) {
  // Tweens added by completion callbacks start advancing next frame.
  size_t n = list_.size();
  for (size_t i = 0; i < n && i < list_.size(); ++i) {
    auto s = list_[i];
    if (s->killed || s->done) continue;
    if (s->ambient && s->owner && s->owner->IsHidden()) continue;
    if (!s->started) {
      s->started = true;
      if (s->begin) s->begin();
    }
    // The settings are read every frame, so a change reaches what is already running. With the
    // defaults the rate is exactly 1 and the time is the designed one to the last bit.
    float rate = s->speed;
    bool atOnce = false;
    if (s->textPace) {
      float share = Settings::TypewriterScale();
      if (share <= 0)
        atOnce = true;
      else
        rate /= share;
    }
    bool calmed = s->calm != Calm::Keep && Settings::ReducedMotion();
    float shown = calmed ? CalmSeconds(*s) : s->duration;  // how long the visible change takes
    if (calmed && s->calm == Calm::Quick) {
      if (shown <= 0)
        atOnce = true;
      else
        rate *= s->duration / shown;
    }
    s->elapsed = atOnce ? s->duration : s->elapsed + dt * rate + s->ahead;
    s->ahead = 0;
    // Frame steps do not add up exactly in floats; a hair short of the end is the end.
    bool end = s->duration <= 0 || s->elapsed + 1e-4f >= s->duration;
    if (end) {
      Complete(*s);
      continue;
    }
    float t = std::min(1.f, s->elapsed / s->duration);
    if (calmed && s->calm == Calm::Early) t = Within(s->elapsed, shown);
    if (calmed && s->calm == Calm::Late) t = Within(s->elapsed - (s->duration - shown), shown);
    if (s->apply) s->apply(EaseOutQuad(t));
  }
  list_.erase(std::remove_if(list_.begin(), list_.end(),
                             [](const std::shared_ptr<TweenState>& s) { return s->killed || s->done; }),
              list_.end());
  // Every tween changes what it animates through its setters, which say what changed and ask for
  // the redraw: a delay, or a move of something hidden, asks for none.
}

void TweenManager::KillFor(GameObject* o) {
  for (auto& s : list_)
    if (s->owner == o) s->killed = true;
}

void TweenManager::KillFor(GameObject* o, const std::string& kind) {
  for (auto& s : list_)
    if (s->owner == o && s->kind == kind) s->killed = true;
}

void TweenManager::FinishFor(GameObject* o, const std::string& kind) {
  // A callback may add tweens: walk a copy.
  auto running = list_;
  for (auto& s : running)
    if (s->owner == o && s->kind == kind && !s->killed && !s->done) Complete(*s);
}

size_t TweenManager::activeCount() const {
  size_t n = 0;
  for (auto& s : list_)
    if (!s->killed && !s->done) ++n;
  return n;
}

size_t TweenManager::livelyCount() const {
  size_t n = 0;
  for (auto& s : list_)
    if (!s->killed && !s->done && !s->ambient) ++n;
  return n;
}

bool TweenManager::Moving(const GameObject* o) const {
  for (auto& s : list_) {
    if (s->killed || s->done || s->kind != "moveY") continue;
    for (const GameObject* g = o; g; g = g->parent())
      if (s->owner == g) return true;
  }
  return false;
}

void TweenManager::Clear() { list_.clear(); }

namespace Anim {
namespace {
TweenHandle Start(GameObject* owner, float duration, const char* kind, std::function<void()> begin,
                  std::function<void(float)> apply, bool textPace = false) {
  auto s = std::make_shared<TweenState>();
  s->textPace = textPace;
  s->owner = owner;
  s->duration = duration;
  s->kind = kind;
  s->begin = std::move(begin);
  s->apply = std::move(apply);
  Scene* sc = owner && owner->scene() ? owner->scene() : Scene::Current();
  if (!sc) return TweenHandle(s);
  return sc->tweens().Add(s);
}
}  // namespace

template <class T> static TweenHandle FadeOf(T* target, float to, float duration, const char* kind) {
  if (!target) return TweenHandle();
  auto from = std::make_shared<float>(target->alpha());
  return Start(
      target->gameObject, duration, kind, [target, from] { *from = target->alpha(); },
      [target, from, to](float k) { target->SetAlpha(*from + (to - *from) * k); });
}

TweenHandle FadeGroup(CanvasGroup* g, float to, float d) { return FadeOf(g, to, d, "fadeGroup"); }
TweenHandle FadeImage(Image* img, float to, float d) { return FadeOf(img, to, d, "fadeImage"); }
TweenHandle FadeText(Text* t, float to, float d) { return FadeOf(t, to, d, "fadeText"); }

// The move is turned into a distance in the object's own anchored units as soon as it is asked
// for: a canvas that changes height later (a window resized, a phone turned) carries the object
// along with its anchor instead of sending it to a height that belonged to the old canvas.
TweenHandle MoveWorldY(GameObject* o, float y, float d) {
  if (!o) return TweenHandle();
  struct Span {
    float from = 0, by = 0;
  };
  auto span = std::make_shared<Span>();
  const Vec2 at = o->anchoredPosition;
  o->SetWorldY(y);
  *span = {at.y, o->anchoredPosition.y - at.y};
  o->SetAnchoredPosition(at);
  return Start(
      o, d, "moveY", [o, span] { span->from = o->anchoredPosition.y; },
      [o, span](float k) {
        o->SetAnchoredPosition({o->anchoredPosition.x, span->from + span->by * k});
      });
}

TweenHandle Scale(GameObject* o, float to, float d) {
  if (!o) return TweenHandle();
  auto from = std::make_shared<Vec3>(o->localScale());
  return Start(
      o, d, "scale", [o, from] { *from = o->localScale(); },
      [o, from, to](float k) {
        o->SetLocalScale({from->x + (to - from->x) * k, from->y + (to - from->y) * k, from->z + (to - from->z) * k});
      });
}

TweenHandle Typewriter(Text* t, const std::string& text, float d) {
  if (!t) return TweenHandle();
  // Instant text is whole in the frame the line starts, not one frame later.
  bool atOnce = Settings::TypewriterScale() <= 0;
  t->SetTyping(!atOnce, atOnce ? "" : text);
  t->SetText(atOnce ? text : "");
  size_t total = VisibleLength(text);
  auto h = Start(
      t->gameObject, d, "typewriter", nullptr,
      [t, text, total](float k) {
        // A keyed line switched to another language while it types goes on in the new one.
        const std::string whole = t->key.empty() || !t->typing() ? text : t->fullText();
        const size_t all = whole == text ? total : VisibleLength(whole);
        size_t n = static_cast<size_t>(k * static_cast<float>(all) + 0.0001f);
        if (k >= 1.f) n = all;
        t->SetText(n >= all ? whole : RichPrefix(whole, n));
        if (k >= 1.f) t->SetTyping(false, "");
      },
      true);
  return h;
}

TweenHandle Delay(float seconds, std::function<void()> fn, GameObject* owner) {
  auto h = Start(owner, seconds, "delay", nullptr, nullptr);
  h.OnComplete(std::move(fn));
  return h;
}
}  // namespace Anim

}  // namespace plat
