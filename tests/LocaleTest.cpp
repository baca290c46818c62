// Texts in a second language: lookup with fallback to the Chinese source, the switch in a game in
// progress, and the checker's findings on a small translation.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>

#include "DriverTestUtil.h"
#include "ViewTestUtil.h"
#include "platform/GameObject.h"
#include "platform/Locale.h"
#include "platform/Scene.h"
#include "platform/SceneLoader.h"
#include "platform/Schema.h"
#include "platform/UI.h"
#include "ui/PlayerPanel.h"

using nlohmann::json;

namespace {
const std::filesystem::path kFixture = FixturePath("locale");
const std::filesystem::path kSceneFixture = FixturePath("locale-scene");
}  // namespace

TEST(Locale, ShowsTheTranslationOnlyWhileItsSourceStands) {
  ASSERT_TRUE(plat::Locale::Use("en", kFixture));
  struct Case {
    std::string key, source, shown;
  } cases[] = {
      {"menu.start", "新的生活", "A new life"},
      {"menu.stale", "新的说法", "新的说法"},  // the source changed: the Chinese until it is translated again
      {"menu.empty", "还没译", "还没译"},
      {"menu.unknown", "没有这一条", "没有这一条"},
      {"event:101:name", "河边", "The river"},
      {"event:102:name", "楼上", "Upstairs, \"the third floor\""},  // quoted cells, commas and quotes inside
      {"event:103:name", "地下室", "地下室"},
      {"player:101:name", "河边", "河边"},  // the same id in another table is another text
  };
  for (const auto& c : cases) EXPECT_EQ(plat::Locale::Lookup(c.key, c.source), c.shown) << c.key;
  EXPECT_EQ(plat::Locale::Table("event", 101, "name", "河边"), "The river");
  EXPECT_FALSE(plat::Locale::Use("fr", kFixture));
  EXPECT_EQ(plat::Locale::Current(), "en");
  plat::Locale::Reset();
  EXPECT_EQ(plat::Locale::Lookup("menu.start", "新的生活"), "新的生活");
}

TEST(Locale, PlaceholdersAndSystemLanguage) {
  EXPECT_EQ(plat::FormatText("第{n}天，{n}点", {{"n", "3"}}), "第3天，3点");
  EXPECT_EQ(plat::FormatText("{a}{b}", {{"a", "{b}"}, {"b", "x"}}), "xx");
  EXPECT_EQ(plat::FormatText("{missing}", {}), "{missing}");
  for (auto [name, lang] : {std::pair{"en_GB.UTF-8", "en"},
                            {"en-US", "en"},
                            {"zh_CN.UTF-8", "zh"},
                            {"fr_FR", "zh"},
                            {"", "zh"},
                            {"EN", "en"}})
    EXPECT_EQ(plat::LanguageOf(name), lang) << name;
}

TEST(Locale, CheckerFindsEachFaultWithItsPlace) {
  std::map<std::string, std::string> sources{
      {"menu.start", "新的生活"},          {"menu.stale", "新的说法"},        {"menu.empty", "还没译"},
      {"menu.absent", "没有这一行"},       {"menu.bold", "<b>注意</b>{n}天"}, {"menu.lostTag", "<b>注意</b>"},
      {"menu.lostPlaceholder", "第{n}天"}, {"menu.buttons", "甲|乙"},
  };
  auto path = kFixture / "Locale/en/strings.csv";
  auto file = plat::ReadLocaleFile(path, false);
  ASSERT_TRUE(file);
  auto found = plat::CheckLocaleFile("strings.csv", file, sources);
  std::vector<std::string> got;
  for (auto& f : found) got.push_back(f.kind + " " + f.key + " " + f.where);
  std::sort(got.begin(), got.end());
  std::vector<std::string> want{
      "extra menu.gone strings.csv:5:1",
      "missing menu.absent strings.csv",
      "missing menu.empty strings.csv:4:22",
      "pieces menu.buttons strings.csv:9:22",
      "placeholders menu.lostPlaceholder strings.csv:8:32",
      "stale menu.stale strings.csv:3:12",
      "tags menu.lostTag strings.csv:7:28",
  };
  EXPECT_EQ(got, want);
  // No file at all: every text is missing.
  EXPECT_EQ(plat::CheckLocaleFile("x.csv", std::nullopt, sources).size(), sources.size());
}

