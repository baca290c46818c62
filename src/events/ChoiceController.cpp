// Building the choice and finish panels: buttons in order, item rows in a fixed order, done marks and journal lines.
#include "events/ChoiceController.h"

#include <cstdlib>

#include "data/Cells.h"
#include "data/LoadChoiceData.h"
#include "data/LoadEventData.h"
#include "data/ValueCodes.h"
#include "events/ChoiceButoon.h"
#include "events/EventController.h"
#include "journal/Record.h"
#include "platform/Audio.h"
#include "platform/Input.h"
#include "platform/Locale.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Schema.h"
#include "platform/Snapshot.h"
#include "platform/UI.h"
#include "present/ItemRow.h"
#include "state/Numbers.h"
#include "state/PlayerAttribute.h"

namespace {

// Fills and shows the choice and finish panels for a choice row, and lets the digit keys press
// their buttons. TurnInterface first deals with the row itself (where its texts come from, the
// event card to mark done, the journal line), then switches the panels by scale and fills the one
// it opens. labelRow_, titleEvent_ and describedBy_ carry the source of the texts to the helpers,
// so they must be settled before a helper runs. The buttons built are ChoiceButoon objects, whose
// TurnEvent leads back into TurnInterface. The remaining code makes the call available with JSON
// arguments and reports the open panel by reading the scene objects back.
void SetScale(plat::GameObject* o, float s) {
  if (o) o->SetScale(s);
}

// The amount without its sign (also for the most negative int); the sign shows as the row's mark.
long long Count(long long amount) { return std::llabs(amount); }
// Zero would count as a gain, so BuildItemRows drops zero amounts before asking.
ItemChange ChangeOf(long long amount) { return amount < 0 ? ItemChange::Loss : ItemChange::Gain; }

// A code whose amount is shown as it stands. Codes in neither this table nor kPercentRows get no
// row on the finish panel, for example the hours under code 2.
struct CountRow {
  int code;
  const char* icon;
};
// Bandage comes before material here, as the panels have always shown them.
constexpr CountRow kCountRows[] = {{3, "Sprites/backpack/food"},     {4, "Sprites/backpack/water"},
                                   {5, "Sprites/backpack/medicine"}, {7, "Sprites/backpack/bandage"},
                                   {6, "Sprites/backpack/material"}, {8, "Sprites/backpack/gun"},
                                   {9, "Sprites/backpack/manual"},   {10, "Sprites/backpack/gloves"},
                                   {11, "Sprites/backpack/lantern"}, {12, "Sprites/backpack/manual2"}};
// A code whose amount is a percentage of the stock; key names the backpack entry the percentage is
// taken of.
struct PercentRow {
  int code;
  const char* icon;
  const char* key;
};
// Each code is the item's count code plus 100. A list holding both, say 3 and 103, gives two food
// rows, as nothing merges them.
constexpr PercentRow kPercentRows[] = {{103, "Sprites/backpack/food", "foodCount"},
                                       {104, "Sprites/backpack/water", "waterCount"},
                                       {105, "Sprites/backpack/medicine", "medicineCount"},
                                       {106, "Sprites/backpack/material", "materialCount"},
                                       {107, "Sprites/backpack/bandage", "bandageCount"}};

}  // namespace

void RefreshCards(plat::GameObject* events) {
  if (!events) return;
  for (auto* card : events->children())
    if (auto* ec = card->GetComponent<EventController>()) ec->Refresh();
}

