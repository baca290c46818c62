// A choice button and the resolution of its choice row: amounts, refusals, effects, follow-up panel and sound.
#include "events/ChoiceButoon.h"

#include <climits>
#include <cstdint>
#include <memory>

#include "data/Cells.h"
#include "data/LoadChoiceData.h"
#include "data/LoadEventData.h"
#include "events/ChoiceController.h"
#include "events/ChoiceRules.h"
#include "events/Events.h"
#include "platform/Audio.h"
#include "platform/Locale.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Schema.h"
#include "platform/UI.h"
#include "present/Tips.h"
#include "present/TransitionBackgroundScript.h"
#include "state/PlayerAttribute.h"

// Resolves a tapped choice button in two stages. TurnEvent gathers the row's amounts, next panel,
// sound and event codes into a PendingChoice and tests the amounts against the player; a refusal
// returns with a toast before any effect. The effects then run from that bundle in a fixed order:
// amounts, next panel, opened event, ended event, sound, either at once or from fade callbacks.
// Refresh and TurnEvent take the table and scene references themselves when Awake has not done so.
static const plat::Str kNoTime{"refuse.time", "时间不足"};
static const plat::Str kNoResources{"refuse.resources", "资源不足"};
static const plat::Str kNoNeed{"refuse.noNeed", "你无需治疗"};

namespace {

// Everything the effects of one tap need, so they can run when a fade completes; the
// button itself may be gone by then (the next panel rebuilds the buttons).
struct PendingChoice {
  int rowId = 0;
  bool applies = false;  // first code not 0 and not displayOnly
  // Filled even when applies is false: the amounts can still refuse the tap and are still handed
  // to the next panel.
  OrderedMap<int, int> changes;
  choice::Panel panel;
  std::string soundEffect;
  std::vector<std::string> openEvent;
  int endEvent = 0;

  // Plain pointers held across the fade, so what they point to has to outlive it. controller,
  // events and soundSource may be null; the functions below test them.
  ChoiceController* controller = nullptr;
  ::Events* events = nullptr;
  plat::GameObject* soundSource = nullptr;
  PlayerAttribute* pa = nullptr;
  LoadEventData* eventTable = nullptr;
};

void Apply(const PendingChoice& p) {
  if (!p.applies) return;
  for (const auto& [code, amount] : p.changes) p.pa->ChangeValue(code, amount);
}

void NextPanel(const PendingChoice& p) {
  if (!p.controller) {
    plat::Log("choice: no ChoiceController on the Canvas");
    return;
  }
  p.controller->TurnInterface(p.panel.title, p.panel.panelType, p.panel.description, p.panel.labels, p.changes,
                              p.panel.targets, p.rowId);
}

// Opening and scheduling; `say` writes the log lines of the immediate form.
void OpenEvent(const PendingChoice& p, bool say) {
  int id = choice::IntOr(choice::PieceAt(p.openEvent, 0), 0);
  if (id == 0) return;
  if (!p.events) {
    plat::Log("choice: no event board to open event " + std::to_string(id) + " on");
    return;
  }
  auto e = p.eventTable->dbDictionary.find(id);
  if (e == p.eventTable->dbDictionary.end()) {
    plat::Log("choice " + std::to_string(p.rowId) + ": opens event " + std::to_string(id) + ", which does not exist");
    return;
  }
  // A type 1 event opens at once, and its delay piece is not even read.
  if (e->second.type == 1) {
    p.events->openEvents.push_back(id);
    return;
  }
  int delay = 0;
  if (!ParseInt(choice::PieceAt(p.openEvent, 1), delay)) {
    plat::Log("choice " + std::to_string(p.rowId) + ": event " + std::to_string(id) + " has no delay, not opened");
    return;
  }
  // Only type 2 with delay 0 goes to openPostEvents. Type 2 with another delay, and other types
  // with whatever delay, are scheduled by day below.
  if (e->second.type == 2 && delay == 0) {
    p.events->openPostEvents.push_back(id);
    if (say) plat::Log("zengjiale" + std::to_string(id));
    return;
  }
  // Probes D, D+1, D+3, D+6, ...: probe i adds i to the one before.
  int64_t day = static_cast<int64_t>(delay) + p.pa->day;
  // postEvents holds one event per day, so taken days are stepped over. On day 10 with delay 2, if
  // 12 and 13 are taken, i = 0, 1, 2 tries 12, 13 and 15, and 15 gets the event. The sum is 64-bit
  // so that it can pass INT_MAX and be caught there instead of overflowing.
  for (int i = 0; i < 9999; ++i) {
    day += i;
    if (day > INT_MAX) break;
    if (day >= INT_MIN && !p.events->postEvents.contains(static_cast<int>(day))) {
      p.events->postEvents.insert_or_assign(static_cast<int>(day), id);
      return;
    }
  }
  plat::Log("choice " + std::to_string(p.rowId) + ": no free day to schedule event " + std::to_string(id));
}

void EndEvent(const PendingChoice& p, bool say) {
  if (p.endEvent == 0 || !p.events) return;
  p.events->endEventIds.push_back(p.endEvent);
  if (say) plat::Log("终结了事件" + std::to_string(p.endEvent));
}

void PlaySound(const PendingChoice& p) {
  // The cell reads name~delay. Anything under two UTF-16 units, such as "0", means no sound and is
  // passed over without a log line.
  if (Utf16Length(p.soundEffect) < 2) return;
  auto parts = Split(p.soundEffect, '~');
  const std::string name = parts[0];
  // The clip must be a plain name inside Voices/soundEffect/.
  if (name.empty() || name.find("..") != std::string::npos || name.find('/') != std::string::npos ||
      name.find('\\') != std::string::npos) {
    plat::Log("choice " + std::to_string(p.rowId) + ": sound \"" + name + "\" refused, not a clip name");
    return;
  }
  float delay = 0;
  if (!ParseSeconds(choice::PieceAt(parts, 1), delay)) {
    plat::Log("choice " + std::to_string(p.rowId) + ": sound delay \"" + choice::PieceAt(parts, 1) +
              "\" is not a number, no sound");
    return;
  }
  auto* src = p.soundSource ? p.soundSource->GetComponent<plat::AudioSource>() : nullptr;
  if (!src) {
    plat::Log("choice: no SoundEffect audio source");
    return;
  }
  src->SetClip("Voices/soundEffect/" + name);
  src->PlayDelayed(delay);
}

}  // namespace

