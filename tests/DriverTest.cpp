// The driver on the shipped scene: its command shapes, the foundation's state keys and bad input.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "DriverTestUtil.h"
#include "ViewTestUtil.h"
#include "platform/Audio.h"
#include "platform/Scene.h"
#include "platform/SceneLoader.h"
#include "platform/Schema.h"
#include "platform/Tween.h"
#include "platform/UI.h"
#include "platform/headless/Headless.h"
#include "present/Tips.h"
#include "ui/Description.h"

using nlohmann::json;

TEST(Driver, StateHoldsSurvivorToastTransitionAndMusic) {
  TestGame g;
  g.Boot();
  json st = g.State();
  for (const char* key : {"survivor", "toast", "transition", "music", "rng"}) EXPECT_TRUE(st.contains(key)) << key;
  json s = st["survivor"];
  for (const char* key :
       {"gameMode", "playerId", "day", "time", "backpack", "hasWounded", "hungry", "thirsty", "injured", "sick",
        "ifTakeMedicine", "ifBandageWound", "ifAutoEat", "ifAutoDrink", "isDie", "buffs", "goodAndEvil"})
    EXPECT_TRUE(s.contains(key)) << key;
  // An exact count, so adding or removing a backpack key fails here until the number is changed
  // with it.
  EXPECT_EQ(s["backpack"].size(), 10u);
  EXPECT_EQ(s["backpack"]["foodCount"], 3);
}

// `only` answers just the sections named, each as the full answer has it; a section left out is not
// read, so the sounds record waits for the ask that names it.
TEST(Driver, StateOnlyAnswersTheSectionsNamed) {
  TestGame g;
  g.Boot();
  // Puts a known number in the queue, so the "rng" section has contents that can be recognised in
  // the partial answer.
  g.Cmd(R"({"cmd":"rng","values":[7]})");
  // Besides giving the reference answer, this full read takes the sounds recorded so far, so the
  // count of one further down covers just the sound added there.
  json full = g.State();
  json part = g.Cmd(R"({"cmd":"state","only":["survivor","panel","rng"]})");
  ASSERT_TRUE(part["ok"].get<bool>()) << part.dump();
  // Compares the whole object, so a section that was not asked for fails the test as much as a
  // wrong value does.
  EXPECT_EQ(part["state"], (json{{"survivor", full["survivor"]}, {"panel", full["panel"]}, {"rng", json::array({7})}}));
  // An empty list is not the same as leaving `only` out: it answers no sections, not the full
  // state.
  EXPECT_EQ(g.Cmd(R"({"cmd":"state","only":[]})")["state"], json::object());

  // Puts one sound straight into the record, without an object in the scene to play it.
  plat::AudioSource src;
  src.clip = "Voices/ui/write";
  plat::Audio::Record(src, 0.0f);
  // This ask must neither show the sounds nor use them up. If it took them in passing, the next
  // ask would find 0 instead of 1.
  EXPECT_FALSE(g.Cmd(R"({"cmd":"state","only":["toast"]})")["state"].contains("sounds"));
  EXPECT_EQ(g.Cmd(R"({"cmd":"state","only":["sounds"]})")["state"]["sounds"].size(), 1u) << "kept until asked for";

  // The errors are compared in full. The first row mixes a good name with two bad ones: both bad
  // ones are listed, in the order given, and "Panel" is among them because names are matched by
  // case.
  struct Case {
    const char* line;
    const char* error;
  } cases[] = {
      {R"({"cmd":"state","only":["survivor","board2","Panel"]})", "unknown state section \"board2\", \"Panel\""},
      {R"({"cmd":"state","only":"survivor"})", "\"only\" must be a list of section names"},
      {R"({"cmd":"state","only":["survivor",3]})", "\"only\" must be a list of section names"},
  };
  for (const auto& c : cases) {
    json r = g.Cmd(std::string(c.line));
    EXPECT_FALSE(r["ok"].get<bool>()) << c.line;
    EXPECT_EQ(r.value("error", ""), c.error) << c.line;
  }
}

