// Frame loop, object lookup, removal and pointer handling of the scene.
#include "platform/Scene.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/Audio.h"
#include "platform/Component.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Schema.h"
#include "platform/Time.h"
#include "platform/Tween.h"
#include "platform/UI.h"

namespace plat {
namespace {
Scene* g_current = nullptr;
uint64_t g_version = 1;
}  // namespace

float Time::time() { return g_current ? g_current->time() : 0.f; }
float Time::deltaTime() { return g_current ? g_current->deltaTime() : 0.f; }

Scene::Scene() : root_(std::make_unique<GameObject>("")), tweens_(std::make_unique<TweenManager>()) {
  root_->scene_ = this;
  root_->pivot = {0, 0};
  root_->anchorMin = {0, 0};
  root_->anchorMax = {1, 1};
  root_->sizeDelta = {0, 0};
  if (!g_current) g_current = this;
}

Scene::~Scene() {
  tweens_->Clear();
  for (auto* g : graveyard_) delete g;
  graveyard_.clear();
  root_.reset();
  if (g_current == this) g_current = nullptr;
}

void Scene::SetScreen(Vec2 screen, Insets safe) {
  CanvasFit fit = FitCanvas(screen, safe);
  if (fit == canvas_) return;
  canvas_ = fit;
  Touch();
}

Scene* Scene::Current() { return g_current; }
void Scene::SetCurrent(Scene* s) { g_current = s; }
void Scene::Touch() { ++g_version; }
uint64_t Scene::Version() { return g_version; }

GameObject* Scene::CreateObject(const std::string& name, GameObject* parent) {
  if (!parent) parent = root_.get();
  auto* o = new GameObject(name);
  o->parent_ = parent;
  o->scene_ = this;
  parent->children_.push_back(o);
  Touch();
  return o;
}

GameObject* Scene::Find(const std::string& path) const {
  if (path.empty()) return nullptr;
  return root_->Find(path);
}

static GameObject* FindTagIn(GameObject* o, const std::string& tag) {
  for (auto* c : o->children()) {
    if (c->pendingDestroy()) continue;
    if (c->tag == tag) return c;
    if (auto* f = FindTagIn(c, tag)) return f;
  }
  return nullptr;
}

GameObject* Scene::FindWithTag(const std::string& tag) const { return FindTagIn(root_.get(), tag); }

static void Collect(GameObject* o, std::vector<GameObject*>& out) {
  for (auto* c : o->children()) {
    out.push_back(c);
    Collect(c, out);
  }
}

std::vector<GameObject*> Scene::AllObjects() const {
  std::vector<GameObject*> out;
  Collect(root_.get(), out);
  return out;
}

void Scene::Destroy(GameObject* o) {
  if (!o || o == root_.get() || o->pendingDestroy_) return;
  o->pendingDestroy_ = true;
  toDestroy_.push_back(o);
}

void Scene::KillTweensFor(GameObject* o) {
  tweens_->KillFor(o);
  for (auto* c : o->children()) KillTweensFor(c);
}

void Scene::Detach(GameObject* o) {
  GameObject* p = o->parent_;
  if (!p) return;
  auto& ch = p->children_;
  ch.erase(std::remove(ch.begin(), ch.end(), o), ch.end());
  for (GameObject* g = focus_; g; g = g->parent_)
    if (g == o) focus_ = nullptr;
  if (pressed_ == o) pressed_ = nullptr;
  o->parent_ = nullptr;
  KillTweensFor(o);
  // Components waiting for their creation step never get it.
  std::vector<Component*> comps;
  CollectComponents(o, comps, "");
  for (auto& c : o->components()) comps.push_back(c.get());
  for (auto* c : comps) {
    toAwake_.erase(std::remove(toAwake_.begin(), toAwake_.end(), c), toAwake_.end());
    if (auto* a = dynamic_cast<AudioSource*>(c); a && Audio::Backend()) Audio::Backend()->Forget(*a);
  }
  hovered_.clear();
  for (GameObject* g = pressed_; g; g = g->parent())
    if (g == o) pressed_ = nullptr;
  Touch();
}

void Scene::DestroyImmediate(GameObject* o) {
  if (!o || o == root_.get()) return;
  if (std::find(graveyard_.begin(), graveyard_.end(), o) != graveyard_.end()) return;
  toDestroy_.erase(std::remove(toDestroy_.begin(), toDestroy_.end(), o), toDestroy_.end());
  o->pendingDestroy_ = true;
  Detach(o);
  graveyard_.push_back(o);
}

void Scene::DestroyChildren(GameObject* parent) {
  if (!parent) return;
  for (auto* c : parent->children()) Destroy(c);
}

void Scene::DestroyChildrenImmediate(GameObject* parent) {
  if (!parent) return;
  auto copy = parent->children();
  for (auto* c : copy) DestroyImmediate(c);
}

Prefab* Scene::FindPrefab(const std::string& name) const {
  auto it = prefabs_.find(name);
  return it == prefabs_.end() ? nullptr : it->second.get();
}

void Scene::CollectComponents(GameObject* o, std::vector<Component*>& out, const std::string& type) const {
  for (auto* c : o->children()) {
    for (auto& comp : c->components())
      if (type.empty() || (comp->typeDesc && comp->typeDesc->name == type)) out.push_back(comp.get());
    CollectComponents(c, out, type);
  }
}

std::vector<Component*> Scene::Components(const std::string& typeName) const {
  std::vector<Component*> out;
  CollectComponents(root_.get(), out, typeName);
  return out;
}

void Scene::AwakePending() {
  // Components registered to awake first (the loaders others read on creation) go before the rest.
  auto pending = std::move(toAwake_);
  toAwake_.clear();
  std::stable_partition(pending.begin(), pending.end(),
                        [](Component* c) { return c->typeDesc && c->typeDesc->awakeOrder == AwakeOrder::First; });
  for (auto* c : pending) c->Awake();
}

static void CollectRunnable(GameObject* o, std::vector<Component*>& out) {
  for (auto* c : o->children()) {
    if (!c->activeSelf() || c->pendingDestroy()) continue;
    for (auto& comp : c->components()) out.push_back(comp.get());
    CollectRunnable(c, out);
  }
}

// Still in this scene's tree (not removed during the frame) and active all the way up.
static bool InTreeAndActive(const GameObject* g, const GameObject* root) {
  for (; g; g = g->parent()) {
    if (g == root) return true;
    if (!g->activeSelf()) return false;
  }
  return false;
}

void Scene::Tick(float dt) {
  Scene* prev = g_current;
  g_current = this;
  dt_ = dt;
  time_ += dt;
  ++frames_;
  Input::BeginFrame();
  FocusKeys();

  std::vector<Component*> run;
  CollectRunnable(root_.get(), run);
  // Start steps first, for components that have not started; objects made during
  // these steps start next frame.
  for (auto* c : run) {
    if (!c->started && c->gameObject && !c->gameObject->pendingDestroy()) {
      c->started = true;
      c->Start();
    }
  }
  // The same list serves the frame: objects made by the start steps start next frame, and
  // objects removed at once stay allocated (detached) until the frame ends.
  for (auto* c : run) {
    if (!c->started) continue;
    if (!InTreeAndActive(c->gameObject, root_.get())) continue;
    c->Update();
  }

  tweens_->Advance(dt);
  if (Audio::Backend()) Audio::Backend()->Update();

  // End of frame: removals.
  auto doomed = std::move(toDestroy_);
  toDestroy_.clear();
  for (auto* o : doomed) {
    if (std::find(graveyard_.begin(), graveyard_.end(), o) != graveyard_.end()) continue;
    // A doomed child of a doomed parent goes with its parent.
    bool underDoomed = false;
    for (GameObject* p = o->parent(); p; p = p->parent())
      if (std::find(doomed.begin(), doomed.end(), p) != doomed.end()) underDoomed = true;
    if (underDoomed) continue;
    Detach(o);
    graveyard_.push_back(o);
  }
  for (auto* g : graveyard_) delete g;
  graveyard_.clear();
  Input::EndFrame();
  (void)prev;
}

// ---- layout -------------------------------------------------------------------

static void LayoutTree(GameObject* o) {
  if (!o->activeSelf()) return;
  if (auto* t = o->GetComponent<Text>(); t && t->fitHeight) {
    Vec2 size = o->RectSize();
    float h = EstimateTextHeight(t->fullText(), size.x, t->drawnSize(), t->lineSpacing, t->wrap);
    float spanH = size.y - o->sizeDelta.y;
    o->SetSizeDelta({o->sizeDelta.x, h - spanH});
  }
  // Children first, so containers measure laid-out rows.
  for (auto* c : o->children()) LayoutTree(c);
  if (auto* lg = o->GetComponent<LayoutGroup>()) lg->Arrange();
}

// Layout is redone only after something changed; a pass that moves things runs once more
// so containers that follow their content settle.
void Scene::UpdateLayout() {
  for (int pass = 0; pass < 3 && layoutVersion_ != g_version; ++pass) {
    uint64_t before = g_version;
    LayoutTree(root_.get());
    if (g_version == before) layoutVersion_ = g_version;
  }
}

// ---- input --------------------------------------------------------------------

// A label whose typewriter runs: a tap on it writes the rest at once.
static bool IsTyping(const GameObject* o) {
  auto* t = o->GetComponent<Text>();
  return t && t->typing();
}

bool Scene::HasTapHandler(const GameObject* o) {
  if (!o->onTap.empty() || IsTyping(o)) return true;
  for (auto& c : o->components())
    if (c->TakesTap()) return true;
  return false;
}

static bool IsGraphicObject(const GameObject* o) {
  for (auto& c : o->components())
    if (c->IsGraphic()) return true;
  return false;
}

static void HitWalk(GameObject* o, Vec2 p, GameObject*& best) {
  for (auto* c : o->children()) {
    if (!c->activeSelf() || c->pendingDestroy()) continue;
    Vec3 s = c->localScale();
    if (s.x == 0 || s.y == 0) continue;
    if (auto* g = c->GetComponent<CanvasGroup>(); g && !g->blocksRaycasts) continue;
    if ((IsGraphicObject(c) || IsTyping(c)) && c->WorldRect().Contains(p)) best = c;
    HitWalk(c, p, best);
  }
}

static bool Interactable(const GameObject* o) {
  for (const GameObject* g = o; g; g = g->parent())
    if (auto* cg = g->GetComponent<CanvasGroup>(); cg && !cg->interactable) return false;
  return true;
}

float Scene::GraphicAlpha(const GameObject* o) {
  uint8_t r, g, b, a = 255;
  if (auto* i = o->GetComponent<Image>()) return ParseColor(i->color, r, g, b, a) ? i->alpha() * a / 255.f : i->alpha();
  if (auto* t = o->GetComponent<Text>()) return ParseColor(t->color, r, g, b, a) ? t->alpha() * a / 255.f : t->alpha();
  return 1.f;
}

float Scene::SeenAlpha(const GameObject* o) {
  float alpha = GraphicAlpha(o);
  for (const GameObject* g = o; g; g = g->parent())
    if (auto* cg = g->GetComponent<CanvasGroup>()) alpha *= cg->alpha();
  return alpha;
}

Scene::Hit Scene::HitTest(Vec2 p) {
  UpdateLayout();
  Hit h;
  HitWalk(root_.get(), p, h.graphic);
  for (GameObject* g = h.graphic; g && g != root_.get(); g = g->parent()) {
    if (HasTapHandler(g)) {
      if (!Interactable(g)) break;
      if (SeenAlpha(g) < kVisibleAlpha)
        h.unseen = g;
      else
        h.control = g;
      break;
    }
  }
  return h;
}

bool Scene::TakesInput(GameObject* o) {
  if (!o || o->IsHidden() || !HasTapHandler(o)) return false;
  for (const GameObject* g = o; g; g = g->parent())
    if (auto* cg = g->GetComponent<CanvasGroup>(); cg && !cg->blocksRaycasts) return false;
  UpdateLayout();
  Rect r = o->WorldRect();
  if (r.w <= 0 || r.h <= 0) return false;
  Hit h = HitTest(r.Center());
  return h.control == o;
}

bool Scene::TapObject(GameObject* target, std::string* why) {
  auto fail = [&](const std::string& w) {
    if (why) *why = w;
    return false;
  };
  if (!target) return fail("no such object");
  if (target->IsHidden()) return fail("hidden: " + PathOf(target));
  if (!HasTapHandler(target)) return fail("does not take taps: " + PathOf(target));
  for (const GameObject* g = target; g; g = g->parent())
    if (auto* cg = g->GetComponent<CanvasGroup>(); cg && !cg->blocksRaycasts)
      return fail("does not take input: " + PathOf(target));
  UpdateLayout();
  Rect r = target->WorldRect();
  if (r.w <= 0 || r.h <= 0) return fail("has no area: " + PathOf(target));
  Hit h = HitTest(r.Center());
  if (h.control != target) {
    if (h.unseen == target) return fail("not visible yet: " + PathOf(target));
    if (h.graphic) return fail("input blocked by " + PathOf(h.graphic));
    return fail("not reachable: " + PathOf(target));
  }
  DispatchTap(target);
  return true;
}

void Scene::DispatchTap(GameObject* control) {
  // The tap finishes the line and goes no further: nothing under the text acts on it.
  if (IsTyping(control)) {
    tweens_->FinishFor(control, "typewriter");
    return;
  }
  Scene* prev = g_current;
  g_current = this;
  // Bindings from the scene file first, then components that take taps themselves.
  auto bindings = control->onTap;
  for (auto& b : bindings) {
    GameObject* tgt = b.target ? b.target : control;
    Component* comp = tgt->GetComponentByType(b.component);
    if (!comp || !comp->typeDesc) {
      Log("tap: no component " + b.component + " on " + PathOf(tgt));
      continue;
    }
    json args = json::parse(b.argsJson.empty() ? "[]" : b.argsJson);
    const MethodDesc* m = comp->typeDesc->FindMethod(b.method, args.size());
    if (!m) continue;
    try {
      m->invoke(comp, args);
    } catch (const std::exception& e) { Log(std::string("tap: ") + b.component + "." + b.method + ": " + e.what()); }
  }
  std::vector<Component*> comps;
  for (auto& c : control->components())
    if (c->TakesTap()) comps.push_back(c.get());
  for (auto* c : comps) c->OnTap();
  g_current = prev;
}

GameObject* Scene::Pointer(PointerPhase phase, Vec2 p, bool touch) {
  GameObject* tapped = nullptr;
  Hit h;
  if (phase != PointerPhase::Cancel) h = HitTest(p);
  if (!touch && phase != PointerPhase::Cancel) {
    std::vector<GameObject*> now;
    for (GameObject* g = h.graphic; g && g != root_.get(); g = g->parent()) now.push_back(g);
    Hover(now);
  }
  switch (phase) {
    case PointerPhase::Down:
      pressed_ = h.control;
      focus_ = nullptr;
      break;
    case PointerPhase::Move: break;
    case PointerPhase::Up:
      if (pressed_ && h.control == pressed_) tapped = pressed_;
      pressed_ = nullptr;
      if (tapped) {
        DispatchTap(tapped);
        // The tap may have changed the screen under a still mouse: what it rests on now is hovered.
        if (!touch) Pointer(PointerPhase::Move, p, false);
      }
      break;
    case PointerPhase::Cancel:
      pressed_ = nullptr;
      if (!touch) Hover({});
      break;
  }
  return tapped;
}

GameObject* Scene::TapAt(Vec2 p) {
  Pointer(PointerPhase::Down, p, true);
  return Pointer(PointerPhase::Up, p, true);
}

void Scene::Hover(const std::vector<GameObject*>& now) {
  auto before = hovered_;
  hovered_ = now;
  for (auto* old : before)
    if (std::find(now.begin(), now.end(), old) == now.end())
      for (auto& c : old->components()) c->OnPointerExit();
  for (auto* n : now)
    if (std::find(before.begin(), before.end(), n) == before.end())
      for (auto& c : n->components()) c->OnPointerEnter();
}

}  // namespace plat

