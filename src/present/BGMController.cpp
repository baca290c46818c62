// Switching the music tracks; starting a track always plays it from its beginning.
#include "present/BGMController.h"

#include "platform/Audio.h"
#include "platform/Scene.h"
#include "platform/Schema.h"
#include "platform/Snapshot.h"

// Switches the music so that starting one track stops the others. RefreshBGM picks one of three
// fixed tracks by code, while PlayTrack takes any object and remembers it in own_, so that a later
// code can stop it. The "music" state section reads back which audio sources are playing at that
// moment.
static void StartTrack(plat::GameObject* o) {
  if (o)
    if (auto* a = o->GetComponent<plat::AudioSource>()) a->Play();
}
static void StopTrack(plat::GameObject* o) {
  if (o)
    if (auto* a = o->GetComponent<plat::AudioSource>()) a->Stop();
}

void BGMController::RefreshBGM(int bgm) {
  // The range check leaves own_ playing on an unknown code: with 0, neither this block nor the
  // switch does anything.
  if (bgm >= 1 && bgm <= 3 && own_) {
    // Comes before the switch because own_ may be one of the three: after PlayTrack(GameBGM), code
    // 2 stops that track and then starts it.
    StopTrack(own_);
    own_ = nullptr;
  }
  switch (bgm) {
    case 1:
      StartTrack(MenuBGM);
      StopTrack(GameBGM);
      StopTrack(EndBGM);
      break;
    case 2:
      StopTrack(MenuBGM);
      StartTrack(GameBGM);
      StopTrack(EndBGM);
      break;
    case 3:
      StopTrack(MenuBGM);
      StopTrack(GameBGM);
      StartTrack(EndBGM);
      break;
    default: break;
  }
}

void BGMController::PlayTrack(plat::GameObject* track) {
  StopTrack(MenuBGM);
  StopTrack(GameBGM);
  StopTrack(EndBGM);
  // The track being started again is not stopped here. A null track stops everything and leaves
  // own_ null.
  if (own_ && own_ != track) StopTrack(own_);
  own_ = track;
  StartTrack(track);
}

static plat::Registrar<BGMController> reg("BGMController",
                                          {plat::Field("MenuBGM", &BGMController::MenuBGM),
                                           plat::Field("GameBGM", &BGMController::GameBGM),
                                           plat::Field("EndBGM", &BGMController::EndBGM)},
                                          {plat::Method("RefreshBGM", &BGMController::RefreshBGM)});

static plat::StateSection musicState("music", [](plat::Scene& s) -> plat::json {
  plat::json list = plat::json::array();
  auto* c = s.FindWithTag("Canvas");
  auto* b = c ? c->GetComponent<BGMController>() : nullptr;
  // With no canvas or no controller on it, the section is an empty list.
  if (!b) return list;
  auto playing = [](plat::GameObject* o) {
    auto* a = o ? o->GetComponent<plat::AudioSource>() : nullptr;
    return a && a->isPlaying;
  };
  if (playing(b->MenuBGM)) list.push_back("MenuBGM");
  if (playing(b->GameBGM)) list.push_back("GameBGM");
  if (playing(b->EndBGM)) list.push_back("EndBGM");
  if (playing(b->OwnTrack())) list.push_back(b->OwnTrack()->name);
  return list;
});
