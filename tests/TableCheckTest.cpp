// The table checker: each rule on a small broken copy of valid tables, with exact line and column.
#include "data/TableCheck.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "Check.h"
#include "ContentStats.h"
#include "Game.h"
#include "data/ValueCodes.h"
#include "platform/Resources.h"

#ifndef HOLDOUT_SOURCE_ASSETS
// Fallback when the build does not define the path; being relative, it depends on the working
// directory of the run.
#define HOLDOUT_SOURCE_ASSETS "assets"
#endif

namespace fs = std::filesystem;

namespace {

// Small valid tables. Line numbers below are as an editor shows them.
const std::map<std::string, std::string> kValid = {
    {"event",
     "id,name,mode,type,properties,hasCondition,openEvent,timeSlot,duration,happenDaySlot,weight,repeatable,"
     "mutexEvent,\n"
     "编号,名称,模式,类型,属性,条件,选项,时段,时长,日期,权重,重复,互斥,\n"
     ",,,,,,,,,,,,,\n"
     "1,废墟,1|2,1,0,0,1,0,0,1~10,5,1,0,\n"  // line 4
     "2,清晨,1|2,2,0,0,2,0,0,1~10,5,1,0,\n"  // line 5
     "3,老人,1,3,0,0,1,0,0,1~99,0,0,0,\n"},  // line 6
    {"choice",
     "id,type,dependEvent,turnInterface,choices,turnEvent,specialCondition,specialTurnEvent,dataChangeType,"
     "dataChangeValue,overEvent,openEvent,endEvent,record,displayOnly,transition,soundEffect,\n"
     "编号,类型,,,,,,,,,,,,,,,,\n"
     ",,,,,,,,,,,,,,,,,\n"
     "1,0,1,1|你走进废墟。,搜索|离开,3|4,0|1,0|4,0,0,0,0,0,0,0,0,0,\n"                 // line 4
     "2,0,2,2|清晨的阳光。,继续,4,0,0,3|2,1~2|1~1,0,0,0,0,0,0,0,\n"                    // line 5
     "3,1,1,2|你找到了食物。,离开,4,0,0,3|2,1~2|1~1,1,3~1,0,找到食物,0,1,door~0.5,\n"  // line 6
     "4,0,1,0|你离开了。,,,0,0,0,0,0,0,0,0,0,0,0,\n"},                                 // line 7
    {"record",
     "id,mode,record,happenDaySlot,weight,repeatable,\n"
     "编号,模式,文本,日期,权重,重复,\n"
     ",,,,,,\n"
     "1,1|2,今天很安静。,1~10,5,0,\n"},  // line 4
    {"player",
     "id,name,desc,\n"
     "编号,名字,介绍,\n"
     ",,,\n"
     "1,老王,一个普通人。,\n"  // line 4
     "6,小李,另一个人。,\n"},  // line 5
};

// Lines count from 1, as in the expected messages. The old line feed is kept, so an empty `with`
// leaves an empty line and later line numbers do not move. The line must exist and end with a line
// feed: without one, end is npos and substr throws.
std::string ReplaceLine(const std::string& text, int line, const std::string& with) {
  size_t start = 0;
  for (int i = 1; i < line; ++i) start = text.find('\n', start) + 1;
  size_t end = text.find('\n', start);
  return text.substr(0, start) + with + text.substr(end);
}

// Gives each test its own temporary folder with a Data subfolder holding the valid tables. A test
// damages one or more of them, runs Check, and looks up the expected message with Find; All prints
// what was really reported when that fails.
class TableCheck : public ::testing::Test {
 protected:
  // Also called by hand inside the tests' loops, to put the valid tables back before each case.
  // The process id and test name keep test runs side by side apart, and repeated calls within one
  // test give the same path.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("holdout-check-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears whatever the previous case left, including a folder or link standing where a table
    // belongs, which would otherwise get in the way of Write.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "Data");
    for (const auto& [name, text] : kValid) Write(name, text);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Replaces the whole table. Binary mode matters to the line-end tests, which need their \r and
  // \n bytes written unchanged.
  void Write(const std::string& table, const std::string& text) {
    std::ofstream(dir_ / "Data" / (table + ".csv"), std::ios::binary) << text;
  }
  // With assets, the temporary folder doubles as the assets root, so clips are looked for under
  // dir_/Voices. Without them the missing door clip of the valid choice table goes unreported.
  std::vector<CheckMessage> Check(bool withAssets = false) {
    return CheckTables(dir_ / "Data", withAssets ? std::optional<fs::path>(dir_) : std::nullopt);
  }
  static std::string All(const std::vector<CheckMessage>& ms) {
    std::string s;
    for (const auto& m : ms) s += FormatMessage(m) + "\n";
    return s;
  }
  // The message at table:line:column that holds `text`, or nullptr.
  static const CheckMessage* Find(const std::vector<CheckMessage>& ms, const std::string& table, int line, int column,
                                  const std::string& text) {
    // File, line and column must match exactly, while the text may be just a part of the message.
    // The result points into `ms`, so the vector must outlive it.
    for (const auto& m : ms)
      if (fs::path(m.file).filename() == table + ".csv" && m.line == line && m.column == column &&
          m.text.find(text) != std::string::npos)
        return &m;
    return nullptr;
  }

