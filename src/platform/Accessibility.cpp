// Control names, covered layers and the open dialog, as a screen reader is told about them.
#include "platform/Accessibility.h"

#include <vector>

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Schema.h"
#include "platform/Snapshot.h"
#include "platform/UI.h"

namespace plat {
namespace {

bool HiddenSelf(const GameObject* o) {
  Vec3 s = o->localScale();
  return !o->activeSelf() || o->pendingDestroy() || s.x == 0 || s.y == 0;
}

bool Transparent(const GameObject* o) {
  auto* g = o->GetComponent<CanvasGroup>();
  return g && g->alpha() <= 0;
}

// A label's words on one line: tags removed, line breaks as spaces, no space at either end.
std::string Spoken(const std::string& rich) {
  std::string s = StripRichText(rich), out;
  for (char c : s) out += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
  size_t a = out.find_first_not_of(' '), b = out.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : out.substr(a, b - a + 1);
}

void Join(std::string& to, const std::string& part) {
  if (part.empty()) return;
  if (!to.empty()) to += ' ';
  to += part;
}

// A control of its own: it takes taps for what it does, not only because its label is still typing.
bool IsControl(const GameObject* o) {
  auto* t = o->GetComponent<Text>();
  if (t && t->typing() && o->onTap.empty()) {
    for (auto& c : o->components())
      if (c->TakesTap()) return true;
    return false;
  }
  return Scene::HasTapHandler(o);
}

void NameParts(const GameObject* o, const GameObject* control, std::string& labels, std::string& pictures) {
  if (HiddenSelf(o) || Transparent(o)) return;
  if (o != control && IsControl(o)) return;  // its words belong to its own name
  if (auto* t = o->GetComponent<Text>()) Join(labels, Spoken(t->fullText()));
  if (o != control && !o->describe.empty()) Join(pictures, o->describe);
  for (auto* c : o->children()) NameParts(c, control, labels, pictures);
}

bool CatchesPointer(const GameObject* o) {
  for (auto& c : o->components())
    if (c->IsGraphic()) return true;
  return false;
}

// The last object in drawing order whose own graphic catches the pointer over the whole canvas,
// walked as the hit test walks (hidden objects and groups that let the pointer through are skipped).
void FindCover(GameObject* o, const Rect& canvas, GameObject*& cover) {
  for (auto* c : o->children()) {
    // A group faded out to nothing covers nothing, though it may still catch the pointer on its way out.
    if (HiddenSelf(c) || Transparent(c)) continue;
    if (auto* g = c->GetComponent<CanvasGroup>(); g && !g->blocksRaycasts) continue;
    if (CatchesPointer(c)) {
      Rect r = c->WorldRect();
      const float e = 0.5f;  // rounding of the layout
      if (r.x <= canvas.x + e && r.y <= canvas.y + e && r.x + r.w >= canvas.x + canvas.w - e &&
          r.y + r.h >= canvas.y + canvas.h - e)
        cover = c;
    }
    FindCover(c, canvas, cover);
  }
}

bool Shown(const GameObject* o) {
  for (const GameObject* g = o; g; g = g->parent())
    if (HiddenSelf(g) || Transparent(g)) return false;
  return true;
}

// Whether anything under the object (itself included) draws a picture or a label now.
bool Draws(const GameObject* o) {
  if (HiddenSelf(o) || Transparent(o)) return false;
  if (o->GetComponent<Image>() || o->GetComponent<Text>()) return true;
  for (auto* c : o->children())
    if (Draws(c)) return true;
  return false;
}

}  // namespace

std::string AccessibleName(const GameObject* control) {
  if (!control) return {};
  if (!control->describe.empty()) return control->describe;
  std::string labels, pictures;
  NameParts(control, control, labels, pictures);
  Join(labels, pictures);
  return labels;
}

namespace {
void CollectPictures(GameObject* o, const std::unordered_set<const GameObject*>& covered,
                     std::vector<GameObject*>& out) {
  if (HiddenSelf(o) || Transparent(o) || covered.count(o) || Scene::HasTapHandler(o)) return;
  if (IsNamedPicture(o)) {
    out.push_back(o);
    return;
  }
  for (auto* c : o->children()) CollectPictures(c, covered, out);
}
}  // namespace

bool IsNamedPicture(const GameObject* o) {
  return !o->describe.empty() && !Scene::HasTapHandler(o) && !o->GetComponent<Dialog>();
}

std::vector<GameObject*> NamedPictures(Scene& scene) {
  auto covered = CoveredRoots(scene);
  std::vector<GameObject*> out;
  CollectPictures(scene.root(), covered, out);
  return out;
}

std::unordered_set<const GameObject*> CoveredRoots(Scene& scene) {
  scene.UpdateLayout();
  Vec2 size = scene.canvasSize();
  GameObject* cover = nullptr;
  FindCover(scene.root(), Rect{0, 0, size.x, size.y}, cover);
  std::unordered_set<const GameObject*> out;
  // Everything drawn before the cover, but its own parents: the earlier siblings all the way up.
  for (const GameObject* g = cover; g && g->parent(); g = g->parent())
    for (auto* s : g->parent()->children()) {
      if (s == g) break;
      out.insert(s);
    }
  return out;
}

bool IsCovered(const GameObject* o, const std::unordered_set<const GameObject*>& covered) {
  for (const GameObject* g = o; g; g = g->parent())
    if (covered.count(g)) return true;
  return false;
}

Dialog* TopDialog(Scene& scene, const std::unordered_set<const GameObject*>& covered) {
  Dialog* top = nullptr;
  for (auto* d : scene.ComponentsOf<Dialog>())
    if (d->gameObject && Shown(d->gameObject) && !IsCovered(d->gameObject, covered)) top = d;
  return top;
}

std::string DialogTitle(const Dialog& d) {
  if (d.Title && !d.Title->pendingDestroy())
    if (auto* t = d.Title->GetComponent<Text>()) {
      std::string s = Spoken(t->fullText());
      if (!s.empty()) return s;
    }
  return d.gameObject ? d.gameObject->describe : std::string();
}

std::string DialogDescription(const Dialog& d) {
  if (d.Desc && !d.Desc->pendingDestroy())
    if (auto* t = d.Desc->GetComponent<Text>()) return Spoken(t->fullText());
  return {};
}

// The screen reader's view: the open dialog, and the layers hidden from it because no tap reaches them.
static StateSection readerSection("reader", [](Scene& scene) {
  auto covered = CoveredRoots(scene);
  json hidden = json::array();
  for (auto* o : scene.AllObjects())
    if (covered.count(o) && Shown(o) && Draws(o)) hidden.push_back(PathOf(o));
  json dialog = nullptr;
  if (Dialog* d = TopDialog(scene, covered))
    dialog = {{"path", PathOf(d->gameObject)}, {"title", DialogTitle(*d)}, {"description", DialogDescription(*d)}};
  return json{{"dialog", dialog}, {"hidden", hidden}};
});

}  // namespace plat
