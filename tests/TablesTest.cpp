// Splitting and loading of the game tables, and the cell readers their consumers use.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/Cells.h"
#include "data/CsvReadWrite.h"
#include "data/LoadChoiceData.h"
#include "data/LoadEventData.h"
#include "data/LoadPlayerData.h"
#include "data/LoadRecordData.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/SceneLoader.h"

namespace {
using Lines = std::vector<std::vector<std::string>>;

// Three header lines come before the first data row: the first names the columns, and the other
// two load as nothing. Each line closes with a comma, so the last named column, mutexEvent, is
// followed by one more, empty cell. That matters because a line's last cell is not read.
const char* const kEventHeader =
    "id,name,mode,type,properties,hasCondition,openEvent,timeSlot,duration,happenDaySlot,weight,repeatable,"
    "mutexEvent,\n"
    "编号,名称,模式,类型,属性,条件,选项,时段,时长,日期,权重,重复,互斥,\n"
    ",,,,,,,,,,,,,\n";

std::string Events(const std::string& rows) { return kEventHeader + rows; }

// Puts a CR in front of each LF, so "a\nb\n" becomes "a\r\nb\r\n". The input must use bare LF: a
// CRLF already in it would come out as CR CR LF.
std::string ToCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Compares field by field, so a failure names the field that differs, and EXPECT lets the
// remaining fields be compared too. The list is kept by hand: a column added to kEventHeader needs
// its own line here, or a difference in it goes unnoticed.
void ExpectSameEvent(const LoadEventData::EventData& a, const LoadEventData::EventData& b) {
  EXPECT_EQ(a.id, b.id);
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.mode, b.mode);
  EXPECT_EQ(a.type, b.type);
  EXPECT_EQ(a.properties, b.properties);
  EXPECT_EQ(a.hasCondition, b.hasCondition);
  EXPECT_EQ(a.openEvent, b.openEvent);
  EXPECT_EQ(a.timeSlot, b.timeSlot);
  EXPECT_EQ(a.duration, b.duration);
  EXPECT_EQ(a.happenDaySlot, b.happenDaySlot);
  EXPECT_EQ(a.weight, b.weight);
  EXPECT_EQ(a.repeatable, b.repeatable);
  EXPECT_EQ(a.mutexEvent, b.mutexEvent);
}

// Returns the keys in the table's own iteration order, without sorting. The tests compare this
// with file order, so dbDictionary has to iterate in the order rows were inserted.
std::vector<int> Ids(const LoadEventData& t) {
  std::vector<int> ids;
  for (const auto& [id, row] : t.dbDictionary) ids.push_back(id);
  return ids;
}
}  // namespace

TEST(CsvReadWrite, SplitsOnLineFeedAndCommaKeepingEmptyPieces) {
  // Four lines come out of this text. The CR before the first LF stays in its cell as "b\r", the
  // blank line is one empty cell, and the LF at the very end opens a last line that again holds
  // one empty cell.
  auto lines = lib::CsvReadWrite::LoadTextFile(std::string("a,,b\r\n\nc,\n"));
  ASSERT_TRUE(lines);
  EXPECT_EQ(*lines, (Lines{{"a", "", "b\r"}, {""}, {"c", ""}, {""}}));
  // Empty text is a file that exists: it gives one line with one empty cell, unlike the nullopt in
  // the next test, which gives no result at all.
  EXPECT_EQ(*lib::CsvReadWrite::LoadTextFile(std::string()), (Lines{{""}}));
  EXPECT_EQ(*lib::CsvReadWrite::LoadTextFile(std::string("x,y")), (Lines{{"x", "y"}}));
}

TEST(CsvReadWrite, NoResourceLogsAndGivesNothing) {
  // Drops what earlier tests logged, so the exact comparison below sees only this call's line.
  plat::ClearLog();
  EXPECT_FALSE(lib::CsvReadWrite::LoadTextFile(std::nullopt));
  EXPECT_EQ(plat::TakeLogLines(), (std::vector<std::string>{"File does not exist."}));

  LoadEventData table;
  table.LoadDb(std::nullopt);
  EXPECT_TRUE(table.dbDictionary.empty());
}