  fs::path dir_;
};

}  // namespace

// The baseline for the other tests: since the untouched tables give nothing, a message in those
// tests comes from their edit.
TEST_F(TableCheck, ValidTablesGiveNoMessages) {
  auto ms = Check();
  EXPECT_TRUE(ms.empty()) << All(ms);
}

TEST_F(TableCheck, ValidVariantsGiveNoMessages) {
  struct Case {
    const char* name;
    const char* table;
    int line;
    const char* text;
  };
  // Near misses of the rules tested below. In the first case the list 0|13|0 with the value x
  // passes because the leading 0 means no change, so neither the unknown code nor the bad range is
  // looked at. An event may have weight -1, which a journal row may not.
  const Case cases[] = {
      {"first value code 0 hides the rest", "choice", 5, "2,0,2,2|清晨的阳光。,继续,4,0,0,0|13|0,x,0,0,0,0,0,0,0,"},
      {"a board event opened without delay", "choice", 6,
       "3,1,1,2|你找到了食物。,离开,4,0,0,3|2,1~2|1~1,1,1,0,找到食物,0,1,door~0.5,"},
      {"openEvent 0 needs nothing more", "choice", 6,
       "3,1,1,2|你找到了食物。,离开,4,0,0,3|2,1~2|1~1,1,0,0,找到食物,0,1,0,"},
      {"unread button targets may be empty", "choice", 7, "4,0,1,0|你离开了。,,|,0,0,0,0,0,0,0,0,0,0,0,"},
      {"one-character sound and mutex cells are none", "event", 4, "1,废墟,1|2,1,0,0,1,0,0,1~10,-1,1,x,"},
      {"integer cells with sign and spaces", "event", 5, "2,清晨,1|2, +2 ,0,0,2,0,0,1~10,5,1,0,"},
      {"a survivor without a description", "player", 5, "6,小李,,"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture's own SetUp ran once for the whole test; without this call the edits of earlier
    // cases would pile up.
    SetUp();
    Write(c.table, ReplaceLine(kValid.at(c.table), c.line, c.text));
    auto ms = Check();
    EXPECT_TRUE(ms.empty()) << All(ms);
  }
}

TEST_F(TableCheck, EachRuleAtItsLineAndColumn) {
  struct Case {
    const char* table;
    int line;
    const char* text;  // replaces that line
    int expectLine, expectColumn;
    const char* message;
    bool warning;
  };
  const Case cases[] = {
      // layout and integer cells
      {"event", 6, "1,老人,1,3,0,0,1,0,0,1~99,0,0,0,", 6, 1, "duplicate id 1 (first on line 4)", false},
      {"event", 4, "1,废墟,1|2,x,0,0,1,0,0,1~10,5,1,0,", 4, 10, "type: \"x\" is not an integer", false},
      {"player", 5, "6,小李,另一个人。,,", 5, 13, "more than the header's 4", false},
      {"record", 1, "id,mode,record,happenDaySlot,weight,repeatable,note,", 1, 48, "header \"note\" names no field",
       true},
      {"player", 1, "id,name,desc", 1, 9, "desc is the last header cell", true},
      {"player", 5, "6,小李,另一个人。", 5, 6, "desc: the last cell of a line is never read", false},
      {"player", 5, "", 5, 1, "empty line", false},
      {"player", 5, "6", 5, 1, "id: the last cell of a line is never read", false},
      {"event", 4, "1,废墟,1|2,1,0,0,1,0,0,1~10,-2,1,0,", 4, 27, "weight: -2 must be -1 or at least 0", false},
      {"record", 4, "1,1|2,今天很安静。,1~10,-1,0,", 4, 19, "weight: -1 must be at least 0", false},
      // day ranges and mode lists
      {"event", 4, "1,废墟,1|2,1,0,0,1,0,0,1-10,5,1,0,", 4, 22, "happenDaySlot: \"1-10\" is not a day range", false},
      {"record", 4, "1,1|2,今天很安静。,1~x,5,0,", 4, 14, "happenDaySlot: \"1~x\" is not a day range", false},
      {"event", 5, "2,清晨,1|2,2,0,0,2,0,0,10~1,5,1,0,", 5, 22, "first day 10 is after last day 1", true},
      {"event", 4, "1,废墟,1| 2,1,0,0,1,0,0,1~10,5,1,0,", 4, 8, "mode: \" 2\" matches no story mode", true},
      // numeric lists
      {"choice", 4, "1,0,1,1|你走进废墟。,搜索|离开,3|x,0|1,0|4,0,0,0,0,0,0,0,0,0,", 4, 24,
       "turnEvent: entry \"x\" is not an integer", false},
      {"choice", 4, "1,0,1,1|你走进废墟。,搜索|离开,3|4,0|a,0|4,0,0,0,0,0,0,0,0,0,", 4, 28,
       "specialCondition: entry \"a\" is not an integer", false},
      {"event", 4, "1,废墟,1|2,1,0,0,1,0,0,1~10,5,1,2|y,", 4, 33, "mutexEvent: entry \"y\" is not an integer", false},
      {"event", 4, "1,废墟,1|2,1,0,0,1,0,0,1~10,5,1,2|7,", 4, 33, "mutexEvent: no event 7", true},
      {"choice", 5, "2,0,2,2|清晨的阳光。,继续,4,0,0,3|2,1~2|1,0,0,0,0,0,0,0,", 5, 33,
       "dataChangeValue: \"1\" is not a range min~max", false},
      {"choice", 5, "2,0,2,2|清晨的阳光。,继续,4,0,0,3|2,3~1|1~1,0,0,0,0,0,0,0,", 5, 29,
       "dataChangeValue: min 3 is greater than max 1", false},
      {"choice", 5, "2,0,2,2|清晨的阳光。,继续,4,0,0,3|2,1~2,0,0,0,0,0,0,0,", 5, 29,
       "dataChangeValue: 1 range for 2 dataChangeType codes", false},
      {"choice", 5, "2,0,2,2|清晨的阳光。,继续,4,0,0,3|13,1~2|1~1,0,0,0,0,0,0,0,", 5, 27,
       "dataChangeType: 13 is not a value code", true},
      {"choice", 5, "2,0,2,2|清晨的阳光。,继续,4,0,0,3|3,1~2|1~1,0,0,0,0,0,0,0,", 5, 27,
       "dataChangeType: code 3 appears twice", false},
      {"choice", 5, "2,0,2,2|清晨的阳光。,继续,4,0,0,,1~2,0,0,0,0,0,0,0,", 5, 25,
       "dataChangeType: entry \"\" is not an integer", false},
      // list lengths
      {"choice", 4, "1,0,1,1|你走进废墟。,搜索|离开|等待,3|4,0|1,0|4,0,0,0,0,0,0,0,0,0,", 4, 25,
       "turnEvent: 2 entries for 3 choices", false},
      {"choice", 7, "4,0,1,0|你离开了。,,,0|0,0|0,0,0,0,0,0,0,0,0,0,", 7, 16,
       "turnEvent: 1 entry for 2 specialCondition entries", false},
      {"choice", 4, "1,0,1,1|你走进废墟。,搜索|离开,3|4|3,0|1|0,0|4,0,0,0,0,0,0,0,0,0,", 4, 34,
       "specialTurnEvent: 2 entries for 3 specialCondition entries", false},
      // references between tables
      {"choice", 4, "1,0,1,1|你走进废墟。,搜索|离开,3|9,0|1,0|4,0,0,0,0,0,0,0,0,0,", 4, 24,
       "turnEvent: no choice row 9", false},
      {"choice", 4, "1,0,1,1|你走进废墟。,搜索|离开,3|4,0|1,0|9,0,0,0,0,0,0,0,0,0,", 4, 32,
       "specialTurnEvent: no choice row 9", false},
      {"event", 6, "3,老人,1,3,0,0,9,0,0,1~99,0,0,0,", 6, 14, "openEvent: no choice row 9", false},
      {"choice", 7, "4,0,9,0|你离开了。,,,0,0,0,0,0,0,0,0,0,0,0,", 7, 5, "dependEvent: no event 9", false},
      {"choice", 6, "3,1,1,2|你找到了食物。,离开,4,0,0,3|2,1~2|1~1,7,3~1,0,找到食物,0,1,door~0.5,", 6, 38,
       "overEvent: no event 7", false},
      {"choice", 6, "3,1,1,2|你找到了食物。,离开,4,0,0,3|2,1~2|1~1,1,3~1,8,找到食物,0,1,door~0.5,", 6, 44,
       "endEvent: no event 8", false},
      {"choice", 6, "3,1,1,2|你找到了食物。,离开,4,0,0,3|2,1~2|1~1,1,8~1,0,找到食物,0,1,door~0.5,", 6, 40,
       "openEvent: no event 8", false},
      {"choice", 6, "3,1,1,2|你找到了食物。,离开,4,0,0,3|2,1~2|1~1,1,2,0,找到食物,0,1,door~0.5,", 6, 40,
       "event 2 is not a board event (type 1), so it needs a delay", false},
      {"choice", 6, "3,1,1,2|你找到了食物。,离开,4,0,0,3|2,1~2|1~1,1,3~x,0,找到食物,0,1,door~0.5,", 6, 42,
       "openEvent: delay \"x\" is not an integer", false},
      {"choice", 6, "3,1,1,2|你找到了食物。,离开,4,0,0,3|2,1~2|1~1,1,~1,0,找到食物,0,1,door~0.5,", 6, 40,
       "openEvent: event id \"\" is not an integer", false},
      // panels
      {"choice", 7, "4,0,1,0,,,0,0,0,0,0,0,0,0,0,0,0,", 7, 7, "turnInterface: needs a panel type and a description",
       false},
      {"choice", 7, "4,0,1,x|你离开了。,,,0,0,0,0,0,0,0,0,0,0,0,", 7, 7, "turnInterface: panel type \"x\"", false},
      {"choice", 7, "4,0,1,0|你|离开了。,,,0,0,0,0,0,0,0,0,0,0,0,", 7, 11, "the description holds '|'", true},
      // sounds
      {"choice", 6, "3,1,1,2|你找到了食物。,离开,4,0,0,3|2,1~2|1~1,1,3~1,0,找到食物,0,1,../door~0.5,", 6, 55,
       "soundEffect: clip name \"../door\" must be a plain file name", false},
      {"choice", 6, "3,1,1,2|你找到了食物。,离开,4,0,0,3|2,1~2|1~1,1,3~1,0,找到食物,0,1,a/b~0.5,", 6, 55,
       "clip name \"a/b\" must be a plain file name", false},
      {"choice", 6, "3,1,1,2|你找到了食物。,离开,4,0,0,3|2,1~2|1~1,1,3~1,0,找到食物,0,1,~0.5,", 6, 55,
       "clip name \"\" must be a plain file name", false},
      {"choice", 6, "3,1,1,2|你找到了食物。,离开,4,0,0,3|2,1~2|1~1,1,3~1,0,找到食物,0,1,door~soon,", 6, 60,
       "soundEffect: delay \"soon\" is not a number of seconds", false},
      {"choice", 6, "3,1,1,2|你找到了食物。,离开,4,0,0,3|2,1~2|1~1,1,3~1,0,找到食物,0,1,door,", 6, 55,
       "soundEffect: needs a delay", false},
      // the character table
      {"player", 4, "2,老王,一个普通人。,", 0, 0, "no survivor with id 1", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.table) + ":" + std::to_string(c.line) + " " + c.message);
    SetUp();
    Write(c.table, ReplaceLine(kValid.at(c.table), c.line, c.text));
    auto ms = Check();
    // The expected message need not be the sole one, since one edit can break several rules.
    // Turning event 3 into a second event 1, for example, also leaves choice row 3 opening an
    // event that is gone.
    const CheckMessage* m = Find(ms, c.table, c.expectLine, c.expectColumn, c.message);
    EXPECT_NE(m, nullptr) << All(ms);
    // EXPECT_NE does not end the test, so the pointer has to be checked before its severity is
    // read.
    if (m) { EXPECT_EQ(m->warning, c.warning); }
  }
}