// `screen` with `only` gives just the lists named, each as the whole answer has it, also when one list
// was kept from an earlier ask and the screen changed since.
TEST(Driver, ScreenOnlyAnswersTheListsNamed) {
  TestGame g;
  BootFixtureDay(g);
  g.Cmd(R"({"cmd":"call","target":{"component":"PanelBG"},"method":"Click"})");
  g.Advance(0.5);
  json before;
  // The first round asks on the plain game view, then a panel is opened, and the second round asks
  // the same things again. A list kept from the first round and not refreshed would show up in the
  // second.
  for (int round = 0; round < 2; ++round) {
    // The single lists are asked for before the full answer. The other way round, the full ask
    // could refresh what was kept and hide an outdated list.
    json controls = g.Cmd(R"({"cmd":"screen","only":["controls"]})");
    json pictures = g.Cmd(R"({"cmd":"screen","only":["pictures"]})");
    json full = g.Cmd(R"({"cmd":"screen"})");
    ASSERT_TRUE(full["ok"].get<bool>()) << full.dump();
    ASSERT_FALSE(full["controls"].empty());
    ASSERT_FALSE(full["pictures"].empty()) << "the status panel's icons, then the facility panel's costs";
    EXPECT_EQ(controls, (json{{"ok", true}, {"controls", full["controls"]}})) << "round " << round;
    EXPECT_EQ(pictures, (json{{"ok", true}, {"pictures", full["pictures"]}})) << "round " << round;
    // The names are given in the reverse of the order used above, and the answer still has to
    // equal the full one.
    EXPECT_EQ(g.Cmd(R"({"cmd":"screen","only":["pictures","controls"]})"), full);
    EXPECT_EQ(g.Cmd(R"({"cmd":"screen","only":[]})"), (json{{"ok", true}}));
    // Makes sure that the screen really differs between the rounds. If both lists stayed equal,
    // the second round would prove nothing about kept lists.
    if (round == 1) {
      EXPECT_NE(full["controls"], before["controls"]);
      EXPECT_NE(full["pictures"], before["pictures"]);
    }
    before = full;
    // The next round reads a changed screen, both lists kept from before the change: the facility
    // panel open over the game view.
    g.Cmd(R"({"cmd":"call","target":{"component":"Facility","on":"Well"},"method":"EnterUpgradeFacilityPanel"})");
    g.Advance(0.5);
  }
  // A wrong name inside a list and a value that is no list at all have different messages. An
  // entry that is not a string is reported as it was written, here the number 1.
  struct Case {
    const char* line;
    const char* error;
  } cases[] = {
      {R"({"cmd":"screen","only":["controls","picture"]})", "unknown screen list \"picture\" (controls, pictures)"},
      {R"({"cmd":"screen","only":"controls"})", "\"only\" must be a list of \"controls\" and \"pictures\""},
      {R"({"cmd":"screen","only":[1]})", "unknown screen list 1 (controls, pictures)"},
  };
  for (const auto& c : cases) {
    json r = g.Cmd(std::string(c.line));
    EXPECT_FALSE(r["ok"].get<bool>()) << c.line;
    EXPECT_EQ(r.value("error", ""), c.error) << c.line;
  }
}

// Each section of the state answer is described in the driver's manual, as a "- `name`" entry.
TEST(Driver, EveryStateSectionIsDocumented) {
  // The manual is found relative to the source assets folder, so the test does not depend on the
  // directory it is started from.
  std::ifstream in(std::string(HOLDOUT_SOURCE_ASSETS) + "/../docs/driver.md");
  ASSERT_TRUE(in) << "docs/driver.md";
  std::stringstream doc;
  doc << in.rdbuf();
  // The newline put in front lets an entry on the manual's very first line match as well, since
  // the search text begins with a line break.
  std::string text = "\n" + doc.str();
  TestGame g;
  g.Boot();
  json st = g.State();
  // Guards the loop below, which would pass without checking anything if the state came back
  // empty.
  EXPECT_GT(st.size(), 10u);
  for (auto it = st.begin(); it != st.end(); ++it)
    EXPECT_NE(text.find("\n- `" + it.key() + "`"), std::string::npos) << it.key() << " is not in docs/driver.md";
}

TEST(Driver, ChangesTheSurvivorThroughValueCodes) {
  TestGame g;
  g.Boot();
  // The rows add up on one game. Food starts at 3, so -5 would give -2 but stops at 0, while
  // medicineCount is expected to go down to -5 without a floor. The time row has to leave 9,
  // because the check after the loop builds on it.
  struct Case {
    int code, amount;
    const char* field;
    json expected;
  } cases[] = {
      {3, -5, "foodCount", 0},       {5, -5, "medicineCount", -5},
      {104, 50, "waterCount", 4},    {1000, 1, "isDie", true},
      {1003, 1, "hasWounded", true}, {2001, 1, "buffs", json::array({2001})},
      {9001, 7, "goodAndEvil", 7},   {2, 3, "time", 9},
  };
  for (const auto& c : cases) {
    json r = g.Cmd(json{{"cmd", "call"},
                        {"target", {{"record", "PlayerAttribute"}}},
                        {"method", "ChangeValue"},
                        {"args", {c.code, c.amount}}});
    ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
    json s = g.State()["survivor"];
    // Looks among the backpack's keys first and then among the survivor's own, so one table can
    // name both kinds of field.
    json got = s["backpack"].contains(c.field) ? s["backpack"][c.field] : s[c.field];
    EXPECT_EQ(got, c.expected) << "code " << c.code;
  }
  // Uses the time left by the last row: 9 + 14 = 23, which is more than 18. Changing that row
  // changes what this line tests.
  json r = g.Cmd(R"({"cmd":"call","target":{"record":"PlayerAttribute"},"method":"IfEnoughTime","args":[14]})");
  EXPECT_EQ(r["result"], false) << "9 + 14 is past 18";
}

