// Playing events through to their end: a bot on random small tables that pass the checker, and on the shipped tables.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "EventsTestUtil.h"
#include "data/TableCheck.h"
#include "events/ChoiceButoon.h"
#include "events/EventController.h"
#include "events/Events.h"
#include "events/PanelBG.h"

namespace fs = std::filesystem;
using evtest::EvGame;
using nlohmann::json;

namespace {

// Three heading rows: column names, Chinese labels, types. TableGen::Write fills data rows by
// position, so a column moved here must move in the matching stream expression too, including the
// comma that ends every row.
const char* kEventHead =
    "id,name,mode,type,properties,hasCondition,openEvent,timeSlot,duration,happenDaySlot,weight,repeatable,mutexEvent,"
    "\n"
    "编号,名称,模式,类型,属性,需开启,入口选项,时段,持续,发生天数,权重,可重复,互斥事件,\n"
    "int,string,string,int,int,int,int,string,int,string,int,int,string,\n";
const char* kChoiceHead =
    "id,type,dependEvent,turnInterface,choices,turnEvent,specialCondition,specialTurnEvent,dataChangeType,"
    "dataChangeValue,overEvent,openEvent,endEvent,record,displayOnly,transition,soundEffect,\n"
    "编号,类型,所属事件,面板类型与描述,按钮文字,按钮去向,特殊条件,特殊去向,改变类型,改变数值,完成事件,开启事件,"
    "终结事件,日志,"
    "仅显示,过场,音效,\n"
    "int,int,int,string,string,string,string,string,string,string,int,string,int,string,int,int,string,\n";
const char* kRecordHead =
    "id,mode,record,happenDaySlot,weight,repeatable,\n编号,模式,日志文字,发生天数,权重,可重复,\n"
    "int,string,string,string,int,int,\n";

// Small tables of random but well-formed rows: every id they name exists.
struct TableGen {
  std::mt19937 rng;
  explicit TableGen(unsigned seed) : rng(seed) {}
  // Both ends are included, and a must not exceed b.
  int In(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); }
  // v must not be empty, as the range would then be 0 to -1. The result refers into v, so when v
  // is a braced temporary it must be used within the same full expression.
  template <class T> const T& Pick(const std::vector<T>& v) {
    return v[static_cast<size_t>(In(0, static_cast<int>(v.size()) - 1))];
  }
  // A day span that never runs backwards: a = 3 with 2 added gives "3~5". Spans start on days 1 to
  // 4 and end by day 7, so on a given day some rows are in season and others are not.
  std::string Days() {
    int a = In(1, 4);
    return std::to_string(a) + "~" + std::to_string(a + In(0, 3));
  }

