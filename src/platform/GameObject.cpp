// Screen object tree, activation and anchor-model layout.
#include "platform/GameObject.h"

#include <cstdlib>

#include "platform/Component.h"
#include "platform/Scene.h"
#include "platform/Schema.h"

namespace plat {

GameObject::GameObject(std::string n) : name(std::move(n)) {}

GameObject::~GameObject() {
  components_.clear();
  for (auto* c : children_) delete c;
}

// A path piece is a child's name, with "#k" for the k-th child of that name (from 1) when
// siblings share it: "Choices/ChoiceButton#2". Children on their way out are not counted.
GameObject* GameObject::Find(const std::string& relPath) const {
  const GameObject* cur = this;
  size_t start = 0;
  while (start <= relPath.size()) {
    size_t end = relPath.find('/', start);
    if (end == std::string::npos) end = relPath.size();
    std::string piece = relPath.substr(start, end - start);
    if (!piece.empty()) {
      int want = 1;
      size_t hash = piece.rfind('#');
      if (hash != std::string::npos && hash + 1 < piece.size() &&
          piece.find_first_not_of("0123456789", hash + 1) == std::string::npos) {
        want = std::atoi(piece.c_str() + hash + 1);
        piece = piece.substr(0, hash);
      }
      const GameObject* next = nullptr;
      int seen = 0;
      for (auto* c : cur->children_)
        if (c->name == piece && !c->pendingDestroy_ && ++seen == want) {
          next = c;
          break;
        }
      if (!next && want == 1)
        for (auto* c : cur->children_)
          if (c->name == piece) {
            next = c;
            break;
          }
      if (!next) return nullptr;
      cur = next;
    }
    start = end + 1;
  }
  return const_cast<GameObject*>(cur);
}

std::string GameObject::PathPiece() const {
  if (!parent_) return name;
  int index = 0, total = 0;
  for (auto* c : parent_->children_) {
    if (c->name != name || (c->pendingDestroy_ && c != this)) continue;
    ++total;
    if (c == this) index = total;
  }
  return index > 1 ? name + "#" + std::to_string(index) : name;
}

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->active_) return false;
  return true;
}

void GameObject::SetActive(bool a) {
  if (active_ != a) {
    Scene::Touch();
    if (scene_) scene_->Restructure();
  }
  active_ = a;
}

bool GameObject::IsHidden() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->active_ || o->scale_.x == 0 || o->scale_.y == 0) return true;
  return false;
}

void GameObject::SetLocalScale(Vec3 s) {
  // Under a hidden parent a scale shows nothing and moves no hit test.
  if (!(s == scale_) && !(parent_ && parent_->IsHidden())) Scene::TouchPlace();
  scale_ = s;
}

void GameObject::SetAnchoredPosition(Vec2 p) {
  // Hidden, a move shows nothing and moves no hit test (a hidden menu's floating title).
  if (!(p == anchoredPosition) && !IsHidden()) Scene::TouchPlace();
  anchoredPosition = p;
}

void GameObject::SetSizeDelta(Vec2 s) {
  if (!(s == sizeDelta)) Scene::Touch();
  sizeDelta = s;
}

Vec2 GameObject::RectSize() const {
  if (!parent_) return scene_ ? scene_->canvas().size : Vec2{kDesignWidth, kDesignHeight};
  Vec2 ps = parent_->RectSize();
  return {(anchorMax.x - anchorMin.x) * ps.x + sizeDelta.x, (anchorMax.y - anchorMin.y) * ps.y + sizeDelta.y};
}

// Pivot relative to the parent's pivot, in the parent's own units.
Vec3 GameObject::localPosition() const {
  if (!parent_) return {0, 0, z};
  Vec2 ps = parent_->RectSize();
  Vec2 ppivot = parent_->pivot;
  // Parent rect corner relative to its pivot.
  Vec2 pmin{-ppivot.x * ps.x, -ppivot.y * ps.y};
  Vec2 size = RectSize();
  Vec2 amin{pmin.x + anchorMin.x * ps.x, pmin.y + anchorMin.y * ps.y};
  Vec2 amax{pmin.x + anchorMax.x * ps.x, pmin.y + anchorMax.y * ps.y};
  // Anchor reference point for the pivot, then the offset.
  Vec2 ref{amin.x + (amax.x - amin.x) * pivot.x, amin.y + (amax.y - amin.y) * pivot.y};
  (void)size;
  return {ref.x + anchoredPosition.x, ref.y + anchoredPosition.y, z};
}

void GameObject::SetLocalPosition(Vec3 p) {
  Vec3 cur = localPosition();
  SetAnchoredPosition({anchoredPosition.x + (p.x - cur.x), anchoredPosition.y + (p.y - cur.y)});
  z = p.z;
}

Vec2 GameObject::WorldScale() const {
  Vec2 s{1, 1};
  for (const GameObject* o = this; o; o = o->parent_) {
    s.x *= o->scale_.x;
    s.y *= o->scale_.y;
  }
  return s;
}

// A view hidden at scale 0 would otherwise fold every child onto its pivot: a move of world y
// computed there (a bobbing title, a scrolling message) would carry the folded position back onto
// the screen when the view shows again.
Vec2 GameObject::PlacementScale() const {
  Vec2 s{1, 1};
  for (const GameObject* o = this; o; o = o->parent_) {
    if (o->scale_.x != 0) s.x *= o->scale_.x;
    if (o->scale_.y != 0) s.y *= o->scale_.y;
  }
  return s;
}

Vec3 GameObject::worldPosition() const {
  if (!parent_) {
    // The root stands for the canvas; its pivot is the bottom-left corner.
    return {0, 0, 0};
  }
  Vec3 pw = parent_->worldPosition();
  Vec2 psc = parent_->PlacementScale();
  Vec3 lp = localPosition();
  return {pw.x + lp.x * psc.x, pw.y + lp.y * psc.y, pw.z + lp.z};
}

void GameObject::SetWorldY(float y) {
  Vec3 w = worldPosition();
  float sy = parent_ ? parent_->PlacementScale().y : 1.f;
  SetAnchoredPosition({anchoredPosition.x, anchoredPosition.y + (y - w.y) / sy});
}

Rect GameObject::WorldRect() const {
  Vec3 wp = worldPosition();
  Vec2 ws = WorldScale();
  Vec2 size = RectSize();
  float w = size.x * ws.x, h = size.y * ws.y;
  return {wp.x - pivot.x * w, wp.y - pivot.y * h, w, h};
}

Component* GameObject::AddComponent(std::unique_ptr<Component> c) {
  c->gameObject = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  // Indexed by type once the object is in its scene's tree (the root's own components are not).
  if (scene_ && parent_) {
    const GameObject* top = this;
    while (top->parent_) top = top->parent_;
    if (top == scene_->root_.get()) scene_->Index(raw);
  }
  return raw;
}

Component* GameObject::GetComponentByType(const std::string& typeName) const {
  for (auto& c : components_)
    if (c->typeDesc && c->typeDesc->name == typeName) return c.get();
  return nullptr;
}

const std::string& Component::TypeName() const {
  static const std::string unknown = "?";
  return typeDesc ? typeDesc->name : unknown;
}

}  // namespace plat
