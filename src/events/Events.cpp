// The event board's draws, its cards, and the day's first event entered without a card.
#include "events/Events.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>

#include "data/Cells.h"
#include "data/LoadChoiceData.h"
#include "data/LoadEventData.h"
#include "events/ChoiceController.h"
#include "events/ChoiceRules.h"
#include "events/EventController.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/Schema.h"
#include "platform/Snapshot.h"
#include "platform/UI.h"
#include "state/DaySignals.h"
#include "state/PlayerAttribute.h"

namespace {

// Fills the board with one to three cards when a day ends, and picks and enters the first event,
// which has no card. Both draws filter the event table into an ordered map of id to weight, then
// pick by weight. Their filters share the id lists and the day's player state, and GenFirstEvent
// leaves its pick in firstEventId. EnterEvent takes an id, shows its panel and then applies the
// drawn amounts. The end of the file exposes the fields and methods by name and reports the
// board's state as JSON.
bool Has(const std::vector<int>& list, int id) { return std::find(list.begin(), list.end(), id) != list.end(); }

// The day range of an event; a malformed one is logged and keeps the event out of the draw.
bool InDays(const LoadEventData::EventData& e, int day) {
  int first = 0, last = 0;
  // Plain "first~last" digits are read in place (the draws read every row each day);
  // anything else goes through the general reader.
  const std::string& s = e.happenDaySlot;
  const char* b = s.data();
  const char* end = b + s.size();
  const char* tilde = std::find(b, end, '~');
  // A second '~' ends the last day, so "3~7~9" reads as days 3 to 7.
  const char* stop = tilde == end ? end : std::find(tilde + 1, end, '~');
  auto a = std::from_chars(b, tilde, first);
  auto z = tilde == end ? a : std::from_chars(tilde + 1, stop, last);
  // Both numbers must fill their whole piece. from_chars stops at the first character it cannot
  // use, so "3 ~7" leaves a.ptr short of the tilde and goes to ParseDayRange instead.
  bool plain = tilde != end && a.ec == std::errc() && a.ptr == tilde && tilde > b && z.ec == std::errc() &&
               z.ptr == stop && stop > tilde + 1;
  if (!plain && !ParseDayRange(s, first, last)) {
    plat::Log("event " + std::to_string(e.id) + ": day range \"" + e.happenDaySlot + "\" is malformed, skipped");
    return false;
  }
  // Both ends count: "3~7" admits day 3 and day 7.
  return first <= day && day <= last;
}

}  // namespace

// Fills only the pointers that are still null, so repeated calls are cheap. The draws and
// EnterEvent call it themselves and so do not depend on Start having run.
void Events::TakeReferences() {
  if (!_loadEventData) _loadEventData = &LoadEventData::getInstance();
  if (!_loadChoiceData) _loadChoiceData = &LoadChoiceData::getInstance();
  if (!_playerAttribute) _playerAttribute = &PlayerAttribute::getInstance();
  if (!_choiceController && gameObject && gameObject->scene())
    if (auto* canvas = gameObject->scene()->FindWithTag("Canvas"))
      _choiceController = canvas->GetComponent<ChoiceController>();
}

void Events::Start() {
  TakeReferences();
  // The handler captures this, so the connection held in dayEnded_ must not outlive the component.
  dayEnded_ = gameObject->scene()->signals().Of<DayEnded>().Connect([this](const DayEnded&) { GenEvents(); },
                                                                    DayEndedOrder::Board);
}