// The tables and the player come before the scene test, so they are set even for a button in no
// scene. A non-null _loadChoiceData is what the other methods take as the sign that this has run.
void ChoiceButoon::TakeReferences() {
  _loadChoiceData = &LoadChoiceData::getInstance();
  _loadEventData = &LoadEventData::getInstance();
  _playerAttribute = &PlayerAttribute::getInstance();
  plat::Scene* sc = gameObject ? gameObject->scene() : nullptr;
  if (!sc) return;
  if (auto* canvas = sc->FindWithTag("Canvas")) _choiceController = canvas->GetComponent<ChoiceController>();
  TransitionBackground = sc->FindWithTag("TransitionBackground");
  Tips = sc->FindWithTag("Tips");
  Events = sc->FindWithTag("Events");
  SoundEffect = sc->FindWithTag("SoundEffect");
}

void ChoiceButoon::Awake() { TakeReferences(); }

void ChoiceButoon::Refresh() {
  auto* t = Desc ? Desc->GetComponent<plat::Text>() : nullptr;
  if (!t) return;
  if (!_loadChoiceData) TakeReferences();
  auto row = labelRow ? _loadChoiceData->dbDictionary.find(labelRow) : _loadChoiceData->dbDictionary.end();
  // The label is tied to the table cell only while that piece equals desc. The controller fills
  // labelRow for each button it builds, so this comparison is what keeps a caller's own text from
  // being replaced.
  if (row != _loadChoiceData->dbDictionary.end() &&
      plat::PieceOf(row->second.choices, static_cast<size_t>(labelPiece)) == desc)
    t->SetKeyed(plat::TableKey("choice", labelRow, "choices"), row->second.choices, {}, labelPiece);
  else
    t->SetText(desc);
}

