// The balance bot: plays whole games through the driver (taps and the operations the
// controls are bound to), and reports survival, the day of death and its causes.
//
//   holdout sim --games N [--mode M] [--player P|all] [--strategy random|careful] [--seed S]
//               [--plot FILE.svg] [--check-invariants] [--assets DIR] [--data DIR]
//
// `careful` plays as a sensible player: it drinks and eats when in want, treats sickness
// and wounds, builds and works the shelter, enters every card and picks the choice whose
// row looks best for the survivor. `random` taps any control of the game view.
//
// --check-invariants watches every step (each command that can change the game) for
// what must always hold, reports each break with the seed, game and step, and makes
// the exit status 1 when there was any.
#include "Sim.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "Driver.h"
#include "Game.h"
#include "data/Cells.h"
#include "data/LoadChoiceData.h"
#include "data/LoadEventData.h"
#include "day/OverDay.h"
#include "day/SaveAndReload.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "platform/Tween.h"
#include "platform/UI.h"
#include "platform/headless/Headless.h"
#include "state/PlayerAttribute.h"

using nlohmann::json;

namespace {

struct Outcome {
  bool survived = false;
  int day = 0;  // day reached (of death, or the last day)
  std::string cause;
  int distinctEvents = 0;  // first events and board cards met, each counted once
  int mostBoardId = 0;     // the board event drawn most often in this game, and how often
  int mostBoardCount = 0;
};

// What must hold after every step of play, checked from inside the process.
class Watch {
 public:
  Watch(plat::Scene& scene, Driver& driver, uint64_t seed) : scene_(scene), driver_(driver), seed_(seed) {}

  void BeginGame(int index, int mode, int player) {
    game_ = index;
    mode_ = mode;
    player_ = player;
    step_ = 0;
    ++games_;
  }

  // Called with every command the bot sent and its answer.
  void After(const json& cmd, const json& answer, bool probe) {
    const std::string name = cmd.value("cmd", "");
    bool changes = name != "state" && name != "screen" && name != "get" && name != "log";
    if (changes) {
      ++step_;
      ++steps_;
    }
    if (!answer.value("ok", false) && !probe)
      Break("the driver refused " + cmd.dump() + ": " + answer.value("error", std::string("?")));
    if (changes)
      for (auto& b : StepInvariantBreaks(scene_, driver_)) Break(b);
  }

  void AfterDayEnd() {
    ++roundTrips_;
    for (auto& b : SaveRoundTripBreaks(scene_)) Break(b);
    for (auto& b : StepInvariantBreaks(scene_, driver_)) Break(b);
  }

  int breaks() const { return breaks_; }
  void Summary() const {
    std::printf("invariants: %d games, %ld steps, %d save round trips, %d breaks\n", games_, steps_, roundTrips_,
                breaks_);
  }

 private:
  void Break(const std::string& what) {
    ++breaks_;
    if (breaks_ <= 50)
      std::printf("invariant broken: seed %llu game %d (mode %d, survivor %d) step %d: %s\n",
                  static_cast<unsigned long long>(seed_), game_, mode_, player_, step_, what.c_str());
  }

  plat::Scene& scene_;
  Driver& driver_;
  uint64_t seed_;
  int game_ = 0, mode_ = 0, player_ = 0, step_ = 0;
  int games_ = 0, breaks_ = 0, roundTrips_ = 0;
  long steps_ = 0;
};

// The sections one decision read. Each is shared with the bot's record of what was read since the
// last step, and stays as it was read after the next step: reading a section once costs no copy.
class Read {
 public:
  // The section as the driver answered it; null for one not asked for.
  const json& operator[](const std::string& key) const {
    static const json kNone;
    for (const auto& [name, value] : sections_)
      if (name == key) return *value;
    return kNone;
  }
  bool contains(const std::string& key) const {
    for (const auto& [name, value] : sections_)
      if (name == key) return true;
    return false;
  }
  void Add(const std::string& key, std::shared_ptr<const json> value) { sections_.emplace_back(key, std::move(value)); }

 private:
  std::vector<std::pair<std::string, std::shared_ptr<const json>>> sections_;
};

class Bot {
 public:
  Bot(Driver& d, plat::Rng& rng, bool careful, bool trace, Watch* watch)
      : d_(d), rng_(rng), careful_(careful), trace_(trace), watch_(watch) {}