// Takes {"3": -2} or [[3, -2]] for the same change. A repeated key in the list form keeps its last
// value. On failure out may already hold the entries before the bad one, so it must not be used.
bool ChangeListFromJson(const plat::json& j, OrderedMap<int, int>& out, std::string& error) {
  out.clear();
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      int key = 0;
      if (!ParseInt(it.key(), key)) {
        error = "key \"" + it.key() + "\" is not an integer";
        return false;
      }
      int value;
      if (!plat::JsonToInt(it.value(), value)) {
        error = "value of " + it.key() + " must be a 32-bit integer";
        return false;
      }
      out.insert_or_assign(key, value);
    }
    return true;
  }
  if (j.is_array()) {
    for (const auto& p : j) {
      int key, value;
      // The tests stop at the first that fails, so p[0] and p[1] are read only once p is known to
      // be a pair.
      if (!p.is_array() || p.size() != 2 || !plat::JsonToInt(p[0], key) || !plat::JsonToInt(p[1], value)) {
        error = "expected [int, int] pairs of 32-bit integers";
        return false;
      }
      out.insert_or_assign(key, value);
    }
    return true;
  }
  error = "expected an object or a list of [key, value] pairs";
  return false;
}

// TurnInterface also calls this when it is used before the component has started, so it has to
// stay harmless to repeat.
void ChoiceController::Start() {
  _loadChoiceData = &LoadChoiceData::getInstance();
  _playerAttribute = &PlayerAttribute::getInstance();
}

void ChoiceController::TurnInterface(const std::string& title, int panelType, const std::string& description,
                                     const std::vector<std::string>& choiceButtonDes,
                                     const OrderedMap<int, int>& dataChange,
                                     const std::vector<std::string>& choiceButtonEvent, int eventId) {
  if (!_loadChoiceData) Start();
  auto row = _loadChoiceData->dbDictionary.find(eventId);
  // Cleared on each call; otherwise a text passed for this panel could be shown under the key of
  // an earlier row.
  labelRow_ = 0;
  titleEvent_ = 0;
  describedBy_ = 0;
  if (row != _loadChoiceData->dbDictionary.end()) {
    const auto& c = row->second;
    // The texts that are the row's own cells (and its event's name) are shown in the current
    // language; any other text a caller passes is shown as it stands.
    labelRow_ = c.id;
    // Piece 1 of the turnInterface cell is the description. The comma puts both assignments under
    // the one if; describedCell_ may be left from an earlier row, but is read only while
    // describedBy_ is not 0.
    if (plat::PieceOf(c.turnInterface, 1) == description) describedBy_ = c.id, describedCell_ = c.turnInterface;
    const auto& events = LoadEventData::getInstance().dbDictionary;
    // The row's own event is tried first, so a name shared by several events resolves to it. Only
    // then does the search take the first event of that name; with no match titleEvent_ stays 0
    // and the title is shown as plain text.
    if (auto e = events.find(c.dependEvent); e != events.end() && e->second.name == title)
      titleEvent_ = c.dependEvent;
    else
      for (const auto& [id, ev] : events)
        if (ev.name == title) {
          titleEvent_ = id;
          break;
        }
    // The done mark and the journal line below depend on the row alone and happen for every
    // panelType, also when the call only closes the panels.
    if (c.overEvent != 0 && Events) {
      for (auto* card : Events->children()) {
        auto* ec = card->GetComponent<EventController>();
        if (ec && ec->eventId == c.overEvent) {
          ec->isDone = true;
          break;
        }
      }
    }
    if (c.record != "0") {
      if (auto* r = Record ? Record->GetComponent<::Record>() : nullptr) r->DisplayRecord(c.record);
    }
  } else {
    // The panel is still shown, with the caller's texts as they stand, since none of the three
    // source ids was set.
    plat::Log("choice: panel for choice " + std::to_string(eventId) + ", which does not exist");
  }

  // Panels open and close by scale, 1 or 0, and are not deactivated here. PanelOpen reads that
  // same scale, so the two must keep to one convention.
  switch (panelType) {
    case 0:
      SetScale(FinishPanel, 0);
      SetScale(ChoicePanel, 0);
      SetScale(PanelBG, 0);
      // Comes after the done mark above, so the card of an event this row finishes already has
      // isDone set when it refreshes.
      RefreshCards(Events);
      break;
    case 1:
      if (EnterEventSound)
        if (auto* a = EnterEventSound->GetComponent<plat::AudioSource>()) a->Play();
      SetScale(ChoicePanel, 1);
      SetScale(PanelBG, 1);
      SetScale(FinishPanel, 0);
      ShowTitle(ChoiceTitle, title);
      ShowDescription(ChoiceDes, description);
      BuildButtons(ChoicesChoices, choiceButtonDes, choiceButtonEvent);
      break;
    case 2:
      SetScale(FinishPanel, 1);
      SetScale(PanelBG, 1);
      SetScale(ChoicePanel, 0);
      ShowTitle(FinishTitle, title);
      ShowDescription(FinishDes, description);
      // Only the finish panel lists the amounts; the other panel types do not read dataChange.
      BuildItemRows(dataChange);
      BuildButtons(FinishChoices, choiceButtonDes, choiceButtonEvent);
      break;
    // An unknown type leaves the panels as they were, though the row's done mark and journal line
    // have already been handled.
    default: break;
  }
}

