// The day end on the real scene: hunger, thirst, wounds, sickness and injury, the day display, the
// fade chain's timing, the death sequence and the developer keys.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "DriverTestUtil.h"
#include "day/OverDay.h"
#include "events/Events.h"
#include "journal/Record.h"
#include "platform/Locale.h"
#include "platform/Scene.h"
#include "platform/UI.h"

using nlohmann::json;

namespace {

// JournalHas compares whole lines, so these must match the game's Chinese text to the last mark.
// kFatal is written for sickness and for injury alike, so a case that looks for it raises only one
// of the two to the fatal level.
const char* kSickWorse = "我的病情加重了。";
const char* kSickWarn = "我必须要治疗我的病，不然我会死的。";
const char* kWoundWorse = "我的伤口恶化了。";
const char* kWoundWarn = "我必须要治疗一下我的伤口，不然我会死的。";
const char* kFatal = "终究还是没能熬过这场战争。";
const char* kHungerWarn = "再不吃点东西我就要活不下去了！";
const char* kThirstWarn = "再没有水喝我就要活不下去了！";

// A game on tables whose events change nothing, so only the day end moves the survivor.
// Random sickness is off unless a test turns it on.
struct DayGame {
  TestGame g;
  DayGame() {
    BootFixtureDay(g);
    g.Cmd(R"({"cmd":"call","target":{"component":"BGMController"},"method":"RefreshBGM","args":[2]})");
  }
  // The survivor is a singleton, not a member of the game under test. A field written through this
  // reference is what the next day end reads, and a reference taken to one of its fields stays
  // current across day ends.
  PlayerAttribute& pa() { return PlayerAttribute::getInstance(); }
  // Returns void because ASSERT_TRUE needs it. A failed command leaves only this helper; the
  // calling test records the failure and goes on.
  void SetOverDay(const json& fields) {
    json r = g.Cmd(json{{"cmd", "set"}, {"target", {{"component", "OverDay"}}}, {"fields", fields}});
    ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
  }
  // Only starts the chain. The steps run as the test advances the clock, so a test that wants to
  // look into the middle of a day end calls this and picks its own times instead of using EndDay.
  void StartDayEnd() {
    json r = g.Cmd(R"({"cmd":"call","target":{"component":"OverDay"},"method":"OverThisDay"})");
    ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
  }
  // One whole day end: 4 s of fades and holds, with a little room.
  void EndDay() {
    StartDayEnd();
    g.Advance(4.5);
  }
  // The journal lines, as they will read once typed.
  std::vector<std::string> Journal() {
    // Lines marked for destruction can still be among the children and are left out. The full text
    // is read because a line types over seconds and may be half shown when a test looks.
    std::vector<std::string> out;
    auto* rec = g.scene().FindComponent<Record>();
    if (!rec || !rec->RecordContent) return out;
    for (auto* line : rec->RecordContent->children())
      if (!line->pendingDestroy())
        if (auto* t = line->GetComponentInChildren<plat::Text>()) out.push_back(t->fullText());
    return out;
  }
  bool JournalHas(const std::string& text) {
    for (auto& l : Journal())
      if (l == text) return true;
    return false;
  }
  json Views() { return g.State()["views"]; }
};

bool Has(const json& list, const char* name) {
  for (auto& v : list)
    if (v == name) return true;
  return false;
}

// Comparing bits catches a difference of one rounding step, which a tolerance would hide. The
// expected value must therefore be written with the same float operations in the same order as the
// day end, such as 3.4f - 1.0f + 0.2f.
uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

}  // namespace

TEST(OverDay, DayTexts) {
  EXPECT_EQ(OverDay::DayText(1), "第1天\n战争前夕");
  EXPECT_EQ(OverDay::DayText(13), "第13天\n城市沦陷");
  EXPECT_EQ(OverDay::DayText(55), "第55天\n沦陷解除");
  EXPECT_EQ(OverDay::DayText(2), "第2天");
}

