// Eating, drinking, treatment and the automatic switches, through the status panel's buttons.
#include <gtest/gtest.h>

#include <set>

#include "ViewTestUtil.h"
#include "platform/UI.h"

using nlohmann::json;
using views::MustTap;
using views::SetSurvivor;

namespace {

// Keeps the list's order and its repeats, so comparing the result with a vector checks which
// sounds played, how often and in what order. Two taps on a switch, for example, give "ClickVoice"
// twice.
std::vector<std::string> Sources(const json& st) {
  std::vector<std::string> out;
  for (auto& p : st["sounds"]) out.push_back(p["source"].get<std::string>());
  return out;
}

// Blanks the text component directly instead of displaying a new toast, so no fade is started.
// Without this, a case that expects no toast would read the message left by the case before it.
void ClearToast(TestGame& g) {
  auto* tips = g.scene().FindWithTag("Tips");
  tips->Find("Desc")->GetComponent<plat::Text>()->SetText("");
}

class Consumption : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order matters: the game has to be booted before its game view can be shown, and the
    // sounds are taken last so that those of the start-up do not count for the first tap.
    g.Boot();
    views::ShowGameView(g);
    g.State();  // takes the sounds played so far
  }
  // Taps a button and answers the state right after it (with the sounds the tap played).
  json TapAndLook(const char* label) {
    // Reading the state also takes the recorded sounds, so each answer holds those since the
    // previous read. A test that reads the state between two taps therefore sees each tap's sounds
    // on their own.
    MustTap(g, label);
    return g.State();
  }
  TestGame g;
};

}  // namespace

TEST_F(Consumption, EatingPastFullWarnsThenKills) {
  // From hungry 0 three meals lead to 1, 2 and 3. With 5 food, 2 are left at the end, so running
  // out of food cannot be what ends the sequence.
  SetSurvivor(g, {{"hungry", 0}, {"backpack", {{"foodCount", 5}}}});
  // The page may already hold lines, so the checks below count from this baseline instead of from
  // zero.
  size_t lines = g.State()["journal"].size();

  json st = TapAndLook("吃");
  EXPECT_EQ(st["survivor"]["hungry"], 1);
  EXPECT_EQ(st["survivor"]["backpack"]["foodCount"], 4);
  EXPECT_EQ(Sources(st), (std::vector<std::string>{"Write", "EatVoice"})) << "the journal writes, then the meal";
  // An ASSERT, because the next line calls back(), which needs an array with something in it.
  ASSERT_EQ(st["journal"].size(), lines + 1);
  EXPECT_EQ(st["journal"].back(), "不能再吃了！");

  st = TapAndLook("吃");
  EXPECT_EQ(st["survivor"]["hungry"], 2);
  EXPECT_EQ(Sources(st), (std::vector<std::string>{"Write", "EatVoice"}));
  ASSERT_EQ(st["journal"].size(), lines + 2);
  EXPECT_EQ(st["journal"].back(), "不能再吃了！");

  // The third meal: no line, no sound, the survivor dies.
  st = TapAndLook("吃");
  EXPECT_EQ(st["survivor"]["hungry"], 3);
  // The fatal meal is paid for like the others: 5 - 3 = 2.
  EXPECT_EQ(st["survivor"]["backpack"]["foodCount"], 2);
  EXPECT_EQ(st["survivor"]["isDie"], true);
  EXPECT_TRUE(Sources(st).empty());
  EXPECT_EQ(st["journal"].size(), lines + 2);
}

TEST_F(Consumption, EatingWhenStarvingHasNoWarning) {
  // From -2 a meal leads to -1, still below zero, so neither the warning line nor its "Write"
  // sound may appear. The single food also tests the last unit: 1 - 1 = 0 is accepted.
  SetSurvivor(g, {{"hungry", -2}, {"backpack", {{"foodCount", 1}}}});
  size_t lines = g.State()["journal"].size();
  json st = TapAndLook("吃");
  EXPECT_EQ(st["survivor"]["hungry"], -1);
  EXPECT_EQ(st["survivor"]["backpack"]["foodCount"], 0);
  EXPECT_EQ(Sources(st), std::vector<std::string>{"EatVoice"});
  EXPECT_EQ(st["journal"].size(), lines);
  // The survivor's values are read right after the tap, but the panel's label is read only after a
  // frame has run, and it is compared as text, not as a number.
  g.Cmd(R"({"cmd":"frames","n":1})");
  EXPECT_EQ(g.State()["status"]["labels"]["FoodCount"], "0");
}

