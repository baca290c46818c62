// The scene: owns every screen object, runs the frame, finds objects, handles taps.
//
// One scene is current at a time (Scene::Current()); components reach it through
// their object. A frame (Tick) runs: pending Start steps, Update of every active
// component in tree order, animations and timers, then end-of-frame removals.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Canvas.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Signal.h"

namespace plat {

struct Prefab;
class TweenManager;

class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  static Scene* Current();
  static void SetCurrent(Scene* s);

  // The invisible root standing for the canvas area; scene objects are its children.
  GameObject* root() const { return root_.get(); }
  // The canvas and where it sits on the screen (the design size until a screen is given).
  // Every layout, hit test and renderer reads the canvas size from here.
  const CanvasFit& canvas() const { return canvas_; }
  Vec2 canvasSize() const { return canvas_.size; }
  // A new screen shape (a window resized, a phone turned): the canvas follows it.
  void SetScreen(Vec2 screen, Insets safe = {});
  GameObject* CreateObject(const std::string& name, GameObject* parent = nullptr);
  GameObject* Find(const std::string& path) const;  // "Canvas/GameView/Events"
  GameObject* FindWithTag(const std::string& tag) const;
  std::vector<GameObject*> AllObjects() const;  // tree order, hidden ones too

  // Removal at the end of the frame; the object stays a child until then.
  void Destroy(GameObject* o);
  // Removal at once: the object leaves the tree now (its memory goes at frame end).
  void DestroyImmediate(GameObject* o);
  void DestroyChildren(GameObject* parent);
  void DestroyChildrenImmediate(GameObject* parent);

  // Templates (prefabs), registered by the scene loader.
  void AddPrefab(std::shared_ptr<Prefab> p);
  Prefab* FindPrefab(const std::string& name) const;
  std::vector<std::string> PrefabNames() const;
  // A fresh copy of a template as the last child of parent; its creation steps run now.
  GameObject* Instantiate(const Prefab* p, GameObject* parent);

  // Creation steps: queued when a component is built, run by AwakePending (loader first).
  void QueueAwake(Component* c) { toAwake_.push_back(c); }
  void AwakePending();
  void Tick(float dt);
  float time() const { return time_; }
  float deltaTime() const { return dt_; }
  uint64_t frameCount() const { return frames_; }
  TweenManager& tweens() { return *tweens_; }
  // What objects announce to one another (platform/Signal.h), one signal per event type.
  Signals& signals() { return signals_; }

  // Lays out rows and columns and text heights; called before hit tests and drawing.
  void UpdateLayout();

  // Input. A tap at a canvas point goes to the topmost visible control there.
  struct Hit {
    GameObject* graphic = nullptr;  // what the pointer landed on
    GameObject* control = nullptr;  // the object that takes the tap (graphic or an ancestor)
    GameObject* unseen = nullptr;   // the control there while it is too faint to be seen
  };
  Hit HitTest(Vec2 p);
  // Taps a control as a player would; false and why when hidden or covered.
  bool TapObject(GameObject* target, std::string* why);
  // Whether a tap on the object would reach it now.
  bool TakesInput(GameObject* o);
  static bool HasTapHandler(const GameObject* o);
  void DispatchTap(GameObject* control);

  // Pointer input from the backends and the driver, at canvas points (y up). One pointer at a
  // time. A mouse hovers: the objects under it (and their parents) get enter and exit as it
  // moves. A finger does not hover. A tap is a press and a release on one control: the control
  // under the pointer at the press takes it when the release lands on that same control, so a
  // control that grows or moves in between never hands the tap to another one.
  enum class PointerPhase { Down, Move, Up, Cancel };
  // Returns the control that took the tap (an Up), else null.
  GameObject* Pointer(PointerPhase phase, Vec2 p, bool touch);
  // A finger's tap: a press and a release at one point.
  GameObject* TapAt(Vec2 p);
  // The control pressed and still held (null once released, cancelled or gone): a hold on it.
  GameObject* pressed() const { return pressed_; }
  // Below this alpha (its alpha groups times its own picture's or label's) a control is too
  // faint to be seen and takes no taps; it still catches the pointer, like anything drawn.
  static constexpr float kVisibleAlpha = 0.5f;
  // The object's own picture's (else label's) alpha, its colour's alpha included; 1 without either.
  static float GraphicAlpha(const GameObject* o);
  // GraphicAlpha times the alpha of every group from the object up.
  static float SeenAlpha(const GameObject* o);

  // Keyboard focus. The controls it moves through are those a tap would reach now
  // (TakesInput), in reading order: top to bottom, and left to right along a row. A frame
  // reads the keys: Tab, Down and Right go forward, Shift+Tab, Up and Left back (wrapping),
  // Enter and Space press the focused control through the tap dispatch. A pointer press
  // drops the focus, as the ring belongs to the keyboard.
  std::vector<GameObject*> FocusOrder();
  // The focused control; null when none, or when a tap would no longer reach it.
  GameObject* Focused();
  void SetFocus(GameObject* o) { focus_ = o; }
  // Forward (+1) or back (-1) from the focus; without one, to the first or the last control.
  GameObject* MoveFocus(int step);
  // Taps the focused control; false when there is none.
  bool PressFocused();

  // Changes that need a redraw bump this counter.
  static void Touch();
  static uint64_t Version();

  // Every component in tree order (optionally of one type name).
  std::vector<Component*> Components(const std::string& typeName = "") const;
  template <class T> std::vector<T*> ComponentsOf() const {
    std::vector<T*> out;
    for (auto* c : Components())
      if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
  }
  template <class T> T* FindComponent() const {
    for (auto* c : Components())
      if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
  }

 private:
  friend class GameObject;
  void Detach(GameObject* o);
  void KillTweensFor(GameObject* o);
  void CollectComponents(GameObject* o, std::vector<Component*>& out, const std::string& type) const;
  void Hover(const std::vector<GameObject*>& now);
  void FocusKeys();

  std::unique_ptr<GameObject> root_;
  CanvasFit canvas_;
  std::vector<GameObject*> toDestroy_;  // still in the tree until frame end
  std::vector<GameObject*> graveyard_;  // detached, deleted at frame end
  std::vector<Component*> toAwake_;
  std::map<std::string, std::shared_ptr<Prefab>> prefabs_;
  std::unique_ptr<TweenManager> tweens_;
  Signals signals_;
  std::vector<GameObject*> hovered_;
  GameObject* pressed_ = nullptr;  // the control under the pointer at the press
  GameObject* focus_ = nullptr;    // the keyboard's control; cleared when it leaves the tree
  uint64_t layoutVersion_ = 0;
  float time_ = 0, dt_ = 0;
  uint64_t frames_ = 0;
};

}  // namespace plat