// The chain covers the screen until 1 s, holds the day until 3 s and uncovers until 4 s. The looks
// at 1.2, 2.8, 3.2 and 4.1 s fall just inside these phases, so a changed duration needs new times
// here.
TEST(OverDay, FadeChainTimingDisplaySaveAndToast) {
  DayGame d;
  d.pa().day = 12;
  d.StartDayEnd();
  EXPECT_TRUE(d.g.State()["transition"]["blocking"].get<bool>()) << "input is blocked from the tap";
  d.g.Advance(1.2);  // the day step has run
  json st = d.g.State();
  EXPECT_EQ(st["dayDisplay"], (json{{"active", true}, {"text", "第13天\n城市沦陷"}}));
  EXPECT_EQ(st["survivor"]["day"], 13);
  EXPECT_EQ(st["survivor"]["time"], 6);
  EXPECT_FALSE(st["save"].get<bool>()) << "the save comes with the new-day step, after the hold";
  d.g.Advance(1.6);  // 2.8 s: still holding
  EXPECT_TRUE(d.g.State()["dayDisplay"]["active"].get<bool>());
  EXPECT_FALSE(d.g.State()["save"].get<bool>());
  d.g.Advance(0.4);  // 3.2 s: the new day has begun under the black
  st = d.g.State();
  EXPECT_FALSE(st["dayDisplay"]["active"].get<bool>());
  EXPECT_TRUE(st["save"].get<bool>());
  EXPECT_TRUE(Has(st["views"], "ChoicePanel")) << "the first event opens under the black";
  EXPECT_TRUE(st["transition"]["blocking"].get<bool>());
  EXPECT_NE(st["toast"]["text"], "已自动保存") << "no toast before the screen has uncovered";
  d.g.Advance(0.9);  // 4.1 s
  st = d.g.State();
  EXPECT_FALSE(st["transition"]["blocking"].get<bool>());
  EXPECT_EQ(st["transition"]["alpha"], 0.0);
  EXPECT_EQ(st["toast"]["text"], "已自动保存");
  EXPECT_FALSE(d.Journal().empty()) << "the day's entry is written after the uncover";
}

// Each day end without the supply lowers its balance by one: 0 to -1, then -2 with the warning,
// and the third one kills. The other supply is stocked with 10, so just the one under test can be
// the cause.
TEST(OverDay, HungerAndThirstKillOnTheThirdDayWithoutFoodOrWater) {
  struct Case {
    const char* count;
    const char* balance;
    const char* warning;
  } cases[] = {{"foodCount", "hungry", kHungerWarn}, {"waterCount", "thirsty", kThirstWarn}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.balance);
    DayGame d;
    d.pa().backpack["foodCount"] = 10;
    d.pa().backpack["waterCount"] = 10;
    d.pa().backpack[c.count] = 0;
    int& balance = std::string(c.balance) == "hungry" ? d.pa().hungry : d.pa().thirsty;
    d.EndDay();
    EXPECT_EQ(balance, -1);
    EXPECT_FALSE(d.JournalHas(c.warning));
    d.EndDay();
    EXPECT_EQ(balance, -2);
    EXPECT_TRUE(d.JournalHas(c.warning)) << "the warning after the second day end";
    EXPECT_EQ(d.pa().day, 3);
    d.StartDayEnd();
    // At 1.2 s the screen is covered and the day step has run, so the death text stands where the
    // new day's number would.
    d.g.Advance(1.2);
    EXPECT_EQ(d.g.State()["dayDisplay"]["text"], "你没能幸存");
    EXPECT_EQ(d.pa().day, 3) << "death stops the day step before the day advances";
    d.g.Advance(6.5);
    json st = d.g.State();
    EXPECT_TRUE(Has(st["views"], "MenuView"));
    EXPECT_FALSE(Has(st["views"], "GameView"));
  }
}

