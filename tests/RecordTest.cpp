// The journal: the day's entry drawn by weight, the 2-character rule, typewriter lines and their sound.
#include <gtest/gtest.h>

#include "EventsTestUtil.h"
#include "platform/UI.h"

using evtest::EvGame;
using nlohmann::json;

namespace {

// The driver target of the journal component, handed to `e.Call`; the member `e.Journal()` is
// something else and returns the lines on show.
json Journal() { return {{"component", "Record"}}; }

}  // namespace

TEST(Journal, DrawsTheDaysEntryByWeight) {
  struct Case {
    const char* name;
    int day, mode;
    // Values queued for the draw. A draw of r takes the first row whose running weight sum reaches
    // r: weights 5 0 3 give sums 5, 5, 8, so 5 takes the first row and 6 to 8 the last.
    std::vector<int> rng;
    int id;
  } cases[] = {
      {"r=0 draws the leading weight 0", 1, 1, {0}, 1},
      {"otherwise the weight 5", 1, 1, {1}, 2},
      {"5 0 3: r=5 still the first", 2, 1, {5}, 11},
      {"5 0 3: r=6 skips the weight 0", 2, 1, {6}, 13},
      {"5 0 3: r=8 the last", 2, 1, {8}, 13},
      {"mode 1|3 holds mode 3", 4, 3, {5}, 31},
      {"no row on this day", 60, 1, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EvGame e;
    e.SetSurvivor({{"day", c.day}, {"gameMode", c.mode}});
    e.Rng(c.rng);
    e.Call(Journal(), "GenReord");
    EXPECT_EQ(e.g.Cmd(R"({"cmd":"get","target":{"component":"Record"}})")["fields"]["recordId"], c.id);
    EXPECT_TRUE(e.Logged("记录的文本" + std::to_string(c.id)));
    // An empty queue shows that the draw really used the queued value.
    EXPECT_EQ(e.State()["rng"], json::array());
  }
}

TEST(Journal, ModeIsComparedPieceByPiece) {
  // Mode 13 is not mode 1: with only row 31 a candidate the draw is over 0..5, so 6 is refused.
  EvGame e;
  e.SetSurvivor({{"day", 4}, {"gameMode", 1}});
  e.Rng({6});
  e.Call(Journal(), "GenReord");
  // The logged bound is the sum of the candidates' weights plus one, so a second candidate with
  // any weight would raise it above 6.
  EXPECT_TRUE(e.Logged("rng: queued value 6 outside [0, 6)"));
  EXPECT_EQ(e.g.Cmd(R"({"cmd":"get","target":{"component":"Record"}})")["fields"]["recordId"], 31);
}

TEST(Journal, ANonRepeatableEntryComesOnceAndNothingIsWrittenForNone) {
  EvGame e;
  e.SetSurvivor({{"day", 3}});
  e.Call(Journal(), "GenReord");
  json rec = e.g.Cmd(R"({"cmd":"get","target":{"component":"Record"}})")["fields"];
  EXPECT_EQ(rec["recordId"], 21);
  // An id kept in this list bars its row from later draws, which is why the second call finds
  // nothing and sets 0.
  EXPECT_EQ(rec["repeatRecordIds"], json::array({21}));
  e.Call(Journal(), "GenReord");
  rec = e.g.Cmd(R"({"cmd":"get","target":{"component":"Record"}})")["fields"];
  EXPECT_EQ(rec["recordId"], 0);
  EXPECT_EQ(rec["repeatRecordIds"], json::array({21})) << "0 is never recorded";
  plat::Audio::TakePlayed();
  e.Call(Journal(), "DisplayRecord");
  EXPECT_EQ(e.Journal(), std::vector<std::string>{});
  EXPECT_EQ(e.State()["sounds"], json::array());
}

TEST(Journal, ShortTextsWriteNothing) {
  EvGame e;
  plat::Audio::TakePlayed();
  // The rule counts characters, not bytes: 好 is three bytes in UTF-8 yet still too short, while 好的
  // below is just long enough.
  for (const char* t : {"", "0", "好", "a"}) e.Call(Journal(), "DisplayRecord", {t});
  json st = e.State();
  EXPECT_EQ(st["journal"], json::array());
  EXPECT_EQ(st["sounds"], json::array());
  e.Call(Journal(), "DisplayRecord", {"好的"});
  st = e.State();
  EXPECT_EQ(st["journal"], json::array({"好的"}));
  EXPECT_EQ(st["sounds"], json::parse(R"([{"source":"Write","clip":"Voices/ui/write","delay":0.0,"volume":1.0}])"));
}

TEST(Journal, LinesTypeOutOverThreeSecondsSideBySide) {
  EvGame e;
  const std::string a = "今天下了一整天的雨。";
  const std::string b = "<b>门外</b>有脚步声。";
  e.Call(Journal(), "DisplayRecord", {a});
  e.Call(Journal(), "DisplayRecord", {b});
  EXPECT_EQ(e.Journal(), (std::vector<std::string>{a, b})) << "full texts while they type";
  plat::GameObject* content = e.g.scene().Find("Canvas/GameView/Journal/RecordContent");
  auto* first = content->GetChild(0)->GetComponent<plat::Text>();
  auto* second = content->GetChild(1)->GetComponent<plat::Text>();
  // Half of the three seconds, so each line must be partly shown; the further 1.6 seconds below
  // bring the total to 3.1, past the end of the typing.
  e.g.Advance(1.5);
  EXPECT_LT(plat::VisibleLength(first->text()), plat::VisibleLength(a));
  EXPECT_GT(plat::VisibleLength(first->text()), 0u);
  EXPECT_GT(plat::VisibleLength(second->text()), 0u) << "both lines type at once";
  EXPECT_EQ(second->text().rfind("<b>", 0), 0u) << "tags come whole";
  e.g.Advance(1.6);
  EXPECT_EQ(first->text(), a);
  EXPECT_EQ(second->text(), b);
}

TEST(Journal, ClearingLeavesLinesAddedLaterInTheSameFrame) {
  EvGame e;
  e.Call(Journal(), "DisplayRecord", {"旧的一行。"});
  e.g.Cmd(R"({"cmd":"frames","n":1})");
  // Clearing may take only the lines that exist at this call. If it emptied the whole container at
  // the end of the frame, the line added next would go too.
  e.Call(Journal(), "ClearAllRecord");
  e.Call(Journal(), "DisplayRecord", {"新的一行。"});
  e.g.Cmd(R"({"cmd":"frames","n":1})");
  EXPECT_EQ(e.Journal(), std::vector<std::string>{"新的一行。"});
  // DisplayRecord() writes the day's entry.
  e.SetSurvivor({{"day", 1}});
  e.Rng({1});
  e.Call(Journal(), "GenReord");
  // Without an argument the text comes from the current `recordId`, here row 2 as drawn by the
  // queued 1, and it is added below the line already there.
  e.Call(Journal(), "DisplayRecord");
  EXPECT_EQ(e.Journal(), (std::vector<std::string>{"新的一行。", "第一天的另一篇日记。"}));
}
