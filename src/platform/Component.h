// The base of every behaviour on a screen object, with its lifecycle steps.
//
// Order within a scene: every Awake (creation step) runs when its object is created;
// the table loader's creation step runs before any Start. Start runs once, before the
// object's first frame and after every creation step; Update runs every frame while the
// object is active in the tree; then animations and timers; then end-of-frame removal.
#pragma once
#include <string>

#include "platform/GameObject.h"

namespace plat {

struct TypeDesc;

class Component {
 public:
  virtual ~Component() = default;
  virtual void Awake() {}
  virtual void Start() {}
  // A component without an Update of its own says so the first time, and frames skip it after.
  virtual void Update() { updates = false; }
  // Pointer notifications (taps on this object or a child that does not take them itself).
  virtual void OnTap() {}
  virtual void OnPointerEnter() {}
  virtual void OnPointerExit() {}
  // True for components that react to taps through OnTap (controls).
  virtual bool TakesTap() const { return false; }
  // True for components the pointer can land on (pictures and labels).
  virtual bool IsGraphic() const { return false; }

  GameObject* gameObject = nullptr;
  const TypeDesc* typeDesc = nullptr;
  bool started = false;
  bool updates = true;  // false once the do-nothing Update above ran
  uint8_t marks = 0;    // ComponentMark values of the engine kinds this component is

  template <class T> T* GetComponent() const { return gameObject ? gameObject->GetComponent<T>() : nullptr; }
  const std::string& TypeName() const;
};

template <class T> T* GameObject::GetComponentInChildren() const {
  if (auto* t = GetComponent<T>()) return t;
  for (auto* c : children_)
    if (auto* t = c->GetComponentInChildren<T>()) return t;
  return nullptr;
}

}  // namespace plat