TEST(OverDay, AutomaticEatingDrinkingAndTheWound) {
  // A day end takes one from each balance, and a meal or a drink gives one back for one unit: 0 +
  // 1 - 1 = 0. Drinking does not depend on autoEat. The wound uses one food and one water first,
  // so with 5 water the wounded survivor ends at 3 (one for the wound, one drunk). Counts stop at
  // 0 when there is nothing to take.
  struct Case {
    const char* name;
    int food, water, hungry, thirsty;
    bool wounded, autoEat;
    int foodAfter, waterAfter, hungryAfter, thirstyAfter;
  } cases[] = {
      // Overfed: eating makes 3, the day takes it to 2, and the clamp brings it to 0.
      {"overfed", 5, 5, 2, 0, false, true, 4, 4, 0, 0},
      {"watered", 5, 5, 0, 0, false, true, 4, 4, 0, 0},
      {"no auto-eat", 5, 5, 0, 0, false, false, 5, 4, -1, 0},
      // The wound takes the only food, so there is none left to eat.
      {"wounded", 1, 5, 0, 0, true, true, 0, 3, -1, 0},
      {"wounded with nothing", 0, 0, 0, 0, true, true, 0, 0, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DayGame d;
    d.pa().backpack["foodCount"] = c.food;
    d.pa().backpack["waterCount"] = c.water;
    d.pa().hungry = c.hungry;
    d.pa().thirsty = c.thirsty;
    d.pa().hasWounded = c.wounded;
    d.pa().ifAutoEat = c.autoEat;
    d.EndDay();
    EXPECT_EQ(d.pa().backpack["foodCount"], c.foodAfter);
    EXPECT_EQ(d.pa().backpack["waterCount"], c.waterAfter);
    EXPECT_EQ(d.pa().hungry, c.hungryAfter);
    EXPECT_EQ(d.pa().thirsty, c.thirstyAfter);
    EXPECT_FALSE(d.pa().isDie);
    EXPECT_EQ(d.pa().day, 2);
  }
}

TEST(OverDay, SicknessAndInjuryTables) {
  // The whole part of the value is the level. From 1 up, a day end adds 0.2; below 1 the value
  // stays. Medicine or a bandage takes 1 off first, with no floor: 0.5 - 1 = -0.5. The time is 6
  // plus 2 for each sickness level, read after the medicine but before the 0.2: 1.9 gives 8
  // although it ends at 2.1, and 3.4 with medicine counts as 2.4 and gives 10. Injury leaves the
  // time alone.
  struct Case {
    const char* name;
    float sick, injured;
    bool medicine, bandage;
    int time;
    float sickAfter, injuredAfter;
    std::vector<const char*> lines;
  } cases[] = {
      {"healthy", 0.5f, 0.5f, false, false, 6, 0.5f, 0.5f, {}},
      {"sick 1", 1.5f, 0, false, false, 8, 1.5f + 0.2f, 0, {}},
      {"sick 1 to 2", 1.9f, 0, false, false, 8, 1.9f + 0.2f, 0, {kSickWorse}},
      {"sick 2 to 3", 2.9f, 0, false, false, 10, 2.9f + 0.2f, 0, {kSickWorse}},
      {"sick 3 warning", 3.5f, 0, false, false, 12, 3.5f + 0.2f, 0, {kSickWarn}},
      {"sick 3 fatal", 3.9f, 0, false, false, 12, 3.9f + 0.2f, 0, {kFatal}},
      {"medicine 3.4", 3.4f, 0, true, false, 10, 3.4f - 1.0f + 0.2f, 0, {}},
      {"injured 1 to 2", 0, 1.9f, false, false, 6, 0, 1.9f + 0.2f, {kWoundWorse}},
      {"injured 2 to 3", 0, 2.9f, false, false, 6, 0, 2.9f + 0.2f, {kWoundWorse}},
      {"injured 3 warning", 0, 3.5f, false, false, 6, 0, 3.5f + 0.2f, {kWoundWarn}},
      {"injured 3 fatal", 0, 3.9f, false, false, 6, 0, 3.9f + 0.2f, {kFatal}},
      {"bandage below zero", 0, 0.5f, false, true, 6, 0, 0.5f - 1.0f, {}},
      {"both", 2.5f, 1.2f, false, false, 10, 2.5f + 0.2f, 1.2f + 0.2f, {}},
  };
  // Each case checks all five lines, so a line that appears when it should not fails as well as
  // one that is missing.
  const std::vector<const char*> all = {kSickWorse, kSickWarn, kWoundWorse, kWoundWarn, kFatal};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DayGame d;
    d.pa().sick = c.sick;
    d.pa().injured = c.injured;
    d.pa().ifTakeMedicine = c.medicine;
    d.pa().ifBandageWound = c.bandage;
    d.EndDay();
    EXPECT_EQ(d.pa().time, c.time);
    EXPECT_EQ(Bits(d.pa().sick), Bits(c.sickAfter)) << d.pa().sick;
    EXPECT_EQ(Bits(d.pa().injured), Bits(c.injuredAfter)) << d.pa().injured;
    EXPECT_FALSE(d.pa().ifTakeMedicine);
    EXPECT_FALSE(d.pa().ifBandageWound);
    for (const char* line : all) {
      // This compares pointers, not text. It works because the table and this list name the same
      // constants; a literal typed into the table need not be found.
      bool expected = std::find(c.lines.begin(), c.lines.end(), line) != c.lines.end();
      EXPECT_EQ(d.JournalHas(line), expected) << line;
    }
  }
}

