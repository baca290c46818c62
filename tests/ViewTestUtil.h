// Small helpers for tests that play the menus and the status panel through the driver.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "DriverTestUtil.h"
#include "platform/Audio.h"
#include "platform/Scene.h"

namespace views {

using nlohmann::json;

inline json Object(TestGame& g, const std::string& path) {
  json r = g.Cmd(json{{"cmd", "get"}, {"target", {{"path", path}}}});
  EXPECT_TRUE(r["ok"].get<bool>()) << path << ": " << r.dump();
  return r.value("object", json::object());
}
inline float Scale(TestGame& g, const std::string& path) { return Object(g, path).value("scale", -1.f); }
inline bool Active(TestGame& g, const std::string& path) { return Object(g, path).value("active", false); }

// Taps a control by its label (or by path when it holds a '/'); the answer says whether it could.
inline json Tap(TestGame& g, const std::string& labelOrPath) {
  if (labelOrPath.find('/') != std::string::npos)
    return g.Cmd(json{{"cmd", "tap"}, {"target", {{"path", labelOrPath}}}});
  return g.Cmd(json{{"cmd", "tap"}, {"text", labelOrPath}});
}
inline void MustTap(TestGame& g, const std::string& labelOrPath) {
  json r = Tap(g, labelOrPath);
  ASSERT_TRUE(r["ok"].get<bool>()) << labelOrPath << ": " << r.dump();
}

inline json SetSurvivor(TestGame& g, const json& fields) {
  json r = g.Cmd(json{{"cmd", "set"}, {"target", {{"record", "PlayerAttribute"}}}, {"fields", fields}});
  EXPECT_TRUE(r["ok"].get<bool>()) << r.dump();
  return r;
}

// Names of the sources that played since the last call or `state` (both take what was recorded).
inline std::vector<std::string> Sounds() {
  std::vector<std::string> out;
  for (auto& p : plat::Audio::TakePlayed()) out.push_back(p.source);
  return out;
}

// The same through the driver: the `sounds` of a `state` answer.
inline std::vector<std::string> Sounds(TestGame& g) {
  std::vector<std::string> out;
  json played = g.State()["sounds"];
  for (auto& p : played) out.push_back(p["source"].get<std::string>());
  return out;
}
inline bool Played(const std::vector<std::string>& sounds, const std::string& source) {
  return std::find(sounds.begin(), sounds.end(), source) != sounds.end();
}

// The game view over the menu, as after entering a game, with nothing else opened.
inline void ShowGameView(TestGame& g) {
  g.scene().Find("Canvas/MenuView")->SetScale(0.f);
  g.scene().Find("Canvas/GameView")->SetScale(1.f);
  g.Cmd(R"({"cmd":"frames","n":1})");
}

}  // namespace views

namespace views {

// From the main menu with no save: 新的生活, a survivor card, confirm. The narration starts with the last tap.
inline void StartNewGame(TestGame& g, int playerId = 1) {
  MustTap(g, "新的生活");
  MustTap(g, "Canvas/PlayerSelect/Survivor" + std::to_string(playerId));
  MustTap(g, "就是我");
}

// A new game to day 1 as a player reaches it: StartNewGame, 跳过 once the narration offers it (after its
// third line), then the transition. Ends in the game view on day 1 with the day's first event open.
inline void StartDay1(TestGame& g, int playerId = 1) {
  StartNewGame(g, playerId);
  g.Advance(4.2);
  MustTap(g, "跳过");
  g.Advance(2.1);
  json st = g.State();
  ASSERT_EQ(st["survivor"]["day"], 1);
  ASSERT_EQ(st["survivor"]["playerId"], playerId);
  auto shows = [&](const char* view) {
    return std::find(st["views"].begin(), st["views"].end(), view) != st["views"].end();
  };
  ASSERT_TRUE(shows("GameView") && !shows("GuideView") && !shows("MenuView") && !shows("PlayerSelect"))
      << st["views"].dump();
  ASSERT_EQ(st["panel"]["view"], "choice") << "the first event is open";
  ASSERT_FALSE(st["transition"]["blocking"].get<bool>());
}

inline bool HasSave(TestGame& g) { return g.Cmd(R"({"cmd":"prefs","op":"has","key":"data"})")["value"].get<bool>(); }

}  // namespace views