TEST_F(TableCheck, MissingFinalLineFeed) {
  std::string text = kValid.at("player");
  // Drops just the final line feed; the closing comma stays, so the last cell is still ended and
  // the one message is about the line feed.
  Write("player", text.substr(0, text.size() - 1));
  auto ms = Check();
  ASSERT_EQ(ms.size(), 1u) << All(ms);
  EXPECT_NE(Find(ms, "player", 5, 1, "does not end with a line feed"), nullptr);
  EXPECT_FALSE(ms[0].warning);
}

// Each line feed becomes a CR LF pair. The checker must not take the extra \r for a cell after the
// closing comma or for part of a value.
TEST_F(TableCheck, CrLfTablesAreValid) {
  for (const auto& [name, text] : kValid) {
    std::string crlf;
    for (char ch : text) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    Write(name, crlf);
  }
  auto ms = Check();
  EXPECT_TRUE(ms.empty()) << All(ms);
}

// Here a lone \r is the only line end, so a reader that splits at \n alone would see each table as
// one long header line.
TEST_F(TableCheck, CrOnlyTablesAreValid) {
  for (const auto& [name, text] : kValid) {
    std::string cr = text;
    for (char& ch : cr)
      if (ch == '\n') ch = '\r';
    Write(name, cr);
  }
  auto ms = Check();
  EXPECT_TRUE(ms.empty()) << All(ms);
}