// The day end's warnings are journal lines like the tables': kept as written, in Chinese (the diary,
// the saved game), and shown in the language chosen, also when it changes after they were written.
TEST(OverDay, WarningsAreKeptInChineseAndShownInTheLanguageChosen) {
  const auto root = std::filesystem::path(testing::TempDir()) / "overday-locale";
  std::filesystem::create_directories(root / "Locale/en");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before Locale::Use reads it.
  std::ofstream(root / "Locale/en/strings.csv") << "key,source,text\n"
                                                << "journal.sickWorse," << kSickWorse << ",My sickness is worse.\n"
                                                << "journal.starving," << kHungerWarn << ",I must eat or die.\n";
  DayGame d;
  ASSERT_TRUE(plat::Locale::Use("en", root));
  // Two lines are provoked in one day end: 1.9 + 0.2 crosses into level 2, and a hunger balance of
  // -1 without food falls to -2.
  d.pa().sick = 1.9f;
  d.pa().hungry = -1;
  d.pa().backpack["foodCount"] = 0;
  d.pa().backpack["waterCount"] = 10;
  d.EndDay();
  EXPECT_TRUE(d.JournalHas("My sickness is worse.")) << d.g.State()["journal"];
  EXPECT_TRUE(d.JournalHas("I must eat or die.")) << d.g.State()["journal"];
  std::vector<std::string> written;
  // The diary is copied into a named value so that the references taken in the loop have something
  // to refer to for its whole run.
  const json diary = d.g.State()["diary"];
  for (const auto& day : diary)
    for (const auto& line : day["lines"]) written.push_back(line);
  for (const char* zh : {kSickWorse, kHungerWarn})
    EXPECT_NE(std::find(written.begin(), written.end(), zh), written.end()) << zh << " in the diary";
  ASSERT_TRUE(plat::Locale::Use("zh", root));
  d.g.Cmd(R"({"cmd":"frames","n":1})");
  EXPECT_TRUE(d.JournalHas(kSickWorse));
  EXPECT_TRUE(d.JournalHas(kHungerWarn));
  // The language is global state, so it is put back for the tests that run later in the same
  // process.
  plat::Locale::Reset();
}