TEST(Locale, SwitchMidGameChangesTheTextsAndNothingElse) {
  TestGame g;
  g.Boot();
  for (const char* t : {"新的生活", "Canvas/PlayerSelect/Survivor1", "就是我"}) views::MustTap(g, t);
  g.Cmd(R"({"cmd":"frames","n":1})");
  json zh = g.State();
  ASSERT_EQ(zh["status"]["labels"]["CurrentDay"], "第1天");
  auto call = [&](const char* lang) {
    json r = g.Cmd(json{
        {"cmd", "call"}, {"target", {{"component", "SettingsView"}}}, {"method", "SetLanguage"}, {"args", {lang}}});
    ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
    g.Cmd(R"({"cmd":"frames","n":1})");  // the status panel redraws in its frame
  };
  call("en");
  json en = g.State();
  EXPECT_EQ(en["settings"]["language"], "en");
  EXPECT_EQ(en["status"]["labels"]["CurrentDay"], "Day 1");
  std::string hour = zh["status"]["labels"]["CurrentTime"];
  EXPECT_EQ(en["status"]["labels"]["CurrentTime"], hour.substr(0, hour.size() - std::string("点").size()) + ":00");
  auto title = [&] {
    return g.Cmd(R"({"cmd":"get","target":{"path":"Canvas/SettingsView/Title"}})")["object"]["text"];
  };
  EXPECT_EQ(title(), "Settings");
  // What is not text stays as it was: the same shape, every number, flag and null equal.
  std::function<bool(const json&, const json&)> sameButTexts = [&](const json& a, const json& b) {
    if (a.is_string() && b.is_string()) return true;
    if (a.type() != b.type() || a.size() != b.size()) return false;
    if (a.is_object()) {
      for (auto& [k, v] : a.items())
        if (!b.contains(k) || !sameButTexts(v, b[k])) return false;
      return true;
    }
    if (a.is_array()) {
      for (size_t i = 0; i < a.size(); ++i)
        if (!sameButTexts(a[i], b[i])) return false;
      return true;
    }
    return a == b;
  };
  for (auto& [section, value] : zh.items()) {
    if (section == "settings" || section == "status" || section == "sounds") continue;
    EXPECT_TRUE(sameButTexts(en[section], value)) << section << "\n" << en[section] << "\n" << value;
  }
  // The scene's keyed texts other than labels switch too: a screen reader's name, a facility's badge.
  EXPECT_EQ(en["reader"]["dialog"]["title"], "Opening") << en["reader"];
  EXPECT_EQ(en["shelter"]["Garden"]["badge"], "Unbuilt") << en["shelter"];
  EXPECT_EQ(en["status"]["active"], zh["status"]["active"]);
  // Back to Chinese: the very state the game had.
  call("zh");
  EXPECT_EQ(title(), "设置");
  json back = g.State();
  back.erase("sounds");
  zh.erase("sounds");
  back["settings"].erase("language");
  zh["settings"].erase("language");
  EXPECT_EQ(back, zh);
}

namespace {

// A translation of every table cell a player reads, written into `root`/Locale/en: each text names
// its cell ("E101" for event 101's name, "D2020" for a description, "B2020.1" for a button label,
// "J7" for a journal line), the panel type and the "|" pieces kept. `stale` gives rows whose source
// is not the Chinese they stand for; `fewer` rows whose buttons are one label short.
void WritePseudoLocale(const std::filesystem::path& root, const std::set<std::string>& stale = {},
                       const std::set<std::string>& fewer = {}) {
  namespace fs = std::filesystem;
  fs::create_directories(root / "Locale/en");
  auto quote = [](std::string s) {
    for (size_t at = s.find('"'); at != std::string::npos; at = s.find('"', at + 2)) s.insert(at, "\"");
    return "\"" + s + "\"";
  };
  auto row = [&](std::ofstream& out, int id, const char* column, const std::string& source, const std::string& text) {
    std::string key = std::to_string(id) + "/" + column;
    out << id << ',' << column << ',' << quote(stale.count(key) ? "旧的" + source : source) << ',' << quote(text)
        << '\n';
  };
  std::ofstream ev(root / "Locale/en/event.csv"), ch(root / "Locale/en/choice.csv"), pl(root / "Locale/en/player.csv"),
      rc(root / "Locale/en/record.csv");
  for (auto* f : {&ev, &ch, &pl, &rc}) *f << "id,column,source,text\n";
  for (const auto& [id, e] : LoadEventData::getInstance().dbDictionary)
    row(ev, id, "name", e.name, "E" + std::to_string(id));
  for (const auto& [id, c] : LoadChoiceData::getInstance().dbDictionary) {
    std::string n = std::to_string(id);
    auto bar = c.turnInterface.find('|');
    if (bar != std::string::npos && bar + 1 < c.turnInterface.size())
      row(ch, id, "turnInterface", c.turnInterface, c.turnInterface.substr(0, bar + 1) + "D" + n);
    size_t labels = std::count(c.choices.begin(), c.choices.end(), '|') + 1;
    if (fewer.count(n + "/choices")) --labels;
    std::string text;
    for (size_t i = 0; i < labels; ++i) text += (i ? "|B" : "B") + n + "." + std::to_string(i);
    if (!c.choices.empty()) row(ch, id, "choices", c.choices, text);
    if (c.record.size() > 1) row(ch, id, "record", c.record, "C" + n);
  }
  for (const auto& [id, p] : LoadPlayerData::getInstance().dbDictionary) {
    row(pl, id, "name", p.name, "P" + std::to_string(id));
    row(pl, id, "desc", p.desc, "S" + std::to_string(id));
  }
  for (const auto& [id, r] : LoadRecordData::getInstance().dbDictionary)
    row(rc, id, "record", r.record, "J" + std::to_string(id));
}

// The event whose name is this title, and its entry choice row.
std::pair<int, int> EventTitled(const std::string& title) {
  for (const auto& [id, e] : LoadEventData::getInstance().dbDictionary)
    if (e.name == title) return {id, e.openEvent};
  return {0, 0};
}

std::vector<std::string> Labels(const json& panel) {
  std::vector<std::string> out;
  for (const auto& b : panel["buttons"]) out.push_back(b["label"]);
  return out;
}

}  // namespace