// Whole tables the game cannot play: no rows, a column it reads missing, a file it cannot read.
TEST_F(TableCheck, TablesThatLoseRowsColumnsOrTheirFileAreErrors) {
  // Stays right across the SetUp calls below, which rebuild the folder under the same path; the
  // case functions hold it by reference.
  const fs::path data = dir_ / "Data";
  auto header = [](const std::string& table, int lines) {  // the first lines of a valid table
    const std::string& text = kValid.at(table);
    size_t end = 0;
    // Each step moves just past the next line feed, so the text returned ends with one and the
    // missing-line-feed rule stays out of the way.
    for (int i = 0; i < lines; ++i) end = text.find('\n', end) + 1;
    return text.substr(0, end);
  };
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* table;
    int line, column;
    const char* message;
    bool warning;
  };
  // Severity follows what play needs: without survivors, events or choices the game cannot run, so
  // those are errors, while an empty journal table is a warning. A lost column is an error at 1:1,
  // and its message tells whether rows would read as empty text or as 0.
  const Case cases[] = {
      {"a survivor table with only its header line", [&] { Write("player", header("player", 1)); }, "player", 0, 0,
       "the table has no rows, and the game cannot be played without them", false},
      {"a survivor table with its three header lines", [&] { Write("player", header("player", 3)); }, "player", 0, 0,
       "the table has no rows", false},
      {"an event table without rows", [&] { Write("event", header("event", 3)); }, "event", 0, 0,
       "the table has no rows", false},
      {"a choice table without rows", [&] { Write("choice", header("choice", 3)); }, "choice", 0, 0,
       "the table has no rows", false},
      {"a journal table without rows", [&] { Write("record", header("record", 3)); }, "record", 0, 0,
       "the table has no rows: the journal gets no daily line", true},
      {"a misspelt header",
       [&] { Write("record", ReplaceLine(kValid.at("record"), 1, "id,mode,record,happenDaySolt,weight,repeatable,")); },
       "record", 1, 1, "no column happenDaySlot: the game reads it, and every row would hold an empty text there",
       false},
      {"a missing integer column",
       [&] {
         // Two swapped letters are enough to lose the column. The rows keep their 13 cells, so
         // nothing is wrong with their layout.
         Write("event", ReplaceLine(kValid.at("event"), 1,
                                    "id,name,mode,type,properties,hasCondition,openEvent,timeSlot,duration,"
                                    "happenDaySlot,wieght,repeatable,mutexEvent,"));
       },
       "event", 1, 1, "no column weight: the game reads it, and every row would hold 0 there", false},
      {"a folder where the table should be",
       [&] {
         // The file has to go first, because a folder cannot be created under a name already in
         // use.
         fs::remove(data / "player.csv");
         fs::create_directory(data / "player.csv");
       },
       "player", 0, 0, "table file cannot be read: it is a folder, not a file", false},
      {"a link that leads nowhere",
       [&] {
         // A relative link target is resolved from the folder that holds the link, so this one
         // points to Data/gone.csv, which does not exist.
         fs::remove(data / "player.csv");
         fs::create_symlink("gone.csv", data / "player.csv");
       },
       "player", 0, 0, "table file cannot be read: its link leads nowhere", false},
      {"a link out of the data folder",
       [&] {
         // The target is a complete, valid survivor table, so the place the link leads to is the
         // one thing that can be objected to.
         std::ofstream(dir_ / "elsewhere.csv") << kValid.at("player");
         fs::remove(data / "player.csv");
         fs::create_symlink(dir_ / "elsewhere.csv", data / "player.csv");
       },
       "player", 0, 0, "table file cannot be read: a link leads out of", false},
      {"a journal row with id 0",
       [&] { Write("record", ReplaceLine(kValid.at("record"), 4, "0,1|2,今天很安静。,1~10,5,0,")); }, "record", 4, 1,
       "id 0 is never written: the journal takes 0 for no entry", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Must come before make(), which edits the fresh tables; the other way round SetUp would wipe
    // the damage out.
    SetUp();
    c.make();
    auto ms = Check();
    const CheckMessage* m = Find(ms, c.table, c.line, c.column, c.message);
    EXPECT_NE(m, nullptr) << All(ms);
    if (m) { EXPECT_EQ(m->warning, c.warning); }
  }

  // Without read permission (root reads everything, so only an ordinary user sees this).
  if (geteuid() != 0) {
    SetUp();
    // Mode 0 takes the read right from the owner too. The file is still there, so the message must
    // give the system's reason and not call it missing.
    chmod((data / "player.csv").c_str(), 0);
    auto ms = Check();
    EXPECT_NE(Find(ms, "player", 0, 0, "table file cannot be read: Permission denied"), nullptr) << All(ms);
    chmod((data / "player.csv").c_str(), 0644);
  }

  // Columns that no rule of play reads may be left out.
  SetUp();
  // timeSlot and duration are left out of the header, the two lines under it and each row alike,
  // so the remaining cells still stand under their own headers.
  Write("event",
        "id,name,mode,type,properties,hasCondition,openEvent,happenDaySlot,weight,repeatable,mutexEvent,\n"
        "编号,名称,模式,类型,属性,条件,选项,日期,权重,重复,互斥,\n"
        ",,,,,,,,,,,\n"
        "1,废墟,1|2,1,0,0,1,1~10,5,1,0,\n"
        "2,清晨,1|2,2,0,0,2,1~10,5,1,0,\n"
        "3,老人,1,3,0,0,1,1~99,0,0,0,\n");
  auto ms = Check();
  EXPECT_TRUE(ms.empty()) << All(ms);
}