  json Do(const json& cmd, bool probe = false) {
    const std::string& name = cmd["cmd"].get_ref<const std::string&>();
    if (name != "state" && name != "get" && name != "screen") read_.clear();
    json r = d_.Handle(cmd);
    if (watch_) watch_->After(cmd, r, probe);
    return r;
  }
  // The sections the bot reads at all: the others (the status panel, the shelter cards, the journal)
  // cost more than a day of play.
  Read State() { return State({"survivor", "views", "panel", "toast", "transition", "facilities", "board"}); }
  // Just the sections one decision reads. A section read since the last command that can change the
  // game is not asked for again: reading changes nothing.
  Read State(std::initializer_list<const char*> sections) {
    Read out;
    json only = json::array();
    for (const char* s : sections) {
      auto it = read_.find(s);
      if (it != read_.end())
        out.Add(it->first, it->second);
      else
        only.push_back(s);
    }
    if (only.empty()) return out;
    json answer = Do({{"cmd", "state"}, {"only", only}});
    for (auto& [key, value] : answer["state"].items()) {
      auto shared = std::make_shared<const json>(std::move(value));
      read_[key] = shared;
      out.Add(key, std::move(shared));
    }
    return out;
  }
  // The game changed behind the driver's back (the invariant watch reloads the save).
  void Forget() { read_.clear(); }
  void Advance(double s) { Do({{"cmd", "advance"}, {"seconds", s}}); }
  json Call(const json& target, const std::string& method, json args = json::array()) {
    return Do({{"cmd", "call"}, {"target", target}, {"method", method}, {"args", args}});
  }
  bool Tap(const std::string& path) {
    json r = Do({{"cmd", "tap"}, {"target", {{"path", path}}}});
    return r.value("ok", false);
  }
  std::vector<std::pair<std::string, std::string>> Controls() {
    std::vector<std::pair<std::string, std::string>> out;
    json screen = Do({{"cmd", "screen"}, {"only", {"controls"}}});
    for (auto& c : screen["controls"]) out.push_back({c["path"], c["label"]});
    return out;
  }
  static bool HasView(const Read& st, const char* v) {
    if (!st.contains("views")) return false;
    for (auto& x : st["views"])
      if (x == v) return true;
    return false;
  }

  // From the menu into day 1 of a new game.
  bool StartGame(int mode, int player) {
    Call({{"component", "MenuController"}}, "SelectPlayer", {mode});
    // The survivor's card, as a player taps it.
    int index = 0;
    bool found = false;
    for (int i = 0; i < 12; ++i) {
      json f = Do({{"cmd", "get"}, {"target", {{"component", "PlayerItem"}, {"index", i}}}}, true);
      if (!f.value("ok", false)) break;
      if (f["fields"].value("playerId", 0) == player) {
        index = i;
        found = true;
        break;
      }
    }
    if (!found) return false;
    Call({{"component", "PlayerItem"}, {"index", index}}, "Click");
    Call({{"component", "PlayerPanel"}}, "Confirm");
    Advance(0.5);
    Call({{"component", "GuideController"}}, "EnterGame");
    Advance(2.2);
    return HasView(State({"views"}), "GameView");
  }

  // Score of a choice row for the survivor: what a careful player would guess from it.
  double Score(int rowId, const Read& st) {
    auto& db = LoadChoiceData::getInstance().dbDictionary;
    auto it = db.find(rowId);
    if (it == db.end()) return -1e9;
    const auto& row = it->second;
    auto codes = Split(row.dataChangeType, '|');
    auto ranges = Split(row.dataChangeValue, '|');
    if (codes.empty() || codes[0] == "0") return 0;
    double s = 0;
    const json& sv = st["survivor"];
    for (size_t i = 0; i < codes.size() && i < ranges.size(); ++i) {
      int code, lo, hi;
      if (!ParseInt(codes[i], code) || !ParseIntPair(ranges[i], lo, hi)) continue;
      double mid = (lo + hi) / 2.0;
      switch (code) {
        case 2: s -= 0.4 * mid; break;
        case 3:
        case 4: s += 2.0 * mid; break;
        case 5:
        case 7: s += 1.5 * mid; break;
        case 6: s += 0.6 * mid; break;
        case 8:
        case 9:
        case 10:
        case 11:
        case 12: s += 3 * mid; break;
        case 103:
        case 104: s += 0.05 * mid; break;
        case 1000: s -= (lo != 0 || hi != 0) ? 60 : 0; break;
        case 1001: s += mid > 0 ? -5 * mid : (sv["injured"].get<double>() >= 1 ? -4 * mid : -50); break;
        case 1002: s += mid > 0 ? -5 * mid : (sv["sick"].get<double>() >= 1 ? -4 * mid : -50); break;
        case 1003: s += mid > 0 ? -6 : 4; break;
        case 1004:
        case 1005: s += 1.5 * (mid + 1); break;
        case 9001: s += 0.3 * mid; break;
        default: s += 0.2; break;
      }
    }
    return s;
  }

