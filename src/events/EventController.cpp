// A card on the event board, and entering its event from a tap.
#include "events/EventController.h"

#include "data/LoadChoiceData.h"
#include "data/LoadEventData.h"
#include "events/ChoiceController.h"
#include "events/ChoiceRules.h"
#include "platform/Locale.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Schema.h"
#include "platform/UI.h"
#include "state/PlayerAttribute.h"

void EventController::Start() {
  Init();
  Refresh();
}

void EventController::Init() {
  if (gameObject && gameObject->scene())
    if (auto* canvas = gameObject->scene()->FindWithTag("Canvas"))
      _choiceController = canvas->GetComponent<ChoiceController>();
  _loadEventData = &LoadEventData::getInstance();
  _loadChoiceData = &LoadChoiceData::getInstance();
  _playerAttribute = &PlayerAttribute::getInstance();
  auto e = _loadEventData->dbDictionary.find(eventId);
  if (e != _loadEventData->dbDictionary.end()) {
    desc = e->second.name;
  } else {
    desc.clear();
    plat::Log("events: card for event " + std::to_string(eventId) + ", which does not exist");
  }
}

void EventController::Refresh() {
  auto* group = GetComponent<plat::CanvasGroup>();
  if (group) group->SetAlpha(1.f);
  if (auto* t = Desc ? Desc->GetComponent<plat::Text>() : nullptr) {
    // The event's own name is shown in the current language; any other text as it stands.
    const auto* table = _loadEventData ? _loadEventData : &LoadEventData::getInstance();
    auto e = table->dbDictionary.find(eventId);
    if (e != table->dbDictionary.end() && e->second.name == desc)
      t->SetKeyed(plat::TableKey("event", eventId, "name"), desc);
    else
      t->SetText(desc);
  }
  if (Done) Done->SetActive(isDone);
  if (group) group->PutBlocks(!isDone);
}

void EventController::EnterEvent() {
  if (!_loadEventData) Init();
  choice::Entry entry = choice::FindEntry(eventId, *_loadEventData, *_loadChoiceData);
  if (!entry.row) return;
  int choiceId = entry.event->openEvent;
  const auto& c = *entry.row;
  PlayerAttribute& pa = *_playerAttribute;
  choice::Panel p = choice::ReadPanel(c, entry.event->name);
  choice::ApplyConditions(c, pa, true, p.targets);
  // Each amount is applied as soon as it is drawn, so a later code's injury scaling sees it.
  OrderedMap<int, int> changes =
      choice::DrawChanges(c, pa, true, [&pa](int code, int amount) { pa.ChangeValue(code, amount); });
  // The card vanishes until the next refresh; whether it takes taps is left as it was.
  if (auto* group = GetComponent<plat::CanvasGroup>()) group->SetAlpha(0.f);
  if (!_choiceController) {
    plat::Log("events: no ChoiceController on the Canvas");
    return;
  }
  _choiceController->TurnInterface(p.title, p.panelType, p.description, p.labels, changes, p.targets, choiceId);
}

static plat::Registrar<EventController> reg(
    "EventController",
    {plat::Field("eventId", &EventController::eventId), plat::Field("desc", &EventController::desc),
     plat::Field("Desc", &EventController::Desc), plat::Field("Done", &EventController::Done),
     plat::Field("isDone", &EventController::isDone)},
    {plat::Method("Init", &EventController::Init), plat::Method("Refresh", &EventController::Refresh),
     plat::Method("EnterEvent", &EventController::EnterEvent)});