TEST(LoadDb, ReadsEveryFieldInFileOrder) {
  LoadEventData t;
  // The ids are neither ascending nor descending, so a container that sorts by key would give 2,
  // 5, 9 and fail the order check.
  t.LoadDb(
      Events("5,废墟,1|2,1,0,1,12,早上,3,1~10,-1,0,2|3,\n"
             "2,清晨,1,2,2,0,20,,0,2~4,6,1,0,\n"
             "9,老人,2,3,1,0,12,,0,1~99,0,0,0,\n"));
  EXPECT_EQ(Ids(t), (std::vector<int>{5, 2, 9}));
  const auto& e = t.dbDictionary.at(5);
  EXPECT_EQ(e.name, "废墟");
  EXPECT_EQ(e.mode, "1|2");
  EXPECT_EQ(e.type, 1);
  EXPECT_EQ(e.hasCondition, 1);
  EXPECT_EQ(e.openEvent, 12);
  EXPECT_EQ(e.timeSlot, "早上");
  EXPECT_EQ(e.duration, 3);
  EXPECT_EQ(e.happenDaySlot, "1~10");
  EXPECT_EQ(e.weight, -1);
  EXPECT_EQ(e.repeatable, 0);
  EXPECT_EQ(e.mutexEvent, "2|3");
  // Row 5 has 0 in properties, which an unread column would also show, so the column is proved on
  // row 2 instead.
  EXPECT_EQ(t.dbDictionary.at(2).properties, 2);
}