// Carries the checker's table errors over to the start of the game: Boot must return false with
// status 2 and pass on a message that names the file.
TEST_F(TableCheck, TheGameDoesNotStartOnTablesItCannotPlay) {
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* expect;
  };
  const fs::path data = dir_ / "Data";
  const Case cases[] = {
      {"a missing table", [&] { fs::remove(data / "record.csv"); }, "record.csv: table file is missing"},
      {"a table that cannot be read",
       [&] {
         fs::remove(data / "record.csv");
         fs::create_directory(data / "record.csv");
       },
       "record.csv: table file cannot be read: it is a folder, not a file"},
      {"survivors with only a header", [&] { Write("player", "id,name,desc,\n"); },
       "player.csv: the table has no rows"},
      {"a misspelt header",
       [&] { Write("record", ReplaceLine(kValid.at("record"), 1, "id,mode,record,happenDaySolt,weight,repeatable,")); },
       "record.csv:1:1: no column happenDaySlot"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.make();
    GameOptions opts;
    // Everything but the tables comes from the real assets, so the damaged table is what stops the
    // start.
    opts.assets = HOLDOUT_SOURCE_ASSETS;
    opts.data = data;
    opts.headless = opts.driver = true;
    Game game;
    std::vector<std::string> msgs;
    int status = 0;
    EXPECT_FALSE(game.Boot(opts, msgs, status));
    EXPECT_EQ(status, 2);
    std::string all;
    for (auto& m : msgs) all += m + "\n";
    // Boot may give several messages, so they are joined and searched for the expected part, with
    // no demand on their number or order.
    EXPECT_NE(all.find(c.expect), std::string::npos) << all;
  }
  // These settings are static and outlast the Game objects, while TearDown deletes the folder the
  // tables came from. They are put back so that later tests in this process do not read from it.
  // The loop uses EXPECT checks, which do not return early, so this point is reached after a
  // failed case too.
  plat::Resources::SetDataDir("");
  plat::Resources::SetRoot(HOLDOUT_SOURCE_ASSETS);
}