// Rolls from 0 to the sum, both included, and returns the first id whose running total reaches the
// roll. With weights 2 and 3 the roll is 0 to 5: 0 to 2 give the first id, 3 to 5 the second. Map
// order therefore matters.
int Events::GetRandomInListByWeight(const OrderedMap<int, int>& events) {
  int64_t sum = 0;
  for (const auto& [id, weight] : events) {
    // Weight -1 forces the event: the first such entry wins without a roll.
    if (weight == -1) return id;
    sum += weight;
  }
  // Sums beyond the random source's range are clamped; no real table comes near.
  int top = static_cast<int>(std::clamp<int64_t>(sum, INT_MIN, INT_MAX - 1));
  // The clamp stops at INT_MAX - 1 so that this + 1 cannot overflow.
  int r = plat::Random::Range(0, top + 1);
  int64_t running = 0;
  for (const auto& [id, weight] : events) {
    running += weight;
    if (running >= r) return id;
  }
  // An empty map ends here. Callers look the returned id up in their candidates rather than
  // relying on 0 alone.
  return 0;
}

int Events::GetRandomInList(const std::vector<int>& data) {
  if (data.empty()) return 0;
  int n = static_cast<int>(std::min<size_t>(data.size(), INT_MAX));
  return data[static_cast<size_t>(plat::Random::Range(0, n))];
}

void Events::GenEvents() {
  TakeReferences();
  // The old cards go first, since GenOneEvent only adds children to the board.
  ClearAllEvents();
  const PlayerAttribute& pa = *_playerAttribute;
  OrderedMap<int, int> candidates;
  for (const auto& [id, e] : _loadEventData->dbDictionary) {
    // The cheap tests come before the day range; the outcome is the same for every row.
    if (e.type != 1) continue;
    if (Has(endEventIds, id)) continue;
    // Only the value 1 makes a board event wait for openEvents; GenFirstEvent treats every
    // non-zero value as a condition.
    if (e.hasCondition == 1 && !Has(openEvents, id)) continue;
    if (!ModeListHas(e.mode, pa.gameMode)) continue;
    if (!InDays(e, pa.day)) continue;
    candidates.insert_or_assign(id, e.weight);
  }

  // The top end is excluded, so this gives 1, 2 or 3 cards.
  int n = plat::Random::Range(1, 4);
  if (n == 1) {
    // Two single-card draws never follow each other: rolls of 1, 1, 1 give 1, 2 and 1 cards, as
    // the raised second roll clears the flag.
    if (ifAloneEvent) {
      n = 2;
      ifAloneEvent = false;
    } else {
      ifAloneEvent = true;
    }
  } else {
    ifAloneEvent = false;
  }

  for (int i = 0; i < n; ++i) {
    int id = GetRandomInListByWeight(candidates);
    // An empty (or unusable) candidate map leaves the board with the cards drawn so far.
    if (!candidates.contains(id)) {
      plat::Log("events: no board event left to draw for day " + std::to_string(pa.day));
      break;
    }
    const auto& e = _loadEventData->dbDictionary.at(id);
    // A cell shorter than two UTF-16 units is not read as a list. The ids listed leave the
    // candidates, so no later card of this draw can clash with this one.
    if (Utf16Length(e.mutexEvent) >= 2) {
      for (const auto& piece : Split(e.mutexEvent, '|')) {
        int other = 0;
        if (ParseInt(piece, other) && candidates.erase(other)) plat::Log(std::to_string(other));
      }
    }
    // Keeps an event from being drawn twice in one day; without it an event of weight -1 would
    // take every card.
    candidates.erase(id);
    GenOneEvent(id);
  }
}

