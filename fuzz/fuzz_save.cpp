// Fuzzes the saved-game reader: the input is stored as the saved game and the running game reloads it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzGame.h"
#include "day/OverDay.h"
#include "day/SaveAndReload.h"
#include "platform/Prefs.h"
#include "platform/headless/Headless.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Game& game = fuzz::BootedGame();
  plat::Scene& scene = game.scene();
  auto* sr = scene.FindWithTag("Canvas")->GetComponent<SaveAndReload>();
  plat::Prefs::Get().Set("data", std::string(reinterpret_cast<const char*>(data), size));
  if (sr->ReloadData()) {
    // A restored game has to play on: its board, first event and journal run their frames.
    plat::headless::RunFrames(scene, 30);
    // Saving what was restored must give a save the game reads back.
    sr->SaveData();
    if (!sr->ReloadData()) __builtin_trap();
    // And the day it restored can be ended: the day step works on every restored value.
    if (auto* od = scene.FindComponent<OverDay>()) {
      od->OverThisDay();
      plat::headless::RunFrames(scene, 270);
    }
  }
  fuzz::DrainLog();
  return 0;
}