// Journal lines that no day end can draw are reported; lines that some draw reaches are not.
TEST_F(TableCheck, JournalLinesNoDrawReachesAreWarnings) {
  Write("record",
        "id,mode,record,happenDaySlot,weight,repeatable,\n"
        "编号,模式,文本,日期,权重,重复,\n"
        ",,,,,,\n"
        "1,1|2,第一天。,1~1,10,0,\n"     // line 4: day 1 has no draw
        "2,1|2,每天。,2~10,5,1,\n"       // line 5: repeatable, always before line 6
        "3,1|2,从不。,2~10,0,0,\n"       // line 6: weight 0 behind a repeatable line
        "4,1|2,只有它。,11~12,0,0,\n"    // line 7: weight 0 but first on its days: drawn for r = 0
        "5,3,第三个故事。,2~10,5,0,\n"   // line 8: no such story
        "6,1,战后。,60~70,5,0,\n"        // line 9: after the war ends
        "7,2,最后一天。,59~59,5,0,\n");  // line 10: the last draw
  auto ms = CheckJournalReach(dir_ / "Data", {2, 59, {1, 2}});
  std::vector<int> lines;
  for (const auto& m : ms) {
    lines.push_back(m.line);
    EXPECT_TRUE(m.warning) << FormatMessage(m);
  }
  EXPECT_EQ(lines, (std::vector<int>{4, 6, 8, 9})) << All(ms);
  // The column leads to the cell at fault: 12 is where 1~1 starts, and 16 in the next check is the
  // weight cell.
  EXPECT_NE(Find(ms, "record", 4, 12, "happenDaySlot: no day end draws this line"), nullptr) << All(ms);
  EXPECT_NE(Find(ms, "record", 6, 16, "weight: 0, and a repeatable line comes before it"), nullptr) << All(ms);
}

TEST_F(TableCheck, MissingTableAndByteOrderMark) {
  fs::remove(dir_ / "Data" / "record.csv");
  // The three mark bytes become part of the first header cell, which then no longer reads "id".
  // That is why one cause gives two messages at 1:1.
  Write("event", "\xEF\xBB\xBF" + kValid.at("event"));
  auto ms = Check();
  EXPECT_NE(Find(ms, "record", 0, 0, "table file is missing"), nullptr) << All(ms);
  EXPECT_NE(Find(ms, "event", 1, 1, "byte-order mark"), nullptr) << All(ms);
  EXPECT_NE(Find(ms, "event", 1, 1, "no id column"), nullptr) << All(ms);
  EXPECT_TRUE(HasErrors(ms));
}

TEST_F(TableCheck, SoundClipsMustExistWhenAssetsAreGiven) {
  auto missing = Check(true);
  // Row 3 of the choice table is the one row that names a sound, door~0.5; the others hold 0
  // there. One missing clip therefore means one message.
  ASSERT_EQ(missing.size(), 1u) << All(missing);
  EXPECT_NE(Find(missing, "choice", 6, 55, "no clip Voices/soundEffect/door.ogg or .wav"), nullptr);
  fs::create_directories(dir_ / "Voices" / "soundEffect");
  // Either extension is enough, so the .wav alone settles it. The content is a stub: the clip has
  // to exist, not to be playable.
  std::ofstream(dir_ / "Voices" / "soundEffect" / "door.wav") << "RIFF";
  auto ms = Check(true);
  EXPECT_TRUE(ms.empty()) << All(ms);
}

