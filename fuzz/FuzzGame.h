// The real game booted once per fuzzing process on the shipped assets, for the targets that need a scene.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Game.h"
#include "platform/Log.h"
#include "platform/Prefs.h"

namespace fuzz {

inline Game& BootedGame() {
  static Game* game = [] {
    plat::Prefs::Use(std::make_unique<plat::MemoryPrefs>());
    auto* g = new Game;
    GameOptions opts;
    opts.assets = HOLDOUT_SOURCE_ASSETS;
    opts.headless = true;
    opts.driver = true;
    opts.seed = 1;
    std::vector<std::string> msgs;
    int status = 0;
    if (!g->Boot(opts, msgs, status)) {
      for (auto& m : msgs) std::fprintf(stderr, "%s\n", m.c_str());
      std::abort();
    }
    return g;
  }();
  return *game;
}

// The log is a ring buffer, but reading it keeps a long run's memory flat.
inline void DrainLog() { plat::TakeLogLines(); }

}  // namespace fuzz