// In 32-bit floats 1.0 + 0.2 * 5 just passes 2.0: the level changes on the fifth day end.
TEST(OverDay, ALevelCrossesOnTheFifthDayEnd) {
  DayGame d;
  d.pa().sick = 1.0f;
  d.pa().injured = 3.0f;
  // Enough for six day ends. Without food and water the survivor would die at the third, before
  // any level crosses.
  d.pa().backpack["foodCount"] = 20;
  d.pa().backpack["waterCount"] = 20;
  for (int i = 1; i <= 4; ++i) {
    d.EndDay();
    EXPECT_LT(d.pa().sick, 2.0f) << "day end " << i;
    EXPECT_FALSE(d.JournalHas(kSickWorse)) << "day end " << i;
    EXPECT_EQ(d.JournalHas(kWoundWarn), i == 3 || i == 4) << "3.6000001 and 3.8000002 warn, day end " << i;
  }
  // Sickness goes 1.2, 1.4, 1.6, 1.8 and then just past 2. The wound goes from 3.0 to exactly 4.0,
  // which writes the fatal line but does not kill yet: the day still advances to 6, and the death
  // comes with the next day end.
  d.EndDay();
  EXPECT_GE(d.pa().sick, 2.0f);
  EXPECT_TRUE(d.JournalHas(kSickWorse));
  EXPECT_EQ(d.pa().injured, 4.0f);
  EXPECT_TRUE(d.JournalHas(kFatal));
  EXPECT_EQ(d.pa().day, 6);
  // Treated in the meantime or not, the next day end is the end.
  d.pa().ifBandageWound = true;
  d.StartDayEnd();
  d.g.Advance(1.2);
  EXPECT_EQ(d.g.State()["dayDisplay"]["text"], "你没能幸存");
  EXPECT_EQ(d.pa().day, 6);
  EXPECT_TRUE(d.pa().ifBandageWound) << "the death check comes before treatment";
}

TEST(OverDay, RandomSicknessFollowsSickProFromSickDay) {
  // Chances of 100 and 0 make the random draw certain either way. A new sickness adds 1 after the
  // daily progress, so 0.5 becomes 1.5 and not 1.7. The day compared with sickDay is the one that
  // begins: ending day 7 reaches 8 and counts, ending day 3 does not.
  struct Case {
    int sickPro, day, sickDay;
    float sick, sickAfter;
  } cases[] = {
      {100, 10, 8, 0.f, 1.0f},  {100, 10, 8, 0.5f, 1.5f},
      {100, 10, 8, 1.0f, 1.2f},                         // already sick: progresses, no extra level
      {0, 10, 8, 0.f, 0.f},     {100, 3, 8, 0.f, 0.f},  // before sickDay nothing happens
      {100, 7, 8, 0.f, 1.0f},                           // the day end into day 8 counts
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "sickPro " << c.sickPro << " day " << c.day << " sick " << c.sick);
    DayGame d;
    d.SetOverDay({{"sickPro", c.sickPro}, {"sickDay", c.sickDay}});
    d.pa().day = c.day;
    d.pa().sick = c.sick;
    d.EndDay();
    EXPECT_EQ(Bits(d.pa().sick), Bits(c.sickAfter)) << d.pa().sick;
  }
}

TEST(OverDay, SicknessSoundAtTheNewDay) {
  DayGame d;
  d.pa().sick = 1.0f;
  // TakePlayed empties the list it returns. Calling it here drops the sounds of the boot, so what
  // is found later was played by the day end.
  plat::Audio::TakePlayed();
  d.EndDay();
  bool played = false;
  for (auto& p : plat::Audio::TakePlayed()) played |= p.source == "SickVoice" && p.clip == "Voices/ui/sick";
  EXPECT_TRUE(played);
}

TEST(OverDay, DeathDuringTheDayRunsOnceAndEndsAtTheMenu) {
  DayGame d;
  // The flag is set without a day end, as an event in the middle of the day would; the frames that
  // follow must notice it and start the sequence by themselves.
  d.pa().isDie = true;
  plat::Audio::TakePlayed();
  d.g.Advance(0.5);
  EXPECT_EQ(d.g.State()["dayDisplay"], (json{{"active", true}, {"text", "你没能幸存"}}));
  d.g.Advance(6.5);
  // The sequence ends by starting the menu music, so the number of starts tells how many sequences
  // ran. A second one begun while isDie was still set would show as 2.
  int menuStarts = 0;
  for (auto& p : plat::Audio::TakePlayed()) menuStarts += p.source == "MenuBGM";
  EXPECT_EQ(menuStarts, 1) << "one death, one sequence, though isDie stayed true for two seconds of frames";
  json st = d.g.State();
  EXPECT_TRUE(Has(st["views"], "MenuView"));
  EXPECT_FALSE(Has(st["views"], "GameView"));
  EXPECT_EQ(st["music"], json::array({"MenuBGM"}));
  EXPECT_EQ(st["transition"], (json{{"alpha", 0.0}, {"blocking", false}}));
  EXPECT_FALSE(st["survivor"]["isDie"].get<bool>());
  EXPECT_FALSE(st["dayDisplay"]["active"].get<bool>());

  // A later death in the same run gets its own sequence.
  d.pa().isDie = true;
  // The same 7 s as the first sequence took, 0.5 and 6.5. It can start again only because the
  // first one cleared isDie.
  d.g.Advance(7.0);
  menuStarts = 0;
  for (auto& p : plat::Audio::TakePlayed()) menuStarts += p.source == "MenuBGM";
  EXPECT_EQ(menuStarts, 1);
  EXPECT_FALSE(d.pa().isDie);
}

