// Screen objects: a tree of named objects with a layout rect, scale, activation and components.
//
// Layout follows the familiar anchor model: a rect is placed inside its parent's
// rect by anchorMin/anchorMax (fractions of the parent), pivot (a fraction of its own
// size), anchoredPosition (pivot offset from the anchor point) and sizeDelta (size on
// top of the anchored span). Coordinates are design units with y pointing up.
// "Hidden" means inactive or scale 0 somewhere up the tree. A zero scale hides an object where it
// stands: world positions are placed as though that zero were one, so whatever reads or moves an
// object's world position while its view is hidden finds it where it is drawn once the view shows.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/Math.h"

namespace plat {

class Component;
class Scene;

// Marks for the engine's own kinds of component that the layout, hit tests and drawing ask every
// object for: a lookup of one of them reads a mark instead of trying a cast on each component.
// A kind names its mark by specialising this (platform/UI.h does); other types have none.
template <class T> struct ComponentMark { static constexpr uint8_t value = 0; };
class GameObject;
struct TypeDesc;
struct FieldDesc;

// A text of the scene file given by key where a plain text could stand: the object's describe
// (no field) or a text field, or a list of texts, of one of its components. The value is the
// scene's JSON with {"key": …, "text": …} for each keyed text; the scene sets it anew in the
// language shown after every switch.
struct KeyedValue {
  Component* component = nullptr;
  const FieldDesc* field = nullptr;
  std::string valueJson;
};

// A tap binding set in the scene file: a declared operation on a component.
struct TapBinding {
  std::string component;   // type name, e.g. "Events"
  std::string method;      // operation name
  std::string targetPath;  // object carrying the component; empty = this object
  GameObject* target = nullptr;
  std::string argsJson;  // JSON array text of the arguments
};

class GameObject {
 public:
  explicit GameObject(std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  std::string name;
  std::string tag;
  // What a screen reader says for a picture that carries no label (scene key "describe"): a
  // control's whole name, or a part of the name of the control it lies in.
  std::string describe;
  // Whether a control that stands for an on/off choice (a settings option, a mute switch) is on now,
  // as a screen reader says it; empty for a control that is no such switch. The game sets it.
  std::optional<bool> pressed;
  // The describe and the fields whose texts have keys (above), in the current language.
  std::vector<KeyedValue> keyed;

  // --- tree
  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }
  size_t childCount() const { return children_.size(); }
  GameObject* GetChild(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  GameObject* Find(const std::string& relPath) const;  // "A/B" below this object; "B#2" = second B
  std::string PathPiece() const;                       // the name, with "#k" when earlier siblings share it
  Scene* scene() const { return scene_; }

  // --- activation and visibility
  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void SetActive(bool a);
  bool IsHidden() const;  // inactive or zero scale on the way to the root
  bool pendingDestroy() const { return pendingDestroy_; }

  // --- transform
  Vec3 localScale() const { return scale_; }
  void SetLocalScale(Vec3 s);
  void SetScale(float s) { SetLocalScale({s, s, s}); }
  Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0}, sizeDelta{100, 100};
  float z = 0;
  void SetAnchoredPosition(Vec2 p);
  void SetSizeDelta(Vec2 s);
  // Size of the rect in its own (unscaled) units.
  Vec2 RectSize() const;
  // Pivot position relative to the parent's pivot, in the parent's units.
  Vec3 localPosition() const;
  void SetLocalPosition(Vec3 p);
  Vec3 worldPosition() const;  // pivot in canvas units (zero scales placed as one)
  void SetWorldY(float y);
  Vec2 WorldScale() const;  // every scale on the way up, zeros included
  Rect WorldRect() const;   // on the canvas, after every scale; no area while hidden by a zero scale

  // --- components
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  Component* AddComponent(std::unique_ptr<Component> c);
  template <class T> T* GetComponent() const {
    if constexpr (ComponentMark<T>::value != 0) {
      // Read through a type that names T, so the base need only be complete where T is.
      using Base = std::conditional_t<true, Component, T>;
      for (auto& c : components_)
        if (static_cast<const Base*>(c.get())->marks & ComponentMark<T>::value) return static_cast<T*>(c.get());
    } else {
      for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  Component* GetComponentByType(const std::string& typeName) const;
  template <class T> T* GetComponentInChildren() const;

  std::vector<TapBinding> onTap;

 private:
  friend class Scene;
  GameObject* parent_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<GameObject*> children_;  // owned
  std::vector<std::unique_ptr<Component>> components_;
  bool active_ = true;
  bool pendingDestroy_ = false;
  Vec3 scale_{1, 1, 1};
  // The scale that places children: every scale on the way up with each zero taken as one.
  Vec2 PlacementScale() const;
};

}  // namespace plat