TEST(Locale, TableTextsAreShownInTheLanguageChosenAlsoMidGame) {
  TestGame g;
  g.Boot();
  views::StartDay1(g);
  const json zh = g.State();
  auto [event, row] = EventTitled(zh["panel"]["title"]);
  ASSERT_NE(event, 0) << zh["panel"].dump();
  const std::string ev = std::to_string(event), r = std::to_string(row);
  const auto root = std::filesystem::path(testing::TempDir()) / "locale-tables";
  WritePseudoLocale(root);
  ASSERT_TRUE(plat::Locale::Use("en", root));
  g.Cmd(R"({"cmd":"frames","n":1})");
  json en = g.State();
  EXPECT_EQ(en["panel"]["title"], "E" + ev);
  EXPECT_EQ(en["panel"]["description"], "D" + r) << "the description without its panel type";
  std::vector<std::string> want;
  for (size_t i = 0; i < zh["panel"]["buttons"].size(); ++i) want.push_back("B" + r + "." + std::to_string(i));
  EXPECT_EQ(Labels(en["panel"]), want);
  // The cards on the board, and the survivor's name on the panel of the survivors.
  const json board = g.Cmd(R"({"cmd":"screen"})");
  for (const auto& c : board["controls"])
    if (c["path"].get<std::string>().find("Events/") != std::string::npos) {
      EXPECT_EQ(c["label"].get<std::string>()[0], 'E') << c.dump();
    }
  g.Cmd(R"({"cmd":"call","target":{"component":"PlayerPanel"},"method":"Refresh","args":[]})");
  auto* panel = g.scene().FindComponent<PlayerPanel>();
  ASSERT_TRUE(panel && panel->Name && panel->Desc);
  EXPECT_EQ(panel->Name->GetComponent<plat::Text>()->text(), "P" + std::to_string(panel->playerId));
  EXPECT_EQ(panel->Desc->GetComponent<plat::Text>()->text(), "S" + std::to_string(panel->playerId));

  // Journal lines are kept as written, in Chinese, and shown in the language chosen: a new line and
  // the diary alike; the saved state does not change with the language.
  const auto& records = LoadRecordData::getInstance().dbDictionary;
  const auto& [recordId, record] = *records.begin();
  g.Cmd(json{
      {"cmd", "call"}, {"target", {{"component", "Record"}}}, {"method", "DisplayRecord"}, {"args", {record.record}}});
  g.Advance(3.5);
  en = g.State();
  EXPECT_EQ(en["journal"].back(), "J" + std::to_string(recordId));
  EXPECT_EQ(en["diary"].back()["lines"].back(), record.record);
  g.Cmd(R"({"cmd":"call","target":{"component":"DiaryView"},"method":"Refresh","args":[]})");
  std::vector<std::string> diary;
  for (auto* line : g.scene().Find("Canvas/DiaryView/Page/Lines")->children())
    if (auto* t = line->GetComponentInChildren<plat::Text>()) diary.push_back(t->text());
  EXPECT_NE(std::find(diary.begin(), diary.end(), "J" + std::to_string(recordId)), diary.end());

  // A button leads on: the next panel is read in English too.
  g.Cmd(R"({"cmd":"tap","target":{"path":"Canvas/GameView/ChoicePanel/Choices/ChoiceButton"}})");
  g.Advance(2.5);
  json next = g.State()["panel"];
  if (!next["view"].is_null()) {
    EXPECT_EQ(next["title"].get<std::string>()[0], 'E') << next.dump();
    EXPECT_EQ(next["description"].get<std::string>()[0], 'D') << next.dump();
    for (const auto& l : Labels(next)) EXPECT_EQ(l[0], 'B') << next.dump();
  }

  // A stale row shows its Chinese; a translation one button short shows that button's Chinese.
  g.Cmd(json{{"cmd", "call"}, {"target", {{"component", "Events"}}}, {"method", "EnterEvent"}, {"args", {event}}});
  g.Advance(0.5);
  const auto root2 = std::filesystem::path(testing::TempDir()) / "locale-tables-stale";
  WritePseudoLocale(root2, {ev + "/name"}, {r + "/choices"});
  ASSERT_TRUE(plat::Locale::Use("en", root2));
  g.Cmd(R"({"cmd":"frames","n":1})");
  en = g.State();
  EXPECT_EQ(en["panel"]["title"], zh["panel"]["title"]);
  EXPECT_EQ(en["panel"]["description"], "D" + r);
  auto labels = Labels(en["panel"]);
  ASSERT_EQ(labels.size(), want.size());
  EXPECT_EQ(labels.back(), zh["panel"]["buttons"].back()["label"]);
  if (labels.size() > 1) { EXPECT_EQ(labels.front(), want.front()); }

  // Back to Chinese: the panel reads as it did.
  ASSERT_TRUE(plat::Locale::Use("zh", root2));
  g.Cmd(R"({"cmd":"frames","n":1})");
  json back = g.State()["panel"];
  EXPECT_EQ(back["title"], zh["panel"]["title"]);
  EXPECT_EQ(back["description"], zh["panel"]["description"]);
  EXPECT_EQ(Labels(back), Labels(zh["panel"]));
  plat::Locale::Reset();
}