TEST(Driver, ToastTransitionAndMusicPlayOverTime) {
  TestGame g;
  g.Boot();
  g.Cmd(R"({"cmd":"call","target":{"tag":"Tips","component":"Tips"},"method":"Display","args":["资源不足"]})");
  // The toast is sampled twice, one second apart: fully visible after 1 s, gone after 2 s.
  g.Advance(1.0);
  json toast = g.State()["toast"];
  EXPECT_EQ(toast["alpha"], 1.0);
  EXPECT_EQ(toast["text"], "资源不足");
  g.Advance(1.0);
  EXPECT_EQ(g.State()["toast"]["alpha"], 0.0);

  g.Cmd(R"({"cmd":"call","target":{"component":"TransitionBackgroundScript"},"method":"BeginTransition"})");
  g.Advance(1.0);
  EXPECT_EQ(g.State()["transition"]["alpha"], 1.0);
  g.Advance(1.0);
  EXPECT_EQ(g.State()["transition"]["alpha"], 0.0);
  // The key has to start the same transition as the call above, so the same alpha is expected 1 s
  // later.
  g.Cmd(R"({"cmd":"key","key":"A"})");
  g.Advance(1.0);
  EXPECT_EQ(g.State()["transition"]["alpha"], 1.0) << "the developer key A works under the driver";

  // Braces make each expected value a list of one name, so a former track that was still playing
  // beside the new one would fail the comparison. Codes 3 and 1 each expect another track than the
  // row before them.
  for (auto [code, expected] :
       std::vector<std::pair<int, json>>{{2, {"GameBGM"}}, {3, {"EndBGM"}}, {1, {"MenuBGM"}}, {4, {"MenuBGM"}}}) {
    g.Cmd(json{{"cmd", "call"},
               {"target", {{"tag", "Canvas"}, {"component", "BGMController"}}},
               {"method", "RefreshBGM"},
               {"args", {code}}});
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
  // The state shows the numbers still waiting, in the order they were given. Nothing here draws
  // from them, so both are still there.
  g.Cmd(R"({"cmd":"rng","values":[4,2]})");
  EXPECT_EQ(g.State()["rng"], json::array({4, 2}));
  // Asking for the log takes the lines written so far. The second ask then sees only what
  // InitAttribute wrote, which has to be nothing.
  g.Cmd(R"({"cmd":"log"})");
  g.Cmd(R"({"cmd":"call","target":{"record":"PlayerAttribute"},"method":"InitAttribute"})");
  EXPECT_TRUE(g.Cmd(R"({"cmd":"log"})")["lines"].empty());
  // Reading a key that was not saved answers null and is not an error. The has and delete steps
  // below use the same key, so this read must come before the set.
  EXPECT_EQ(g.Cmd(R"({"cmd":"prefs","op":"get","key":"data"})")["value"], nullptr);
  g.Cmd(R"({"cmd":"prefs","op":"set","key":"data","value":"x"})");
  EXPECT_EQ(g.Cmd(R"({"cmd":"prefs","op":"has","key":"data"})")["value"], true);
  g.Cmd(R"({"cmd":"prefs","op":"delete","key":"data"})");
  EXPECT_EQ(g.Cmd(R"({"cmd":"prefs","op":"has","key":"data"})")["value"], false);
}

// A set with one bad value changes none of its fields, whichever order they come in.
TEST(Driver, SetIsAllOrNothing) {
  TestGame g;
  g.Boot();
  // The reference for each row: since no row may change anything, the whole record must still
  // equal this after every refusal.
  json before = g.State()["survivor"];
  // The first two rows hold the same fields in both orders, so writing fields until one fails
  // would be caught in the first. The third hides its fault inside a nested object. In the last,
  // 4294967301 is 2^32 + 5, which would turn into a harmless 5 if it were cut to 32 bits.
  struct Case {
    const char* fields;
    const char* error;
  } cases[] = {
      {R"({"day":12,"time":"x"})", "PlayerAttribute.time: expected an integer"},
      {R"({"time":"x","day":12})", "PlayerAttribute.time: expected an integer"},
      {R"({"day":12,"backpack":{"foodCount":1,"gold":3}})", "no backpack key gold"},
      {R"({"buffs":[2001],"hungry":4294967301})", "PlayerAttribute.hungry"},
  };
  for (const auto& c : cases) {
    json r =
        g.Cmd(json{{"cmd", "set"}, {"target", {{"record", "PlayerAttribute"}}}, {"fields", json::parse(c.fields)}});
    EXPECT_FALSE(r["ok"].get<bool>()) << c.fields;
    // Looks for a part of the message only. If the error is missing, value() gives an empty text,
    // so the check fails with the full answer printed instead of throwing.
    EXPECT_NE(r.value("error", "").find(c.error), std::string::npos) << c.fields << " -> " << r.dump();
    EXPECT_EQ(g.State()["survivor"], before) << c.fields;
  }
  // The same holds for a component's references: a path to nowhere keeps the good one unset too.
  const char* get = R"({"cmd":"get","target":{"component":"OverDay"}})";
  json fields = g.Cmd(get)["fields"];
  json r = g.Cmd(
      R"({"cmd":"set","target":{"component":"OverDay"},"fields":{"DayDisplay":"Canvas/MenuView","Garden":"Canvas/Nowhere"}})");
  EXPECT_NE(r.value("error", "").find("no object at path Canvas/Nowhere"), std::string::npos) << r.dump();
  EXPECT_EQ(g.Cmd(get)["fields"], fields);
}

// Every field the driver may set can be checked before it is written.
TEST(Driver, EverySettableFieldCanBeChecked) {
  // The records are added to the components' list so that one loop covers both. Fields without a
  // setter are passed over, as the driver cannot write them and has nothing to check.
  std::vector<const plat::TypeDesc*> types = plat::Schema::Components();
  for (auto* t : plat::Schema::Records()) types.push_back(t);
  for (auto* t : types)
    for (auto& f : t->fields)
      if (f.set) { EXPECT_TRUE(f.check) << t->name << "." << f.name; }
}

TEST(Driver, RejectsWhatItDoesNotUnderstandAndKeepsRunning) {
  TestGame g;
  g.Boot();
  // The rows run from text that is not JSON, through unknown names, to arguments of the wrong
  // number, type or range. Some values are valid JSON yet still refused: 1.5 where integers are
  // wanted, and 1e30 where a coordinate has limits.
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
      {R"({"cmd":"set","target":{"record":"PlayerAttribute"},"fields":{"daze":1}})",
       "unknown field PlayerAttribute.daze"},
      {R"({"cmd":"set","target":{"record":"PlayerAttribute"},"fields":{"day":"x"}})",
       "PlayerAttribute.day: expected an integer"},
      {R"({"cmd":"call","target":{"component":"Tips"},"method":"Display","args":[]})",
       "Tips.Display takes 1 argument(s), got 0"},
      {R"({"cmd":"tap","text":"没有这个按钮"})", "no control labelled"},
      {R"({"cmd":"advance","seconds":"soon"})", "\"seconds\" must be a number"},
      {R"({"cmd":"rng","values":[1.5]})", "\"values\" must be a list of integers"},
      {R"({"cmd":"get","target":{"component":"Tips","index":5}})", "no Tips number 5"},
      {R"({"cmd":"pointer","phase":"press","x":1,"y":1})", "unknown phase \"press\""},
      {R"({"cmd":"pointer","phase":"down","y":1})", "missing \"x\""},
      {R"({"cmd":"pointer","phase":"down","x":"left","y":1})", "\"x\" must be a number"},
      {R"({"cmd":"pointer","phase":"up","x":1,"y":1e30})", "\"y\" must be a number from -100000 to 100000"},
      {R"({"cmd":"pointer","phase":"up","x":1,"y":1,"touch":1})", "\"touch\" must be true or false"},
  };
  for (const auto& c : cases) {
    json r = g.Cmd(std::string(c.line));
    EXPECT_FALSE(r["ok"].get<bool>()) << c.line;
    EXPECT_NE(r.value("error", "").find(c.error), std::string::npos) << c.line << " -> " << r.dump();
  }
  // The same game took every bad line above, so a good answer here shows that none of them left
  // the driver unable to go on.
  EXPECT_TRUE(g.Cmd(R"({"cmd":"state"})")["ok"].get<bool>());
}