TEST_F(Consumption, DrinkingNeverGoesAboveZero) {
  // The first drink raises thirsty from -1 to 0. The second would make it 1 if there were no upper
  // limit, which is the difference from eating, where the value goes on past 0.
  SetSurvivor(g, {{"thirsty", -1}, {"backpack", {{"waterCount", 2}}}});
  json st = TapAndLook("喝");
  EXPECT_EQ(st["survivor"]["thirsty"], 0);
  EXPECT_EQ(Sources(st), std::vector<std::string>{"DrinkVoice"});
  st = TapAndLook("喝");
  EXPECT_EQ(st["survivor"]["thirsty"], 0);
  EXPECT_EQ(st["survivor"]["backpack"]["waterCount"], 0) << "a drink at 0 still uses one water";
  EXPECT_EQ(Sources(st), std::vector<std::string>{"DrinkVoice"});
}

// The first failing test decides the toast; a refusal changes nothing and plays nothing.
TEST_F(Consumption, RefusalsInTheirOrder) {
  // Several rows break more than one condition, which fixes the order of the tests. With no
  // medicine and sick 0 the toast is about the missing medicine. With 2 medicines, sick 0 and the
  // flag already set it is about needing no treatment. Only with stock and sickness present does
  // "already taken" show.
  struct Case {
    const char* button;
    // The rows run one after another on the same game, so each sets the stock it checks instead of
    // relying on what the row before left.
    json before;
    const char* toast;  // nullptr: accepted
    const char* countKey;
    int countAfter;
    // The boolean read after the tap. Medicine and bandages have a flag of their own, while eating
    // and drinking use isDie, which has to stay false after a refusal.
    const char* flag;
    bool flagAfter;
    // A null here is not silence by itself: if the row has a toast, the refusal sound is expected.
    const char* sound;
  } cases[] = {
      {"吃", {{"backpack", {{"foodCount", 0}}}, {"hungry", -1}}, "你没有食物", "foodCount", 0, "isDie", false, nullptr},
      {"喝",
       {{"backpack", {{"waterCount", 0}}}, {"thirsty", -1}},
       "你没有水",
       "waterCount",
       0,
       "isDie",
       false,
       nullptr},
      {"吃药",
       {{"backpack", {{"medicineCount", 0}}}, {"sick", 0.0}, {"ifTakeMedicine", false}},
       "你没有药物",
       "medicineCount",
       0,
       "ifTakeMedicine",
       false,
       nullptr},
      {"吃药",
       {{"backpack", {{"medicineCount", 0}}}, {"sick", 2.0}, {"ifTakeMedicine", true}},
       "你没有药物",
       "medicineCount",
       0,
       "ifTakeMedicine",
       true,
       nullptr},
      {"吃药",
       {{"backpack", {{"medicineCount", 2}}}, {"sick", 0.0}, {"ifTakeMedicine", true}},
       "你无需治疗",
       "medicineCount",
       2,
       "ifTakeMedicine",
       true,
       nullptr},
      {"吃药",
       {{"backpack", {{"medicineCount", 2}}}, {"sick", 1.2}, {"ifTakeMedicine", true}},
       "你已服药",
       "medicineCount",
       2,
       "ifTakeMedicine",
       true,
       nullptr},
      {"吃药",
       {{"backpack", {{"medicineCount", 2}}}, {"sick", 0.6}, {"ifTakeMedicine", false}},
       nullptr,
       "medicineCount",
       1,
       "ifTakeMedicine",
       true,
       "TakeMedicineVoice"},
      {"包扎",
       {{"backpack", {{"bandageCount", 0}}}, {"injured", 0.0}, {"ifBandageWound", false}},
       "你没有绷带",
       "bandageCount",
       0,
       "ifBandageWound",
       false,
       nullptr},
      {"包扎",
       {{"backpack", {{"bandageCount", 1}}}, {"injured", 0.0}, {"ifBandageWound", true}},
       "你无需治疗",
       "bandageCount",
       1,
       "ifBandageWound",
       true,
       nullptr},
      {"包扎",
       {{"backpack", {{"bandageCount", 1}}}, {"injured", 2.0}, {"ifBandageWound", true}},
       "你已包扎",
       "bandageCount",
       1,
       "ifBandageWound",
       true,
       nullptr},
      {"包扎",
       {{"backpack", {{"bandageCount", 3}}}, {"injured", 2.0}, {"ifBandageWound", false}},
       nullptr,
       "bandageCount",
       2,
       "ifBandageWound",
       true,
       "BandageWoundVoice"},
  };
  for (const auto& c : cases) {
    SetSurvivor(g, c.before);
    ClearToast(g);
    // Takes the sounds recorded up to here, so that the list read after the tap holds this row's
    // sounds alone.
    g.State();
    json st = TapAndLook(c.button);
    json s = st["survivor"];
    // For an accepted action the expected text is the empty one that ClearToast put there, which
    // shows that no toast was written.
    EXPECT_EQ(st["toast"]["text"], c.toast ? c.toast : "") << c.button << " " << c.before.dump();
    EXPECT_EQ(s["backpack"][c.countKey], c.countAfter) << c.button << " " << c.before.dump();
    EXPECT_EQ(s[c.flag], c.flagAfter) << c.button << " " << c.before.dump();
    auto played = Sources(st);
    if (c.sound)
      EXPECT_EQ(played, std::vector<std::string>{c.sound}) << c.button;
    else if (c.toast)
      EXPECT_EQ(played, std::vector<std::string>{"RefuseVoice"}) << "a refusal is heard: " << c.button;
    else
      EXPECT_TRUE(played.empty()) << c.button << " " << c.before.dump();
  }
}