void Events::GenFirstEvent() {
  TakeReferences();
  const PlayerAttribute& pa = *_playerAttribute;
  // An event set for this day replaces the draw outright: its type, mode, day range and repeat
  // state are not tested, and it is not added to repeatEventIds.
  auto post = postEvents.find(pa.day);
  if (post != postEvents.end()) {
    firstEventId = post->second;
    plat::Log("Post事件" + std::to_string(firstEventId));
  } else {
    bool halved = std::find(pa.buffs.begin(), pa.buffs.end(), 2002) != pa.buffs.end();
    OrderedMap<int, int> candidates;
    for (const auto& [id, e] : _loadEventData->dbDictionary) {
      if (e.type != 2) continue;
      // An event already used up stays out unless openPostEvents lists it, which lets it be drawn
      // again.
      if (Has(repeatEventIds, id) && !Has(openPostEvents, id)) continue;
      if (e.hasCondition != 0 && !Has(openPostEvents, id)) continue;
      if (!ModeListHas(e.mode, pa.gameMode)) continue;
      if (!InDays(e, pa.day)) continue;
      // Works on a copy, so the table keeps its weight. Halving drops the fraction: 5 becomes 2,
      // and 1 becomes 0.
      int weight = e.weight;
      if (e.properties == 1 && halved)
        weight /= 2;
      else if (e.properties == 2 && pa.hasWounded)
        weight = 0;
      // An event of weight 0 stays in the map, so when all candidates weigh 0 the first of them is
      // still drawn.
      candidates.insert_or_assign(id, weight);
    }
    int id = GetRandomInListByWeight(candidates);
    if (candidates.contains(id)) {
      // An event that may not repeat is marked when drawn, not when entered.
      if (_loadEventData->dbDictionary.at(id).repeatable == 0) repeatEventIds.push_back(id);
    } else {
      plat::Log("events: no first event to draw for day " + std::to_string(pa.day));
      id = 0;
    }
    firstEventId = id;
  }
  plat::Log(std::to_string(firstEventId));
}

void Events::GenOneEvent(int id) {
  if (!EventPrefab || !gameObject || !gameObject->scene()) {
    plat::Log("events: no card template for event " + std::to_string(id));
    return;
  }
  plat::GameObject* card = gameObject->scene()->Instantiate(EventPrefab, gameObject);
  if (!card) return;
  auto* ec = card->GetComponent<EventController>();
  if (!ec) {
    plat::Log("events: the card template carries no EventController");
    return;
  }
  // The id must be set before Init, which looks the name up by it, and Refresh then shows that
  // name. Doing both here makes the card right before its own Start runs.
  ec->eventId = id;
  ec->Init();
  ec->Refresh();
}

void Events::ClearAllEvents() {
  if (gameObject && gameObject->scene()) gameObject->scene()->DestroyChildrenImmediate(gameObject);
}

// Differs from a card's entry: the amounts get no survivor adjustments and are applied after the
// panel is built, not during the draw.
void Events::EnterEvent(int eventId) {
  TakeReferences();
  choice::Entry entry = choice::FindEntry(eventId, *_loadEventData, *_loadChoiceData);
  if (!entry.row) return;
  int choiceId = entry.event->openEvent;
  const auto& c = *entry.row;
  const PlayerAttribute& pa = *_playerAttribute;
  choice::Panel p = choice::ReadPanel(c, entry.event->name);
  // The first event honours the gun condition only; the buff condition is for cards.
  choice::ApplyConditions(c, pa, false, p.targets);
  // No callback is passed, so drawing changes nothing yet. A row whose displayOnly is not 0 shows
  // its amounts without applying them.
  OrderedMap<int, int> changes = choice::DrawChanges(c, pa, false);
  if (_choiceController)
    _choiceController->TurnInterface(p.title, p.panelType, p.description, p.labels, changes, p.targets, choiceId);
  else
    plat::Log("events: no ChoiceController on the Canvas");
  // Applied after the panel, so a finish panel's percentages read the counts before them.
  if (c.displayOnly == 0)
    for (const auto& [code, amount] : changes) _playerAttribute->ChangeValue(code, amount);
}

// ---- schema and driver state ---------------------------------------------------

