// The driver on the shipped scene: its command shapes, the foundation's state keys and bad input.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "DriverTestUtil.h"

using nlohmann::json;

TEST(Driver, StateHoldsSurvivorToastTransitionAndMusic) {
  TestGame g;
  g.Boot();
  json st = g.State();
  for (const char* key : {"survivor", "toast", "transition", "music", "rng"}) EXPECT_TRUE(st.contains(key)) << key;
  json s = st["survivor"];
  for (const char* key : {"gameMode", "playerId", "day", "time", "backpack", "hasWounded", "hungry", "thirsty",
                          "injured", "sick", "ifTakeMedicine", "ifBandageWound", "ifAutoEat", "ifAutoDrink", "isDie",
                          "buffs", "goodAndEvil"})
    EXPECT_TRUE(s.contains(key)) << key;
  EXPECT_EQ(s["backpack"].size(), 10u);
  EXPECT_EQ(s["backpack"]["foodCount"], 3);
}

TEST(Driver, ChangesTheSurvivorThroughValueCodes) {
  TestGame g;
  g.Boot();
  struct Case {
    int code, amount;
    const char* field;
    json expected;
  } cases[] = {
      {3, -5, "foodCount", 0},    {5, -5, "medicineCount", -5}, {104, 50, "waterCount", 4},
      {1000, 1, "isDie", true},   {1003, 1, "hasWounded", true}, {2001, 1, "buffs", json::array({2001})},
      {9001, 7, "goodAndEvil", 7}, {2, 3, "time", 9},
  };
  for (const auto& c : cases) {
    json r = g.Cmd(json{{"cmd", "call"}, {"target", {{"record", "PlayerAttribute"}}}, {"method", "ChangeValue"},
                        {"args", {c.code, c.amount}}});
    ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
    json s = g.State()["survivor"];
    json got = s["backpack"].contains(c.field) ? s["backpack"][c.field] : s[c.field];
    EXPECT_EQ(got, c.expected) << "code " << c.code;
  }
  json r = g.Cmd(R"({"cmd":"call","target":{"record":"PlayerAttribute"},"method":"IfEnoughTime","args":[14]})");
  EXPECT_EQ(r["result"], false) << "9 + 14 is past 18";
}

TEST(Driver, ToastTransitionAndMusicPlayOverTime) {
  TestGame g;
  g.Boot();
  g.Cmd(R"({"cmd":"call","target":{"tag":"Tips","component":"Tips"},"method":"Display","args":["资源不足"]})");
  g.Advance(1.0);
  EXPECT_EQ(g.State()["toast"], (json{{"alpha", 1.0}, {"text", "资源不足"}}));
  g.Advance(1.0);
  EXPECT_EQ(g.State()["toast"]["alpha"], 0.0);

  g.Cmd(R"({"cmd":"call","target":{"component":"TransitionBackgroundScript"},"method":"BeginTransition"})");
  g.Advance(1.0);
  EXPECT_EQ(g.State()["transition"]["alpha"], 1.0);
  g.Advance(1.0);
  EXPECT_EQ(g.State()["transition"]["alpha"], 0.0);
  g.Cmd(R"({"cmd":"key","key":"A"})");
  g.Advance(1.0);
  EXPECT_EQ(g.State()["transition"]["alpha"], 1.0) << "the developer key A works under the driver";

  for (auto [code, expected] : std::vector<std::pair<int, json>>{{2, {"GameBGM"}}, {3, {"EndBGM"}}, {1, {"MenuBGM"}}, {4, {"MenuBGM"}}}) {
    g.Cmd(json{{"cmd", "call"}, {"target", {{"tag", "Canvas"}, {"component", "BGMController"}}}, {"method", "RefreshBGM"}, {"args", {code}}});
    EXPECT_EQ(g.State()["music"], expected) << "music code " << code;
  }
}