TEST_F(Consumption, TreatmentOncePerDayShowsTheTreatedSign) {
  // With 2 bandages the first tap leaves 1. The second is refused for the flag, not for lack of
  // stock, so the count stays at 1.
  SetSurvivor(g, {{"injured", 2.4}, {"ifBandageWound", false}, {"backpack", {{"bandageCount", 2}}}});
  MustTap(g, "包扎");
  json st = TapAndLook("包扎");
  EXPECT_EQ(st["toast"]["text"], "你已包扎");
  EXPECT_EQ(st["survivor"]["backpack"]["bandageCount"], 1);
  g.Cmd(R"({"cmd":"frames","n":1})");
  json active = g.State()["status"]["active"];
  // The sign for a treated wound has to replace the plain one, so one name must be in the list and
  // the other absent.
  EXPECT_NE(std::find(active.begin(), active.end(), "Injured_cure"), active.end()) << active.dump();
  EXPECT_EQ(std::find(active.begin(), active.end(), "Injured"), active.end()) << active.dump();
}

TEST_F(Consumption, AutomaticSwitchesToggleAndClick) {
  SetSurvivor(g, {{"ifAutoEat", true}, {"ifAutoDrink", true}});
  json st = TapAndLook("自动吃");
  EXPECT_EQ(st["survivor"]["ifAutoEat"], false);
  EXPECT_EQ(Sources(st), std::vector<std::string>{"ClickVoice"});
  g.Cmd(R"({"cmd":"frames","n":1})");
  json active = g.State()["status"]["active"];
  EXPECT_EQ(std::find(active.begin(), active.end(), "AutoEatSign"), active.end());
  // This tap's state is not read, so its sound stays in the record and comes out together with the
  // next tap's. That is why the last check expects "ClickVoice" twice.
  MustTap(g, "自动吃");
  st = TapAndLook("自动喝");
  EXPECT_EQ(st["survivor"]["ifAutoEat"], true) << "twice is back where it was";
  EXPECT_EQ(st["survivor"]["ifAutoDrink"], false);
  EXPECT_EQ(Sources(st), (std::vector<std::string>{"ClickVoice", "ClickVoice"}));
}

TEST_F(Consumption, ButtonsAreOnScreenInTheGameView) {
  json controls = g.Cmd(R"({"cmd":"screen"})")["controls"];
  std::set<std::string> labels;
  for (auto& c : controls) labels.insert(c["label"].get<std::string>());
  // A set is enough because only presence counts, not the order or number of controls. The label
  // is streamed so that a failure names the missing button.
  for (const char* l : {"吃", "喝", "吃药", "包扎", "自动吃", "自动喝"}) EXPECT_TRUE(labels.count(l)) << l;
}