namespace {

// Writes [key, value] pairs such as [[3, 101], [5, 102]], which keep the map's order and can be
// read back by ChangeListFromJson.
plat::json MapPairs(const OrderedMap<int, int>& m) {
  plat::json out = plat::json::array();
  for (const auto& [k, v] : m) out.push_back({k, v});
  return out;
}

plat::FieldDesc PostEventsField() {
  plat::FieldDesc f;
  f.name = "postEvents";
  f.kind = plat::FieldKind::Custom;
  f.get = [](void* o) -> plat::json { return MapPairs(static_cast<Events*>(o)->postEvents); };
  // Parses into a local map first, so a malformed value returns its message and leaves postEvents
  // as it was.
  f.set = [](void* o, const plat::json& j, const plat::FieldContext&) -> std::string {
    OrderedMap<int, int> m;
    std::string err;
    if (!ChangeListFromJson(j, m, err)) return err;
    static_cast<Events*>(o)->postEvents = std::move(m);
    return "";
  };
  // Runs the same parse as the setter but stores nothing.
  f.check = [](void*, const plat::json& j, const plat::FieldContext&) -> std::string {
    OrderedMap<int, int> m;
    std::string err;
    ChangeListFromJson(j, m, err);
    return err;
  };
  return f;
}

plat::MethodDesc WeightedDrawMethod() {
  plat::MethodDesc m;
  m.name = "GetRandomInListByWeight";
  m.argc = 1;
  // The pairs are the first element of args. A missing or malformed list throws, with the parser's
  // message if there is one.
  m.invoke = [](void* o, const plat::json& args) -> plat::json {
    OrderedMap<int, int> events;
    std::string err;
    if (!args.is_array() || args.empty() || !ChangeListFromJson(args[0], events, err))
      throw std::runtime_error("argument 0: " + (err.empty() ? std::string("expected id/weight pairs") : err));
    return static_cast<Events*>(o)->GetRandomInListByWeight(events);
  };
  return m;
}

plat::Registrar<Events> reg(
    "Events",
    {plat::Field("EventPrefab", &Events::EventPrefab), plat::Field("repeatEventIds", &Events::repeatEventIds),
     plat::Field("endEventIds", &Events::endEventIds), plat::Field("openEvents", &Events::openEvents),
     plat::Field("openPostEvents", &Events::openPostEvents), PostEventsField(),
     plat::Field("firstEventId", &Events::firstEventId), plat::Field("ifAloneEvent", &Events::ifAloneEvent)},
    {plat::Method("GenEvents", &Events::GenEvents), plat::Method("GenFirstEvent", &Events::GenFirstEvent),
     plat::Method("GenOneEvent", &Events::GenOneEvent), plat::Method("ClearAllEvents", &Events::ClearAllEvents),
     plat::Method("EnterEvent", &Events::EnterEvent), WeightedDrawMethod(),
     plat::Method("GetRandomInList", &Events::GetRandomInList)});

// Without a board this returns the defaults, so the same keys are present either way.
plat::StateSection boardState("board", [](plat::Scene& sc) -> plat::json {
  plat::json j{{"cards", plat::json::array()},
               {"repeatEventIds", plat::json::array()},
               {"endEventIds", plat::json::array()},
               {"openEvents", plat::json::array()},
               {"openPostEvents", plat::json::array()},
               {"postEvents", plat::json::array()},
               {"firstEventId", 0},
               {"ifAloneEvent", true}};
  plat::GameObject* board = sc.FindWithTag("Events");
  auto* ev = board ? board->GetComponent<Events>() : nullptr;
  if (!ev) return j;
  for (auto* card : board->children()) {
    // A card already marked for destruction is no longer counted as part of the board.
    if (card->pendingDestroy()) continue;
    auto* ec = card->GetComponent<EventController>();
    if (!ec) continue;
    auto* g = card->GetComponent<plat::CanvasGroup>();
    // An entered card shows here as alpha 0 until its next Refresh; a card without a CanvasGroup
    // counts as fully visible.
    j["cards"].push_back({{"eventId", ec->eventId}, {"isDone", ec->isDone}, {"alpha", g ? g->alpha() : 1.0f}});
  }
  j["repeatEventIds"] = ev->repeatEventIds;
  j["endEventIds"] = ev->endEventIds;
  j["openEvents"] = ev->openEvents;
  j["openPostEvents"] = ev->openPostEvents;
  j["postEvents"] = MapPairs(ev->postEvents);
  j["firstEventId"] = ev->firstEventId;
  j["ifAloneEvent"] = ev->ifAloneEvent;
  return j;
});

}  // namespace
