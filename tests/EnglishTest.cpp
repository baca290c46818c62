// A whole game of each story played headless in English: no text on the screen is left in Chinese.
//
// It can pass only once the shipped English is complete, so it is skipped, saying why, while
// `holdout check --lang en` still fails. HOLDOUT_ENGLISH_ASSETS names another assets folder to
// play (a checkout with translations that are not in yet), to see what is still shown in Chinese.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "DriverTestUtil.h"
#include "LocaleCheck.h"
#include "platform/GameObject.h"
#include "platform/Locale.h"
#include "platform/Scene.h"
#include "platform/Schema.h"
#include "platform/UI.h"

using nlohmann::json;

namespace {

bool Chinese(const std::string& text) {
  for (uint32_t cp : plat::DecodeUtf8(text))
    if ((cp >= 0x2E80 && cp < 0xA000) || (cp >= 0x3000 && cp < 0x3040) || (cp >= 0xFF00 && cp < 0xFFEF)) return true;
  return false;
}

// Every label a player can see now: shown objects (active, not at scale 0, not under a clear
// group) whose text is not empty and not clear.
void VisibleTexts(plat::GameObject* o, std::map<std::string, std::string>& out) {
  if (!o->activeSelf() || o->localScale().x == 0 || o->localScale().y == 0) return;
  if (auto* g = o->GetComponent<plat::CanvasGroup>(); g && g->alpha() <= 0.f) return;
  if (auto* t = o->GetComponent<plat::Text>(); t && t->alpha() > 0.f && !t->text().empty())
    out[plat::PathOf(o)] = t->text();
  for (auto* c : o->children()) VisibleTexts(c, out);
}

}  // namespace

class English : public ::testing::TestWithParam<int> {};

