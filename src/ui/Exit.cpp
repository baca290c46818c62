// Leaving play through the exit panel.
#include "ui/Exit.h"

#include "platform/Audio.h"
#include "platform/Scene.h"
#include "platform/Schema.h"
#include "present/BGMController.h"
#include "ui/MenuController.h"

// Opens and closes a confirmation panel by its scale, 1 for open and 0 for closed, and on a yes
// hands over to the main menu. Start looks up the music controller on the object tagged Canvas;
// when there is none, leaving still works and only the music change is skipped.
void Exit::Start() {
  if (auto* c = gameObject->scene()->FindWithTag("Canvas")) _bgmController = c->GetComponent<BGMController>();
}

static void Click(plat::GameObject* o) {
  if (o)
    if (auto* a = o->GetComponent<plat::AudioSource>()) a->Play();
}

void Exit::EnterExitPanel() {
  if (ExitPanel) ExitPanel->SetScale(1.f);
  Click(ClickVoice);
}

void Exit::ExitExitPanel() {
  if (ExitPanel) ExitPanel->SetScale(0.f);
  Click(ClickVoice);
}

// ShowMenu runs MenuController::BackToMenu when MainView carries that component, and that closes
// the open views before the menu shows.
void Exit::ExitGame() {
  if (ExitPanel) ExitPanel->SetScale(0.f);
  ShowMenu(MainView);
  if (_bgmController) _bgmController->RefreshBGM(1);
}

static plat::Registrar<Exit> reg("Exit",
                                 {plat::Field("MainView", &Exit::MainView), plat::Field("ExitPanel", &Exit::ExitPanel),
                                  plat::Field("ClickVoice", &Exit::ClickVoice)},
                                 {plat::Method("EnterExitPanel", &Exit::EnterExitPanel),
                                  plat::Method("ExitExitPanel", &Exit::ExitExitPanel),
                                  plat::Method("ExitGame", &Exit::ExitGame)});