TEST(LoadDb, LayoutEdgeCases) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<int> ids;
  };
  // The loader drops the last line whatever it holds. Text that ends in LF splits into a final
  // empty line, so nothing is lost; without that LF, row 2 itself is last and goes. A blank line
  // ahead of the final one is an ordinary row, whose empty id cell loads as 0.
  const std::vector<Case> cases = {
      {"no final line feed loses the last line",
       Events("1,a,1,1,0,0,1,,0,1~2,1,1,0,\n2,b,1,1,0,0,1,,0,1~2,1,1,0,"),
       {1}},
      {"header lines only", Events(""), {}},
      {"header lines without final line feed", "id,name,\n,\n,", {}},
      {"empty file", "", {}},
      {"a blank data line loads as id 0", Events("1,a,1,1,0,0,1,,0,1~2,1,1,0,\n\n"), {1, 0}},
      {"a repeated id keeps the first row", Events("4,a,,,,,,,,,,,,\n4,b,,,,,,,,,,,,\n"), {4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoadEventData t;
    t.LoadDb(c.text);
    EXPECT_EQ(Ids(t), c.ids);
  }
  LoadEventData dup;
  // The id list is {4} whichever row wins, so the name is needed to show that the first one was
  // kept.
  dup.LoadDb(Events("4,first,,,,,,,,,,,,\n4,second,,,,,,,,,,,,\n"));
  EXPECT_EQ(dup.dbDictionary.at(4).name, "first");
}

TEST(LoadDb, CrLfAndLfLoadAlike) {
  // mutexEvent is the cell most exposed to a stray CR. In the CRLF text the CR lands after the
  // trailing comma, in the last cell, which is not read, so "3|4" still compares equal.
  const std::string lf = Events("1,废墟,1|2,1,0,0,1,早上,0,1~10,5,1,0,\n2,清晨,1,2,0,0,2,,0,1~3,5,1,3|4,\n");
  LoadEventData a, b;
  a.LoadDb(lf);
  b.LoadDb(ToCrLf(lf));
  // The ids are asserted first because at() below throws for an id that is not there.
  ASSERT_EQ(Ids(a), (std::vector<int>{1, 2}));
  ASSERT_EQ(Ids(b), Ids(a));
  for (int id : {1, 2}) ExpectSameEvent(a.dbDictionary.at(id), b.dbDictionary.at(id));
}

TEST(LoadDb, CrOnlyLineEndsLoadLikeTheOthers) {
  // Old Mac editors save with CR alone: each CR that no LF follows ends a line.
  const std::string lf = Events("1,废墟,1|2,1,0,0,1,早上,0,1~10,5,1,0,\n2,清晨,1,2,0,0,2,,0,1~3,5,1,3|4,\n");
  // Works on a copy, as the LF text is still needed for the table it is compared with.
  std::string cr = lf;
  for (char& c : cr)
    if (c == '\n') c = '\r';
  LoadEventData a, b;
  a.LoadDb(lf);
  b.LoadDb(cr);
  ASSERT_EQ(Ids(b), (std::vector<int>{1, 2}));
  for (int id : {1, 2}) ExpectSameEvent(a.dbDictionary.at(id), b.dbDictionary.at(id));
  // All three endings in one text: the CR after b has no LF behind it and ends a line, the CR
  // after c belongs to a CRLF and stays in the cell, and the final CR leaves an empty last line
  // just as a final LF would.
  EXPECT_EQ(*lib::CsvReadWrite::LoadTextFile(std::string("a,b\rc\r\nd\r")), (Lines{{"a", "b"}, {"c\r"}, {"d"}, {""}}));
}

TEST(LoadDb, LastColumnIsNeverRead) {
  // The header names "desc" last, so desc sits in every line's last cell.
  LoadPlayerData t;
  t.LoadDb("id,name,desc\n,,\n,,\n1,老王,never read\n2,小李,\n");
  EXPECT_EQ(t.dbDictionary.at(1).name, "老王");
  EXPECT_EQ(t.dbDictionary.at(1).desc, "");
  // A line without its trailing comma loses its last value the same way.
  LoadPlayerData u;
  // The header has four cells here but the row only three, so it is the row's own length that
  // decides: cell 2 is the row's last and is dropped, although the header names desc for it.
  u.LoadDb("id,name,desc,\n,,,\n,,,\n1,老王,一个人\n");
  EXPECT_EQ(u.dbDictionary.at(1).name, "老王");
  EXPECT_EQ(u.dbDictionary.at(1).desc, "");
}

TEST(LoadDb, UnknownHeadersSkippedMissingColumnsDefault) {
  LoadRecordData t;
  // Columns are found by their header name, not by position: id stands second here, so the row's
  // key is the 3 and not the x before it. The columns note and 备注 match no field and are passed
  // over.
  t.LoadDb("note,id,weight,record,备注,\n,,,,,\n,,,,,\nx,3,4,今天,y,\n");
  ASSERT_TRUE(t.dbDictionary.contains(3));
  const auto& r = t.dbDictionary.at(3);
  EXPECT_EQ(r.weight, 4);
  EXPECT_EQ(r.record, "今天");
  // The header has no mode, happenDaySlot or repeatable, so these three show what a field holds
  // when nothing is read into it.
  EXPECT_EQ(r.mode, "");
  EXPECT_EQ(r.happenDaySlot, "");
  EXPECT_EQ(r.repeatable, 0);

  // A short line leaves its missing columns at their defaults; a long one does not
  // reach past the header.
  LoadRecordData s;
  // Row 7 splits into "7", "1" and an empty last cell, so mode is still read and all later columns
  // are missing. Row 8 fills the columns up to repeatable, and its x, y and z lie beyond the named
  // ones.
  s.LoadDb("id,mode,record,happenDaySlot,weight,repeatable,\n,\n,\n7,1,\n8,1,a,1~2,5,1,x,y,z,\n");
  EXPECT_EQ(s.dbDictionary.at(7).mode, "1");
  EXPECT_EQ(s.dbDictionary.at(7).weight, 0);
  EXPECT_EQ(s.dbDictionary.at(8).repeatable, 1);
}

TEST(LoadDb, IntegerCellsAllowSignAndSpacesTextKeepsThem) {
  LoadChoiceData t;
  // The id goes through the same integer reading as the other number columns, so "  +7 " becomes
  // key 7. Text cells keep their spaces, including those around the separator in choices.
  t.LoadDb("id,type,overEvent,displayOnly,record,choices,\n,\n,\n  +7 ,-3, 12,x,  写下 ,甲 | 乙,\n");
  ASSERT_TRUE(t.dbDictionary.contains(7));
  const auto& c = t.dbDictionary.at(7);
  EXPECT_EQ(c.type, -3);
  EXPECT_EQ(c.overEvent, 12);
  EXPECT_EQ(c.displayOnly, 0);  // not an integer: left at 0 (the table checker rejects it)
  EXPECT_EQ(c.record, "  写下 ");
  EXPECT_EQ(c.choices, "甲 | 乙");
}

TEST(LoadDb, SecondLoadDoesNotDuplicate) {
  const std::string text = Events("1,a,,,,,,,,,,,,\n2,b,,,,,,,,,,,,\n");
  LoadEventData t;
  t.LoadDb(text);
  // Loading the same text over a filled table must leave two rows in their first order.
  t.LoadDb(text);
  EXPECT_EQ(Ids(t), (std::vector<int>{1, 2}));
}

TEST(Tables, SingleInstancesAreProcessWide) {
  // Comparing addresses shows that repeated calls return the same object. The scene test at the
  // end depends on it: it clears the tables through getInstance and expects the loader to fill
  // those same objects.
  EXPECT_EQ(&LoadEventData::getInstance(), &LoadEventData::getInstance());
  EXPECT_EQ(&LoadChoiceData::getInstance(), &LoadChoiceData::getInstance());
  EXPECT_EQ(&LoadRecordData::getInstance(), &LoadRecordData::getInstance());
  EXPECT_EQ(&LoadPlayerData::getInstance(), &LoadPlayerData::getInstance());
}

TEST(Cells, ParseInt) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  };
  // White space around the number is accepted, including tab and CR, but not inside it. Both ends
  // of the 32-bit range are covered along with the first value beyond each. The lowest is written
  // as -2147483647 - 1 because 2147483648 does not fit an int before the minus is applied.
  const Case cases[] = {
      {"7", true, 7},
      {"  +7 ", true, 7},
      {"-12", true, -12},
      {"\t3\r", true, 3},
      {"0", true, 0},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999", false, 0},
      {"", false, 0},
      {"  ", false, 0},
      {"+", false, 0},
      {"1 2", false, 0},
      {"1.5", false, 0},
      {"x", false, 0},
      {"--1", false, 0},
      {"0x10", false, 0},
      {"１", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // No accepted case has the value 99, so a target that was overwritten on refusal, even with 0,
    // shows up below.
    int v = 99;
    EXPECT_EQ(ParseInt(c.text, v), c.ok);
    EXPECT_EQ(v, c.ok ? c.value : 99);  // a refusal leaves the target alone
  }
}