TEST_P(English, AWholeGameShowsNoChineseText) {
  const int story = GetParam();
  struct BackToChinese {
    ~BackToChinese() { plat::Locale::Reset(); }  // the tests after this one run in Chinese
  } back;
  TestGame g;
  if (const char* other = std::getenv("HOLDOUT_ENGLISH_ASSETS")) g.opts.assets = other;
  g.opts.lang = "en";
  g.Boot();
  {
    std::map<std::string, std::string> where;
    auto sources = LocaleSources(g.opts.assets / "Data", g.scene(), &where);
    std::ostringstream findings;
    int failing = CheckLocales(findings, g.opts.assets, sources, where, "en", false);
    if (failing && !std::getenv("HOLDOUT_ENGLISH_ASSETS"))
      GTEST_SKIP() << "the shipped English is not complete yet: holdout check --lang en has " << failing
                   << " findings; this test plays a whole game in English once it passes:\n"
                   << findings.str();
  }
  ASSERT_EQ(g.State()["settings"]["language"], "en");

  std::map<std::string, std::string> chinese;  // text -> where it was first seen
  auto look = [&] {
    std::map<std::string, std::string> texts;
    VisibleTexts(g.scene().root(), texts);
    for (const auto& [path, text] : texts)
      if (Chinese(text)) chinese.emplace(text, path);
  };
  auto shows = [](const json& st, const char* view) {
    for (const auto& v : st["views"])
      if (v == view) return true;
    return false;
  };
  auto tap = [&](const std::string& path) { return g.Cmd(json{{"cmd", "tap"}, {"target", {{"path", path}}}}); };

  // Taps by the Chinese labels find the controls in English too.
  look();
  if (story == 1) {
    g.Cmd(R"({"cmd":"tap","text":"新的生活"})");
  } else {
    g.Cmd(R"({"cmd":"tap","text":"选择剧本"})");
    g.Advance(1);
    look();
    tap("Canvas/StorySelect/Card" + std::to_string(story));
  }
  g.Advance(1);
  look();
  ASSERT_TRUE(shows(g.State(), "PlayerSelect")) << "story " << story << " leads to the survivors";
  tap("Canvas/PlayerSelect/Survivor1");
  g.Advance(0.5);
  look();
  g.Cmd(R"({"cmd":"tap","text":"就是我"})");
  for (int i = 0; i < 12; ++i) {
    g.Advance(1);
    look();
  }
  g.Cmd(R"({"cmd":"tap","text":"跳过"})");
  g.Advance(2.5);
  ASSERT_EQ(g.State()["survivor"]["gameMode"], story);

  bool ended = false;
  int days = 0;
  // Taps on each card today: a card whose choices all leave it on the board (a refusal, a 离开 that
  // takes nothing) is let be after a few tries, so the day can end.
  std::map<std::string, int> tapsToday;
  for (int step = 0; step < 40000 && !ended; ++step) {
    look();
    json st = g.State();
    if (!shows(st, "GameView")) {
      // A death note, an end screen, the ending: read every screen until the menu comes back.
      for (int i = 0; i < 40 && !shows(g.State(), "MenuView"); ++i) {
        g.Advance(0.5);
        look();
        g.Cmd(R"({"cmd":"tap","text":"继续"})");
      }
      ended = true;
      break;
    }
    const json& panel = st["panel"];
    if (!panel["view"].is_null()) {
      // The first button the survivor can take (a refusal leaves the panel as it is).
      std::string prefix =
          panel["view"] == "choice" ? "Canvas/GameView/ChoicePanel/Choices/" : "Canvas/GameView/FinishPanel/Choices/";
      bool went = false;
      const json screen = g.Cmd(R"({"cmd":"screen"})");
      for (const auto& c : screen["controls"]) {
        std::string path = c["path"];
        if (path.rfind(prefix, 0) != 0) continue;
        json before = g.State()["panel"];
        tap(path);
        g.Advance(2.5);
        look();
        if (g.State()["panel"] != before) {
          went = true;
          break;
        }
      }
      if (!went) {
        g.Cmd(R"({"cmd":"call","target":{"component":"PanelBG"},"method":"Click","args":[]})");
        g.Advance(0.5);
      }
      continue;
    }
    // Eat and drink as a careful survivor would, play the first card not done, else end the day.
    const json& sv = st["survivor"];
    if (sv["hungry"].get<float>() < 0 && sv["backpack"]["foodCount"].get<int>() > 0)
      g.Cmd(R"({"cmd":"call","target":{"component":"PlayerInformation"},"method":"Eat","args":[]})");
    if (sv["thirsty"].get<float>() < 0 && sv["backpack"]["waterCount"].get<int>() > 0)
      g.Cmd(R"({"cmd":"call","target":{"component":"PlayerInformation"},"method":"Drink","args":[]})");
    bool played = false;
    const json screen = g.Cmd(R"({"cmd":"screen"})");
    for (const auto& c : screen["controls"]) {
      std::string path = c["path"];
      if (path.rfind("Canvas/GameView/Board/Events/", 0) != 0 || sv["time"].get<int>() >= 20) continue;
      if (++tapsToday[path] > 3) continue;
      tap(path);
      g.Advance(1);
      if (!g.State()["panel"]["view"].is_null()) {
        played = true;
        break;
      }
    }
    if (played) continue;
    g.Cmd(R"({"cmd":"tap","text":"结束这一天"})");
    ++days;
    tapsToday.clear();
    for (int i = 0; i < 8; ++i) {
      g.Advance(0.5);
      look();
    }
  }
  EXPECT_TRUE(ended) << "the game did not end in " << days << " days";
  std::cout << "story " << story << ": " << days << " days in English\n";
  std::string list;
  for (const auto& [text, path] : chinese) list += "\n  " + path + ": " + text;
  EXPECT_TRUE(chinese.empty()) << chinese.size() << " texts shown in Chinese:" << list;
}

INSTANTIATE_TEST_SUITE_P(EachStory, English, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& p) { return "Story" + std::to_string(p.param); });
