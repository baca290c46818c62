// Filling and showing the death note.
#include "day/DeathNote.h"

#include "platform/GameObject.h"
#include "platform/Locale.h"
#include "platform/Scene.h"
#include "platform/Schema.h"
#include "platform/Snapshot.h"
#include "platform/Tween.h"
#include "platform/UI.h"

namespace {
// Turns a death into three labels and fades them in. Show looks up the cause and the survivor in
// parallel lists, fills the placeholders and keeps the raw cause, title and day in fields, while
// Hide only deactivates the object. The state section at the end reports those fields beside the
// text the labels really hold. A label that is null or has no Text is skipped.
void SetLabel(plat::GameObject* o, const std::string& text) {
  if (auto* t = o ? o->GetComponent<plat::Text>() : nullptr) t->SetText(text);
}
// Only the first occurrence is replaced; a text without the placeholder comes back unchanged.
std::string Replace(std::string s, const std::string& what, const std::string& with) {
  if (auto at = s.find(what); at != std::string::npos) s.replace(at, what.size(), with);
  return s;
}
const std::string* Lookup(const std::vector<std::string>& keys, const std::vector<std::string>& texts,
                          const std::string& key) {
  // Stops at the shorter list, so a key without a text counts as not found. The result points into
  // `texts` and lasts only while that vector is unchanged.
  for (size_t i = 0; i < keys.size() && i < texts.size(); ++i)
    if (keys[i] == key) return &texts[i];
  return nullptr;
}
}  // namespace

void DeathNote::Show(const std::string& why, const std::string& eventTitle, int reached, int playerId) {
  cause = why;
  event = eventTitle;
  day = reached;
  const std::string* text = Lookup(causes, causeTexts, why);
  // Without a title "{event}" would be filled with nothing, so the "unknown" text is used; `cause`
  // still says "event".
  if (why == "event" && eventTitle.empty()) text = Lookup(causes, causeTexts, "unknown");
  // The title is kept as the event's Chinese name and shown in the current language.
  SetLabel(Cause, text ? Replace(*text, "{event}", plat::Locale::BySource(eventTitle)) : std::string());
  SetLabel(Day, Replace(dayText, "{day}", std::to_string(reached)));
  std::string said;
  // There is no break: for a repeated id the last line wins, whereas Lookup takes the first.
  for (size_t i = 0; i < playerIds.size() && i < words.size(); ++i)
    if (playerIds[i] == playerId) said = words[i];
  SetLabel(Words, said);
  gameObject->SetActive(true);
  if (auto* g = gameObject->GetComponent<plat::CanvasGroup>()) {
    // Starting from 0 makes a second Show fade in again instead of appearing at full strength.
    g->SetAlpha(0.f);
    plat::Anim::FadeGroup(g, 1.f, fadeSeconds);
  }
}

void DeathNote::Hide() { gameObject->SetActive(false); }

static plat::Registrar<DeathNote> reg(
    "DeathNote",
    {plat::Field("Cause", &DeathNote::Cause), plat::Field("Day", &DeathNote::Day),
     plat::Field("Words", &DeathNote::Words), plat::Field("causes", &DeathNote::causes),
     plat::Field("causeTexts", &DeathNote::causeTexts), plat::Field("playerIds", &DeathNote::playerIds),
     plat::Field("words", &DeathNote::words), plat::Field("dayText", &DeathNote::dayText),
     plat::Field("fadeSeconds", &DeathNote::fadeSeconds), plat::Field("holdSeconds", &DeathNote::holdSeconds)},
    {plat::Method("Hide", &DeathNote::Hide)});

namespace {
std::string LabelOf(plat::GameObject* o) {
  auto* t = o ? o->GetComponent<plat::Text>() : nullptr;
  return t ? t->text() : std::string();
}
}  // namespace

static plat::StateSection deathState("death", [](plat::Scene& s) -> plat::json {
  DeathNote* note = s.FindComponent<DeathNote>();
  if (!note) return nullptr;
  return {{"active", note->gameObject->activeInHierarchy()},
          {"cause", note->cause},
          {"event", note->event},
          {"day", note->day},
          {"causeText", LabelOf(note->Cause)},
          {"dayText", LabelOf(note->Day)},
          {"words", LabelOf(note->Words)}};
});