// A day cannot end over a death: the saved day would otherwise move past the day the survivor died on.
TEST(OverDay, TheDayCannotEndWhileTheSurvivorIsDying) {
  DayGame d;
  d.EndDay();  // day 2 is saved
  int savedDay = d.pa().day;
  d.g.Cmd(R"({"cmd":"call","target":{"path":"Canvas/GameView/PanelBG"},"method":"Click"})");
  d.g.Advance(0.1);
  // Eating by the button at 2 makes 3, which is fatal at once. In the automatic meal the day takes
  // one off again, so the same 2 is survived there.
  d.pa().hungry = 2;
  d.pa().backpack["foodCount"] = 5;
  auto tap = [&](const char* path) {
    json r = d.g.Cmd(json{{"cmd", "tap"}, {"target", {{"path", path}}}});
    ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
  };
  tap("Canvas/GameView/Status/EatButton");  // the fatal meal
  d.g.Advance(0.5);
  // The tap itself is accepted; what must not follow is a day step or a save.
  tap("Canvas/GameView/DayEnd/EndDay");  // while "你没能幸存" fades in
  d.g.Advance(7.5);
  json st = d.g.State();
  EXPECT_TRUE(Has(st["views"], "MenuView"));
  EXPECT_EQ(st["survivor"]["day"], savedDay);
  // The stored value is a string that holds JSON, so it is parsed a second time. The saved day is
  // checked apart from the survivor's own, since either could move without the other.
  json saved = json::parse(d.g.Cmd(R"({"cmd":"prefs","op":"get","key":"data"})")["value"].get<std::string>());
  EXPECT_EQ(saved["day"], savedDay) << "continuing must restore the day the survivor died on";
  EXPECT_EQ(st["transition"], (json{{"alpha", 0.0}, {"blocking", false}}));
}

TEST(OverDay, NoSaveAndNoToastOnTheDayTheWarEnds) {
  DayGame d;
  // This day end leads into day 60, where the end view opens in place of the usual save and toast.
  d.pa().day = 59;
  d.EndDay();
  json st = d.g.State();
  EXPECT_FALSE(st["save"].get<bool>());
  EXPECT_NE(st["toast"]["text"], "已自动保存");
  EXPECT_TRUE(Has(st["views"], "EndView"));
}

TEST(OverDay, DeveloperKeys) {
  DayGame d;
  d.g.Cmd(R"({"cmd":"key","key":"S"})");
  d.g.Advance(0.1);
  EXPECT_TRUE(d.g.State()["save"].get<bool>());
  int savedDay = d.pa().day;
  // Changed in memory only, so the R key has something visible to restore from the save. The order
  // of keys matters: S must come before R, and C removes the save that both used.
  d.pa().day = 30;
  d.g.Cmd(R"({"cmd":"key","key":"R"})");
  d.g.Advance(0.1);
  EXPECT_EQ(d.pa().day, savedDay);
  d.g.Cmd(R"({"cmd":"key","key":"C"})");
  d.g.Advance(0.1);
  EXPECT_FALSE(d.g.State()["save"].get<bool>());
  // Death by key needs no save and runs the same sequence as any other, so 6.5 s more bring the
  // menu.
  d.g.Cmd(R"({"cmd":"key","key":"D"})");
  d.g.Advance(0.1);
  EXPECT_EQ(d.g.State()["dayDisplay"]["text"], "你没能幸存");
  d.g.Advance(6.5);
  EXPECT_TRUE(Has(d.Views(), "MenuView"));
}