// Rectangles are on the canvas as a screen measures it: from its top-left corner, y down.
TEST(Driver, RectsAreOnTheCanvasFromItsTopLeft) {
  TestGame g;
  g.Boot();
  EXPECT_EQ(g.State()["canvas"], (json{{"width", 720.0}, {"height", 1280.0}}));
  json menu = g.Cmd(R"({"cmd":"get","target":{"path":"Canvas/MenuView"}})")["object"];
  EXPECT_EQ(menu["rect"], json::array({0.0, 0.0, 720.0, 1280.0}));
  EXPECT_EQ(menu["children"][0]["path"], "Canvas/MenuView/Title") << "children carry rects too";
  EXPECT_EQ(menu["children"][0]["rect"].size(), 4u);
  // The help control sits 24 units in from the top-right corner.
  json help = g.Cmd(R"({"cmd":"get","target":{"path":"Canvas/MenuView/Help"}})")["object"];
  // With a canvas 720 wide, x is 720 - 24 - 72 = 624, and y is the 24 units down from the top.
  EXPECT_EQ(help["rect"], json::array({624.0, 24.0, 72.0, 72.0}));

  json controls = g.Cmd(R"({"cmd":"screen"})")["controls"];
  // Stops the test if no control is listed, because the loop below would then pass without testing
  // one.
  ASSERT_FALSE(controls.empty());
  for (auto& c : controls) {
    SCOPED_TRACE(c.dump());
    json r = c["rect"];
    ASSERT_EQ(r.size(), 4u);
    float x = r[0].get<float>() + r[2].get<float>() / 2, y = r[1].get<float>() + r[3].get<float>() / 2;
    // The scene counts y upwards from the bottom and the driver downwards from the top, so y is
    // turned round for the hit test. The centre of the help control, at 24 + 36 = 60 from the top,
    // becomes 1280 - 60 = 1220.
    plat::GameObject* hit = g.scene().HitTest({x, g.scene().canvasSize().y - y}).control;
    // An ASSERT, so that PathOf is not reached with a null object.
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(plat::PathOf(hit), c["path"]) << "a point at the centre of a listed control reaches it";
  }
}