TEST(Cells, SplitPairsAndModes) {
  // Empty text gives one empty piece rather than none, and a separator at the end gives an empty
  // piece after it. Pieces are not trimmed, so " b" keeps its space.
  EXPECT_EQ(Split("", '|'), (std::vector<std::string>{""}));
  EXPECT_EQ(Split("a| b|", '|'), (std::vector<std::string>{"a", " b", ""}));
  int a = 0, b = 0;
  EXPECT_TRUE(ParseDayRange("3~10", a, b));
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 10);
  // Only the first two pieces count: "-2 ~ 5~9" gives -2 and 5, and the 9 is ignored. Spaces
  // around each number are accepted, as in ParseInt.
  EXPECT_TRUE(ParseIntPair("-2 ~ 5~9", a, b));
  EXPECT_EQ(a, -2);
  EXPECT_EQ(b, 5);
  // Each of these lacks the "~" or an integer on one side of it.
  for (const char* bad : {"3", "3~", "~3", "a~3", "3-10", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseDayRange(bad, a, b));
  }
  EXPECT_TRUE(ModeListHas("1|2", 1));
  EXPECT_TRUE(ModeListHas("1|2", 2));
  EXPECT_FALSE(ModeListHas("1|2", 3));
  EXPECT_FALSE(ModeListHas("1", 2));
  // Whole pieces are compared, so "13" does not contain mode 1 as a plain substring search would
  // claim.
  EXPECT_FALSE(ModeListHas("13", 1));
  EXPECT_TRUE(ModeListHas("1|3", 3));
  // The piece is matched as it stands, without trimming, so a leading space that ParseInt would
  // accept makes this a different mode.
  EXPECT_FALSE(ModeListHas(" 1", 1));
  EXPECT_FALSE(ModeListHas("", 1));
  EXPECT_TRUE(ModeListHas("2|-1", -1));
}

TEST(Cells, SecondsAndLengths) {
  float s = 0;
  EXPECT_TRUE(ParseSeconds("0.5", s));
  EXPECT_FLOAT_EQ(s, 0.5f);
  EXPECT_TRUE(ParseSeconds(" 2 ", s));
  EXPECT_FLOAT_EQ(s, 2.0f);
  EXPECT_TRUE(ParseSeconds(".25", s));
  EXPECT_FLOAT_EQ(s, 0.25f);
  EXPECT_TRUE(ParseSeconds("-1.5", s));
  EXPECT_FLOAT_EQ(s, -1.5f);
  // The C library's strtof would take "inf", "nan" and the hexadecimal "0x1p3", so they need
  // refusing explicitly. "1e99" is well formed but too large for a float, and "1s" and "1,5" have
  // text left over after the number.
  for (const char* bad : {"", "x", "1s", "inf", "nan", "0x1p3", "1e99", "--1", "1,5"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseSeconds(bad, s));
  }
  EXPECT_EQ(Utf16Length(""), 0u);
  EXPECT_EQ(Utf16Length("0"), 1u);
  EXPECT_EQ(Utf16Length("好"), 1u);
  EXPECT_EQ(Utf16Length("好的"), 2u);
  EXPECT_EQ(Utf16Length("\xF0\x9F\x98\x80"), 2u);  // outside the BMP: a surrogate pair
  // The limit is in bytes and the result in characters: each of the two Chinese characters takes
  // three bytes, so the first 6 bytes hold 2 characters and the comma and x are not reached.
  EXPECT_EQ(Utf8Chars("你好,x", 6), 2u);
}

