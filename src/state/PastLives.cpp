// Reading and writing the record of past lives.
#include "state/PastLives.h"

#include <algorithm>

#include "platform/JsonDepth.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Snapshot.h"

using nlohmann::json;

namespace {
// Keeps the record as one JSON text in the preference store. Load checks the text and hands it to
// FromJson, which filters it piece by piece; the game then changes the record in memory, and
// nothing is kept until Store writes it whole. SmallCount limits the numbers read to whole ones
// from 0 to 1000000, and ToId limits the keys that stand for ids.
bool SmallCount(const json& j) {
  return j.is_number_integer() && j.get<long long>() >= 0 && j.get<long long>() <= 1000000;
}
// At most six digits, so stoi can't overflow: "12" gives 12, while "", "-1" and "1234567" are
// refused.
bool ToId(const std::string& s, int& out) {
  if (s.empty() || s.size() > 6 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  out = std::stoi(s);
  return true;
}
}  // namespace

PastLives PastLives::Load() {
  std::optional<std::string> text = plat::Prefs::Get().Get(kKey);
  if (!text) return {};
  // Measured on the raw text, before the parser sees it. What ToJson writes nests three objects
  // deep: the record, best and one story mode.
  if (plat::JsonNestingDepth(*text) > 8) {
    plat::Log("往昔记录嵌套太深，从头记起");
    return {};
  }
  // With exceptions off, bad text gives a discarded value, which the next test catches.
  json j = json::parse(*text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    plat::Log("往昔记录不是一个JSON对象，从头记起");
    return {};
  }
  return FromJson(j);
}

bool PastLives::Store() const {
  auto& store = plat::Prefs::Get();
  store.Set(kKey, ToJson().dump());
  // Success is judged by the flush, not by Set.
  if (plat::PrefError e = store.Flush()) {
    plat::Log("往昔记录没能写入（" + e.detail + "）");
    return false;
  }
  return true;
}

void PastLives::Reached(int gameMode, int playerId, int day) {
  // A missing entry is created as 0, so the first day reached counts; after 12, a day 5 leaves 12.
  int& b = best[gameMode][playerId];
  b = std::max(b, day);
}

void PastLives::Died(const std::string& cause) { ++deaths[cause]; }

void PastLives::SawEnding(const std::string& id) {
  if (!HasSeen(id)) endings.push_back(id);
}

bool PastLives::HasSeen(const std::string& id) const {
  return std::find(endings.begin(), endings.end(), id) != endings.end();
}

json PastLives::ToJson() const {
  json b = json::object();
  // Object keys in JSON are strings, so both ids are written as decimal text, which ToId turns
  // back into numbers.
  for (const auto& [mode, survivors] : best)
    for (const auto& [player, day] : survivors) b[std::to_string(mode)][std::to_string(player)] = day;
  json d = json::object();
  for (const auto& [cause, n] : deaths) d[cause] = n;
  return {{"games", games}, {"best", b}, {"deaths", d}, {"endings", endings}, {"hints", hints}};
}

PastLives PastLives::FromJson(const json& j) {
  PastLives l;
  if (auto g = j.find("games"); g != j.end() && SmallCount(*g)) l.games = g->get<int>();
  if (auto b = j.find("best"); b != j.end() && b->is_object())
    for (const auto& [mode, survivors] : b->items()) {
      int m = 0;
      if (!ToId(mode, m) || !survivors.is_object()) continue;
      for (const auto& [player, day] : survivors.items()) {
        int p = 0;
        // A bad entry is dropped by itself; its neighbours are still read.
        if (ToId(player, p) && SmallCount(day)) l.best[m][p] = day.get<int>();
      }
    }
  if (auto d = j.find("deaths"); d != j.end() && d->is_object())
    for (const auto& [cause, n] : d->items())
      if (SmallCount(n) && cause.size() <= 32) l.deaths[cause] = n.get<int>();
  // Goes through SawEnding, so a repeated id is kept once, at its first place.
  if (auto e = j.find("endings"); e != j.end() && e->is_array())
    for (const json& id : *e)
      if (id.is_string() && id.get<std::string>().size() <= 32) l.SawEnding(id.get<std::string>());
  if (auto h = j.find("hints"); h != j.end() && h->is_boolean()) l.hints = h->get<bool>();
  return l;
}

// Loads from the store each time, so changes not yet stored don't show here.
static plat::StateSection livesState("lives", [](plat::Scene&) { return PastLives::Load().ToJson(); });