// ---- keyboard focus -------------------------------------------------------------

namespace plat {

std::vector<GameObject*> Scene::FocusOrder() {
  struct Item {
    GameObject* o;
    Rect r;  // y up: the top edge is r.y + r.h
  };
  std::vector<Item> items;
  for (auto* o : AllObjects())
    // A typing line takes a tap for as long as it types; it is no control to stop at.
    if (!o->pendingDestroy() && !IsTyping(o) && HasTapHandler(o) && TakesInput(o)) items.push_back({o, o->WorldRect()});
  auto top = [](const Item& i) { return i.r.y + i.r.h; };
  std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) { return top(a) > top(b); });
  // A row: the controls whose middle lies within the height of the row's highest one.
  std::vector<GameObject*> out;
  for (size_t k = 0; k < items.size();) {
    const Rect& first = items[k].r;
    size_t end = k + 1;
    while (end < items.size() && items[end].r.Center().y >= first.y) ++end;
    std::stable_sort(items.begin() + k, items.begin() + end,
                     [](const Item& a, const Item& b) { return a.r.x < b.r.x; });
    for (; k < end; ++k) out.push_back(items[k].o);
  }
  return out;
}

GameObject* Scene::Focused() {
  if (focus_ && (focus_->pendingDestroy() || !TakesInput(focus_))) return nullptr;
  return focus_;
}

GameObject* Scene::MoveFocus(int step) {
  auto order = FocusOrder();
  auto at = std::find(order.begin(), order.end(), Focused());
  if (order.empty()) {
    focus_ = nullptr;
  } else if (at == order.end()) {
    focus_ = step > 0 ? order.front() : order.back();
  } else {
    auto n = static_cast<long>(order.size());
    focus_ = order[static_cast<size_t>(((at - order.begin()) + step % n + n) % n)];
  }
  Touch();
  return focus_;
}

bool Scene::PressFocused() {
  GameObject* f = Focused();
  if (!f) return false;
  DispatchTap(f);
  return true;
}

void Scene::FocusKeys() {
  if (Input::GetKeyDown("Tab") || Input::GetKeyDown("Down") || Input::GetKeyDown("Right")) MoveFocus(1);
  if (Input::GetKeyDown("Shift+Tab") || Input::GetKeyDown("Up") || Input::GetKeyDown("Left")) MoveFocus(-1);
  if (Input::GetKeyDown("Enter") || Input::GetKeyDown("Space")) PressFocused();
}

}  // namespace plat