void ChoiceController::BuildButtons(plat::GameObject* container, const std::vector<std::string>& labels,
                                    const std::vector<std::string>& targets) {
  if (!container) return;
  plat::Scene* scene = container->scene();
  // At once, so the panel never holds the old buttons next to the new ones.
  scene->DestroyChildrenImmediate(container);
  if (!ChoiceButtonPrefab) {
    plat::Log("choice: no button template");
    return;
  }
  for (size_t i = 0; i < labels.size(); ++i) {
    int target = 0;
    // Labels and targets are parallel lists. Labels a, b, c with targets "12" and "x" give one
    // button, a leading to row 12: b has no number and c no target. Targets beyond the last label
    // are ignored.
    if (i >= targets.size() || !ParseInt(targets[i], target)) {
      plat::Log("choice: button \"" + labels[i] + "\" has no choice-row id, left out");
      continue;
    }
    plat::GameObject* b = scene->Instantiate(ChoiceButtonPrefab, container);
    auto* cb = b ? b->GetComponent<ChoiceButoon>() : nullptr;
    // All buttons come from the same template, so the first one without the component ends the
    // loop.
    if (!cb) {
      plat::Log("choice: the button template carries no ChoiceButoon");
      return;
    }
    cb->desc = labels[i];
    cb->labelRow = labelRow_;
    // The index in the full label list, not among the buttons made: if label 1 is left out, label
    // 2 still refers to piece 2 of the cell.
    cb->labelPiece = static_cast<int>(i);
    cb->turnEventId = target;
    // Has to follow the assignments above, since Refresh compares desc with the piece that
    // labelRow and labelPiece name.
    cb->Refresh();
  }
}

void ChoiceController::ShowTitle(plat::GameObject* o, const std::string& title) {
  auto* t = o ? o->GetComponent<plat::Text>() : nullptr;
  if (!t) return;
  if (titleEvent_)
    t->SetKeyed(plat::TableKey("event", titleEvent_, "name"), title);
  else
    t->SetText(title);
}

// The keyed form is given the whole cell and piece index 1 instead of description. The two agree
// because TurnInterface set describedBy_ only after comparing that piece.
void ChoiceController::ShowDescription(plat::GameObject* o, const std::string& description) {
  auto* t = o ? o->GetComponent<plat::Text>() : nullptr;
  if (!t) return;
  if (describedBy_)
    t->SetKeyed(plat::TableKey("choice", describedBy_, "turnInterface"), describedCell_, {}, 1);
  else
    t->SetText(description);
}