// A pointer event goes where a finger at that canvas point goes, and answers what it reached.
TEST(Driver, PointerEventsLandWhereTheRectsSay) {
  TestGame g;
  g.Boot();
  json help = g.Cmd(R"({"cmd":"get","target":{"path":"Canvas/MenuView/Help"}})")["object"]["rect"];
  // 36 is half of the control's 72 units, so the point is its centre: 624 + 36 = 660 across and 24
  // + 36 = 60 down.
  double x = help[0].get<double>() + 36, y = help[1].get<double>() + 36;
  EXPECT_EQ(g.Pointer("down", x, y, true), (json{{"ok", true}, {"control", "Canvas/MenuView/Help"}}));
  // A tap is answered at the release, at the same point as the press before it. The later release
  // at this very point, with no press open, answers null.
  EXPECT_EQ(g.Pointer("up", x, y, true)["tapped"], "Canvas/MenuView/Help");
  g.Advance(0.5);
  EXPECT_EQ(g.Cmd(R"({"cmd":"get","target":{"path":"Canvas/MenuView/HelpPopup"}})")["object"]["scale"], 1.0);
  EXPECT_TRUE(g.Cmd(R"({"cmd":"pointer","phase":"cancel"})")["ok"].get<bool>()) << "a cancel needs no point";
  EXPECT_EQ(g.Pointer("up", x, y, true)["tapped"], nullptr) << "a release with no press taps nothing";
  EXPECT_EQ(g.Pointer("move", 1, 1, false), (json{{"ok", true}, {"control", "Canvas/MenuView/HelpPopup"}}))
      << "the open help covers the screen: a tap anywhere closes it";
}

