// A game on the event fixture tables, with short ways to draw, enter, tap and read the board, panel and journal.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "DriverTestUtil.h"
#include "platform/Log.h"
#include "platform/Scene.h"

namespace evtest {

using nlohmann::json;

struct EvGame {
  TestGame g;
  std::vector<std::string> log;  // every log line seen since the last ClearLog()

  explicit EvGame(const std::string& data = FixturePath("events")) {
    g.Boot(data);
    // Play in the game view, as after the opening narration.
    g.scene().Find("Canvas/MenuView")->SetScale(0.f);
    g.scene().Find("Canvas/GameView")->SetScale(1.f);
    g.Cmd(R"({"cmd":"frames","n":1})");
    ClearLog();
  }

  // Arguments as a list, so a single list argument stays one argument.
  json Call(const json& target, const std::string& method, const std::vector<json>& args = {}) {
    json r = g.Cmd(json{{"cmd", "call"}, {"target", target}, {"method", method}, {"args", json(args)}});
    EXPECT_TRUE(r["ok"].get<bool>()) << method << ": " << r.dump();
    return r.value("result", json());
  }
  json Board(const std::string& method, const std::vector<json>& args = {}) {
    return Call({{"component", "Events"}}, method, args);
  }
  void Set(const json& target, const json& fields) {
    json r = g.Cmd(json{{"cmd", "set"}, {"target", target}, {"fields", fields}});
    ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
  }
  void SetBoard(const json& fields) { Set({{"component", "Events"}}, fields); }
  void SetSurvivor(const json& fields) { Set({{"record", "PlayerAttribute"}}, fields); }
  void Rng(const std::vector<int>& values) {
    json r = g.Cmd(json{{"cmd", "rng"}, {"values", values}});
    ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
  }
  json State() { return g.State(); }
  json BoardState() { return State()["board"]; }
  json Panel() { return State()["panel"]; }
  json Survivor() { return State()["survivor"]; }
  int Count(const std::string& key) { return Survivor()["backpack"][key].get<int>(); }
  std::vector<int> Cards() {
    std::vector<int> ids;
    json board = BoardState();
    for (auto& c : board["cards"]) ids.push_back(c["eventId"].get<int>());
    return ids;
  }
  std::vector<std::string> Journal() { return State()["journal"].get<std::vector<std::string>>(); }
  json Tap(const std::string& text) { return g.Cmd(json{{"cmd", "tap"}, {"text", text}}); }
  void MustTap(const std::string& text) {
    json r = Tap(text);
    ASSERT_TRUE(r["ok"].get<bool>()) << text << ": " << r.dump();
  }
  // Opens event `id` as the day's first event.
  void Enter(int id) { Board("EnterEvent", {id}); }
  // Puts a card for event `id` on the board and taps it.
  void EnterCard(int id, const std::string& name) {
    Board("GenOneEvent", {id});
    MustTap(name);
  }
  std::vector<std::string> Buttons() {
    std::vector<std::string> out;
    json panel = Panel();
    for (auto& b : panel["buttons"])
      out.push_back(b["label"].get<std::string>() + ":" + std::to_string(b["turnEventId"].get<int>()));
    return out;
  }
  json Toast() { return State()["toast"]; }

  void ClearLog() {
    plat::TakeLogLines();
    log.clear();
  }
  bool Logged(const std::string& line) {
    for (auto& l : plat::TakeLogLines()) log.push_back(l);
    return std::find(log.begin(), log.end(), line) != log.end();
  }
  bool LoggedContaining(const std::string& part) {
    Logged("");
    return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
  }
};

}  // namespace evtest