void ChoiceController::BuildItemRows(const OrderedMap<int, int>& dataChange) {
  if (!ItemContent) return;
  // Old rows go even when dataChange is empty, so the panel cannot show the amounts of an earlier
  // choice.
  ItemContent->scene()->DestroyChildrenImmediate(ItemContent);
  for (const auto& r : kCountRows) {
    auto it = dataChange.find(r.code);
    if (it != dataChange.end() && it->second != 0)
      AddItemRow(ItemContent, itemPrefab, r.icon, ValueCodeWord(r.code), Count(it->second), ChangeOf(it->second));
  }
  for (const auto& r : kPercentRows) {
    auto it = dataChange.find(r.code);
    if (it == dataChange.end() || it->second == 0) continue;
    auto held = _playerAttribute->backpack.find(r.key);
    // An item the backpack has no entry for counts as 0, so its percentage comes to 0 and gives no
    // row.
    int count = held != _playerAttribute->backpack.end() ? held->second : 0;
    // The share of what the backpack holds now, in single precision, halves to even.
    int amount = RoundHalfEven(static_cast<float>(it->second) / 100.0f * static_cast<float>(count));
    // With 5 held, -50 percent is -2.5, rounds to -2 and shows as a loss of 2. With 3 held, -10
    // percent is -0.3, rounds to 0 and is left out.
    if (amount != 0)
      AddItemRow(ItemContent, itemPrefab, r.icon, ValueCodeWord(r.code), Count(amount), ChangeOf(amount));
  }
}

// ---- schema and driver state ---------------------------------------------------

