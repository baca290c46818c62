// Saving (durable, on an SQLite store in a temporary file) and reloading a late-game state with long event lists.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Game.h"
#include "data/LoadEventData.h"
#include "day/SaveAndReload.h"
#include "events/Events.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Scene.h"
#include "state/PlayerAttribute.h"

namespace {

// The shipped game at day 55 after a long play: every list of the board holds dozens of events.
struct LateGame {
  // Declared first so that it is destroyed last; sr points at a component of this game's scene and
  // does not own it.
  Game game;
  SaveAndReload* sr = nullptr;
  std::filesystem::path file;

  LateGame() {
    // The process id keeps benchmarks running at the same time off each other's store. Removing
    // the path next clears a leftover under a reused id, so the boot finds no earlier save.
    file = std::filesystem::temp_directory_path() / ("holdout-bench-save-" + std::to_string(getpid()) + ".db");
    std::filesystem::remove(file);
    GameOptions opts;
    opts.assets = HOLDOUT_SOURCE_ASSETS;
    opts.headless = true;
    opts.driver = true;
    opts.seed = 7;
    opts.prefs = file.string();
    std::vector<std::string> msgs;
    int status = 0;
    if (!game.Boot(opts, msgs, status)) {
      for (auto& m : msgs) fprintf(stderr, "%s\n", m.c_str());
      std::exit(1);
    }
    plat::Scene& s = game.scene();
    sr = s.FindWithTag("Canvas")->GetComponent<SaveAndReload>();
    auto* ev = s.FindComponent<Events>();
    std::vector<int> ids;
    for (auto& [id, row] : LoadEventData::getInstance().dbDictionary) ids.push_back(id);
    auto& pa = PlayerAttribute::getInstance();
    pa.day = 55;
    pa.sick = 2.2f;
    pa.injured = 1.4f;
    pa.buffs = {2001, 2002, 2003, 2001};
    // The draw runs after the day is set but before the loop below fills the lists, so the filler
    // ids cannot influence it.
    ev->GenEvents();
    ev->GenFirstEvent();
    // Spreads the ids by position, with overlaps: position 0 goes to endEventIds, openPostEvents
    // and postEvents[1], position 1 to openEvents and repeatEventIds, position 4 to endEventIds,
    // repeatEventIds and postEvents[5].
    for (size_t i = 0; i < ids.size(); ++i) {
      if (i % 2 == 0) ev->endEventIds.push_back(ids[i]);
      if (i % 2 == 1) ev->openEvents.push_back(ids[i]);
      if (i % 3 == 0) ev->openPostEvents.push_back(ids[i]);
      if (i % 3 == 1) ev->repeatEventIds.push_back(ids[i]);
      if (i % 4 == 0) ev->postEvents[static_cast<int>(i) + 1] = ids[i];
    }
    s.Tick(1.f / 60);
  }
  // Runs while game is still alive, since members are destroyed after this body. The prefs are
  // switched away from the store before its file is deleted.
  ~LateGame() {
    plat::Prefs::Use(nullptr);
    std::filesystem::remove(file);
  }
};

// Built on the first call and shared by both benchmarks and all their repetitions. They call it
// ahead of their timed loops, so booting is not measured.
LateGame& Late() {
  static LateGame g;
  return g;
}

void BM_SaveData(benchmark::State& state) {
  LateGame& g = Late();
  plat::SetLogEcho(false);
  for (auto _ : state) g.sr->SaveData();
  // Read after the loop, when the saves have already written the "data" entry.
  state.counters["bytes"] = static_cast<double>(plat::Prefs::Get().Get("data")->size());
}
BENCHMARK(BM_SaveData)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ReloadData(benchmark::State& state) {
  LateGame& g = Late();
  plat::SetLogEcho(false);
  // Gives ReloadData a save to read even when a filter runs this benchmark alone.
  g.sr->SaveData();
  for (auto _ : state) {
    bool ok = g.sr->ReloadData();
    benchmark::DoNotOptimize(ok);
    if (!ok) state.SkipWithError("the save was refused");
    state.PauseTiming();  // the old cards and lines leave at the end of a frame
    g.game.scene().Tick(1.f / 60);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ReloadData)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
