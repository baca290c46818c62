// The scene drawn as DOM elements: one element per object that has been visible, updated only where its object changed.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace plat {
class GameObject;
class Scene;
class Text;

namespace web {

// What a screen reader is told about: new journal lines (a log) and toasts (a status).
enum class LiveKind { Log = 0, Status = 1 };

class DomView {
 public:
  explicit DomView(Scene& scene) : scene_(scene) {}
  // Labels under root are announced: every new line (Log), or each showing of the toast (Status).
  // The visible copy is hidden from screen readers, which hear the announcement instead.
  void AddLiveRegion(GameObject* root, LiveKind kind);
  // Brings the DOM up to date with the scene; false when nothing had changed since the last call.
  bool Sync();
  size_t elementCount() const { return nodes_.size(); }
  // The id of the object's element, 0 when it has none.
  int ElementOf(GameObject* o) const {
    auto it = nodes_.find(o);
    return it == nodes_.end() ? 0 : it->second.id;
  }
  // The object an element stands for; null when the element is gone.
  GameObject* ObjectOf(int id) const {
    auto it = objects_.find(id);
    return it == objects_.end() ? nullptr : it->second;
  }
  // The keyboard moves on from the open dialog (which holds the page's focus while no control
  // does): the focus goes to its first control (step > 0) or its last. False when that does not apply.
  bool FocusIntoDialog(int step);

 private:
  struct Node {
    int id = 0;
    int parentId = -1, prevId = -1;
    uint32_t seen = 0;
    bool hasImage = false, hasText = false;
    bool shown = false;
    float opacity = -1;
    float box[8] = {};
    bool boxSet = false;
    float bleed[4] = {};
    std::string imageKey, textKey;
    // What assistive technology was last told: a button, a dialog or a described picture, and its words.
    std::string roleKey;
    bool inert = false;
    bool inPicture = false;  // a part of a named picture around it, hidden from assistive technology
  };
  struct Live {
    GameObject* root;
    LiveKind kind;
    float lastAlpha = 0;
    bool rising = false;
    std::string lastText;
  };
  int Visit(GameObject* o, int parentId, int prevId);
  void MarkSeen(GameObject* o);
  void UpdateGraphics(GameObject* o, Node& n);
  void UpdateRole(GameObject* o, Node& n);
  void FocusDialog();
  void Announce();
  Node& Create(GameObject* o);

  Scene& scene_;
  std::unordered_map<GameObject*, Node> nodes_;
  std::vector<Live> live_;
  std::unordered_map<const Text*, std::string> announced_;  // journal labels and what was said of them
  uint64_t version_ = ~uint64_t{0};
  std::string lang_;  // the language the page was last told
  uint32_t pass_ = 0;
  int nextId_ = 1;
  int focusId_ = 0;  // the element wearing the keyboard's ring
  std::unordered_map<int, GameObject*> objects_;
  // Worked out once per pass: the controls the keyboard reaches, those of them holding another, the
  // covered layers, and the dialog on top (with its words, to see it change).
  std::unordered_set<const GameObject*> controls_, holders_, covered_;
  GameObject* dialog_ = nullptr;
  std::string dialogKey_;
  bool dialogFocused_ = false;  // the page's focus is on the dialog rather than on a control
};

}  // namespace web
}  // namespace plat
