// What a screen reader is told about the scene: the names of the controls, the layers a tap can no
// longer reach, and the panel on top.
//
// The web page builds its accessibility tree from these (platform/web/DomView), and the driver
// answers them (`screen` names, `state.reader`), so both read the scene the same way.
#pragma once
#include <string>
#include <unordered_set>
#include <vector>

namespace plat {

class Dialog;
class GameObject;
class Scene;

// The name said for a control: its own `describe` when it has one, else the whole texts of the
// labels shown under it (a typing label's full line), then the `describe` of each picture shown under
// it, joined by spaces. What lies under another control belongs to that control's name.
std::string AccessibleName(const GameObject* control);

// The pictures a screen reader reads on their own, each by its `describe` (a status icon, an item
// row): those outside every control that show and are not covered, in drawing order. What lies
// under such a picture is a part of it, and what lies in a control is a part of the control's name.
std::vector<GameObject*> NamedPictures(Scene& scene);
// Whether the object is such a picture by itself: it has a `describe`, and is no control and no
// dialog (whose `describe` names the dialog).
bool IsNamedPicture(const GameObject* o);

// The objects drawn below the last graphic that catches the pointer over the whole canvas (a view's
// background, a panel's dimming backdrop): no tap reaches them, so a screen reader should not
// either. A group faded out to nothing covers nothing. Each covered subtree is given by its root.
std::unordered_set<const GameObject*> CoveredRoots(Scene& scene);
// Whether the object or one of its parents is in the covered set.
bool IsCovered(const GameObject* o, const std::unordered_set<const GameObject*>& covered);

// The last Dialog in drawing order that shows (not hidden, not transparent, not covered); null when none.
Dialog* TopDialog(Scene& scene, const std::unordered_set<const GameObject*>& covered);
// A dialog's title and its description as a screen reader says them (rich-text tags removed).
std::string DialogTitle(const Dialog& d);
std::string DialogDescription(const Dialog& d);

}  // namespace plat