  // Plays the open panel to its end; false when stuck.
  void PlayPanel() {
    std::set<int> refused;
    for (int step = 0; step < 40; ++step) {
      Read st = State({"survivor", "panel", "toast"});
      const json& panel = st["panel"];
      if (panel["view"].is_null()) return;
      std::string prefix = panel["view"] == "choice" ? "Canvas/GameView/ChoicePanel" : "Canvas/GameView/FinishPanel";
      std::vector<std::string> paths;
      for (auto& [path, label] : Controls())
        if (path.rfind(prefix, 0) == 0) paths.push_back(path);
      const json& buttons = panel["buttons"];
      if (paths.empty() || buttons.empty()) {
        ClosePanel();
        return;
      }
      size_t n = std::min(paths.size(), buttons.size());
      size_t pick = 0;
      if (careful_) {
        double best = -1e18;
        for (size_t i = 0; i < n; ++i) {
          if (refused.count(static_cast<int>(i))) continue;
          double sc = Score(buttons[i].value("turnEventId", 0), st) + rng_.Unit() * 0.01;
          if (sc > best) {
            best = sc;
            pick = i;
          }
        }
        if (best < -1e17) {
          ClosePanel();
          return;
        }
      } else {
        pick = static_cast<size_t>(rng_.Between(0, static_cast<int64_t>(n)));
      }
      bool tapped = Tap(paths[pick]);
      if (trace_) std::fprintf(stderr, "  tap %s -> %d\n", paths[pick].c_str(), tapped ? 1 : 0);
      // A refusal is told in the tap itself and changes nothing: try another button, with no time to wait.
      if (tapped && RefusedBetween(st["toast"], State({"toast"})["toast"])) {
        refused.insert(static_cast<int>(pick));
        if (!careful_ && refused.size() >= n) {
          ClosePanel();
          return;
        }
        continue;
      }
      Advance(0.05);
      if (State({"transition"})["transition"].value("blocking", false)) Advance(2.2);
    }
    ClosePanel();
  }

  void ClosePanel() {
    Read st = State({"panel"});
    if (st["panel"]["view"].is_null()) return;
    Call({{"component", "PanelBG"}}, "Click");
  }

  int Count(const Read& st, const char* key) { return st["survivor"]["backpack"].value(key, 0); }

  void LookAfter() {
    Read st = State({"survivor"});
    const json& s = st["survivor"];
    json pi = {{"component", "PlayerInformation"}};
    if (s["thirsty"].get<int>() < 0 && Count(st, "waterCount") >= 2) Call(pi, "Drink");
    if (s["hungry"].get<int>() < 0 && Count(st, "foodCount") >= 2) Call(pi, "Eat");
    if (s["sick"].get<double>() >= 1 && !s["ifTakeMedicine"].get<bool>() && Count(st, "medicineCount") > 0)
      Call(pi, "TakeMedicine");
    if (s["injured"].get<double>() >= 1 && !s["ifBandageWound"].get<bool>() && Count(st, "bandageCount") > 0)
      Call(pi, "BandageWound");
  }

  void WorkShelter() {
    // Harvest and restart what is ready; then build what can be afforded.
    for (const char* name : {"Well", "Garden", "Trap"}) {
      json fac = {{"component", name}};
      // Only a built facility shows its use control.
      Read cur = State({"facilities"});
      std::string key(1, static_cast<char>(std::tolower(name[0])));
      key += name + 1;
      if (cur["facilities"][key].value("facilityLevel", 0) < 1) continue;
      Call(fac, "ClickState");
      Advance(0.02);
      Read st = State({"survivor", "views"});
      std::string v = std::string(name) + "HarvestPanel";
      std::string e = std::string(name) + "ExpendPanel";
      // Read again only after a step that can change what shows.
      if (HasView(st, v.c_str())) {
        Call(fac, "ConfirmHarvest");
        st = State({"survivor", "views"});
      }
      if (HasView(st, e.c_str())) {
        bool afford = Count(st, "waterCount") >= 4 && Count(st, "foodCount") >= 3;
        if (std::string(name) == "Well") afford = true;
        if (afford) {
          Call(fac, "ConfirmExpend");
          st = State({"views"});
        }
        if (HasView(st, e.c_str())) Call(fac, "CancelExpend");
      }
    }
    Read st = State({"facilities"});
    for (const char* name : {"Well", "Garden", "Trap", "Fence"}) {
      const json& f = st["facilities"][std::string(1, static_cast<char>(std::tolower(name[0]))) + (name + 1)];
      if (f.is_null() || f.value("facilityLevel", 0) >= 1) continue;
      // What the panel would refuse is not tried: the section says whether the material and hours are there.
      if (!f.value("canUpgrade", false)) continue;
      Call({{"component", "Facility"}, {"on", name}}, "EnterUpgradeFacilityPanel");
      json r = Call({{"component", "FacilityPanel"}}, "UpgradeFacility");
      Advance(0.05);
      st = State({"transition"});
      if (st["transition"].value("blocking", false)) Advance(2.2);
      // What the next facility's check reads, after this one's steps.
      st = State({"facilities", "views"});
      if (HasView(st, "FacilityPanel")) {
        Call({{"component", "FacilityPanel"}}, "Cancel");
        st = State({"facilities"});
      }
      (void)r;
    }
  }

