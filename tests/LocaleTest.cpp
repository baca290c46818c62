// Texts in a second language: lookup with fallback to the Chinese source, the switch in a game in
// progress, and the checker's findings on a small translation.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "DriverTestUtil.h"
#include "ViewTestUtil.h"
#include "platform/Locale.h"

using nlohmann::json;

namespace {
const std::filesystem::path kFixture = FixturePath("locale");
}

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
      {"menu.lostPlaceholder", "第{n}天"},
  };
  auto path = kFixture / "Locale/en/strings.csv";
  auto file = plat::ReadLocaleFile(path, false);
  ASSERT_TRUE(file);
  auto found = plat::CheckLocaleFile("strings.csv", file, sources);
  std::vector<std::string> got;
  for (auto& f : found) got.push_back(f.kind + " " + f.key + " " + f.where);
  std::sort(got.begin(), got.end());
  std::vector<std::string> want{
      "extra menu.gone strings.csv:5:1",     "missing menu.absent strings.csv",
      "missing menu.empty strings.csv:4:22", "placeholders menu.lostPlaceholder strings.csv:8:32",
      "stale menu.stale strings.csv:3:12",   "tags menu.lostTag strings.csv:7:28",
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
  // What is not text stays as it was.
  for (auto& [section, value] : zh.items()) {
    if (section == "settings" || section == "status" || section == "sounds") continue;
    EXPECT_EQ(en[section], value) << section;
  }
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
