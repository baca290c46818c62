// Paged story texts: one page at a time, fading in on every turn.
#include "ui/DisplayStory.h"

#include "platform/Audio.h"
#include "platform/Schema.h"
#include "platform/Tween.h"
#include "platform/UI.h"

// Steps through a list of texts by moving the index currentNum one page at a time; each turn
// redraws the label, restarts its fade and plays the page sound. Update runs Refresh every frame,
// which hides the control that would step past an end. Init, run from Start, shows the first page
// at once, with no fade or sound.
void DisplayStory::Init() {
  currentNum = 0;
  if (!contents.empty()) ShowPage();
}

void DisplayStory::Refresh() {
  if (PreviousPage) PreviousPage->SetActive(currentNum > 0);
  // The cast keeps an empty list right: 0 < -1 is false, where an unsigned size minus 1 would wrap
  // to a huge number and show the control.
  if (NextPage) NextPage->SetActive(currentNum < static_cast<int>(contents.size()) - 1);
}

// Only the hidden controls guard the ends; a page outside the list shows nothing rather than reading past it.
void DisplayStory::ShowPage() {
  if (!Content || currentNum < 0 || currentNum >= static_cast<int>(contents.size())) return;
  if (auto* t = Content->GetComponent<plat::Text>()) t->SetText(contents[currentNum]);
}

void DisplayStory::Next() {
  currentNum += 1;
  Turn();
}

void DisplayStory::Previous() {
  currentNum -= 1;
  Turn();
}

void DisplayStory::Turn() {
  ShowPage();
  if (auto* g = Content ? Content->GetComponent<plat::CanvasGroup>() : nullptr) {
    // Alpha drops to 0 first so that each turn fades the new page in from nothing.
    g->SetAlpha(0.f);
    plat::Anim::FadeGroup(g, 1.f, 1.f).Reduced(plat::Calm::Quick);
  }
  if (TurnBook)
    if (auto* a = TurnBook->GetComponent<plat::AudioSource>()) a->Play();
}

static plat::Registrar<DisplayStory> reg(
    "DisplayStory",
    {plat::Field("contents", &DisplayStory::contents), plat::Field("Content", &DisplayStory::Content),
     plat::Field("currentNum", &DisplayStory::currentNum), plat::Field("NextPage", &DisplayStory::NextPage),
     plat::Field("PreviousPage", &DisplayStory::PreviousPage), plat::Field("TurnBook", &DisplayStory::TurnBook)},
    {plat::Method("Init", &DisplayStory::Init), plat::Method("Refresh", &DisplayStory::Refresh),
     plat::Method("Next", &DisplayStory::Next), plat::Method("Previous", &DisplayStory::Previous)});
