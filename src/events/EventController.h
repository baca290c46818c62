// One card on the event board: shows the event's name, its done mark, and enters the event when tapped.
#pragma once
#include <string>

#include "platform/Component.h"

class LoadEventData;
class LoadChoiceData;
class PlayerAttribute;
class ChoiceController;

class EventController : public plat::Component {
 public:
  int eventId = 0;
  LoadEventData* _loadEventData = nullptr;
  LoadChoiceData* _loadChoiceData = nullptr;
  ChoiceController* _choiceController = nullptr;
  std::string desc;                  // the event's name
  plat::GameObject* Desc = nullptr;  // child with the label showing desc
  PlayerAttribute* _playerAttribute = nullptr;
  plat::GameObject* Done = nullptr;  // the done mark
  bool isDone = false;

  void Start() override;
  // Takes the tables, the survivor and the choice panel, and reads the event's name.
  void Init();
  // Shows the card (alpha 1) with its text; a done card shows its mark and takes no taps.
  void Refresh();
  // The card's tap: enters the event, applying its entry amounts at once.
  void EnterEvent();
};