  // All ids are fixed before any row is written, so a row can name one that comes later in the
  // file, or itself. The same seed gives the same tables.
  void Write(const fs::path& dir) {
    std::vector<int> events, choices;
    for (int i = 0, n = In(3, 8); i < n; ++i) events.push_back(100 + i);
    for (int i = 0, n = In(3, 10); i < n; ++i) choices.push_back(1000 + i);
    const std::vector<int> codes = {2,   3,   4,   5,   6,    7,    8,    9,    10,   11,   12,   103,
                                    104, 105, 106, 107, 1001, 1002, 1003, 1004, 1005, 2001, 2003, 9001};
    std::ostringstream ev, ch, rec;
    ev << kEventHead;
    for (int id : events) {
      // One row in three gets two mutex ids, which may be equal or be the row's own id.
      std::string mutex = In(0, 2) ? "0" : std::to_string(Pick(events)) + "|" + std::to_string(Pick(events));
      ev << id << ",事件" << id << "," << Pick<std::string>({"1", "2", "1|2"}) << "," << In(1, 3) << "," << In(0, 2)
         << "," << In(0, 1) << "," << Pick(choices) << ",0,0," << Days() << "," << In(-1, 9) << "," << In(0, 1) << ","
         << mutex << ",\n";
    }
    ch << kChoiceHead;
    for (int id : choices) {
      int buttons = In(0, 3);
      std::string labels, targets, conds, specials;
      // Runs once even with no buttons, so the targets, conditions and special targets then hold a
      // single "0" while the labels stay empty. With two buttons all four lists have two parts,
      // such as "选项0|选项1" beside "1003|1000".
      for (int b = 0; b < std::max(buttons, 1); ++b) {
        const char* sep = b ? "|" : "";
        if (buttons) labels += sep + std::string("选项") + std::to_string(b);
        targets += sep + std::to_string(buttons ? Pick(choices) : 0);
        conds += sep + std::to_string(buttons ? In(0, 2) : 0);
        specials += sep + std::to_string(buttons ? Pick(choices) : 0);
      }
      // One row in three keeps this pair; the others replace both strings together.
      std::string types = "0", values = "0~0";
      if (In(0, 2)) {
        std::vector<int> pool = codes;
        // Taking the front of a shuffled copy keeps a code from appearing twice in one row.
        std::shuffle(pool.begin(), pool.end(), rng);
        types.clear();
        values.clear();
        // Types and values are built in step, part k of one belonging to part k of the other:
        // "5|103" goes with "-2~1|4~4". The upper bound adds 0 to 3 to lo, so it is never below
        // it.
        for (int k = 0, n = In(1, 4); k < n; ++k) {
          int lo = In(-5, 5);
          types += (k ? "|" : "") + std::to_string(pool[static_cast<size_t>(k)]);
          values += (k ? "|" : "") + std::to_string(lo) + "~" + std::to_string(lo + In(0, 3));
        }
      }
      std::string open = In(0, 1) ? "0~0" : std::to_string(Pick(events)) + "~" + std::to_string(In(0, 3));
      ch << id << "," << In(0, 2) << "," << Pick(events) << "," << In(0, 3) << "|描述" << id << "," << labels << ","
         << targets << "," << conds << "," << specials << "," << types << "," << values << ","
         << (In(0, 2) ? 0 : Pick(events)) << "," << open << "," << (In(0, 2) ? 0 : Pick(events)) << ","
         << (In(0, 1) ? "0" : "日志" + std::to_string(id)) << "," << In(0, 1) << "," << In(0, 1) << ","
         << (In(0, 1) ? "0" : "door~0.5") << ",\n";
    }
    rec << kRecordHead;
    // n can be 0, which leaves a record table of headings only.
    for (int i = 0, n = In(0, 4); i < n; ++i)
      rec << i + 1 << ",1|2,第" << i << "行日记。," << Days() << "," << In(0, 5) << "," << In(0, 1) << ",\n";
    fs::create_directories(dir);
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete before the checker or the game reads them.
    std::ofstream(dir / "event.csv") << ev.str();
    std::ofstream(dir / "choice.csv") << ch.str();
    std::ofstream(dir / "record.csv") << rec.str();
    fs::copy_file(fs::path(HOLDOUT_SOURCE_ASSETS) / "Data/player.csv", dir / "player.csv",
                  fs::copy_options::overwrite_existing);
  }
};

// Taps what a player could tap: a card, a button, or the background; waits out transitions.
void PlayBot(EvGame& e, std::mt19937& rng, int steps) {
  plat::Scene& sc = e.g.scene();
  for (int s = 0; s < steps; ++s) {
    // Rebuilt on every step, because a move can hide or destroy objects and the lambdas hold raw
    // pointers to them.
    std::vector<std::function<void()>> moves;
    // An object marked for destruction can still be listed, so it is filtered out here and for the
    // cards below.
    for (auto* b : sc.ComponentsOf<ChoiceButoon>())
      if (!b->gameObject->IsHidden() && !b->gameObject->pendingDestroy()) moves.push_back([b] { b->TurnEvent(); });
    for (auto* c : sc.ComponentsOf<EventController>())
      if (!c->gameObject->pendingDestroy() && !c->isDone) moves.push_back([c] { c->EnterEvent(); });
    if (auto* bg = sc.FindComponent<PanelBG>(); bg && !bg->gameObject->IsHidden())
      moves.push_back([bg] { bg->Click(); });
    if (moves.empty()) return;
    moves[std::uniform_int_distribution<size_t>(0, moves.size() - 1)(rng)]();
    // Half the moves wait only 0.1, so the next tap can land while the last one's effects are
    // still running.
    e.g.Advance(std::uniform_int_distribution<int>(0, 1)(rng) ? 2.1 : 0.1);
    // The result is dropped; the call makes the state get read after each move, in whatever
    // condition that move left the game.
    e.State();
  }
}

// Clears what an earlier run left but does not create the folder; TableGen::Write does that. The
// process id keeps test processes running at once apart.
fs::path TempDir(const std::string& name) {
  fs::path d = fs::temp_directory_path() / ("holdout-events-" + std::to_string(getpid())) / name;
  fs::remove_all(d);
  return d;
}

}  // namespace

