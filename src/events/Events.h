// The event board: draws the day's cards and first event and keeps the lists that steer later draws.
//
// Sits on the object tagged "Events"; every child is a card carrying an EventController.
// Choices append to openEvents, openPostEvents and endEventIds and add to postEvents;
// nothing here trims them, only a reset or a restore empties them.
#pragma once
#include <vector>

#include "platform/Component.h"
#include "platform/OrderedMap.h"
#include "platform/SceneLoader.h"
#include "platform/Signal.h"

class LoadEventData;
class LoadChoiceData;
class PlayerAttribute;
class ChoiceController;

class Events : public plat::Component {
 public:
  plat::Prefab* EventPrefab = nullptr;  // the card template
  LoadEventData* _loadEventData = nullptr;
  PlayerAttribute* _playerAttribute = nullptr;
  ChoiceController* _choiceController = nullptr;
  LoadChoiceData* _loadChoiceData = nullptr;

  std::vector<int> repeatEventIds;  // non-repeatable first events already drawn
  std::vector<int> endEventIds;     // ended for good: never on the board again
  std::vector<int> openEvents;      // board events a choice has opened
  std::vector<int> openPostEvents;  // first events a choice has opened
  OrderedMap<int, int> postEvents;  // day -> first event scheduled for it
  int firstEventId = 0;
  bool ifAloneEvent = true;  // the last board had one card (or a reset happened)

  void Start() override;

  // Replaces the cards with a new draw of one to three board events for today.
  void GenEvents();
  // Chooses today's first event into firstEventId; the cards are left alone.
  void GenFirstEvent();
  // Adds one card for event `id` at the end of the board.
  void GenOneEvent(int id);
  void ClearAllEvents();
  // Opens an event's panel as the day's first event (no card involved).
  void EnterEvent(int eventId);
  // The board's weighted draw: the first entry of weight -1 wins at once; 0 when empty.
  int GetRandomInListByWeight(const OrderedMap<int, int>& events);
  // One element drawn uniformly; 0 for an empty list.
  int GetRandomInList(const std::vector<int>& data);

 private:
  void TakeReferences();
  plat::Connection dayEnded_;  // a new board at each day end
};
