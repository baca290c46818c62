// Story cards: start the chosen story, or show its description panel.
#include "ui/Story.h"

#include "platform/Audio.h"
#include "platform/Locale.h"
#include "platform/Scene.h"
#include "platform/Schema.h"
#include "present/Tips.h"
#include "ui/MenuController.h"

static const plat::Str kComingSoon{"stories.comingSoon", "开发中，敬请期待~"};

// A missing object or a missing AudioSource just means silence, so callers need no check before
// the call.
static void PlaySelect(plat::GameObject* o) {
  if (o)
    if (auto* a = o->GetComponent<plat::AudioSource>()) a->Play();
}

// The lookup's result replaces any value the registered EnterEvent field held before.
void Story::Start() { EnterEvent = gameObject->scene()->FindWithTag("EnterEvent"); }

void Story::SelectStory() {
  // Returning here, before PlaySelect, leaves an unavailable card with the tip alone: no select
  // sound and no menu call.
  if (storyMode <= 0) {
    ShowTip(Tips, kComingSoon());
    return;
  }
  PlaySelect(EnterEvent);
  // Without a MenuView, or without a MenuController on it, the sound has played but no story
  // starts.
  if (auto* menu = MenuView ? MenuView->GetComponent<MenuController>() : nullptr) menu->SelectPlayer(storyMode);
}

// Every story has its description, also one that cannot be started yet (descMode names it).
void Story::DisPlayStory() {
  PlaySelect(EnterEvent);
  // With storyMode 0 and descMode 3 the mode is 3, so DisplayPnael1 opens; with descMode 0,
  // storyMode decides.
  int mode = descMode > 0 ? descMode : storyMode;
  // Each panel that is set is told on or off, so opening one closes the others. A mode outside 1
  // to 5 closes all five.
  if (FirstStoryPanel) FirstStoryPanel->SetActive(mode == 1);
  if (DisplayPnael) DisplayPnael->SetActive(mode == 2);
  if (DisplayPnael1) DisplayPnael1->SetActive(mode == 3);
  if (DisplayPnael2) DisplayPnael2->SetActive(mode == 4);
  if (DisplayPnael3) DisplayPnael3->SetActive(mode == 5);
}

static plat::Registrar<Story> reg(
    "Story",
    {plat::Field("storyMode", &Story::storyMode), plat::Field("descMode", &Story::descMode),
     plat::Field("Tips", &Story::Tips), plat::Field("MenuView", &Story::MenuView),
     plat::Field("EnterEvent", &Story::EnterEvent), plat::Field("FirstStoryPanel", &Story::FirstStoryPanel),
     plat::Field("DisplayPnael", &Story::DisplayPnael), plat::Field("DisplayPnael1", &Story::DisplayPnael1),
     plat::Field("DisplayPnael2", &Story::DisplayPnael2), plat::Field("DisplayPnael3", &Story::DisplayPnael3)},
    {plat::Method("SelectStory", &Story::SelectStory), plat::Method("DisPlayStory", &Story::DisPlayStory)});