void ChoiceButoon::TurnEvent() {
  if (!_loadChoiceData) TakeReferences();
  auto row = _loadChoiceData->dbDictionary.find(turnEventId);
  if (row == _loadChoiceData->dbDictionary.end()) {
    plat::Log("choice: button \"" + desc + "\" leads to choice " + std::to_string(turnEventId) +
              ", which does not exist");
    return;
  }
  const auto& c = row->second;
  const PlayerAttribute& pa = *_playerAttribute;

  // Shared because the fade callbacks outlive this call. They capture p and tb but never this, as
  // the button may be destroyed before they run.
  auto p = std::make_shared<PendingChoice>();
  p->rowId = c.id;
  std::string title;
  auto owner = _loadEventData->dbDictionary.find(c.dependEvent);
  if (owner != _loadEventData->dbDictionary.end())
    title = owner->second.name;
  else
    plat::Log("choice " + std::to_string(c.id) + ": belongs to event " + std::to_string(c.dependEvent) +
              ", which does not exist");
  p->panel = choice::ReadPanel(c, title);
  // Adjusts the targets ReadPanel has just filled, so it has to come after it and before NextPanel
  // passes them on.
  choice::ApplyConditions(c, pa, true, p->panel.targets);
  p->changes = choice::DrawChanges(c, pa, true);
  p->applies = choice::HasChanges(c) && c.displayOnly == 0;
  p->soundEffect = c.soundEffect;
  p->openEvent = Split(c.openEvent, '~');
  p->endEvent = c.endEvent;
  p->controller = _choiceController;
  // The member Events hides the class of the same name, hence the leading colons.
  p->events = Events ? Events->GetComponent<::Events>() : nullptr;
  p->soundSource = SoundEffect;
  p->pa = _playerAttribute;
  p->eventTable = _loadEventData;

  // Hours first, whatever the order of the codes; then each spending in list order.
  auto hours = p->changes.find(2);
  // The signed amount is passed here, while the loop below passes a positive need.
  if (hours != p->changes.end() && !pa.IfEnoughTime(hours->second)) {
    RefuseTip(Tips, kNoTime());
    return;
  }
  for (const auto& [code, amount] : p->changes) {
    if (amount >= 0) continue;
    // -3 becomes a need of 3; INT_MIN has no positive counterpart in an int, so it is capped at
    // INT_MAX.
    int need = amount == INT_MIN ? INT_MAX : -amount;
    if (!pa.IfEnoughResource(code, need)) {
      RefuseTip(Tips, kNoResources());
      return;
    }
    // Treatment needs a level of at least 1: injured 0.9 refuses code 1001, 1.0 lets it through.
    // Tested after the stock, so when both fail the toast speaks of resources.
    if ((code == 1001 && pa.injured < 1.0f) || (code == 1002 && pa.sick < 1.0f)) {
      RefuseTip(Tips, kNoNeed());
      return;
    }
  }

  plat::GameObject* tb = TransitionBackground;
  if (c.transition == 1 && tb && tb->GetComponent<plat::Image>()) {
    // Stays on through both fades and is cleared only when the second completes; a new way out of
    // this chain must clear it too.
    transition::SetBlocking(tb, true);
    transition::FadeTo(tb, 1.f, 1.f).OnComplete([p, tb] {
      Apply(*p);
      NextPanel(*p);
      // This only starts the second fade. The two event steps below it run without waiting, while
      // the sound waits for the fade to end.
      transition::FadeTo(tb, 0.f, 1.f).OnComplete([p, tb] {
        transition::SetBlocking(tb, false);
        PlaySound(*p);
      });
      OpenEvent(*p, false);
      EndEvent(*p, false);
    });
    return;
  }
  if (c.transition == 1) plat::Log("choice: no transition background, effects run at once");
  Apply(*p);
  // May destroy this button along with the rest of the old row, so the steps after it read p and
  // no member.
  NextPanel(*p);
  OpenEvent(*p, true);
  EndEvent(*p, true);
  PlaySound(*p);
}

static plat::Registrar<ChoiceButoon> reg(
    "ChoiceButoon",
    {plat::Field("turnEventId", &ChoiceButoon::turnEventId), plat::Field("desc", &ChoiceButoon::desc),
     plat::Field("labelRow", &ChoiceButoon::labelRow), plat::Field("labelPiece", &ChoiceButoon::labelPiece),
     plat::Field("Desc", &ChoiceButoon::Desc), plat::Field("TransitionBackground", &ChoiceButoon::TransitionBackground),
     plat::Field("Tips", &ChoiceButoon::Tips), plat::Field("Events", &ChoiceButoon::Events),
     plat::Field("SoundEffect", &ChoiceButoon::SoundEffect)},
    {plat::Method("Refresh", &ChoiceButoon::Refresh), plat::Method("TurnEvent", &ChoiceButoon::TurnEvent)});