  Outcome PlayGame(int mode, int player, int maxDays) {
    Outcome out = PlayWholeGame(mode, player, maxDays);
    Tally(out);
    return out;
  }

  // Deaths the record of past lives holds, all causes together.
  int DeathsRecorded() {
    int n = 0;
    Read st = State({"lives"});
    for (auto& [cause, count] : st["lives"]["deaths"].items())
      if (count.is_number_integer()) n += count.get<int>();
    return n;
  }

  // The cause the death note states ("hunger", "event", ...), once the game has recorded this death; the
  // guess from the survivor's state before the day end when it has not (a note that never showed).
  std::string StatedCause(int deathsBefore, const std::string& guess) {
    Read st = State({"death"});
    std::string cause = st["death"].value("cause", std::string());
    if (DeathsRecorded() > deathsBefore && !cause.empty()) return cause;
    return guess + " (no note)";
  }

  // A death shows "你没能幸存" and then its note while the screen is black; the menu comes after.
  void WaitOutDeath() {
    for (int i = 0; i < 20; ++i) {
      Read st = State({"views", "death", "dayDisplay"});
      bool dying =
          st["death"].value("active", false) ||
          (st["dayDisplay"].value("active", false) && st["dayDisplay"].value("text", std::string()) == "你没能幸存");
      if (!dying) return;
      Advance(0.5);
    }
  }

  Outcome PlayWholeGame(int mode, int player, int maxDays) {
    Outcome out;
    if (!StartGame(mode, player)) {
      out.cause = "could not start";
      return out;
    }
    const int deathsBefore = DeathsRecorded();
    for (int guard = 0; guard < maxDays + 5; ++guard) {
      Read st = State({"survivor", "views"});
      if (HasView(st, "EndView") || HasView(st, "EndingView")) {
        out.survived = true;
        out.day = st["survivor"]["day"];
        return out;
      }
      if (!HasView(st, "GameView")) {
        out.day = st["survivor"]["day"];
        out.cause = StatedCause(deathsBefore, "died during the day");
        return out;
      }
      PlayDay();
      WaitOutDeath();
      st = trace_ ? State() : State({"survivor", "views"});  // the trace line shows the facilities too
      if (!HasView(st, "GameView") || HasView(st, "MenuView")) {
        out.day = st["survivor"]["day"];
        out.cause = StatedCause(deathsBefore, st["survivor"].value("hungry", 0) >= 3 ? "overeating" : "event");
        return out;
      }
      json pre = st["survivor"];
      if (trace_) {
        const json& b = pre["backpack"];
        std::fprintf(
            stderr,
            "day %2d h%2d food %2d water %2d med %d band %d mat %2d hungry %2d thirsty %2d sick %.1f inj %.1f wound %d "
            "| garden %d well %d trap %d fence %d\n",
            pre["day"].get<int>(), pre["time"].get<int>(), b["foodCount"].get<int>(), b["waterCount"].get<int>(),
            b["medicineCount"].get<int>(), b["bandageCount"].get<int>(), b["materialCount"].get<int>(),
            pre["hungry"].get<int>(), pre["thirsty"].get<int>(), pre["sick"].get<double>(),
            pre["injured"].get<double>(), pre["hasWounded"].get<bool>() ? 1 : 0,
            st["facilities"]["garden"].value("facilityLevel", 0), st["facilities"]["well"].value("facilityLevel", 0),
            st["facilities"]["trap"].value("facilityLevel", 0), st["facilities"]["fence"].value("facilityLevel", 0));
      }
      Do({{"cmd", "call"}, {"target", {{"component", "OverDay"}}}, {"method", "OverThisDay"}, {"args", json::array()}});
      Advance(4.3);
      st = State({"survivor", "views", "dayDisplay", "death"});
      // A death at the day end keeps the screen black while its note is read: the menu comes later.
      // The note says so in every language; the day display's words only in the language shown.
      const bool noted = st["death"].is_object() && st["death"].value("active", false);
      if (noted ||
          (st["dayDisplay"].value("active", false) && st["dayDisplay"].value("text", std::string()) == kDiedTitle())) {
        Advance(3.5);
        st = State({"survivor", "views"});
      }
      if (HasView(st, "EndView") || HasView(st, "EndingView")) {
        out.survived = true;
        out.day = st["survivor"]["day"];
        return out;
      }
      if (!HasView(st, "GameView") || HasView(st, "MenuView")) {
        Advance(7.0);
        out.day = pre["day"].get<int>();
        out.cause = StatedCause(deathsBefore, DeathCause(pre));
        return out;
      }
      if (watch_) {
        watch_->AfterDayEnd();
        Forget();
      }
    }
    out.day = State({"survivor"})["survivor"]["day"];
    out.cause = "stalled";
    return out;
  }

