// Reliability: the faults the fuzzers found (one regression test each) and the soak checks themselves.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "DriverTestUtil.h"
#include "Sim.h"
#include "ViewTestUtil.h"
#include "day/SaveAndReload.h"
#include "platform/Scene.h"
#include "platform/Tween.h"

using nlohmann::json;

namespace {

void EndDay(TestGame& g) {
  g.Cmd(R"({"cmd":"set","target":{"component":"OverDay"},"fields":{"sickPro":0}})");
  g.Cmd(R"({"cmd":"call","target":{"component":"OverDay"},"method":"OverThisDay"})");
  g.Advance(4.3);
}

std::string Joined(const std::vector<std::string>& v) {
  std::string s;
  for (auto& x : v) s += x + "\n";
  return s;
}

bool AnyHas(const std::vector<std::string>& v, const std::string& what) {
  for (auto& x : v)
    if (x.find(what) != std::string::npos) return true;
  return false;
}

}  // namespace

// Found by fuzz_driver: a malformed command holding bytes that are not UTF-8 made the
// driver's error answer throw while it was written, which ended the process.
TEST(ReliabilityFuzzFindings, MalformedCommandWithInvalidUtf8IsAnsweredNotFatal) {
  TestGame g;
  g.Boot();
  for (std::string line : {std::string("{\"\xff\xfe!cmd\":\"call\""), std::string("\xc3("),
                           std::string("{\"cmd\":\"st\xe2\x82"), std::string("[\"\xed\xa0\x80\"")}) {
    json a = g.Cmd(line);
    ASSERT_TRUE(a.is_object()) << line;
    EXPECT_FALSE(a["ok"].get<bool>());
    EXPECT_EQ(a["error"].get<std::string>().rfind("malformed command", 0), 0u) << a.dump();
  }
  EXPECT_TRUE(g.Cmd(R"({"cmd":"state"})")["ok"].get<bool>()) << "the driver keeps running";
}

// Found by the hostile-save tests: a save holding a value nested thousands deep crashed the
// game, first while the reason for refusing it wrote the value out, then while the parsed
// save was built (each level is copied recursively). Such a text is refused unread, and a
// reason names a wrong list or object by its kind.
TEST(ReliabilityFuzzFindings, SaveWithADeeplyNestedValueIsRefusedNotFatal) {
  TestGame g;
  g.Boot();
  auto* sr = g.scene().FindWithTag("Canvas")->GetComponent<SaveAndReload>();
  const std::string text = SaveAndReload::ToText(sr->Collect());
  const std::string key = "\"buffs\": []";
  ASSERT_NE(text.find(key), std::string::npos);
  auto withBuffs = [&](size_t depth) {
    std::string t = text;
    return t.replace(t.find(key), key.size(), "\"buffs\": " + std::string(depth, '[') + std::string(depth, ']'));
  };
  struct Case {
    size_t depth;
    const char* why;
  } cases[] = {
      {300000, "嵌套太深"}, {17, "嵌套太深"}, {15, "键 buffs 的类型不对: array"}, {2, "键 buffs 的类型不对: array"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    SaveAndReload::Data d;
    std::string why;
    EXPECT_FALSE(SaveAndReload::FromText(withBuffs(c.depth), d, why));
    EXPECT_EQ(why, c.why);
    plat::Prefs::Get().Set("data", withBuffs(c.depth));
    EXPECT_FALSE(sr->ReloadData());
  }
  // Brackets inside a text are not nesting.
  SaveAndReload::Data d;
  std::string why;
  std::string t = text;
  t.insert(t.find('{') + 1, "\"note\": \"" + std::string(100, '[') + "\",");
  EXPECT_TRUE(SaveAndReload::FromText(t, d, why)) << why;
}

// Found by the hostile-driver tests: a command whose arguments were nested thousands deep was
// copied level by level and exhausted the stack.
TEST(ReliabilityFuzzFindings, DeeplyNestedDriverCommandIsRefusedNotFatal) {
  TestGame g;
  g.Boot();
  const std::string deep = std::string(300000, '[') + std::string(300000, ']');
  json a = g.Cmd(R"({"cmd":"call","target":{"component":"Events"},"method":"EnterEvent","args":)" + deep + "}");
  EXPECT_FALSE(a["ok"].get<bool>());
  EXPECT_EQ(a["error"], "malformed command: nested more than 64 levels deep");
  // Ordinary nesting, and brackets inside texts, still pass.
  json ok = g.Cmd(
      R"({"cmd":"call","target":{"component":"Events"},"method":"GetRandomInListByWeight","args":[[[7,0],[9,5]]]})");
  EXPECT_TRUE(ok["ok"].get<bool>()) << ok.dump();
  json text = g.Cmd(R"({"cmd":"tap","text":")" + std::string(1000, '[') + R"("})");
  EXPECT_NE(text["error"].get<std::string>().find("no control labelled"), std::string::npos) << text.dump();
}

// Found by the hostile-save tests: counters the day end moves on by one (day, hunger, thirst,
// growth days, wear) were read up to the end of the int range, and the next day end overflowed.
TEST(ReliabilityFuzzFindings, SaveCountersThatWouldOverflowAtTheDayEndAreRefused) {
  TestGame g;
  g.Boot(FixturePath("dayend"));
  auto* sr = g.scene().FindWithTag("Canvas")->GetComponent<SaveAndReload>();
  SaveAndReload::Data base = sr->Collect();
  base.gameMode = 1;
  base.playerId = 1;
  struct Case {
    const char* key;
    int SaveAndReload::Data::*field;
    int refused, kept;
  } cases[] = {
      {"day", &SaveAndReload::Data::day, 2147483647, 1000000},
      {"hungry", &SaveAndReload::Data::hungry, -2147483647 - 1, -1000000},
      {"hungry", &SaveAndReload::Data::hungry, 2147483647, 1000000},
      {"thirsty", &SaveAndReload::Data::thirsty, -2147483647 - 1, -1000000},
      {"thirsty", &SaveAndReload::Data::thirsty, 2147483647, 1000000},
      {"gardenGrowthDay", &SaveAndReload::Data::gardenGrowthDay, 2147483647, 1000000},
      {"wellgrowthDay", &SaveAndReload::Data::wellgrowthDay, 1000001, 1000000},
      {"gardenUseCount", &SaveAndReload::Data::gardenUseCount, 2147483647, 1000000},
      {"trapUseCount", &SaveAndReload::Data::trapUseCount, 2147483647, 1000000},
      {"wellUseCount", &SaveAndReload::Data::wellUseCount, 2147483647, 1000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.refused));
    SaveAndReload::Data d = base;
    std::string why;
    d.*c.field = c.refused;
    EXPECT_FALSE(sr->Acceptable(d, why));
    EXPECT_EQ(why, std::string(c.key) + " 超出范围: " + std::to_string(c.refused));
    d.*c.field = c.kept;
    EXPECT_TRUE(sr->Acceptable(d, why)) << why;
  }
}