TEST(Driver, GetSetRngLogAndPrefs) {
  TestGame g;
  g.Boot();
  json r = g.Cmd(R"({"cmd":"get","target":{"component":"Tips"}})");
  ASSERT_TRUE(r["ok"].get<bool>());
  EXPECT_EQ(r["fields"]["Desc"]["path"], "Canvas/Tips/Desc") << "screen objects come as snapshots";
  EXPECT_TRUE(r["fields"]["Desc"].contains("takesInput"));
  r = g.Cmd(R"({"cmd":"set","target":{"record":"PlayerAttribute"},"fields":{"day":12,"time":18}})");
  ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
  EXPECT_EQ(g.State()["survivor"]["day"], 12);
  g.Cmd(R"({"cmd":"rng","values":[4,2]})");
  EXPECT_EQ(g.State()["rng"], json::array({4, 2}));
  g.Cmd(R"({"cmd":"log"})");
  g.Cmd(R"({"cmd":"call","target":{"record":"PlayerAttribute"},"method":"InitAttribute"})");
  EXPECT_TRUE(g.Cmd(R"({"cmd":"log"})")["lines"].empty());
  EXPECT_EQ(g.Cmd(R"({"cmd":"prefs","op":"get","key":"data"})")["value"], nullptr);
  g.Cmd(R"({"cmd":"prefs","op":"set","key":"data","value":"x"})");
  EXPECT_EQ(g.Cmd(R"({"cmd":"prefs","op":"has","key":"data"})")["value"], true);
  g.Cmd(R"({"cmd":"prefs","op":"delete","key":"data"})");
  EXPECT_EQ(g.Cmd(R"({"cmd":"prefs","op":"has","key":"data"})")["value"], false);
}

TEST(Driver, RejectsWhatItDoesNotUnderstandAndKeepsRunning) {
  TestGame g;
  g.Boot();
  struct Case {
    const char* line;
    const char* error;
  } cases[] = {
      {"{not json", "malformed command"},
      {R"({"cmd":"fly"})", "unknown command \"fly\""},
      {R"(["cmd"])", "a command is a JSON object"},
      {R"({"cmd":"call","target":{"component":"Tips"},"method":"Explode"})", "unknown operation Explode on Tips"},
      {R"({"cmd":"call","target":{"component":"Nope"},"method":"X"})", "unknown component Nope"},
      {R"({"cmd":"get","target":{"path":"Canvas/Nowhere"}})", "no object at path Canvas/Nowhere"},
      {R"({"cmd":"set","target":{"record":"PlayerAttribute"},"fields":{"daze":1}})", "unknown field PlayerAttribute.daze"},
      {R"({"cmd":"set","target":{"record":"PlayerAttribute"},"fields":{"day":"x"}})", "PlayerAttribute.day: expected an integer"},
      {R"({"cmd":"call","target":{"component":"Tips"},"method":"Display","args":[]})", "Tips.Display takes 1 argument(s), got 0"},
      {R"({"cmd":"tap","text":"没有这个按钮"})", "no control labelled"},
      {R"({"cmd":"advance","seconds":"soon"})", "\"seconds\" must be a number"},
      {R"({"cmd":"rng","values":[1.5]})", "\"values\" must be a list of integers"},
      {R"({"cmd":"get","target":{"component":"Tips","index":5}})", "no Tips number 5"},
  };
  for (const auto& c : cases) {
    json r = g.Cmd(std::string(c.line));
    EXPECT_FALSE(r["ok"].get<bool>()) << c.line;
    EXPECT_NE(r.value("error", "").find(c.error), std::string::npos) << c.line << " -> " << r.dump();
  }
  EXPECT_TRUE(g.Cmd(R"({"cmd":"state"})")["ok"].get<bool>());
}

// The real process: the scene and its first frame exist before the first command.
TEST(DriverProcess, AnswersJsonLinesOnStdout) {
  std::string cmd = std::string("printf '{\"cmd\":\"state\"}\\n{\"cmd\":\"quit\"}\\n{\"cmd\":\"state\"}\\n' | ") + HOLDOUT_BINARY +
                    " --headless --driver --seed 3 --assets " + HOLDOUT_SOURCE_ASSETS + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::vector<std::string> lines;
  char buf[1 << 16];
  std::string acc;
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) acc.append(buf, n);
  int status = pclose(p);
  EXPECT_EQ(status, 0);
  size_t pos = 0;
  while ((n = acc.find('\n', pos)) != std::string::npos) {
    lines.push_back(acc.substr(pos, n - pos));
    pos = n + 1;
  }
  ASSERT_EQ(lines.size(), 2u) << "nothing after quit";
  EXPECT_EQ(json::parse(lines[0])["state"]["survivor"]["day"], 1);
  EXPECT_EQ(json::parse(lines[1]), (json{{"ok", true}}));
}