namespace {

// Runs a shell command line; its output in `out`, its exit status as the result (-1 if it did not exit).
int RunProcess(const std::string& cmd, std::string& out) {
  // Callers reuse one string for several runs, so what an earlier run left has to go first.
  out.clear();
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[1 << 16];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // pclose gives a wait status, not the exit code, so it has to be unpacked. For a pipeline the
  // shell passes on the status of its last command. The callers that pipe in commands put the
  // program last, so the number is the program's and not that of printf.
  int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// The real process: the scene and its first frame exist before the first command.
TEST(DriverProcess, AnswersJsonLinesOnStdout) {
  // Three commands are sent but the second is quit, so the third must stay unanswered. The error
  // output is thrown away, which leaves only the answers to be counted.
  std::string cmd = std::string("printf '{\"cmd\":\"state\"}\\n{\"cmd\":\"quit\"}\\n{\"cmd\":\"state\"}\\n' | ") +
                    HOLDOUT_BINARY + " --headless --driver --seed 3 --assets " + HOLDOUT_SOURCE_ASSETS + " 2>/dev/null";
  std::string acc;
  EXPECT_EQ(RunProcess(cmd, acc), 0);
  std::vector<std::string> lines;
  size_t n, pos = 0;
  // Only text that ends in a newline counts as a line, so an answer whose newline is missing makes
  // the count below too small.
  while ((n = acc.find('\n', pos)) != std::string::npos) {
    lines.push_back(acc.substr(pos, n - pos));
    pos = n + 1;
  }
  ASSERT_EQ(lines.size(), 2u) << "nothing after quit";
  EXPECT_EQ(json::parse(lines[0])["state"]["survivor"]["day"], 1);
  EXPECT_EQ(json::parse(lines[1]), (json{{"ok", true}}));
}

// Numbers on the command line: out of range, signed or not a number, refused with the usage line.
TEST(DriverProcess, OutOfRangeNumbersInOptionsAreRefusedWithTheUsage) {
  // Sends a quit so that a start with accepted options ends at once instead of waiting for input.
  // Error output is joined to the rest, so the message is found whichever of the two it is written
  // to.
  auto run = [](const std::string& args, std::string& out) {
    return RunProcess(std::string("printf '{\"cmd\":\"quit\"}\\n' | ") + HOLDOUT_BINARY + " " + args + " --assets " +
                          HOLDOUT_SOURCE_ASSETS + " 2>&1",
                      out);
  };
  struct Case {
    const char* args;
    const char* says;
  };
  // The large numbers sit just past a limit. 18446744073709551616 is 2^64, one more than an
  // unsigned 64-bit number can hold, and 4294967297 is 2^32 + 1, which would pass as 1 if it were
  // cut to 32 bits. The first window size ends in the letter O, not a zero.
  const Case refused[] = {
      {"--headless --driver --seed -1", "--seed wants a whole number"},
      {"--headless --driver --seed 18446744073709551616", "--seed wants a whole number"},
      {"--headless --driver --seed ' 7'", "--seed wants a whole number"},
      {"--headless --driver --seed 7x", "--seed wants a whole number"},
      {"--headless --driver --window 540x96O", "--window wants WxH"},
      {"--headless --driver --window -540x960", "--window wants WxH"},
      {"sim --games -1", "--games wants a whole number from 1"},
      {"sim --games 0", "--games wants a whole number from 1"},
      {"sim --games 4294967297", "--games wants a whole number from 1"},
      {"sim --games 10 --mode 3", "--mode wants a story"},
      {"sim --games 10 --player -1", "--player wants a survivor"},
      {"sim --games 10 --seed -1", "--seed wants a whole number"},
      {"sim --games 10 --seed 1 --window 5x5", "--window wants WxH"},
  };
  std::string out;
  for (const auto& c : refused) {
    SCOPED_TRACE(c.args);
    // Status 2 marks refused options. It differs from the 0 of a normal end and from the -1 that
    // RunProcess gives for a program that did not exit by itself.
    EXPECT_EQ(run(c.args, out), 2) << out;
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
    EXPECT_NE(out.find("usage:"), std::string::npos) << out;
  }
  // The other side of the limit: 2^64 - 1 is the largest seed that fits and has to be accepted.
  EXPECT_EQ(run("--headless --driver --seed 18446744073709551615", out), 0) << out;
}

// The sim's causes of death are the ones the death note states: a death at the day end (the day-end
// tables give nothing to eat) and a death in the day (the first event's only way on kills).
TEST(DriverProcess, SimTellsTheCauseTheDeathNoteStates) {
  struct Case {
    const char* fixture;
    // Holds the end of the row with its line break, so no second cause can follow. The 2 equals
    // the number of games run, which means both ended the same way.
    const char* causes;
  };
  const Case cases[] = {{"dayend", "hunger 2  \n"}, {"deadly", "event 2  \n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    std::string cmd = std::string(HOLDOUT_BINARY) + " sim --games 2 --player 6 --seed 3 --assets " +
                      HOLDOUT_SOURCE_ASSETS + " --data " + FixturePath(c.fixture) + " 2>&1";
    std::string out;
    ASSERT_EQ(RunProcess(cmd, out), 0) << out;
    auto at = out.find("causes of death\n");
    ASSERT_NE(at, std::string::npos) << out;
    // Takes the line after the heading. The cut below keeps its newline, because the expected text
    // ends in one.
    std::string row = out.substr(out.find('\n', at) + 1);
    row = row.substr(0, row.find('\n') + 1);
    EXPECT_NE(row.find("0.0%  " + std::string(c.causes)), std::string::npos) << out;
  }
}

// The sim's variety table on the day-end tables: three board events and one first event, so every game
// meets exactly four, and a game of six or more days puts one board event on at least three boards.
TEST(DriverProcess, SimCountsTheEventsAGameMeetsAndTheMostRepeatedCard) {
  std::string cmd = std::string(HOLDOUT_BINARY) + " sim --games 2 --player 6 --seed 3 --assets " +
                    HOLDOUT_SOURCE_ASSETS + " --data " + FixturePath("dayend") + " 2>&1";
  std::string out;
  ASSERT_EQ(RunProcess(cmd, out), 0) << out;
  auto at = out.find("most repeated board event in one game\n");
  ASSERT_NE(at, std::string::npos) << out;
  // Reads the row after the heading column by column, split at blanks, so the variables below have
  // to be read in the order of the table's columns.
  std::istringstream row(out.substr(out.find('\n', at) + 1));
  // over starts at -1, so a row that breaks off before that column fails the range check below
  // instead of passing as 0.
  int player = 0, id = 0, over = -1;
  double repeats = 0;
  // These columns are read as text because they need not be plain numbers: survived is "-" here,
  // and times has a character in front of its digits.
  std::string events, survived, name, times;
  row >> player >> events >> survived >> repeats >> over >> id >> name >> times;
  EXPECT_EQ(player, 6) << out;
  EXPECT_EQ(events, "4.0") << out;
  EXPECT_EQ(survived, "-") << "no game outlives these tables\n" << out;
  EXPECT_TRUE(id >= 101 && id <= 103) << "a board event, never the first event 201\n" << out;
  // An ASSERT, since the next line drops the first character and hands the rest to stoi, which
  // throws when no digits are left.
  ASSERT_GE(times.size(), 2u) << out;
  const int most = std::stoi(times.substr(1));
  EXPECT_GE(most, 3) << out;
  EXPECT_GE(repeats, 3.0) << "each game's own most repeated card, as a mean\n" << out;
  EXPECT_LE(repeats, most) << out;
  // Two games are run, so the number of games counted here lies between 0 and 2.
  EXPECT_TRUE(over >= 0 && over <= 2) << out;
  EXPECT_EQ(over == 0, most <= 6) << "a game over six boards is counted\n" << out;
  EXPECT_EQ(out.find("days  1- 5"), std::string::npos) << "the bound above needs games of six days\n" << out;
}

// The small presentation helpers on a scene of their own: popups, bobbing, pulsing, grow on hover.
TEST(PresentationHelpers, PopupsBobbingPulseAndHoverFollowTheirTimings) {
  plat::Scene s;
  // The scene is local to this test and made the current one by hand, so it has to be taken back
  // at the end, before the scene is destroyed.
  plat::Scene::SetCurrent(&s);
  auto errors = plat::SceneLoader::LoadText(s, R"({"objects": [
    {"name": "Pop0", "rect": {"pos": [-300, 500], "size": [80, 80]}, "components": {"Image": {}, "Description": {"displayMode": 0, "Desc": "./Box"}},
     "children": [{"name": "Box", "scale": 0, "rect": {"size": [10, 10]}}]},
    {"name": "Pop1", "rect": {"pos": [-200, 500], "size": [80, 80]}, "components": {"Image": {}, "Description": {"displayMode": 1, "Desc": "./Box"}},
     "children": [{"name": "Box", "scale": 0, "rect": {"size": [10, 10]}}]},
    {"name": "Pop2", "rect": {"pos": [-100, 500], "size": [80, 80]}, "components": {"Image": {}, "Description": {"displayMode": 2, "Desc": "./Box"}},
     "children": [{"name": "Box", "scale": 0, "rect": {"size": [10, 10]}}]},
    {"name": "Bob", "rect": {"pos": [0, 0], "size": [10, 10]}, "components": {"CutePanel": {"offect": 10}}},
    {"name": "Still", "rect": {"pos": [100, 0], "size": [10, 10]}, "components": {"CutePanel": {"offect": 0}}},
    {"name": "Pulse", "components": {"Text": {"text": "轻触开始"}, "LightAndShadeChange": {}}},
    {"name": "Btn", "rect": {"pos": [200, -400], "size": [100, 60]}, "components": {"Image": {}, "CuteButton": {}}},
    {"name": "Toast", "components": {"CanvasGroup": {"alpha": 0}, "Tips": {"Desc": "./Desc"}},
     "children": [{"name": "Desc", "components": {"Text": {"text": ""}}}]}]})",
                                            "helpers.json");
  ASSERT_TRUE(errors.empty()) << errors[0];
  auto box = [&](const char* pop) { return s.Find(std::string(pop) + "/Box")->localScale().x; };
  // Positions before the first frame. The bobbing is measured against these, not against the
  // values in the scene text.
  float bob0 = s.Find("Bob")->worldPosition().y, still0 = s.Find("Still")->worldPosition().y;
  auto* pulse = s.Find("Pulse")->GetComponent<plat::Text>();