  // What the day shows: its first event and its cards.
  void NoteDay(const Read& st) {
    // A day the bot comes back to (a day end still running) shows the same board: count it once.
    int day = st["survivor"].value("day", 0);
    if (!notedDays_.insert(day).second) return;
    const json& board = st["board"];
    int first = board.value("firstEventId", 0);
    if (first != 0) met_.insert(first);
    for (auto& c : board["cards"]) {
      int id = c.value("eventId", 0);
      met_.insert(id);
      ++onBoard_[id];
    }
  }

  void Tally(Outcome& out) const {
    out.distinctEvents = static_cast<int>(met_.size());
    for (auto& [id, n] : onBoard_)
      if (n > out.mostBoardCount) {
        out.mostBoardCount = n;
        out.mostBoardId = id;
      }
  }

  static std::string DeathCause(const json& s) {
    if (s["sick"].get<double>() >= 4) return "sickness";
    if (s["injured"].get<double>() >= 4) return "injury";
    int food = s["backpack"]["foodCount"], water = s["backpack"]["waterCount"];
    bool wound = s["hasWounded"];
    if (wound) {
      food = std::max(0, food - 1);
      water = std::max(0, water - 1);
    }
    int hungry = s["hungry"].get<int>() + ((s["ifAutoEat"].get<bool>() && food >= 1) ? 1 : 0) - 1;
    if (hungry <= -3) return "hunger";
    int thirsty = s["thirsty"].get<int>() + ((s["ifAutoDrink"].get<bool>() && water >= 1) ? 1 : 0) - 1;
    if (thirsty <= -3) return "thirst";
    return "unknown";
  }

  void PlayDay() {
    NoteDay(State());
    if (careful_) {
      PlayPanel();
      for (int round = 0; round < 4; ++round) {
        LookAfter();
        WorkShelter();
        Read st = State({"survivor", "board"});
        bool entered = false;
        const json& cards = st["board"]["cards"];
        for (size_t i = 0; i < cards.size(); ++i) {
          if (cards[i].value("isDone", false)) continue;
          if (!entered_.insert({st["survivor"]["day"].get<int>(), static_cast<int>(i)}).second) continue;
          Call({{"component", "EventController"}, {"index", static_cast<int>(i)}}, "EnterEvent");
          PlayPanel();
          entered = true;
          if (!HasView(State({"views"}), "GameView")) return;
        }
        if (!entered) break;
      }
      LookAfter();
      return;
    }
    // Random: tap anything of the game view, a bounded number of times.
    for (int step = 0; step < 30; ++step) {
      auto controls = Controls();
      std::vector<std::string> game;
      for (auto& [p, l] : controls)
        if (p.rfind("Canvas/GameView", 0) == 0 && p.find("DayEnd") == std::string::npos) game.push_back(p);
      if (game.empty()) break;
      Tap(game[static_cast<size_t>(rng_.Between(0, static_cast<int64_t>(game.size())))]);
      Advance(0.05);
      Read st = State({"transition"});
      if (st["transition"].value("blocking", false)) Advance(2.2);
      if (!HasView(State({"views"}), "GameView")) return;
    }
    ClosePanel();
  }

