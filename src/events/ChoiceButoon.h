// One choice button: shows its label and resolves its choice row when tapped.
#pragma once
#include <string>

#include "platform/Component.h"

class LoadChoiceData;
class LoadEventData;
class PlayerAttribute;
class ChoiceController;

class ChoiceButoon : public plat::Component {
 public:
  int turnEventId = 0;  // the choice row this button resolves
  std::string desc;
  // Where desc comes from: label `labelPiece` of the `choices` cell of choice row `labelRow`, shown
  // in the current language; 0 when desc is a text of its own (shown as it stands).
  int labelRow = 0;
  int labelPiece = 0;
  plat::GameObject* Desc = nullptr;
  LoadChoiceData* _loadChoiceData = nullptr;
  LoadEventData* _loadEventData = nullptr;
  ChoiceController* _choiceController = nullptr;
  plat::GameObject* TransitionBackground = nullptr;
  PlayerAttribute* _playerAttribute = nullptr;
  plat::GameObject* Tips = nullptr;
  plat::GameObject* Events = nullptr;
  plat::GameObject* SoundEffect = nullptr;

  void Awake() override;
  void Refresh();
  // The tap: draws and adjusts the row's amounts, refuses with a toast when hours or
  // resources fall short, else applies them, shows the next panel, opens, schedules or
  // ends events and plays the row's sound (under a transition fade when the row asks).
  void TurnEvent();

 private:
  void TakeReferences();
};
