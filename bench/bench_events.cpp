// Board draw speed: GenEvents + GenFirstEvent over a generated table of 10,000 events.
#include <benchmark/benchmark.h>

#include <string>

#include "data/LoadEventData.h"
#include "events/Events.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/SceneLoader.h"
#include "state/PlayerAttribute.h"

namespace {

// Board and first events spread over 60 days and both story modes; some need opening,
// some exclude others, a few weigh -1.
void FillEvents(int count) {
  auto& table = LoadEventData::getInstance().dbDictionary;
  table.clear();
  for (int id = 1; id <= count; ++id) {
    LoadEventData::EventData e;
    e.id = id;
    e.name = "事件" + std::to_string(id);
    e.mode = id % 5 == 0 ? "2" : "1|2";
    e.type = id % 3 == 0 ? 2 : 1;
    e.properties = id % 7 == 0 ? 1 : (id % 11 == 0 ? 2 : 0);
    e.hasCondition = id % 13 == 0 ? 1 : 0;
    e.openEvent = 1;
    int first = id % 60 + 1;
    e.happenDaySlot = std::to_string(first) + "~" + std::to_string(first + 20);
    e.weight = id % 997 == 0 ? -1 : id % 10;
    e.repeatable = id % 2;
    e.mutexEvent = id % 17 == 0 ? std::to_string(id + 1) + "|" + std::to_string(id + 2) : "0";
    table.insert_or_assign(id, e);
  }
}

const char* kScene = R"({"templates": ["Card"], "objects": [
  {"name": "Canvas", "tag": "Canvas", "components": {"ChoiceController": {}},
   "children": [{"name": "Events", "tag": "Events", "components": {"Events": {"EventPrefab": "Card"}}}]}]})";

void BM_BoardDraw(benchmark::State& state) {
  plat::SetLogEcho(false);
  plat::Resources::SetRoot(HOLDOUT_SOURCE_ASSETS);
  plat::Scene scene;
  plat::Scene::SetCurrent(&scene);
  auto errors = plat::SceneLoader::LoadText(scene, kScene, "bench");
  if (!errors.empty()) {
    state.SkipWithError(errors.front().c_str());
    return;
  }
  FillEvents(static_cast<int>(state.range(0)));
  auto* events = scene.FindComponent<Events>();
  PlayerAttribute& pa = PlayerAttribute::getInstance();
  pa.gameMode = 1;
  events->openEvents = {13, 26, 39, 52};
  events->endEventIds = {1, 2, 3, 4, 5};
  int day = 0;
  for (auto _ : state) {
    pa.day = day++ % 60 + 1;
    events->GenEvents();
    events->GenFirstEvent();
    benchmark::DoNotOptimize(events->firstEventId);
    state.PauseTiming();  // the frame that starts and frees the cards is not part of the draw
    scene.Tick(1.f / 60);
    events->repeatEventIds.clear();
    plat::TakeLogLines();
    state.ResumeTiming();
  }
  plat::Scene::SetCurrent(nullptr);
}
BENCHMARK(BM_BoardDraw)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
