// When each first-day hint shows, and putting it away.
#include "ui/FirstDay.h"

#include <algorithm>

#include "platform/Scene.h"
#include "platform/Schema.h"
#include "platform/Snapshot.h"
#include "platform/UI.h"
#include "present/Tips.h"
#include "state/PastLives.h"
#include "state/PlayerAttribute.h"

// Picks one hint at a time for the first day and shows it on a card until the player puts it away.
// Update chooses the first hint in list order that is due and not yet done, keeps it in showing,
// and lets the card appear only while the game view is uncovered. Dismiss moves it to done, which
// frees Update to choose the next. Begin and End reset all of this between games.
void FirstDay::Start() {
  if (!Tips) Tips = gameObject->scene()->FindWithTag("Tips");
  ShowCard(false);
}

// Clearing done lets hints dismissed in an earlier game show again in this one.
void FirstDay::Begin(bool hintsOn) {
  on = hintsOn;
  done.clear();
  showing.clear();
  ShowCard(false);
}

void FirstDay::End() { Begin(false); }

void FirstDay::Dismiss() {
  if (showing.empty()) return;
  done.push_back(showing);
  showing.clear();
  ShowCard(false);
}

// Only the stored flag changes, so the running game is untouched; MenuController::StartNewGame
// reads the flag and clears it.
void FirstDay::Again() {
  PastLives lives = PastLives::Load();
  lives.hints = true;
  lives.Store();
  ShowTip(Tips, againText);
}

bool FirstDay::Due(const std::string& hint) const {
  const PlayerAttribute& pa = PlayerAttribute::getInstance();
  // This check comes first because "status" is otherwise due at any time and would return right
  // after its dismissal.
  if (std::find(done.begin(), done.end(), hint) != done.end()) return false;
  if (hint == "status") return true;
  // With hoursFrom at 12, a time of 11 is too early and 12 is due.
  if (hint == "hours") return pa.time >= hoursFrom;
  if (hint == "eating") return pa.hungry >= 1;
  return false;
}

// The game view shows in full, uncovered, with no panel over it.
bool FirstDay::Quiet() const {
  if (!GameView || GameView->IsHidden()) return false;
  // A view still fading in, say at alpha 0.5, does not count as quiet yet.
  if (auto* g = GameView->GetComponent<plat::CanvasGroup>(); g && g->alpha() < 1.f) return false;
  if (auto* tb = gameObject->scene()->FindWithTag("TransitionBackground"))
    if (auto* img = tb->GetComponent<plat::Image>(); img && img->alpha() > 0.f) return false;
  for (plat::GameObject* c : Covers)
    if (c && !c->IsHidden()) return false;
  return true;
}

void FirstDay::Update() {
  if (!on) return;
  // Day 2 ends the hints for this game, and a hint still waiting for a quiet moment is dropped
  // with them.
  if (PlayerAttribute::getInstance().day > 1) return End();
  if (showing.empty())
    for (size_t i = 0; i < hints.size() && i < texts.size(); ++i)
      if (Due(hints[i])) {
        // The choice holds while the card is covered, so the same hint comes back when the cover
        // goes.
        showing = hints[i];
        if (auto* t = Card ? Card->Find("Text") : nullptr)
          if (auto* label = t->GetComponent<plat::Text>()) label->SetText(texts[i]);
        break;
      }
  ShowCard(!showing.empty() && Quiet());
}

void FirstDay::ShowCard(bool show) {
  if (!Card) return;
  auto* g = Card->GetComponent<plat::CanvasGroup>();
  if (!g) return;
  // Update calls this every frame; stopping when nothing changes keeps PutBlocks to the real
  // switches.
  if ((g->alpha() > 0.f) == show) return;
  g->SetAlpha(show ? 1.f : 0.f);
  g->PutBlocks(show);  // said to the scene: the card covers the controls under it, or no longer
}

static plat::Registrar<FirstDay> reg(
    "FirstDay",
    {plat::Field("Card", &FirstDay::Card), plat::Field("GameView", &FirstDay::GameView),
     plat::Field("Covers", &FirstDay::Covers), plat::Field("Tips", &FirstDay::Tips),
     plat::Field("hints", &FirstDay::hints), plat::Field("texts", &FirstDay::texts),
     plat::Field("hoursFrom", &FirstDay::hoursFrom), plat::Field("againText", &FirstDay::againText)},
    {plat::Method("Begin", &FirstDay::Begin), plat::Method("End", &FirstDay::End),
     plat::Method("Dismiss", &FirstDay::Dismiss), plat::Method("Again", &FirstDay::Again)});

static plat::StateSection firstDayState("firstDay", [](plat::Scene& s) -> plat::json {
  FirstDay* fd = nullptr;
  for (plat::GameObject* o : s.AllObjects())
    if ((fd = o->GetComponent<FirstDay>())) break;
  if (!fd) return nullptr;
  bool shown = false;
  // A hint waiting under a panel has its name in "showing" while "shown" is false.
  if (auto* g = fd->Card ? fd->Card->GetComponent<plat::CanvasGroup>() : nullptr) shown = g->alpha() > 0.f;
  return {{"on", fd->on},
          {"pending", PastLives::Load().hints},
          {"showing", fd->showing.empty() ? plat::json(nullptr) : plat::json(fd->showing)},
          {"shown", shown},
          {"done", fd->done}};
});
