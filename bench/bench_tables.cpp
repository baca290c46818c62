// Table loading speed: LoadTextFile + LoadDb over a generated 5 MB choice table.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "data/LoadChoiceData.h"

namespace {

// A choice table shaped like the game's: Chinese descriptions, labels and journal
// lines, lists of ids, value codes and ranges.
std::string MakeChoiceTable(size_t targetBytes) {
  // Three header lines come first: column names, Chinese titles and a blank one. Each ends in a
  // comma, so a line splits into 18 cells for 17 columns.
  std::string t =
      "id,type,dependEvent,turnInterface,choices,turnEvent,specialCondition,specialTurnEvent,dataChangeType,"
      "dataChangeValue,overEvent,openEvent,endEvent,record,displayOnly,transition,soundEffect,\n"
      "编号,类型,所属事件,界面,选项,跳转,特殊条件,特殊跳转,数据类型,数据数值,结束事件,开启事件,终结事件,记录,仅显示,"
      "转场,音效,\n"
      ",,,,,,,,,,,,,,,,,\n";
  // The reader has no quoting, so the prose uses full-width commas; an ASCII comma here would
  // shift every later cell. Both arrays are indexed by id % 3 and need three entries.
  const char* descriptions[] = {
      "你在废墟里翻找了很久，灰尘呛得你直咳嗽。角落里似乎有一个还没被人打开过的铁皮柜子，柜门上挂着一把生锈的锁。",
      "夜里传来敲门声，声音很轻，却一下一下地没有停。你握紧了手里的铁棍，屏住呼吸贴在门边仔细地听着外面的动静。",
      "邻居家的孩子站在门口，说他的母亲已经两天没有醒来了。他的手里攥着半块发霉的面包，眼睛红红的望着你。",
  };
  const char* records[] = {"我找到了一些罐头，今晚可以吃顿饱饭了。", "0", "那个孩子的眼神让我一夜没睡。"};
  // Size is in bytes and tested before each row, so the text can overshoot the target by part of
  // one row.
  for (int id = 1; t.size() < targetBytes; ++id) {
    const int k = id % 3;
    // For id 1, k is 1: dependEvent is 2, turnEvent 2|3|4, specialTurnEvent 0|5|0, openEvent 1~1
    // and transition 1.
    t += std::to_string(id) + "," + std::to_string(k) + "," + std::to_string(id % 500 + 1) + "," +
         std::to_string(k == 0 ? 1 : 2) + "|" + descriptions[k] + ",撬开柜子|离开这里|再找找看," +
         std::to_string(id + 1) + "|" + std::to_string(id + 2) + "|" + std::to_string(id + 3) + ",0|1|0,0|" +
         std::to_string(id + 4) + "|0,3|4|2|1001,1~3|-2~-1|2~2|0~1," + std::to_string(id % 7) + "," +
         std::to_string(id % 11) + "~" + std::to_string(k) + "," + std::to_string(id % 13) + "," + records[k] + ",0," +
         std::to_string(k == 1) + "," + (k == 2 ? "door~0.5" : "0") + ",\n";
  }
  return t;
}

void BM_LoadChoiceTable(benchmark::State& state) {
  const std::optional<std::string> text = MakeChoiceTable(5 * 1024 * 1024);
  size_t rows = 0;
  for (auto _ : state) {
    // LoadDb adds to dbDictionary and never clears it, so a reused table would already hold these
    // ids on the second pass.
    auto table = std::make_unique<LoadChoiceData>();
    table->LoadDb(text);
    rows = table->dbDictionary.size();
    benchmark::DoNotOptimize(rows);
    state.PauseTiming();  // freeing the rows is not part of loading
    table.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text->size()));
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_LoadChoiceTable)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
