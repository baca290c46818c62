// Frame loop, object lookup, removal and pointer handling of the scene.
#include "platform/Scene.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/Audio.h"
#include "platform/Component.h"
#include "platform/Input.h"
#include "platform/Locale.h"
#include "platform/Log.h"
#include "platform/SceneLoader.h"
#include "platform/Schema.h"
#include "platform/Time.h"
#include "platform/Tween.h"
#include "platform/UI.h"

namespace plat {
namespace {
Scene* g_current = nullptr;
uint64_t g_version = 1;
uint64_t g_shape = 1;
uint64_t g_layout = 1;
}  // namespace

float Time::time() { return g_current ? g_current->time() : 0.f; }
float Time::deltaTime() { return g_current ? g_current->deltaTime() : 0.f; }

Scene::Scene() : root_(std::make_unique<GameObject>("")), tweens_(std::make_unique<TweenManager>()) {
  root_->scene_ = this;
  root_->pivot = {0, 0};
  root_->anchorMin = {0, 0};
  root_->anchorMax = {1, 1};
  root_->sizeDelta = {0, 0};
  // Whatever is built in the scene from now on sets its keyed texts in the language of the moment
  // it is built: only a switch of language after this leaves any of them to set again.
  localeGeneration_ = Locale::Generation();
  if (!g_current) g_current = this;
}

Scene::~Scene() {
  if (paused_) Audio::SetPaused(false);  // the next scene starts with the sound going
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
void Scene::Touch() {
  ++g_version;
  ++g_shape;
  ++g_layout;
}
uint64_t Scene::Version() { return g_version; }
void Scene::TouchPlace() {
  ++g_version;
  ++g_shape;
}
void Scene::TouchLook() { ++g_version; }
uint64_t Scene::ShapeVersion() { return g_shape; }

GameObject* Scene::CreateObject(const std::string& name, GameObject* parent) {
  if (!parent) parent = root_.get();
  auto* o = new GameObject(name);
  o->parent_ = parent;
  o->scene_ = this;
  parent->children_.push_back(o);
  Touch();
  Restructure();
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

// Whether a comes before b in tree order (an object before everything under it).
static bool TreeBefore(const GameObject* a, const GameObject* b) {
  auto path = [](const GameObject* o) {
    std::vector<size_t> out;
    for (; o->parent(); o = o->parent()) {
      const auto& ch = o->parent()->children();
      out.push_back(static_cast<size_t>(std::find(ch.begin(), ch.end(), o) - ch.begin()));
    }
    std::reverse(out.begin(), out.end());
    return out;
  };
  return path(a) < path(b);
}

// On its way out, or under an object that is: a walk of the tree passes it over.
static bool PassedOver(const GameObject* o) {
  for (; o; o = o->parent())
    if (o->pendingDestroy()) return true;
  return false;
}

GameObject* Scene::FindWithTag(const std::string& tag) const {
  // What the tagged objects say serves while the structure stands: nothing came, went or turned on or
  // off. A tag none of them carries (one given by code) is looked for in the whole tree each time.
  if (tagsStructure_ != structure_) {
    tags_.clear();
    for (GameObject* g : tagged_) {
      if (g->tag.empty() || PassedOver(g)) continue;
      auto [it, fresh] = tags_.emplace(g->tag, g);
      if (!fresh && TreeBefore(g, it->second)) it->second = g;
    }
    tagsStructure_ = structure_;
  }
  if (auto it = tags_.find(tag); it != tags_.end() && it->second->tag == tag) return it->second;
  GameObject* found = FindTagIn(root_.get(), tag);
  if (found) tags_[tag] = found;
  return found;
}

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
  Touch();  // on its way out it no longer counts in paths, taps or the driver's screen
  Restructure();
}

void Scene::KillTweensFor(GameObject* o) {
  tweens_->KillFor(o);
  for (auto* c : o->children()) KillTweensFor(c);
}

void Scene::Detach(GameObject* o) {
  GameObject* p = o->parent_;
  if (!p) return;
  tagged_.erase(std::remove_if(tagged_.begin(), tagged_.end(),
                               [o](const GameObject* g) {
                                 for (; g; g = g->parent())
                                   if (g == o) return true;
                                 return false;
                               }),
                tagged_.end());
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
  Unindex(comps);
  Restructure();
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
  if (typeName.empty()) {
    CollectComponents(root_.get(), out, typeName);
    return out;
  }
  int found = 0;
  for (const Bucket& b : buckets_)
    if (b.desc && b.desc->name == typeName && !b.items.empty()) {
      const auto& items = Sorted(b);
      out.insert(out.end(), items.begin(), items.end());
      ++found;
    }
  if (found > 1) SortInTreeOrder(out);
  return out;
}

// ---- the index of components by type ----------------------------------------

namespace {

// Where a component stands in tree order: the child index of each object from the root down (one
// up, so that an object's own components, marked by the 0, come before its children's), then the
// component's place on its object.
void TreeKey(const Component* c, std::vector<uint32_t>& key) {
  key.clear();
  const GameObject* o = c->gameObject;
  const auto& comps = o->components();
  uint32_t own = 0;
  while (own < comps.size() && comps[own].get() != c) ++own;
  key.push_back(own);
  key.push_back(0);
  for (const GameObject* g = o; g->parent(); g = g->parent()) {
    const auto& ch = g->parent()->children();
    key.push_back(static_cast<uint32_t>(std::find(ch.begin(), ch.end(), g) - ch.begin()) + 1);
  }
  std::reverse(key.begin(), key.end());
}

}  // namespace

void Scene::SortInTreeOrder(std::vector<Component*>& list) {
  std::vector<std::pair<std::vector<uint32_t>, Component*>> keyed(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    TreeKey(list[i], keyed[i].first);
    keyed[i].second = list[i];
  }
  std::sort(keyed.begin(), keyed.end());
  for (size_t i = 0; i < list.size(); ++i) list[i] = keyed[i].second;
}

void Scene::Index(Component* c) {
  std::pair<std::type_index, const TypeDesc*> key{typeid(*c), c->typeDesc};
  auto it = bucketOf_.find(key);
  if (it == bucketOf_.end()) {
    it = bucketOf_.emplace(key, buckets_.size()).first;
    buckets_.push_back(Bucket{key.first, key.second, {}, true});
  }
  Bucket& b = buckets_[it->second];
  if (!b.items.empty()) b.sorted = false;
  b.items.push_back(c);
  Restructure();
}

void Scene::Unindex(const std::vector<Component*>& gone) {
  for (Component* c : gone) {
    auto it = bucketOf_.find({typeid(*c), c->typeDesc});
    if (it == bucketOf_.end()) continue;
    auto& items = buckets_[it->second].items;
    auto at = std::find(items.begin(), items.end(), c);
    if (at != items.end()) items.erase(at);
  }
}

const std::vector<Component*>& Scene::Sorted(const Bucket& b) const {
  if (!b.sorted) {
    SortInTreeOrder(b.items);
    b.sorted = true;
  }
  return b.items;
}

const std::vector<size_t>& Scene::BucketsFor(std::type_index want, bool (*is)(const Component*)) const {
  Matches& m = matches_[want];
  if (m.known.size() < buckets_.size()) m.known.resize(buckets_.size(), -1);
  for (size_t b = 0; b < buckets_.size(); ++b) {
    // A bucket's type is told from one of its members; an empty one is asked again later.
    if (m.known[b] >= 0 || buckets_[b].items.empty()) continue;
    m.known[b] = is(buckets_[b].items.front()) ? 1 : 0;
    if (m.known[b]) m.yes.push_back(b);
  }
  return m.yes;
}

Component* Scene::FirstIndexed(std::type_index want, bool (*is)(const Component*)) const {
  Component* first = nullptr;
  std::vector<uint32_t> firstKey, key;
  for (size_t b : BucketsFor(want, is)) {
    if (buckets_[b].items.empty()) continue;
    Component* c = Sorted(buckets_[b]).front();
    if (!first) {
      first = c;
      continue;
    }
    if (firstKey.empty()) TreeKey(first, firstKey);
    TreeKey(c, key);
    if (key < firstKey) {
      first = c;
      firstKey.swap(key);
    }
  }
  return first;
}

void Scene::ForEachIndexed(std::type_index want, bool (*is)(const Component*),
                           const std::function<void(Component*)>& fn) const {
  const std::vector<size_t>& yes = BucketsFor(want, is);
  const Bucket* only = nullptr;
  int filled = 0;
  for (size_t b : yes)
    if (!buckets_[b].items.empty()) {
      only = &buckets_[b];
      ++filled;
    }
  if (filled == 1) {
    for (Component* c : Sorted(*only)) fn(c);
    return;
  }
  std::vector<Component*> all;
  for (size_t b : yes) all.insert(all.end(), buckets_[b].items.begin(), buckets_[b].items.end());
  SortInTreeOrder(all);
  for (Component* c : all) fn(c);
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

void Scene::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  Audio::SetPaused(paused);
  Touch();
}

void Scene::Relocalize() {
  if (localeGeneration_ == Locale::Generation()) return;
  localeGeneration_ = Locale::Generation();
  bool changed = false;
  for (GameObject* o : AllObjects())
    for (const KeyedValue& k : o->keyed) {
      nlohmann::json value = Localized(nlohmann::json::parse(k.valueJson));
      if (!k.field) {
        changed |= o->describe != value.get<std::string>();
        o->describe = value.get<std::string>();
      } else if (k.field->set && k.field->get) {
        changed |= k.field->get(k.component) != value;
        k.field->set(k.component, value, FieldContext{this, o, nullptr});
      }
    }
  if (changed) Touch();
}

void Scene::Tick(float dt) {
  Scene* prev = g_current;
  g_current = this;
  Relocalize();
  if (paused_) dt = 0;
  dt_ = dt;
  time_ += dt;
  ++frames_;
  Input::BeginFrame();
  FocusKeys();

  // The list of the last frame serves again while nothing has changed what runs; a frame run from
  // inside a frame collects its own.
  std::vector<Component*> nested;
  const bool outer = !ticking_;
  std::vector<Component*>& run = outer ? run_ : nested;
  if (!outer || runStructure_ != structure_) {
    run.clear();
    CollectRunnable(root_.get(), run);
    if (outer) runStructure_ = structure_;
  }
  const uint64_t collected = structure_;
  struct Ticking {
    bool& flag;
    bool was;
    ~Ticking() { flag = was; }
  } ticking{ticking_, ticking_};
  ticking_ = true;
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
    if (!c->started || !c->updates) continue;
    // While the structure is as collected, everything collected is still in the tree and active.
    if (structure_ != collected && !InTreeAndActive(c->gameObject, root_.get())) continue;
    c->Update();
  }
  // What has started and has no Update of its own needs nothing from the frames that follow: the
  // kept list drops it (it is collected again with the rest after a change of structure).
  if (outer && structure_ == collected)
    run.erase(std::remove_if(run.begin(), run.end(), [](const Component* c) { return c->started && !c->updates; }),
              run.end());

  if (!paused_) {
    tweens_->Advance(dt);
    Audio::Advance(dt);
  }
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

// Layout is redone only after something it reads changed: a size, a text, what is shown, the
// canvas (a move, a scale or an alpha does not); a pass that resizes things runs once more so
// containers that follow their content settle.
void Scene::UpdateLayout() {
  Relocalize();
  for (int pass = 0; pass < 3 && laidOut_ != g_layout; ++pass) {
    uint64_t before = g_layout;
    if (layoutStructure_ != structure_) {
      layoutSteps_.clear();
      auto collect = [this](auto& self, GameObject* o) -> void {
        if (!o->activeSelf()) return;
        if (auto* t = o->GetComponent<Text>()) layoutSteps_.push_back({o, t, nullptr});
        // Children first, so containers measure laid-out rows.
        for (auto* c : o->children()) self(self, c);
        if (auto* lg = o->GetComponent<LayoutGroup>()) layoutSteps_.push_back({o, nullptr, lg});
      };
      collect(collect, root_.get());
      layoutStructure_ = structure_;
    }
    for (const LayoutStep& step : layoutSteps_) {
      if (step.group) {
        step.group->Arrange();
        continue;
      }
      if (!step.text->fitHeight) continue;
      GameObject* o = step.object;
      Vec2 size = o->RectSize();
      float h = EstimateTextHeight(step.text->fullText(), size.x, step.text->drawnSize(), step.text->drawnLineSpacing(),
                                   step.text->wrap);
      float spanH = size.y - o->sizeDelta.y;
      o->SetSizeDelta({o->sizeDelta.x, h - spanH});
    }
    if (g_layout == before) laidOut_ = g_layout;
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

// The objects the pointer can reach, in the order HitWalk visits them (shown, and under no group
// that lets the pointer through), with their rects: the graphics among them, and the controls
// when asked for. The walk carries each parent's size and world position down; every value is
// worked out as GameObject's own functions work it out, so the rects are those WorldRect gives.
namespace {
struct Placed {
  Vec2 size;
  Vec3 world;
  bool unscaled;  // every scale from here up is one, so every product of them is one
};
Vec2 ScaleUp(const GameObject* o, bool zeroAsOne) {
  Vec2 s{1, 1};
  for (; o; o = o->parent()) {
    Vec3 k = o->localScale();
    if (!zeroAsOne || k.x != 0) s.x *= k.x;
    if (!zeroAsOne || k.y != 0) s.y *= k.y;
  }
  return s;
}
using Placements = std::vector<std::pair<GameObject*, Rect>>;
void GraphicsWalk(GameObject* o, const Placed& at, Placements& out, Placements* controls) {
  for (auto* c : o->children()) {
    if (!c->activeSelf() || c->pendingDestroy()) continue;
    Vec3 s = c->localScale();
    if (s.x == 0 || s.y == 0) continue;
    if (auto* g = c->GetComponent<CanvasGroup>(); g && !g->blocksRaycasts) continue;
    // RectSize, localPosition and worldPosition with the parent's values at hand.
    const Vec2 ps = at.size;
    Placed me;
    me.size = {(c->anchorMax.x - c->anchorMin.x) * ps.x + c->sizeDelta.x,
               (c->anchorMax.y - c->anchorMin.y) * ps.y + c->sizeDelta.y};
    Vec2 pmin{-o->pivot.x * ps.x, -o->pivot.y * ps.y};
    Vec2 amin{pmin.x + c->anchorMin.x * ps.x, pmin.y + c->anchorMin.y * ps.y};
    Vec2 amax{pmin.x + c->anchorMax.x * ps.x, pmin.y + c->anchorMax.y * ps.y};
    Vec2 ref{amin.x + (amax.x - amin.x) * c->pivot.x, amin.y + (amax.y - amin.y) * c->pivot.y};
    Vec3 lp{ref.x + c->anchoredPosition.x, ref.y + c->anchoredPosition.y, c->z};
    // No zero scale lies on the walk, and a product of ones is one in any order.
    me.unscaled = at.unscaled && s.x == 1 && s.y == 1;
    Vec2 psc = at.unscaled ? Vec2{1, 1} : ScaleUp(o, true);
    me.world = {at.world.x + lp.x * psc.x, at.world.y + lp.y * psc.y, at.world.z + lp.z};
    const bool graphic = IsGraphicObject(c) || IsTyping(c), control = controls && Scene::HasTapHandler(c);
    if (graphic || control) {
      Vec2 ws = me.unscaled ? Vec2{1, 1} : ScaleUp(c, false);
      float w = me.size.x * ws.x, h = me.size.y * ws.y;
      Rect r{me.world.x - c->pivot.x * w, me.world.y - c->pivot.y * h, w, h};
      if (graphic) out.emplace_back(c, r);
      if (control) controls->emplace_back(c, r);
    }
    GraphicsWalk(c, me, out, controls);
  }
}
Placed RootPlaced(const GameObject* root) {
  return Placed{root->RectSize(), {0, 0, 0}, root->localScale().x == 1 && root->localScale().y == 1};
}
}  // namespace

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
  ResolveHit(h);
  return h;
}

void Scene::ResolveHit(Hit& h) const {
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
}

// TakesInput for every control at once: the graphics are gathered in one walk, and each control's
// hit is the last of them over its middle, as HitTest finds it.
const std::vector<GameObject*>& Scene::Reachable() {
  UpdateLayout();
  const uint64_t version = g_version, shape = g_shape;
  if (reachVersion_ == version) return reach_;
  if (uncoveredShape_ != shape) FindUncovered();
  // Kept only when reading changed nothing.
  uncoveredShape_ = g_shape == shape ? shape : 0;
  reach_.clear();
  for (GameObject* o : uncovered_)
    if (SeenAlpha(o) >= kVisibleAlpha) reach_.push_back(o);
  reachVersion_ = g_version == version ? version : 0;
  return reach_;
}

// ResolveHit without its alpha test: the first control at or above the graphic hit, interactable.
// A control the walk does not reach is hidden, on its way out or under a group that lets the
// pointer through: TakesInput refuses each of those, and no hit can land on one.
void Scene::FindUncovered() {
  uncovered_.clear();
  graphics_.clear();
  controls_.clear();
  GraphicsWalk(root_.get(), RootPlaced(root_.get()), graphics_, &controls_);
  for (const auto& [o, r] : controls_) {
    if (r.w <= 0 || r.h <= 0) continue;
    Vec2 mid = r.Center();
    GameObject* graphic = nullptr;
    for (auto it = graphics_.rbegin(); it != graphics_.rend(); ++it)
      if (it->second.Contains(mid)) {
        graphic = it->first;
        break;
      }
    GameObject* first = graphic;
    while (first && first != root_.get() && !HasTapHandler(first)) first = first->parent();
    if (first == o && Interactable(o)) uncovered_.push_back(o);
  }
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
  // A control Reachable found since the last change takes the tap: its hit test was made then.
  if (reachVersion_ == g_version && std::find(reach_.begin(), reach_.end(), target) != reach_.end()) {
    DispatchTap(target);
    return true;
  }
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
  // A typing line takes a tap for as long as it types; it is no control to stop at.
  for (auto* o : Reachable())
    if (!IsTyping(o)) items.push_back({o, o->WorldRect()});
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
