// The choice panel and the finish panel: one operation builds either, or closes both.
//
// Sits on the object tagged "Canvas". The panel type picks the view: 0 closes the
// panels and redraws the cards, 1 the choice panel, 2 the finish panel with item rows
// for the resources gained or spent; any other value leaves the views as they are.
#pragma once
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/OrderedMap.h"
#include "platform/SceneLoader.h"
#include "platform/Schema.h"

class LoadChoiceData;
class PlayerAttribute;

class ChoiceController : public plat::Component {
 public:
  plat::GameObject* ChoicePanel = nullptr;
  plat::GameObject* FinishPanel = nullptr;
  plat::GameObject* ChoiceDes = nullptr;
  plat::GameObject* ChoiceTitle = nullptr;
  plat::GameObject* FinishDes = nullptr;
  plat::GameObject* FinishTitle = nullptr;
  plat::GameObject* ItemContent = nullptr;
  plat::GameObject* ChoicesChoices = nullptr;
  plat::GameObject* FinishChoices = nullptr;
  plat::Prefab* ChoiceButtonPrefab = nullptr;
  plat::Prefab* itemPrefab = nullptr;
  LoadChoiceData* _loadChoiceData = nullptr;
  plat::GameObject* Events = nullptr;
  plat::GameObject* EnterEventSound = nullptr;
  plat::GameObject* PanelBG = nullptr;
  plat::GameObject* Record = nullptr;
  PlayerAttribute* _playerAttribute = nullptr;

  void Start() override;
  // The number keys 1-9 pick a choice of the open panel, unless they are developer keys.
  void Update() override;

  // Builds and shows the panel of choice row `eventId` (its overEvent and record are read
  // here), or closes the panels. Button labels and choice-row ids are parallel lists.
  void TurnInterface(const std::string& title, int panelType, const std::string& description,
                     const std::vector<std::string>& choiceButtonDes, const OrderedMap<int, int>& dataChange,
                     const std::vector<std::string>& choiceButtonEvent, int eventId);

 private:
  void ShowTitle(plat::GameObject* label, const std::string& title);
  void ShowDescription(plat::GameObject* label, const std::string& description);
  // What the panel being built shows of the tables: its row (its buttons' labels), the event whose
  // name is the title, the row whose description it is; 0 / null for texts of their own.
  int labelRow_ = 0;
  int titleEvent_ = 0;
  int describedBy_ = 0;
  std::string describedCell_;  // that row's turnInterface
  void BuildButtons(plat::GameObject* container, const std::vector<std::string>& labels,
                    const std::vector<std::string>& targets);
  void BuildItemRows(const OrderedMap<int, int>& dataChange);
};

// A change list from JSON: an object {"3": -2} (in key order, as JSON objects do not keep
// order) or a list of [code, amount] pairs (in list order). False with a message otherwise.
bool ChangeListFromJson(const plat::json& j, OrderedMap<int, int>& out, std::string& error);

// Redraws every card under the board container.
void RefreshCards(plat::GameObject* events);