TEST_F(TableCheck, MessagesAreSortedAndFormatted) {
  Write("event", ReplaceLine(ReplaceLine(kValid.at("event"), 5, "2,清晨,1|2,x,0,0,2,0,0,1~10,y,1,0,"), 4,
                             "1,废墟,1|2,1,0,0,1,0,0,1-10,5,1,0,"));
  auto ms = Check();
  ASSERT_EQ(ms.size(), 3u) << All(ms);
  // Messages come by line first, then by column within a line: 4, then 5 at column 10, then 5 at
  // column 27.
  EXPECT_EQ(ms[0].line, 4);
  EXPECT_EQ(ms[1].line, 5);
  EXPECT_EQ(ms[1].column, 10);
  EXPECT_EQ(ms[2].column, 27);

  EXPECT_EQ(FormatMessage({"assets/Data/choice.csv", 5, 12, "turnEvent: no choice row 9", false}),
            "assets/Data/choice.csv:5:12: turnEvent: no choice row 9");
  EXPECT_EQ(FormatMessage({"assets/Data/event.csv", 1, 48, "header \"x\" names no field", true}),
            "assets/Data/event.csv:1:48: warning: header \"x\" names no field");
  EXPECT_EQ(FormatMessage({"assets/Data/player.csv", 0, 0, "no survivor with id 1", true}),
            "assets/Data/player.csv: warning: no survivor with id 1");
  // A list of warnings alone must not count as failure.
  EXPECT_FALSE(HasErrors({{"f", 1, 1, "w", true}}));
}

// An unknown value code changes nothing in play: the checker points at it as a warning, and the
// game starts and plays the choice that holds it.
TEST_F(TableCheck, AnUnknownValueCodeIsAWarningAndTheGamePlays) {
  // Code 77 takes the place of 3 while both ranges stay, so codes and ranges still pair up and the
  // unknown code is the single thing to report.
  Write("choice", ReplaceLine(kValid.at("choice"), 6,
                              "3,1,1,2|你找到了食物。,离开,4,0,0,77|3,1~2|1~1,1,3~1,0,找到食物,0,1,door~0.5,"));
  auto msgs = Check();
  // Has to be an ASSERT, because the next check reads msgs[0].
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(FormatMessage(msgs[0]),
            dir_.string() + "/Data/choice.csv:6:26: warning: dataChangeType: 77 is not a value code");
  GameOptions opts;
  opts.assets = HOLDOUT_SOURCE_ASSETS;
  opts.data = dir_ / "Data";
  opts.headless = opts.driver = true;
  Game game;
  std::vector<std::string> out;
  int status = 0;
  EXPECT_TRUE(game.Boot(opts, out, status)) << (out.empty() ? "" : out[0]);
  // Undoes the static settings, as this Game was started on a folder that TearDown removes.
  plat::Resources::SetDataDir("");
  plat::Resources::SetRoot(HOLDOUT_SOURCE_ASSETS);
}

// A button whose label names its hours or costs must lead to rows that take just those, the
// row its condition picks included; words in brackets that name no cost are left alone.
TEST_F(TableCheck, ButtonLabelsThatPromiseOtherHoursOrCostsAreWarnings) {
  // Labels, target rows, conditions and special rows pair up by position. The first button is
  // right, as row 3 takes 1 hour. The second promises 2 hours for that same row. The third
  // promises food and water costs, while row 2 adds 1 to 2 food and leaves water alone. The fourth
  // names no cost. The fifth fits its normal row 3 but not row 4, which its condition can lead to.
  Write("choice", ReplaceLine(kValid.at("choice"), 4,
                              "1,0,1,1|你走进废墟。,搜索（1小时）|翻找（2小时）|交换（食物-1 水-1）|假装（没看见）|"
                              "开枪（1小时）,3|3|2|4|3,0|0|0|0|1,0|0|0|0|4,0,0,0,0,0,0,0,0,0,"));
  auto ms = Check();
  for (const auto& m : ms) EXPECT_TRUE(m.warning) << FormatMessage(m);
  // Four messages from three buttons: the exchange label has two wrong costs, each reported on its
  // own at the same column, 34.
  ASSERT_EQ(ms.size(), 4u) << All(ms);
  // Columns: the label's opening bracket, counted in characters.
  EXPECT_NE(Find(ms, "choice", 4, 26, "\"翻找（2小时）\" says 2小时, and row 3 changes 1 (code 2)"), nullptr)
      << All(ms);
  EXPECT_NE(Find(ms, "choice", 4, 34, "\"交换（食物-1 水-1）\" says 食物-1, and row 2 changes 1~2 (code 3)"), nullptr)
      << All(ms);
  EXPECT_NE(Find(ms, "choice", 4, 34, "says 水-1, and row 2 changes nothing of it (code 4)"), nullptr) << All(ms);
  EXPECT_NE(Find(ms, "choice", 4, 55, "\"开枪（1小时）\" says 1小时, and row 4 changes nothing of it"), nullptr)
      << All(ms);
}

// The shipped tables play as they read: no errors, no warnings.
TEST_F(TableCheck, TheShippedTablesGiveNoMessages) {
  // Unlike the tests on the small tables, this one reads the real assets folder and fails when an
  // edit to the content breaks a rule.
  const fs::path shipped = fs::path(HOLDOUT_SOURCE_ASSETS) / "Data";
  auto ms = CheckTables(shipped, fs::path(HOLDOUT_SOURCE_ASSETS));
  // CheckTables and CheckJournalReach are separate calls, so their results are put together to
  // demand that both are empty.
  for (const auto& m : CheckJournalReach(shipped, JournalDrawsFor(60))) ms.push_back(m);
  EXPECT_TRUE(ms.empty()) << All(ms);
}