namespace {

plat::MethodDesc TurnInterfaceMethod() {
  plat::MethodDesc m;
  m.name = "TurnInterface";
  m.argc = 7;
  m.invoke = [](void* o, const plat::json& args) -> plat::json {
    // Checked first because the helpers below index args without testing the range.
    if (!args.is_array() || args.size() != 7) throw std::runtime_error("expected 7 arguments");
    auto str = [&](size_t i) {
      if (!args[i].is_string()) throw std::runtime_error("argument " + std::to_string(i) + ": expected a text");
      return args[i].get<std::string>();
    };
    auto integer = [&](size_t i) {
      int v;
      if (!plat::JsonToInt(args[i], v))
        throw std::runtime_error("argument " + std::to_string(i) + ": expected a 32-bit integer");
      return v;
    };
    auto texts = [&](size_t i) {
      std::vector<std::string> v;
      std::string err = plat::FromJsonValue(args[i], v);
      if (!err.empty()) throw std::runtime_error("argument " + std::to_string(i) + ": " + err);
      return v;
    };
    OrderedMap<int, int> change;
    std::string err;
    if (!ChangeListFromJson(args[4], change, err)) throw std::runtime_error("argument 4: " + err);
    // Every argument is converted before TurnInterface is entered, so a wrong one throws while the
    // panels, cards and journal are still untouched.
    static_cast<ChoiceController*>(o)->TurnInterface(str(0), integer(1), str(2), texts(3), change, texts(5),
                                                     integer(6));
    return plat::json();
  };
  return m;
}

plat::Registrar<ChoiceController> reg(
    "ChoiceController",
    {plat::Field("ChoicePanel", &ChoiceController::ChoicePanel),
     plat::Field("FinishPanel", &ChoiceController::FinishPanel), plat::Field("ChoiceDes", &ChoiceController::ChoiceDes),
     plat::Field("ChoiceTitle", &ChoiceController::ChoiceTitle), plat::Field("FinishDes", &ChoiceController::FinishDes),
     plat::Field("FinishTitle", &ChoiceController::FinishTitle),
     plat::Field("ItemContent", &ChoiceController::ItemContent),
     plat::Field("ChoicesChoices", &ChoiceController::ChoicesChoices),
     plat::Field("FinishChoices", &ChoiceController::FinishChoices),
     plat::Field("ChoiceButtonPrefab", &ChoiceController::ChoiceButtonPrefab),
     plat::Field("itemPrefab", &ChoiceController::itemPrefab), plat::Field("Events", &ChoiceController::Events),
     plat::Field("EnterEventSound", &ChoiceController::EnterEventSound),
     plat::Field("PanelBG", &ChoiceController::PanelBG), plat::Field("Record", &ChoiceController::Record)},
    {TurnInterfaceMethod()});

std::string LabelOf(plat::GameObject* o) {
  if (!o) return "";
  if (auto* t = o->GetComponent<plat::Text>()) return t->text();
  return "";
}

// Null counts as closed. Only the object's own active flag is read, not that of its parents.
bool PanelOpen(const plat::GameObject* v) { return v && v->activeSelf() && v->localScale().x != 0; }

plat::json Buttons(plat::GameObject* container) {
  plat::json out = plat::json::array();
  if (!container) return out;
  for (auto* b : container->children()) {
    // A button marked for destruction can still be among the children; listing it would offer a
    // choice that is going away.
    if (b->pendingDestroy()) continue;
    if (auto* cb = b->GetComponent<ChoiceButoon>())
      out.push_back({{"label", LabelOf(cb->Desc)}, {"turnEventId", cb->turnEventId}});
  }
  return out;
}

plat::StateSection panelState("panel", [](plat::Scene& sc) -> plat::json {
  // Starts with every key present, so a scene without a Canvas or controller, or with both panels
  // closed, reports a null view with empty texts and lists.
  plat::json j{{"view", nullptr},
               {"title", ""},
               {"description", ""},
               {"buttons", plat::json::array()},
               {"items", plat::json::array()}};
  plat::GameObject* canvas = sc.FindWithTag("Canvas");
  auto* cc = canvas ? canvas->GetComponent<ChoiceController>() : nullptr;
  if (!cc) return j;
  // A panel's own scale says which one is open, also while the game view itself is hidden.
  if (PanelOpen(cc->ChoicePanel)) {
    j["view"] = "choice";
    j["title"] = LabelOf(cc->ChoiceTitle);
    j["description"] = LabelOf(cc->ChoiceDes);
    j["buttons"] = Buttons(cc->ChoicesChoices);
  } else if (PanelOpen(cc->FinishPanel)) {
    j["view"] = "finish";
    j["title"] = LabelOf(cc->FinishTitle);
    j["description"] = LabelOf(cc->FinishDes);
    j["buttons"] = Buttons(cc->FinishChoices);
    if (cc->ItemContent)
      for (auto* row : cc->ItemContent->children()) {
        // In a row, child 0 is read as the icon and child 1 as the count, so the item template
        // must keep that order.
        if (row->pendingDestroy()) continue;
        auto* icon = row->GetChild(0) ? row->GetChild(0)->GetComponent<plat::Image>() : nullptr;
        const char* change = ItemChangeOf(row);
        j["items"].push_back({{"icon", icon ? icon->sprite() : ""},
                              {"count", LabelOf(row->GetChild(1))},
                              {"change", change ? plat::json(change) : plat::json(nullptr)}});
      }
  }
  return j;
});

}  // namespace

void ChoiceController::Update() {
  if (plat::Input::DevKeys()) return;
  // The choice panel is asked first, as in the state section above, so both agree should the two
  // panels ever be open together.
  plat::GameObject* buttons = PanelOpen(ChoicePanel)   ? ChoicesChoices
                              : PanelOpen(FinishPanel) ? FinishChoices
                                                       : nullptr;
  if (!buttons) return;
  // Gathered before numbering, so a child that is going away or is no choice button uses up no
  // digit: if child 0 is pending, key 1 picks child 1.
  std::vector<plat::GameObject*> choices;
  for (auto* b : buttons->children())
    if (!b->pendingDestroy() && b->GetComponent<ChoiceButoon>()) choices.push_back(b);
  // Index 0 answers to key 1 and index 8 to key 9; a tenth button has no key.
  for (size_t k = 0; k < choices.size() && k < 9; ++k)
    if (plat::Input::GetKeyDown(std::string(1, static_cast<char>('1' + k)))) {
      // As a tap: a button still fading in or covered is not picked.
      if (auto* sc = plat::Scene::Current()) sc->TapObject(choices[k], nullptr);
      // Stops after one pick, as the tap can rebuild the button row and leave the pointers in
      // choices dangling.
      return;
    }
}