  std::string why;
  // All three are tapped before a frame runs, so their timings start together and can be followed
  // on one clock.
  for (const char* pop : {"Pop0", "Pop1", "Pop2"}) ASSERT_TRUE(s.TapObject(s.Find(pop), &why)) << pop << ": " << why;
  EXPECT_EQ(box("Pop0"), 0.f) << "mode 0 does nothing";
  EXPECT_EQ(box("Pop1"), 0.f) << "mode 1 grows in, not at once";
  EXPECT_EQ(box("Pop2"), 1.f) << "mode 2 shows at once";
  // A second is 60 frames here. The steps of 18, 42, 29, 1 and 30 frames add up to 18, 60, 89, 90
  // and 120, that is 0.3 s, 1 s, one frame short of 1.5 s, 1.5 s and 2 s. Changing one step moves
  // each later check.
  plat::headless::RunFrames(s, 18);  // 0.3 s; the loops start in the first frame
  EXPECT_FLOAT_EQ(box("Pop1"), 1.f);
  EXPECT_LT(pulse->alpha(), 1.f) << "the pulse begins by fading out";
  plat::headless::RunFrames(s, 42);  // 1 s
  EXPECT_FLOAT_EQ(s.Find("Bob")->worldPosition().y, bob0 + 10) << "up by offect in 1 s";
  EXPECT_FLOAT_EQ(pulse->alpha(), 0.f);
  // Frame 89 is the last one before 1.5 s, so the two checks around the next single frame pin the
  // moment of hiding exactly.
  plat::headless::RunFrames(s, 29);
  EXPECT_EQ(box("Pop2"), 1.f) << "held for 1.5 s";
  plat::headless::RunFrames(s, 1);  // 1.5 s
  EXPECT_EQ(box("Pop2"), 0.f) << "hidden at once after 1.5 s";
  plat::headless::RunFrames(s, 30);  // 2 s
  EXPECT_FLOAT_EQ(s.Find("Bob")->worldPosition().y, bob0) << "back down after another second";
  EXPECT_FLOAT_EQ(pulse->alpha(), 1.f);
  // Three more seconds, 300 frames in all, give a popup of mode 1 ample time to close by itself,
  // which it must not do.
  plat::headless::RunFrames(s, 180);
  EXPECT_EQ(box("Pop1"), 1.f) << "mode 1 stays";
  EXPECT_EQ(s.Find("Still")->worldPosition().y, still0);
  EXPECT_GT(s.tweens().activeCount(), 0u);
  // Mode 1 is closed by this call, and it shrinks as it grew: after 18 frames, or 0.3 s, its scale
  // is back at 0.
  s.Find("Pop1")->GetComponent<Description>()->Disapear();
  plat::headless::RunFrames(s, 18);
  EXPECT_FLOAT_EQ(box("Pop1"), 0.f);

