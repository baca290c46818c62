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
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/Canvas.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Signal.h"

namespace plat {

struct Prefab;
class TweenManager;
class Text;
class LayoutGroup;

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
  // The first object in tree order with that tag, not on its way out; kept until the tree changes.
  // The objects the scene file and the templates give a tag are told to the scene as they are built
  // (NoteTagged), so finding one looks at those alone; a tag given by code later is found by a walk
  // of the tree while no such object carries it.
  GameObject* FindWithTag(const std::string& tag) const;
  void NoteTagged(GameObject* o) { tagged_.push_back(o); }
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
  // Paused (the window lost focus, the page was hidden), a frame lets no time pass: the clock,
  // animations, typewriters, timed sequences and delayed sounds hold, and every sound holds in
  // the audio backend; the Start and Update steps still run. Unpaused, all go on from there.
  void SetPaused(bool paused);
  bool paused() const { return paused_; }
  float time() const { return time_; }
  float deltaTime() const { return dt_; }
  uint64_t frameCount() const { return frames_; }
  TweenManager& tweens() { return *tweens_; }
  // What objects announce to one another (platform/Signal.h), one signal per event type.
  Signals& signals() { return signals_; }

  // Lays out rows and columns and text heights; called before hit tests and drawing.
  void UpdateLayout();
  // After a switch of language, sets every keyed describe and text field (GameObject::keyed) in
  // the language shown now; each frame and each layout asks, so nothing waits for a frame.
  void Relocalize();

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
  // Every object a tap would reach now (those TakesInput says yes to), in tree order; read again
  // only after the scene changed.
  const std::vector<GameObject*>& Reachable();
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
  // A move or a scale: a redraw and new hit tests, but no new layout (the layout reads no
  // position and no scale). Bumps Version and ShapeVersion.
  static void TouchPlace();
  // A change of look only (an alpha, a text that keeps its room): a redraw, but nothing is placed,
  // shown, hidden or covered differently. Bumps Version and not ShapeVersion, which every Touch
  // and TouchPlace bumps.
  static void TouchLook();
  static uint64_t ShapeVersion();

  // Every component in tree order (optionally of one type name). A type name is answered from the
  // index below, without a walk.
  std::vector<Component*> Components(const std::string& typeName = "") const;
  // The components of a type or of types derived from it, in tree order, answered from the index.
  template <class T> std::vector<T*> ComponentsOf() const {
    std::vector<T*> out;
    ForEachIndexed(typeid(T), &IsA<T>, [&](Component* c) { out.push_back(dynamic_cast<T*>(c)); });
    return out;
  }
  template <class T> T* FindComponent() const { return dynamic_cast<T*>(FirstIndexed(typeid(T), &IsA<T>)); }

 private:
  friend class GameObject;
  // The index of components by type: one bucket per concrete type (and declaration), kept as
  // components are added to objects in the tree and as objects leave it. A bucket is put back
  // in tree order when it is read after an addition.
  struct Bucket {
    std::type_index type;
    const TypeDesc* desc;
    mutable std::vector<Component*> items;
    mutable bool sorted = true;
  };
  template <class T> static bool IsA(const Component* c) { return dynamic_cast<const T*>(c) != nullptr; }
  void Index(Component* c);
  void Unindex(const std::vector<Component*>& gone);
  static void SortInTreeOrder(std::vector<Component*>& list);
  // The buckets whose type is `want` or derives from it (`is` tells, tried on a member).
  const std::vector<size_t>& BucketsFor(std::type_index want, bool (*is)(const Component*)) const;
  const std::vector<Component*>& Sorted(const Bucket& b) const;
  Component* FirstIndexed(std::type_index want, bool (*is)(const Component*)) const;
  void ForEachIndexed(std::type_index want, bool (*is)(const Component*),
                      const std::function<void(Component*)>& fn) const;
  // Anything that changes which components a frame runs: objects and components come or go, an
  // object turns on or off, or is marked for removal.
  void Restructure() { ++structure_; }

  void Detach(GameObject* o);
  void KillTweensFor(GameObject* o);
  void CollectComponents(GameObject* o, std::vector<Component*>& out, const std::string& type) const;
  void Hover(const std::vector<GameObject*>& now);
  // From the graphic a hit landed on to the control that takes it (or is too faint to).
  void ResolveHit(Hit& h) const;
  void FindUncovered();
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
  uint64_t laidOut_ = 0;           // what the layout was last made for (every Touch moves it on)
  // What a layout pass does, in its order: a label that may fit its height (before its object's
  // children), a layout group (after them), over the objects active in the tree. Collected again
  // only after a change of structure, so a pass skips the objects that hold neither.
  struct LayoutStep {
    GameObject* object;
    Text* text;          // the label, measured first
    LayoutGroup* group;  // or the group, arranged after its children
  };
  std::vector<LayoutStep> layoutSteps_;
  uint64_t layoutStructure_ = 0;
  float time_ = 0, dt_ = 0;
  uint64_t frames_ = 0;
  std::vector<Bucket> buckets_;
  std::map<std::pair<std::type_index, const TypeDesc*>, size_t> bucketOf_;
  struct Matches {
    std::vector<int8_t> known;  // per bucket: -1 not tried yet (empty when asked), 0 no, 1 yes
    std::vector<size_t> yes;
  };
  mutable std::map<std::type_index, Matches> matches_;
  // The components a frame runs, collected again only after a change of structure.
  std::vector<Component*> run_;
  uint64_t structure_ = 1, runStructure_ = 0;
  // Objects found by tag, while the structure is the one they were found in (FindWithTag).
  mutable std::map<std::string, GameObject*> tags_;
  mutable uint64_t tagsStructure_ = 0;
  std::vector<GameObject*> tagged_;  // told by NoteTagged, while in the tree
  bool ticking_ = false;
  std::vector<GameObject*> reach_;
  // The controls a hit at their middle lands on, interactable, before the alpha test: these stay
  // while only alphas change.
  std::vector<GameObject*> uncovered_;
  std::vector<std::pair<GameObject*, Rect>> graphics_, controls_;
  uint64_t reachVersion_ = 0, uncoveredShape_ = 0;
  bool paused_ = false;
  uint64_t localeGeneration_ = UINT64_MAX;
};

}  // namespace plat