// The loader's creation step: only empty tables are read, once per scene creation, and
// survivor 1's name is logged each time; a missing table stays empty.
TEST(LoadData, FillsOnlyEmptyTablesWhenTheSceneIsCreated) {
  namespace fs = std::filesystem;
  const fs::path fixture = fs::path(HOLDOUT_TEST_FIXTURES) / "events";
  // The process id keeps test processes running at the same time out of each other's directory.
  const fs::path onlyPlayers = fs::temp_directory_path() / ("holdout-loaddata-" + std::to_string(::getpid()));
  fs::create_directories(onlyPlayers);
  // Only the player table is copied, which leaves the other three missing for the second half of
  // the test.
  fs::copy_file(fixture / "player.csv", onlyPlayers / "player.csv", fs::copy_options::overwrite_existing);
  const std::string loaderScene = R"({"objects": [{"name": "Loader", "components": {"LoadData": {}}}]})";
  // The tables are single instances that outlive each test, so rows loaded elsewhere would make
  // the loader skip its reading unless they are cleared first.
  auto clearTables = [] {
    LoadEventData::getInstance().dbDictionary.clear();
    LoadChoiceData::getInstance().dbDictionary.clear();
    LoadRecordData::getInstance().dbDictionary.clear();
    LoadPlayerData::getInstance().dbDictionary.clear();
  };
  plat::Resources::SetRoot(HOLDOUT_SOURCE_ASSETS);

  clearTables();
  plat::Resources::SetDataDir(fixture);
  // One row is enough to make the event table count as filled. Its id marks it: had the file been
  // read as well, other ids would stand beside 999.
  LoadEventData::EventData marker;
  marker.id = 999;
  marker.name = "已在表中";
  LoadEventData::getInstance().dbDictionary.insert_or_assign(999, marker);
  plat::ClearLog();
  size_t choices = 0;
  // The first pass finds three tables empty and reads them; the second finds all four filled and
  // must change nothing, yet still log the name.
  for (int scene = 0; scene < 2; ++scene) {
    plat::Scene s;
    plat::Scene::SetCurrent(&s);
    // Creating the LoadData component is what fills the tables, so they are checked straight after
    // this call without a tick.
    auto errors = plat::SceneLoader::LoadText(s, loaderScene, "loader.json");
    ASSERT_TRUE(errors.empty()) << errors[0];
    EXPECT_EQ(Ids(LoadEventData::getInstance()), (std::vector<int>{999})) << "a filled table is not read again";
    // The count from the first scene is the reference for the second. Zero would match zero, so
    // the check after the loop makes sure that something was loaded.
    if (scene == 0) choices = LoadChoiceData::getInstance().dbDictionary.size();
    EXPECT_EQ(LoadChoiceData::getInstance().dbDictionary.size(), choices) << "nor duplicated";
    EXPECT_EQ(LoadPlayerData::getInstance().dbDictionary.size(), 6u);
  }
  EXPECT_GT(choices, 0u);
  EXPECT_EQ(plat::TakeLogLines(), (std::vector<std::string>{"阿吉", "阿吉"}));

  clearTables();
  plat::Resources::SetDataDir(onlyPlayers);
  {
    plat::Scene s;
    plat::Scene::SetCurrent(&s);
    ASSERT_TRUE(plat::SceneLoader::LoadText(s, loaderScene, "loader.json").empty());
  }
  // One line for each missing table, then the name: the player table still loads and is logged
  // when the others fail.
  EXPECT_EQ(plat::TakeLogLines(),
            (std::vector<std::string>{"File does not exist.", "File does not exist.", "File does not exist.", "阿吉"}));
  EXPECT_TRUE(LoadEventData::getInstance().dbDictionary.empty());
  EXPECT_TRUE(LoadRecordData::getInstance().dbDictionary.empty());
  EXPECT_EQ(LoadPlayerData::getInstance().dbDictionary.size(), 6u);

  clearTables();
  // The tables, data directory and current scene belong to the whole process, and the scenes used
  // above are gone by now, so all three are reset for the tests that follow.
  plat::Resources::SetDataDir("");
  plat::Scene::SetCurrent(nullptr);
  fs::remove_all(onlyPlayers);
}