 private:
  Driver& d_;
  plat::Rng& rng_;
  bool careful_;
  bool trace_;
  Watch* watch_;
  std::set<std::pair<int, int>> entered_;
  std::set<int> met_;
  std::set<int> notedDays_;
  std::map<int, int> onBoard_;
  std::map<std::string, std::shared_ptr<const json>> read_;  // the sections read since the last step
};

std::string Svg(const std::map<int, std::vector<Outcome>>& byPlayer, int maxDay) {
  const int W = 720, H = 420, L = 50, B = 40, T = 20, R = 130;
  std::string s =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(W) + "\" height=\"" + std::to_string(H) +
      "\" font-family=\"sans-serif\" font-size=\"12\">\n<rect width=\"100%\" height=\"100%\" fill=\"#f4efe2\"/>\n";
  auto x = [&](double d) { return L + (W - L - R) * d / maxDay; };
  auto y = [&](double p) { return H - B - (H - B - T) * p; };
  s += "<line x1=\"" + std::to_string(L) + "\" y1=\"" + std::to_string(y(0)) + "\" x2=\"" + std::to_string(x(maxDay)) +
       "\" y2=\"" + std::to_string(y(0)) + "\" stroke=\"#2b2622\"/>\n";
  s += "<line x1=\"" + std::to_string(L) + "\" y1=\"" + std::to_string(y(0)) + "\" x2=\"" + std::to_string(L) +
       "\" y2=\"" + std::to_string(y(1)) + "\" stroke=\"#2b2622\"/>\n";
  for (int d = 0; d <= maxDay; d += 10)
    s += "<text x=\"" + std::to_string(x(d) - 6) + "\" y=\"" + std::to_string(H - B + 16) + "\">" + std::to_string(d) +
         "</text>\n";
  for (int p = 0; p <= 100; p += 25)
    s += "<text x=\"10\" y=\"" + std::to_string(y(p / 100.0) + 4) + "\">" + std::to_string(p) + "%</text>\n";
  const char* colours[] = {"#8c3b2a", "#6b6b47", "#2b5d7a", "#b07d2b", "#5a3a6b", "#2b2622"};
  int k = 0;
  for (auto& [player, games] : byPlayer) {
    std::string pts;
    for (int d = 1; d <= maxDay; ++d) {
      int alive = 0;
      for (auto& g : games)
        if (g.survived || g.day >= d) ++alive;
      pts += std::to_string(x(d)) + "," + std::to_string(y(games.empty() ? 0 : double(alive) / games.size())) + " ";
    }
    const char* c = colours[k % 6];
    s += "<polyline fill=\"none\" stroke=\"" + std::string(c) + "\" stroke-width=\"2\" points=\"" + pts + "\"/>\n";
    s += "<text x=\"" + std::to_string(W - R + 10) + "\" y=\"" + std::to_string(T + 16 * (k + 1)) + "\" fill=\"" + c +
         "\">survivor " + std::to_string(player) + "</text>\n";
    ++k;
  }
  return s + "</svg>\n";
}

}  // namespace

namespace {

bool TransitionBlocks(plat::Scene& scene) {
  auto* tb = scene.FindWithTag("TransitionBackground");
  auto* g = tb ? tb->GetComponent<plat::CanvasGroup>() : nullptr;
  return g && g->blocksRaycasts;
}

// The saved keys of the survivor that entering an event may change: those its entry row's
// change codes name.
std::set<std::string> TouchedByEntry(int eventId) {
  std::set<std::string> out;
  auto& events = LoadEventData::getInstance().dbDictionary;
  auto& choices = LoadChoiceData::getInstance().dbDictionary;
  auto ev = events.find(eventId);
  if (ev == events.end()) return out;
  auto row = choices.find(ev->second.openEvent);
  if (row == choices.end() || row->second.displayOnly != 0) return out;
  for (const std::string& piece : Split(row->second.dataChangeType, '|')) {
    int code = 0;
    if (!ParseInt(piece, code)) continue;
    if (code >= 3 && code <= 12)
      out.insert(PlayerAttribute::BackpackKey(code));
    else if (code >= 103 && code <= 107)
      out.insert(PlayerAttribute::BackpackKey(code - 100));
    else if (code == 1)
      out.insert("day");
    else if (code == 2)
      out.insert("time");
    else if (code == 1000)
      out.insert("isDie");
    else if (code == 1001)
      out.insert("injured");
    else if (code == 1002)
      out.insert("sick");
    else if (code == 1003)
      out.insert("hasWounded");
    else if (code == 1004)
      out.insert("hungry");
    else if (code == 1005)
      out.insert("thirsty");
    else if (code == 2001 || code == 2003)
      out.insert("buffs");
    else if (code == 9001)
      out.insert("goodAndEvil");
  }
  return out;
}

// Key by key; the three lists the save writes reversed come back reversed from a reload.
void CompareSave(const std::string& what, const json& want, const json& got, const std::set<std::string>& skip,
                 bool reloaded, std::vector<std::string>& out) {
  for (auto it = want.begin(); it != want.end(); ++it) {
    if (skip.count(it.key())) continue;
    json g = got.value(it.key(), json());
    bool reversedList = it.key() == "endEventIds" || it.key() == "openEvents" || it.key() == "openPostEvent";
    if (reloaded && reversedList && g.is_array()) std::reverse(g.begin(), g.end());
    if (g != it.value()) out.push_back(what + ": " + it.key() + " saved " + it.value().dump() + ", now " + g.dump());
  }
}

}  // namespace

bool RefusedBetween(const json& toastBefore, const json& toastAfter) {
  return toastAfter.value("refusals", 0) > toastBefore.value("refusals", 0);
}

