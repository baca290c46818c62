// The animation facility: a list of running tweens advanced once per frame.
#include "platform/Tween.h"

#include <algorithm>

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/UI.h"

namespace plat {

float EaseOutQuad(float t) { return 1.f - (1.f - t) * (1.f - t); }

TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
  if (s_) s_->onComplete = std::move(fn);
  return *this;
}
void TweenHandle::Kill() {
  if (s_) s_->killed = true;
}
bool TweenHandle::active() const { return s_ && !s_->killed && !s_->done; }

TweenHandle TweenManager::Add(std::shared_ptr<TweenState> s) {
  list_.push_back(s);
  Scene::Touch();
  return TweenHandle(std::move(s));
}

void TweenManager::Advance(float dt) {
  // Tweens added by completion callbacks start advancing next frame.
  size_t n = list_.size();
  for (size_t i = 0; i < n && i < list_.size(); ++i) {
    auto s = list_[i];
    if (s->killed || s->done) continue;
    if (!s->started) {
      s->started = true;
      if (s->begin) s->begin();
    }
    s->elapsed += dt;
    // Frame steps do not add up exactly in floats; a hair short of the end is the end.
    float t = s->duration <= 0 || s->elapsed + 1e-4f >= s->duration ? 1.f : std::min(1.f, s->elapsed / s->duration);
    if (s->apply) s->apply(EaseOutQuad(t));
    if (t >= 1.f) {
      s->done = true;
      if (s->onComplete) {
        auto fn = std::move(s->onComplete);
        s->onComplete = nullptr;
        fn();
      }
    }
  }
  list_.erase(std::remove_if(list_.begin(), list_.end(),
                             [](const std::shared_ptr<TweenState>& s) { return s->killed || s->done; }),
              list_.end());
  if (!list_.empty()) Scene::Touch();
}

void TweenManager::KillFor(GameObject* o) {
  for (auto& s : list_)
    if (s->owner == o) s->killed = true;
}

void TweenManager::KillFor(GameObject* o, const std::string& kind) {
  for (auto& s : list_)
    if (s->owner == o && s->kind == kind) s->killed = true;
}

size_t TweenManager::activeCount() const {
  size_t n = 0;
  for (auto& s : list_)
    if (!s->killed && !s->done) ++n;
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
                  std::function<void(float)> apply) {
  auto s = std::make_shared<TweenState>();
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
  t->SetTyping(true, text);
  t->SetText("");
  size_t total = VisibleLength(text);
  auto h = Start(t->gameObject, d, "typewriter", nullptr, [t, text, total](float k) {
    size_t n = static_cast<size_t>(k * static_cast<float>(total) + 0.0001f);
    if (k >= 1.f) n = total;
    t->SetText(n >= total ? text : RichPrefix(text, n));
    if (k >= 1.f) t->SetTyping(false, "");
  });
  return h;
}

TweenHandle Delay(float seconds, std::function<void()> fn, GameObject* owner) {
  auto h = Start(owner, seconds, "delay", nullptr, nullptr);
  h.OnComplete(std::move(fn));
  return h;
}
}  // namespace Anim

}  // namespace plat