// Texts that are not labels (a describe, a text field, the entries of a list of texts) carry their
// key where the text stands; the scene sets them in the language shown, and again after a switch.
TEST(Locale, KeyedSceneValuesFollowTheLanguage) {
  plat::Locale::Reset();
  plat::Scene s;
  plat::Scene::SetCurrent(&s);
  auto errors = plat::SceneLoader::LoadText(s, R"({"objects": [
    {"name": "Door", "describe": {"key": "note.describe", "text": "门"},
     "components": {"Hint": {"text": {"key": "note.hint", "text": "门锁着"}},
                    "LivesView": {"storyNames": [{"key": "note.names.1", "text": "剧本一"}, "剧本二",
                                                 {"key": "note.names.untranslated", "text": "剧本三"}]},
                    "Text": {"key": "note.label", "text": "门"}}},
    {"name": "Wrong", "describe": {"key": "note.describe"}}
  ]})",
                                            "keyed.json", {.awake = false});
  ASSERT_EQ(errors.size(), 1u);  // a keyed text needs its source
  EXPECT_NE(errors[0].find("Wrong: describe"), std::string::npos) << errors[0];
  plat::GameObject* door = s.Find("Door");
  auto hint = [&] { return door->GetComponentByType("Hint"); };
  auto field = [&](const char* component, const char* name) {
    plat::Component* c = door->GetComponentByType(component);
    return plat::Schema::FindComponent(component)->FindField(name)->get(c);
  };
  ASSERT_TRUE(hint());
  EXPECT_EQ(door->describe, "门");
  EXPECT_EQ(field("Hint", "text"), "门锁着");
  EXPECT_EQ(field("LivesView", "storyNames"), json({"剧本一", "剧本二", "剧本三"}));

  ASSERT_TRUE(plat::Locale::Use("en", kSceneFixture));
  s.Tick(0);
  EXPECT_EQ(door->describe, "Door");
  EXPECT_EQ(field("Hint", "text"), "The door is locked");
  EXPECT_EQ(field("LivesView", "storyNames"), json({"Story One", "剧本二", "剧本三"}));

  // The checker lists every keyed text of the scene with its source, labels' keys included.
  std::map<std::string, std::string> keyed;
  for (plat::GameObject* o : s.AllObjects())
    for (const plat::KeyedValue& k : o->keyed) plat::KeyedTextsOf(nlohmann::ordered_json::parse(k.valueJson), keyed);
  EXPECT_EQ(keyed, (std::map<std::string, std::string>{{"note.describe", "门"},
                                                       {"note.hint", "门锁着"},
                                                       {"note.names.1", "剧本一"},
                                                       {"note.names.untranslated", "剧本三"}}));
  std::vector<std::string> clashes;
  plat::KeyedTextsOf(nlohmann::ordered_json::parse(R"([{"key": "a", "text": "一"}, {"Text": {"key": "a", "text": "二"}},
                                                       {"key": "b", "text": "三", "fontSize": 3}])"),
                     keyed, &clashes);
  EXPECT_EQ(clashes, std::vector<std::string>{"a"});
  EXPECT_EQ(keyed["b"], "三");

  plat::Locale::Reset();
  s.Tick(0);
  EXPECT_EQ(door->describe, "门");
  EXPECT_EQ(field("LivesView", "storyNames"), json({"剧本一", "剧本二", "剧本三"}));
  plat::Scene::SetCurrent(nullptr);
}