  auto* btn = s.Find("Btn");
  plat::Rect r = btn->WorldRect();
  // A move without a press or touch, which is how a mouse hovers. Both scales are checked with no
  // frame run in between, so growing and shrinking have to be immediate.
  s.Pointer(plat::Scene::PointerPhase::Move, r.Center(), false);
  EXPECT_EQ(btn->localScale().x, 1.2f);
  EXPECT_EQ(btn->localScale().z, 1.2f);
  // The button is 100 units wide, so a point 300 to the right of its centre is well outside and
  // counts as leaving it.
  s.Pointer(plat::Scene::PointerPhase::Move, {r.Center().x + 300, r.Center().y}, false);
  EXPECT_EQ(btn->localScale().x, 1.f);

  // A second toast 0.5 s after the first: its text at once, and both fades still run out.
  auto* toast = s.Find("Toast")->GetComponent<Tips>();
  auto* toastText = s.Find("Toast/Desc")->GetComponent<plat::Text>();
  auto* toastGroup = s.Find("Toast")->GetComponent<plat::CanvasGroup>();
  toast->Display("时间不足");
  plat::headless::RunFrames(s, 30);
  toast->Display("资源不足");
  EXPECT_EQ(toastText->text(), "资源不足");
  plat::headless::RunFrames(s, 60);  // 1.5 s: the first toast is fading out, the second just faded in
  EXPECT_GT(toastGroup->alpha(), 0.f);
  plat::headless::RunFrames(s, 60);  // 2.5 s: the second toast's fade-out is over
  EXPECT_FLOAT_EQ(toastGroup->alpha(), 0.f);
  // The panel with offect 0 does not move, yet its loop still counts as one of the three. A fade
  // left over from either toast would make the number larger.
  EXPECT_EQ(s.tweens().activeCount(), 3u) << "only the two bobbing panels and the pulse still run";
  // Must come before the function returns, or the current scene would point at a destroyed object.
  plat::Scene::SetCurrent(nullptr);
}

// The game view's menu control is the way to the exit panel on a phone (no Escape key there).
TEST(ExitPanel, TheMenuControlOpensItAndLeavingShowsTheMenu) {
  TestGame g;
  g.Boot();
  views::StartDay1(g, 6);
  // Puts the day's event panel away first, as it opens over the game view that holds the menu
  // control.
  g.Cmd(R"({"cmd":"call","target":{"component":"PanelBG"},"method":"Click"})");
  json r = g.Cmd(R"({"cmd":"tap","text":"菜单"})");
  ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
  json views = g.State()["views"];
  EXPECT_NE(std::find(views.begin(), views.end(), "ExitPanel"), views.end()) << views.dump();
  r = g.Cmd(R"({"cmd":"tap","text":"离开"})");
  ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
  // No time is advanced between the tap and this read, so the music and the views have to have
  // changed as part of the tap itself.
  json st = g.State();
  EXPECT_EQ(st["music"], json::array({"MenuBGM"}));
  EXPECT_NE(std::find(st["views"].begin(), st["views"].end(), "MenuView"), st["views"].end());
  EXPECT_EQ(std::find(st["views"].begin(), st["views"].end(), "ExitPanel"), st["views"].end());
}
