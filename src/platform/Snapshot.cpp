// Object snapshots and the registry of state sections.
#include "platform/Snapshot.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Scene.h"
#include "platform/Schema.h"
#include "platform/Tween.h"
#include "platform/UI.h"

namespace plat {
namespace {
// Turns scene objects and registered sections into JSON. StateSection constructors append a key
// and a function to the one list returned here, and BuildState later runs those functions against
// the scene it is given. The list is a local static, built on first use, so a section in another
// source file can register before this file's statics exist. Snapshot works apart from the list,
// walking an object tree and taking each rectangle from CanvasRect.
std::vector<std::pair<std::string, std::function<json(Scene&)>>>& Sections() {
  static std::vector<std::pair<std::string, std::function<json(Scene&)>>> v;
  return v;
}
}  // namespace

json Snapshot(Scene& scene, GameObject* o, int depth) {
  if (!o) return nullptr;
  json j;
  j["path"] = PathOf(o);
  j["active"] = o->activeSelf();
  j["scale"] = o->localScale().x;
  // The first component found decides: a CanvasGroup's alpha hides that of a Text or Image on the
  // same object.
  if (auto* g = o->GetComponent<CanvasGroup>())
    j["alpha"] = g->alpha();
  else if (auto* t = o->GetComponent<Text>())
    j["alpha"] = t->alpha();
  else if (auto* i = o->GetComponent<Image>())
    j["alpha"] = i->alpha();
  else
    j["alpha"] = nullptr;
  if (auto* t = o->GetComponent<Text>())
    j["text"] = t->text();
  else
    j["text"] = nullptr;
  if (auto* i = o->GetComponent<Image>(); i && !i->sprite().empty())
    j["image"] = i->sprite();
  else
    j["image"] = nullptr;
  j["takesInput"] = scene.TakesInput(o);
  j["rect"] = CanvasRect(scene, o);
  json kids = json::array();
  // Depth counts this object too: 3 gives it, its children and grandchildren, whose own "children"
  // stay empty arrays.
  if (depth > 1)
    for (auto* c : o->children())
      if (!c->pendingDestroy()) kids.push_back(Snapshot(scene, c, depth - 1));
  j["children"] = kids;
  return j;
}

json CanvasRect(Scene& scene, const GameObject* o) {
  scene.UpdateLayout();
  Rect r = o->WorldRect();
  // World y grows upward from the bottom: on a canvas 1000 high, y 100 and h 50 give a top of 850.
  float top = scene.canvasSize().y - (r.y + r.h);
  auto tidy = [](float v) { return std::round(v * 100.0) / 100.0; };
  return json::array({tidy(r.x), tidy(top), tidy(r.w), tidy(r.h)});
}

// The canvas the layouts are placed in (design units).
static StateSection canvasSection("canvas", [](Scene& scene) {
  Vec2 size = scene.canvasSize();
  return json{{"width", size.x}, {"height", size.y}};
});

static StateSection focusSection("focus", [](Scene& scene) {
  GameObject* f = scene.Focused();
  return f ? json(PathOf(f)) : json(nullptr);
});

// Whether time stands still because the player is away (the driver's `focus`).
static StateSection pausedSection("paused", [](Scene& scene) { return json(scene.paused()); });
// The animations running and how many of them are slow decoration (TweenHandle::Ambient).
static StateSection animationsSection("animations", [](Scene& scene) {
  const size_t running = scene.tweens().activeCount();
  // Lively tweens are a subset of the running ones, so this unsigned subtraction cannot wrap: 5
  // running, 3 lively, 2 decoration.
  return json{{"running", running}, {"decoration", running - scene.tweens().livelyCount()}};
});

StateSection::StateSection(const std::string& key, std::function<json(Scene&)> fn) {
  Sections().emplace_back(key, std::move(fn));
}

json BuildState(Scene& scene) {
  json s = json::object();
  // With a key registered twice, both functions run and the later result stands.
  for (auto& [k, fn] : Sections()) s[k] = fn(scene);
  return s;
}

json BuildState(Scene& scene, const std::vector<std::string>& only) {
  json s = json::object();
  // A name in `only` that matches no section is passed over silently.
  for (auto& [k, fn] : Sections())
    if (std::find(only.begin(), only.end(), k) != only.end()) s[k] = fn(scene);
  return s;
}

std::vector<std::string> StateSectionNames() {
  std::vector<std::string> names;
  for (auto& [k, fn] : Sections()) names.push_back(k);
  return names;
}

}  // namespace plat
