// Drawing the record of past lives.
#include "ui/LivesView.h"

#include "data/LoadPlayerData.h"
#include "platform/Audio.h"
#include "platform/GameObject.h"
#include "platform/Locale.h"
#include "platform/Schema.h"
#include "platform/UI.h"
#include "state/PastLives.h"

// Between the entries of one line: a wide space in Chinese, words of their own in other languages.
static const plat::Str kSeparator{"lives.separator", "　"};

namespace {
// A missing object or one without a text component is passed over, so a scene may leave a label
// out.
void SetLabel(plat::GameObject* o, const std::string& text) {
  if (auto* t = o ? o->GetComponent<plat::Text>() : nullptr) t->SetText(text);
}
// Replaces every occurrence of the key. The search goes on behind the inserted text, so a value
// that itself contains the key is not expanded again and cannot loop forever. Filling "{day}" with
// "7" in "第{day}天" gives "第7天".
std::string Fill(std::string s, const std::string& key, const std::string& with) {
  for (auto at = s.find(key); at != std::string::npos; at = s.find(key, at + with.size()))
    s.replace(at, key.size(), with);
  return s;
}
// An index past the end gives the fallback, so lists of unequal length in the scene do no harm.
std::string Nth(const std::vector<std::string>& v, size_t i, const std::string& otherwise) {
  return i < v.size() ? v[i] : otherwise;
}
}  // namespace

// The labels are redrawn before the view is scaled up, so it opens with the current record.
void LivesView::Open() {
  Refresh();
  gameObject->SetScale(1.f);
  if (auto* a = ClickVoice ? ClickVoice->GetComponent<plat::AudioSource>() : nullptr) a->Play();
}

void LivesView::Close() {
  gameObject->SetScale(0.f);
  if (auto* a = ClickVoice ? ClickVoice->GetComponent<plat::AudioSource>() : nullptr) a->Play();
}

void LivesView::Refresh() {
  // Read anew on each redraw, so lives that ended since the last one are counted.
  const PastLives lives = PastLives::Load();
  SetLabel(Games, Fill(gamesText, "{n}", std::to_string(lives.games)));

  const auto& players = LoadPlayerData::getInstance().dbDictionary;
  std::string best;
  // One line per story, each made of its survivors' entries: the inner loop joins the entries into
  // list, and the line template then takes the story's name and that list.
  for (const auto& [mode, survivors] : lives.best) {
    std::string list;
    for (const auto& [player, day] : survivors) {
      auto row = players.find(player);
      std::string entry = Fill(bestText, "{name}",
                               row != players.end() ? plat::Locale::Table("player", player, "name", row->second.name)
                                                    : std::to_string(player));
      // The separator goes before every entry but the first, so none trails at the end.
      list += (list.empty() ? "" : kSeparator()) + Fill(entry, "{day}", std::to_string(day));
    }
    // Modes count from 1 and the list from 0, so mode 2 reads storyNames[1]. Mode 0 would wrap to
    // a huge index and fall back to the number as text.
    std::string line = Fill(storyText, "{story}", Nth(storyNames, static_cast<size_t>(mode - 1), std::to_string(mode)));
    best += (best.empty() ? "" : "\n") + Fill(line, "{survivors}", list);
  }
  SetLabel(Best, best.empty() ? noBestText : best);

  std::string deaths;
  // In the scene's order of causes, then any other the record holds.
  auto add = [&](const std::string& cause, const std::string& name) {
    auto n = lives.deaths.find(cause);
    // Causes with no deaths leave no entry. If all are skipped, deaths stays empty and the label
    // shows noDeathsText.
    if (n == lives.deaths.end() || n->second == 0) return;
    deaths +=
        (deaths.empty() ? "" : kSeparator()) + Fill(Fill(deathText, "{cause}", name), "{n}", std::to_string(n->second));
  };
  // A cause without a name in causeNames is shown by its own key.
  for (size_t i = 0; i < causes.size(); ++i) add(causes[i], Nth(causeNames, i, causes[i]));
  for (const auto& [cause, n] : lives.deaths) {
    // Causes from the scene's list were added above; without this check they would be told twice.
    // With causes {a, b} and a record of a and c, only c is added here.
    bool known = false;
    for (const auto& c : causes) known |= c == cause;
    if (!known) add(cause, cause);
  }
  SetLabel(Deaths, deaths.empty() ? noDeathsText : deaths);

  for (size_t i = 0; i < Cards.size(); ++i) {
    plat::GameObject* card = Cards[i];
    // An empty slot is skipped but keeps its index, so the cards after it still match their
    // endings.
    if (!card) continue;
    // A card with no ending id at its index stays locked.
    const bool seen = i < endingIds.size() && lives.HasSeen(endingIds[i]);
    // A seen ending without a title gets an empty label, not the locked text, so the two states
    // stay apart.
    SetLabel(card->Find("Title"), seen ? Nth(endingTitles, i, "") : lockedTitle);
    SetLabel(card->Find("Note"), seen ? Nth(endingNotes, i, "") : lockedNote);
    if (auto* img = card->GetComponent<plat::Image>()) img->SetSprite(seen ? cardSprite : lockedSprite);
  }
}

static plat::Registrar<LivesView> reg("LivesView",
                                      {plat::Field("Games", &LivesView::Games),
                                       plat::Field("Best", &LivesView::Best),
                                       plat::Field("Deaths", &LivesView::Deaths),
                                       plat::Field("Cards", &LivesView::Cards),
                                       plat::Field("ClickVoice", &LivesView::ClickVoice),
                                       plat::Field("gamesText", &LivesView::gamesText),
                                       plat::Field("storyText", &LivesView::storyText),
                                       plat::Field("bestText", &LivesView::bestText),
                                       plat::Field("noBestText", &LivesView::noBestText),
                                       plat::Field("noDeathsText", &LivesView::noDeathsText),
                                       plat::Field("deathText", &LivesView::deathText),
                                       plat::Field("storyNames", &LivesView::storyNames),
                                       plat::Field("causes", &LivesView::causes),
                                       plat::Field("causeNames", &LivesView::causeNames),
                                       plat::Field("endingIds", &LivesView::endingIds),
                                       plat::Field("endingTitles", &LivesView::endingTitles),
                                       plat::Field("endingNotes", &LivesView::endingNotes),
                                       plat::Field("lockedTitle", &LivesView::lockedTitle),
                                       plat::Field("lockedNote", &LivesView::lockedNote),
                                       plat::Field("cardSprite", &LivesView::cardSprite),
                                       plat::Field("lockedSprite", &LivesView::lockedSprite)},
                                      {plat::Method("Open", &LivesView::Open), plat::Method("Close", &LivesView::Close),
                                       plat::Method("Refresh", &LivesView::Refresh)});