std::vector<std::string> StepInvariantBreaks(plat::Scene& scene, Driver& driver) {
  std::vector<std::string> out;
  for (const std::string& line : plat::TakeLogLines())
    if (line.rfind("internal error", 0) == 0) out.push_back("log: " + line);

  const auto& backpack = PlayerAttribute::getInstance().backpack;
  bool keysOk = backpack.size() == 10;
  for (int code = 3; code <= 12 && keysOk; ++code) keysOk = backpack.contains(PlayerAttribute::BackpackKey(code));
  if (!keysOk) {
    std::string keys;
    for (const auto& [k, v] : backpack) keys += " " + k;
    out.push_back("the backpack holds other keys than the ten:" + keys);
  }
  for (const char* key : {"foodCount", "waterCount"}) {
    auto it = backpack.find(key);
    if (it != backpack.end() && it->second < 0) out.push_back(std::string(key) + " is " + std::to_string(it->second));
  }

  int shown = 0;
  for (const char* path : {"Canvas/GameView/ChoicePanel", "Canvas/GameView/FinishPanel"})
    if (auto* o = scene.Find(path); o && o->localScale().x > 0) ++shown;
  if (shown > 1) out.push_back("the choice panel and the finish panel are both shown");

  if (scene.tweens().activeCount() == 0 && !TransitionBlocks(scene)) {
    json screen = driver.Handle({{"cmd", "screen"}});
    if (screen["controls"].empty()) out.push_back("stalled: nothing can be tapped and nothing is running");
  }
  return out;
}

std::vector<std::string> SaveRoundTripBreaks(plat::Scene& scene) {
  std::vector<std::string> out;
  auto* canvas = scene.FindWithTag("Canvas");
  auto* sr = canvas ? canvas->GetComponent<SaveAndReload>() : nullptr;
  auto text = plat::Prefs::Get().Get("data");
  if (!sr || !text) return {"no saved game after the day end"};
  SaveAndReload::Data saved;
  std::string why;
  if (!SaveAndReload::FromText(*text, saved, why)) return {"the day end's save cannot be read: " + why};
  const int day = PlayerAttribute::getInstance().day;
  if (saved.day != day)
    return {"the day end saved day " + std::to_string(saved.day) + " on day " + std::to_string(day)};
  std::set<std::string> skip = TouchedByEntry(saved.firstEventId);
  json want = json::parse(SaveAndReload::ToText(saved));
  CompareSave("the save differs from the play state", want, json::parse(SaveAndReload::ToText(sr->Collect())), skip,
              false, out);
  if (!sr->ReloadData()) {
    out.push_back("the day end's save was refused on reload");
    return out;
  }
  CompareSave("reloading the save gave another state", want, json::parse(SaveAndReload::ToText(sr->Collect())), skip,
              true, out);
  return out;
}

static const char* const kSimUsage =
    "usage: holdout sim --games N [--mode 1|2] [--player P|all] [--strategy random|careful] [--seed S]\n"
    "                   [--plot FILE.svg] [--trace] [--check-invariants] [--assets DIR] [--data DIR]\n";