// The soak checks must see what they look for: each fault, made by hand, is reported.
TEST(ReliabilitySoakChecks, EachStepInvariantReportsItsFault) {
  struct Case {
    const char* name;
    std::function<void(TestGame&)> make;
    const char* report;
  } cases[] = {
      {"a backpack key removed", [](TestGame&) { PlayerAttribute::getInstance().backpack.erase("gunCount"); },
       "other keys than the ten"},
      {"a backpack key added", [](TestGame&) { PlayerAttribute::getInstance().backpack["knifeCount"] = 1; },
       "other keys than the ten"},
      {"food below 0", [](TestGame&) { PlayerAttribute::getInstance().backpack["foodCount"] = -1; }, "foodCount is -1"},
      {"water below 0", [](TestGame&) { PlayerAttribute::getInstance().backpack["waterCount"] = -3; },
       "waterCount is -3"},
      {"both panels shown",
       [](TestGame& g) {
         g.scene().Find("Canvas/GameView/ChoicePanel")->SetScale(1.f);
         g.scene().Find("Canvas/GameView/FinishPanel")->SetScale(1.f);
       },
       "both shown"},
      {"an internal error", [](TestGame&) { plat::Log("internal error: something"); }, "log: internal error"},
      {"nothing to tap, nothing running",
       [](TestGame& g) {
         for (auto* v : g.scene().root()->children()) v->SetScale(0.f);
         for (auto* v : g.scene().Find("Canvas")->children()) v->SetScale(0.f);
         g.scene().tweens().Clear();
       },
       "stalled"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestGame g;
    g.Boot();
    views::StartDay1(g);
    Driver d(g.scene());
    auto clean = StepInvariantBreaks(g.scene(), d);
    ASSERT_TRUE(clean.empty()) << Joined(clean);
    c.make(g);
    auto found = StepInvariantBreaks(g.scene(), d);
    EXPECT_TRUE(AnyHas(found, c.report)) << Joined(found);
  }
}

TEST(ReliabilitySoakChecks, SaveRoundTripHoldsAfterADayEndAndSeesATamperedSave) {
  TestGame g;
  g.Boot();
  views::StartDay1(g);
  EndDay(g);
  ASSERT_EQ(PlayerAttribute::getInstance().day, 2);
  auto clean = SaveRoundTripBreaks(g.scene());
  EXPECT_TRUE(clean.empty()) << Joined(clean);

  // A save that does not hold the play state (another journal entry) is reported.
  EndDay(g);
  auto* sr = g.scene().FindWithTag("Canvas")->GetComponent<SaveAndReload>();
  SaveAndReload::Data d;
  std::string why;
  ASSERT_TRUE(SaveAndReload::FromText(*plat::Prefs::Get().Get("data"), d, why)) << why;
  d.gardenGrowthDay += 5;
  plat::Prefs::Get().Set("data", SaveAndReload::ToText(d));
  auto found = SaveRoundTripBreaks(g.scene());
  EXPECT_TRUE(AnyHas(found, "the save differs from the play state: gardenGrowthDay")) << Joined(found);

  // A save from another day is reported, not compared.
  d.day += 1;
  plat::Prefs::Get().Set("data", SaveAndReload::ToText(d));
  found = SaveRoundTripBreaks(g.scene());
  EXPECT_TRUE(AnyHas(found, "saved day")) << Joined(found);
  (void)sr;
}