// Every value code has the one word the players read for it.
TEST(ValueCodes, EachCodeHasItsWord) {
  for (const ValueCodeRange& r : ValueCodes()) {
    // Both ends of a range belong to it, so the last code must have a word too.
    for (int code = r.first; code <= r.last; ++code) EXPECT_FALSE(ValueCodeWord(code).empty()) << code;
    // As many words as codes: one more would belong to no code.
    const std::string words = r.words;
    // The words are joined by bars, so there is one more word than bars: a range of 3 codes needs
    // 2 bars.
    EXPECT_EQ(std::count(words.begin(), words.end(), '|') + 1, r.last - r.first + 1) << ValueCodeLabel(r);
  }
  // Samples from different ranges pin words to their codes, which the count above cannot do if two
  // words are swapped. Code 13 is unknown and gives an empty word, the sign other code can test
  // for.
  EXPECT_EQ(ValueCodeWord(3), "食物");
  EXPECT_EQ(ValueCodeWord(7), "绷带");
  EXPECT_EQ(ValueCodeWord(12), "种菜手册");
  EXPECT_EQ(ValueCodeWord(1001), "受伤");
  EXPECT_EQ(ValueCodeWord(13), "");
}

// The designers' guide lists the value codes the game knows, row for row.
TEST(ValueCodes, TheGuidesTableIsTheGames) {
  std::ifstream in(fs::path(HOLDOUT_SOURCE_ASSETS) / ".." / "docs" / "content.md");
  // Without this stop, a guide that was moved would show up as a confusing difference between two
  // lists.
  ASSERT_TRUE(in);
  std::vector<std::string> rows;
  bool inSection = false;
  for (std::string line; std::getline(in, line);) {
    // Each "### " heading decides anew, so the section runs from the one that holds "Value codes"
    // to the next heading of that level.
    if (line.rfind("### ", 0) == 0) inSection = line.find("Value codes") != std::string::npos;
    // The header row is skipped by its first word. A separator row written as "|---" has no space
    // after the bar and so does not count as a row.
    if (inSection && line.rfind("| ", 0) == 0 && line.rfind("| Code ", 0) != 0) rows.push_back(line);
  }
  std::vector<std::string> expected;
  // Rebuilds each row as the guide must spell it, spaces included. The lists are compared in
  // order, so a change to the game's codes has to be made in the guide at the same place.
  for (const ValueCodeRange& r : ValueCodes()) expected.push_back("| " + ValueCodeLabel(r) + " | " + r.changes + " |");
  EXPECT_EQ(rows, expected);
}

// One run of the checker reports the tables' problems and the scene's together, each scene
// problem at the part file and line that hold it, a missing picture at the line that names it.
TEST_F(TableCheck, TheCheckerReportsTablesAndSceneInOneRun) {
  // The same table error stays in place for both scenes, so each run has one problem of each kind
  // to report.
  Write("record", ReplaceLine(kValid.at("record"), 1, "id,mode,record,happenDaySolt,weight,repeatable,"));
  fs::create_directories(dir_ / "Scenes" / "parts");
  std::ofstream(dir_ / "Scenes" / "typo.json") << "{\"objects\": [\n  {\"name\": \"A\",\n   \"colour\": \"red\"}]}";
  // The scene itself is sound and merely includes the part, so the problem has to be reported
  // against Board.json and not against this file.
  std::ofstream(dir_ / "Scenes" / "pictures.json") << R"({"objects": [{"include": "Scenes/parts/Board"}]})";
  std::ofstream(dir_ / "Scenes" / "parts" / "Board.json") << "{\"name\": \"Board\",\n \"components\": {\"Image\":\n"
                                                             "   {\"sprite\": \"Sprites/nope\"}}}";
  const std::string tableError = dir_.string() + "/Data/record.csv:1:1: no column happenDaySlot";
  struct Case {
    const char* scene;
    std::string sceneError;
  } cases[] = {
      {"Scenes/typo", "Scenes/typo.json:3: A: colour: unknown key\n"},
      {"Scenes/pictures", "Scenes/parts/Board.json:3: Board: Image.sprite: no picture Sprites/nope\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    // Capturing must be ended by GetCapturedStdout before the next round starts it again, so
    // nothing in between may leave the loop.
    testing::internal::CaptureStdout();
    int status = RunCheck({"--assets", dir_.string(), "--data", (dir_ / "Data").string(), "--scene", c.scene});
    std::string out = testing::internal::GetCapturedStdout();
    // Status 1 stands for problems found, in contrast to the 2 that Boot sets when it refuses to
    // start.
    EXPECT_EQ(status, 1);
    size_t table = out.find(tableError), scene = out.find(c.sceneError);
    EXPECT_NE(table, std::string::npos) << out;
    // The match must end exactly where the output ends. That proves the scene's problem comes
    // last, and that nothing, such as a second scene message, follows it.
    EXPECT_EQ(scene, out.size() - c.sceneError.size()) << "the scene's problem, after the tables': " << out;
  }
  // RunCheck was pointed at the temporary folder, so the static paths are put back here as well.
  plat::Resources::SetDataDir("");
  plat::Resources::SetRoot(HOLDOUT_SOURCE_ASSETS);
}