TEST(EventsFuzz, RandomCheckedTablesNeverCrashABot) {
  int played = 0;
  for (unsigned seed = 1; seed <= 60 && played < 25; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    fs::path dir = TempDir("fuzz" + std::to_string(seed));
    TableGen gen(seed);
    gen.Write(dir);
    // Refused tables do not count towards played, so up to 60 seeds are tried to reach 25 games.
    if (HasErrors(CheckTables(dir))) continue;
    ++played;
    EvGame e(dir.string());
    std::mt19937 rng(seed);
    for (int day = 1; day <= 5; ++day) {
      // Varies the survivor by day: day 2 has injured 1.4 and playerId 1, day 3 has 2.1 and
      // playerId 2.
      e.SetSurvivor({{"day", day}, {"injured", day * 0.7}, {"playerId", 1 + day % 2}});
      e.Board("GenEvents");
      e.Board("GenFirstEvent");
      e.Board("EnterEvent", {e.BoardState()["firstEventId"]});
      e.Call({{"component", "Record"}}, "GenReord");
      e.Call({{"component", "Record"}}, "DisplayRecord");
      PlayBot(e, rng, 25);
    }
    json st = e.State();
    EXPECT_TRUE(st["board"].is_object());
  }
  fs::remove_all(TempDir(""));
  // Without this floor the test would pass even if every table had been refused.
  EXPECT_GE(played, 10) << "the generator should mostly write tables the checker accepts";
}

TEST(EventsShipped, EveryEventPlaysToItsEnd) {
  fs::path data = fs::path(HOLDOUT_SOURCE_ASSETS) / "Data";
  for (const char* t : {"event.csv", "choice.csv", "record.csv", "player.csv"})
    if (!fs::exists(data / t)) GTEST_SKIP() << "shipped tables not there yet";
  EvGame e("");
  // A new day as the day end makes it: a board, a first event, its panel.
  e.Rng({2});
  e.Board("GenEvents");
  e.Board("GenFirstEvent");
  int first = e.BoardState()["firstEventId"].get<int>();
  ASSERT_NE(first, 0) << "day 1 has a first event";
  e.Enter(first);
  EXPECT_FALSE(e.Panel()["view"].is_null());
  EXPECT_GE(e.Cards().size(), 2u);
  // Every event, entered as a first event, then played by taps until its panels close.
  std::mt19937 rng(7);
  std::vector<int> ids =
      e.g.Cmd(R"({"cmd":"get","target":{"record":"LoadEventData"}})")["fields"]["ids"].get<std::vector<int>>();
  // An empty list would let the loop below pass without playing anything.
  ASSERT_FALSE(ids.empty());
  for (int id : ids) {
    SCOPED_TRACE("event " + std::to_string(id));
    // A choice may kill the survivor, and the day end then takes the game to the menu: start afresh.
    if (e.Survivor()["isDie"].get<bool>() || e.g.scene().Find("Canvas/GameView")->localScale().x == 0) {
      // Time runs on first, so that a day end under way does not act on the fresh survivor. The
      // views are then swapped by scale, the same value the condition above reads.
      e.g.Advance(7.5);
      e.Call({{"record", "PlayerAttribute"}}, "InitAttribute");
      e.g.scene().Find("Canvas/MenuView")->SetScale(0.f);
      e.g.scene().Find("Canvas/GameView")->SetScale(1.f);
    }
    // Refilled before each event, so what one event spends does not decide which choices the next
    // can afford.
    e.SetSurvivor(
        {{"time", 6},
         {"backpack",
          {{"foodCount", 20}, {"waterCount", 20}, {"materialCount", 20}, {"medicineCount", 5}, {"bandageCount", 5}}}});
    e.Enter(id);
    auto inPlay = [&] {
      return !e.Survivor()["isDie"].get<bool>() && e.g.scene().Find("Canvas/GameView")->localScale().x != 0;
    };
    // Choices can lead back to earlier ones, so the walk stops after 30 taps.
    for (int step = 0; step < 30 && !e.Panel()["view"].is_null() && inPlay(); ++step) {
      std::vector<std::string> labels;
      json panel = e.Panel();
      for (auto& b : panel["buttons"]) labels.push_back(b["label"].get<std::string>());
      // A panel without buttons offers no label to tap; the background click after the loop deals
      // with it.
      if (labels.empty()) break;
      json r = e.Tap(labels[std::uniform_int_distribution<size_t>(0, labels.size() - 1)(rng)]);
      ASSERT_TRUE(r["ok"].get<bool>()) << r.dump() << "\n" << panel.dump();
      e.g.Advance(2.1);
    }
    e.Call({{"path", "Canvas/GameView/PanelBG"}}, "Click");
  }
}
