// The record of past lives: games played, the best day each survivor reached in each story,
// deaths by cause and the endings seen. It lives under its own key of the preference store
// ("lives"), apart from the saved game, so a new game or a deleted save never loses it.
//
//   PastLives lives = PastLives::Load();
//   lives.Died("hunger");
//   lives.Store();               // written and flushed at once
#pragma once
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

class PastLives {
 public:
  static constexpr const char* kKey = "lives";

  int games = 0;
  std::map<int, std::map<int, int>> best;  // story mode -> survivor id -> the furthest day reached
  std::map<std::string, int> deaths;       // cause -> how many died of it
  std::vector<std::string> endings;        // ending ids, in the order first seen
  bool hints = true;                       // the next game's first day shows the hints

  // What the store holds; an empty record when nothing (or nothing readable) is there.
  static PastLives Load();
  // Writes the record and flushes the store; false (logged) when the store refused it.
  bool Store() const;

  void Reached(int gameMode, int playerId, int day);
  void Died(const std::string& cause);
  void SawEnding(const std::string& id);
  bool HasSeen(const std::string& id) const;

  // {"games":N,"best":{"1":{"6":12}},"deaths":{"hunger":1},"endings":[...],"hints":true}
  nlohmann::json ToJson() const;
  // Reads what it can: a missing or mistyped part keeps its empty value.
  static PastLives FromJson(const nlohmann::json& j);
};