int RunSim(const std::vector<std::string>& args) {
  int games = 100, mode = 1, maxDays = 80;
  std::vector<int> players{6};
  std::string strategy = "careful", plot;
  bool trace = false, checkInvariants = false;
  uint64_t seed = 1;
  std::vector<std::string> rest;
  auto usage = [](const std::string& why) {
    std::cerr << "holdout sim: " << why << "\n" << kSimUsage;
    return 2;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool numeric = a == "--games" || a == "--mode" || a == "--player" || a == "--seed";
    if ((numeric || a == "--strategy" || a == "--plot") && i + 1 >= args.size()) return usage(a + " needs a value");
    uint64_t n = 0;
    if (a == "--games") {
      if (!ParseNumber(args[++i], 1, 1000000, n)) return usage("--games wants a whole number from 1 to 1000000");
      games = static_cast<int>(n);
    } else if (a == "--mode") {
      if (!ParseNumber(args[++i], 1, 2, n)) return usage("--mode wants a story: 1 or 2");
      mode = static_cast<int>(n);
    } else if (a == "--player") {
      const std::string& p = args[++i];
      if (p == "all")
        players = {1, 2, 3, 4, 5, 6};
      else if (ParseNumber(p, 1, 6, n))
        players = {static_cast<int>(n)};
      else
        return usage("--player wants a survivor from 1 to 6, or all");
    } else if (a == "--seed") {
      if (!ParseNumber(args[++i], 0, UINT64_MAX, seed))
        return usage("--seed wants a whole number from 0 to 18446744073709551615");
    } else if (a == "--strategy")
      strategy = args[++i];
    else if (a == "--plot")
      plot = args[++i];
    else if (a == "--trace")
      trace = true;
    else if (a == "--check-invariants")
      checkInvariants = true;
    else
      rest.push_back(a);
  }
  if (strategy != "random" && strategy != "careful") return usage("--strategy is random or careful");
  GameOptions opts;
  std::string err;
  if (!ParseOptions(rest, opts, err)) return usage(err);
  opts.headless = true;
  opts.driver = true;
  opts.seed = seed;
  Game game;
  if (int status = 0; !game.BootOrReport(opts, status)) return status;
  Driver driver(game.scene());
  plat::Rng rng(seed);
  std::unique_ptr<Watch> watch;
  if (checkInvariants) watch = std::make_unique<Watch>(game.scene(), driver, seed);
  int index = 0;
  std::map<int, std::vector<Outcome>> byPlayer;
  int maxDay = 60;
  for (int player : players) {
    for (int g = 0; g < games; ++g) {
      if (watch) watch->BeginGame(index++, mode, player);
      Bot bot(driver, rng, strategy == "careful", trace, watch.get());
      Outcome o = bot.PlayGame(mode, player, maxDays);
      maxDay = std::max(maxDay, o.day);
      byPlayer[player].push_back(o);
      // Back to the menu for the next game, as after an end screen.
      bot.Do(
          {{"cmd", "call"}, {"target", {{"component", "EndController"}}}, {"method", "Exit"}, {"args", json::array()}});
      bot.Advance(0.1);
      if (!watch) plat::TakeLogLines();
    }
  }
  std::cout << "strategy " << strategy << ", mode " << mode << ", " << games << " games per survivor, seed " << seed
            << "\n";
  std::cout << "survivor  survived  rate    causes of death\n";
  for (auto& [player, list] : byPlayer) {
    int won = 0;
    std::map<std::string, int> causes;
    for (auto& o : list) {
      if (o.survived)
        ++won;
      else
        ++causes[o.cause];
    }
    std::printf("%8d  %8d  %5.1f%%  ", player, won, list.empty() ? 0.0 : 100.0 * won / list.size());
    for (auto& [c, n] : causes) std::cout << c << " " << n << "  ";
    std::cout << "\n";
  }
  // Variety: the distinct events a game meets (all games, and those that lasted to the end), and the board
  // event that came back most often in one game.
  // How often one card came back: the mean over games of each game's most repeated card, and the games in
  // which one card sat on more than six boards.
  std::cout << "survivor  events  events (survived)  repeats (mean)  games over 6  most repeated board event in one "
               "game\n";
  for (auto& [player, list] : byPlayer) {
    double all = 0, won = 0, repeats = 0;
    int wonGames = 0, over = 0;
    const Outcome* most = nullptr;
    for (auto& o : list) {
      all += o.distinctEvents;
      repeats += o.mostBoardCount;
      if (o.mostBoardCount > 6) ++over;
      if (o.survived) {
        won += o.distinctEvents;
        ++wonGames;
      }
      if (!most || o.mostBoardCount > most->mostBoardCount) most = &o;
    }
    std::printf("%8d  %6.1f  ", player, list.empty() ? 0.0 : all / list.size());
    if (wonGames > 0)
      std::printf("%17.1f  ", won / wonGames);
    else
      std::printf("%17s  ", "-");
    std::printf("%14.1f  %12d  ", list.empty() ? 0.0 : repeats / list.size(), over);
    if (most && most->mostBoardId != 0) {
      auto& events = LoadEventData::getInstance().dbDictionary;
      auto ev = events.find(most->mostBoardId);
      std::printf("%d %s x%d", most->mostBoardId, ev == events.end() ? "?" : ev->second.name.c_str(),
                  most->mostBoardCount);
    }
    std::cout << "\n";
  }
  std::cout << "day of death (all survivors):\n";
  std::map<int, int> hist;
  for (auto& [player, list] : byPlayer)
    for (auto& o : list)
      if (!o.survived) ++hist[(o.day - 1) / 5];
  for (auto& [bucket, n] : hist) {
    std::printf("  days %2d-%2d %5d ", bucket * 5 + 1, bucket * 5 + 5, n);
    std::cout << std::string(std::min(60, n * 60 / std::max(1, games * static_cast<int>(players.size()))), '#') << "\n";
  }
  if (!plot.empty()) {
    std::ofstream f(plot);
    f << Svg(byPlayer, std::min(maxDay, 60));
    std::cout << "survival curve written to " << plot << "\n";
  }
  if (watch) {
    watch->Summary();
    if (watch->breaks() > 0) return 1;
  }
  return 0;
}
