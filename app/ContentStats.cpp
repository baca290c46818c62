// The designers' overview of the tables, printed by `holdout check --stats`.
#include "ContentStats.h"

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/Cells.h"
#include "data/LoadChoiceData.h"
#include "data/LoadEventData.h"
#include "data/LoadRecordData.h"
#include "data/TableCheck.h"
#include "platform/Resources.h"

namespace {

// A table as the game finds it: inside the folder, links followed only within it.
std::optional<std::string> Read(const std::filesystem::path& dataDir, const std::string& name) {
  // The reason is dropped: a table that is not found and one that cannot be read both come back as
  // nullopt.
  std::string why;
  auto file = plat::FindInFolder(dataDir, name, {".csv", ".txt", ".json"}, why);
  return file ? plat::ReadFile(*file) : std::nullopt;
}

// Both days are inclusive.
struct Phase {
  const char* name;
  int first, last;
};

// Two inclusive ranges meet when neither starts after the other ends. Days 10 to 15 against 13 to
// 54: 10 <= 54 and 15 >= 13, so they overlap. A range that does not parse overlaps nothing.
bool Overlaps(const std::string& range, int a, int b) {
  int f, l;
  if (!ParseDayRange(range, f, l)) return false;
  return f <= b && l >= a;
}

// The one-day form of Overlaps, with the same treatment of a range that does not parse.
bool InRange(const std::string& range, int day) {
  int f, l;
  return ParseDayRange(range, f, l) && f <= day && day <= l;
}

// Expects ascending days, as the day loop pushes them. For 1, 2, 5 the first pass stretches j to
// the 2 and writes "1-2", and the next writes "5", giving "1-2, 5".
std::string Join(const std::vector<int>& v) {
  std::string s;
  // Runs of days read better as ranges: 3-7, 12.
  for (size_t i = 0; i < v.size();) {
    size_t j = i;
    while (j + 1 < v.size() && v[j + 1] == v[j] + 1) ++j;
    if (!s.empty()) s += ", ";
    s += std::to_string(v[i]);
    if (j > i) s += "-" + std::to_string(v[j]);
    i = j + 1;
  }
  return s;
}

}  // namespace

// A success day of 60 gives draws on days 2 to 59 for stories 1 and 2.
JournalDraws JournalDrawsFor(int successDay) { return {2, successDay - 1, {1, 2}}; }

// Works through the tables in separate passes (phases and days, mechanics, choice rows, journal
// lines), each adding its findings to gaps. Nothing is checked for validity here; cells that do
// not parse are simply not counted.
int PrintContentStats(std::ostream& out, const std::filesystem::path& dataDir, int successDay) {
  LoadEventData events;
  LoadChoiceData choices;
  LoadRecordData records;
  events.LoadDb(Read(dataDir, "event"));
  choices.LoadDb(Read(dataDir, "choice"));
  records.LoadDb(Read(dataDir, "record"));
  int gaps = 0;
  const Phase phases[] = {{"eve 1-12", 1, 12}, {"occupation 13-54", 13, 54}, {"after 55", 55, successDay}};

  out << "== content (successDay " << successDay << ")\n";
  out << "events " << events.dbDictionary.size() << ", choices " << choices.dbDictionary.size() << ", journal lines "
      << records.dbDictionary.size() << "\n";
  for (int mode : {1, 2}) {
    out << "mode " << mode << ":\n";
    for (const auto& ph : phases) {
      int board = 0, first = 0, follow = 0, lines = 0;
      for (auto& [id, e] : events.dbDictionary) {
        // An event whose days span two phases is counted in both, so the phase figures can add up
        // to more than the number of events.
        if (!ModeListHas(e.mode, mode) || !Overlaps(e.happenDaySlot, ph.first, ph.last)) continue;
        if (e.type == 1)
          ++board;
        else if (e.type == 2)
          ++first;
        else
          ++follow;
      }
      for (auto& [id, r] : records.dbDictionary)
        if (ModeListHas(r.mode, mode) && Overlaps(r.happenDaySlot, ph.first, ph.last)) ++lines;
      out << "  " << ph.name << ": board " << board << ", first " << first << ", follow-up " << follow << ", journal "
          << lines << "\n";
    }
    // Days short of what every day needs: three board events and one first event that
    // need no choice to open them.
    std::vector<int> shortBoard, shortFirst, noLine;
    for (int day = 1; day <= successDay; ++day) {
      int board = 0, first = 0, lines = 0;
      for (auto& [id, e] : events.dbDictionary) {
        if (!ModeListHas(e.mode, mode) || !InRange(e.happenDaySlot, day)) continue;
        // The two tests differ: a board event is left out only when hasCondition is exactly 1, a
        // first event for anything but 0. The mechanics tally below draws the same line.
        if (e.type == 1 && e.hasCondition != 1) ++board;
        if (e.type == 2 && e.hasCondition == 0) ++first;
      }
      for (auto& [id, r] : records.dbDictionary)
        if (ModeListHas(r.mode, mode) && InRange(r.happenDaySlot, day)) ++lines;
      if (board < 3) shortBoard.push_back(day);
      if (first < 1) shortFirst.push_back(day);
      if (lines < 1) noLine.push_back(day);
    }
    if (!shortBoard.empty()) out << "  days with fewer than 3 board events: " << Join(shortBoard) << "\n";
    if (!shortFirst.empty()) out << "  days with no first event: " << Join(shortFirst) << "\n";
    if (!noLine.empty()) out << "  days with no journal line: " << Join(noLine) << "\n";
    // Days without a journal line are printed but not added to the gaps.
    gaps += static_cast<int>(shortBoard.size() + shortFirst.size());
  }

  // Mechanics: every one should be used somewhere.
  std::map<std::string, int> used;
  const int codes[] = {1,   2,   3,   4,   5,    6,    7,    8,    9,    10,   11,   12,   103,
                       104, 105, 106, 107, 1000, 1001, 1002, 1003, 1004, 1005, 2001, 2003, 9001};
  // Each mechanic starts with an entry at zero, because the unused list is built from the entries
  // still at zero. These 26 codes and the 20 names below make a total of 46.
  for (int c : codes) used["value code " + std::to_string(c)] = 0;
  for (const char* m : {"button condition 1 (gun)",
                        "button condition 2 (buff 2003)",
                        "displayOnly",
                        "transition",
                        "soundEffect",
                        "overEvent",
                        "mutexEvent",
                        "repeatable first event",
                        "once-only first event",
                        "hasCondition on a board event",
                        "hasCondition on a first event",
                        "properties 1",
                        "properties 2",
                        "opening a board event",
                        "opening a first event",
                        "scheduling with a delay",
                        "ending an event",
                        "panel type 0",
                        "panel type 1",
                        "panel type 2"})
    used[m] = 0;
  for (auto& [id, e] : events.dbDictionary) {
    // A cell shorter than two UTF-16 units, such as "0", counts as not set.
    if (e.type == 1 && Utf16Length(e.mutexEvent) >= 2) ++used["mutexEvent"];
    if (e.type == 2) ++used[e.repeatable ? "repeatable first event" : "once-only first event"];
    if (e.type == 1 && e.hasCondition == 1) ++used["hasCondition on a board event"];
    if (e.type == 2 && e.hasCondition != 0) ++used["hasCondition on a first event"];
    if (e.type == 2 && e.properties == 1) ++used["properties 1"];
    if (e.type == 2 && e.properties == 2) ++used["properties 2"];
  }
  for (auto& [id, c] : choices.dbDictionary) {
    auto types = Split(c.dataChangeType, '|');
    // A leading "0" skips the whole cell. Otherwise "3|3|12" adds two to code 3 and one to code
    // 12.
    if (!types.empty() && types[0] != "0")
      for (auto& t : types) {
        int v;
        // The count() test keeps unlisted codes out; indexing with one would create a new entry
        // and raise the total.
        if (ParseInt(t, v) && used.count("value code " + std::to_string(v))) ++used["value code " + std::to_string(v)];
      }
    for (auto& s : Split(c.specialCondition, '|')) {
      if (s == "1") ++used["button condition 1 (gun)"];
      if (s == "2") ++used["button condition 2 (buff 2003)"];
    }
    if (c.displayOnly) ++used["displayOnly"];
    if (c.transition == 1) ++used["transition"];
    if (Utf16Length(c.soundEffect) >= 2) ++used["soundEffect"];
    if (c.overEvent) ++used["overEvent"];
    if (c.endEvent) ++used["ending an event"];
    auto ti = Split(c.turnInterface, '|');
    int pt;
    // Only the first piece of the cell decides the panel type.
    if (!ti.empty() && ParseInt(ti[0], pt) && pt >= 0 && pt <= 2) ++used["panel type " + std::to_string(pt)];
    int oe, delay;
    // The cell is tried as an event id with a delay first. A board event counts as opened whatever
    // the delay, a first event only with delay 0, and what remains counts as scheduling. An id
    // missing from the event table counts for nothing.
    if (ParseIntPair(c.openEvent, oe, delay) && oe != 0) {
      auto it = events.dbDictionary.find(oe);
      if (it != events.dbDictionary.end()) {
        if (it->second.type == 1)
          ++used["opening a board event"];
        else if (it->second.type == 2 && delay == 0)
          ++used["opening a first event"];
        else
          ++used["scheduling with a delay"];
      }
    } else {
      // Otherwise the cell may be a list split by '~'. Only its first id is looked at, and it
      // counts only when it names a board event.
      auto pieces = Split(c.openEvent, '~');
      if (!pieces.empty() && ParseInt(pieces[0], oe) && oe != 0) {
        auto it = events.dbDictionary.find(oe);
        if (it != events.dbDictionary.end() && it->second.type == 1) ++used["opening a board event"];
      }
    }
  }
  std::vector<std::string> unused;
  // The map is ordered by text, so "value code 10" is listed before "value code 2".
  for (auto& [k, n] : used)
    if (n == 0) unused.push_back(k);
  out << "mechanics used: " << (used.size() - unused.size()) << " of " << used.size() << "\n";
  for (auto& k : unused) out << "  never used: " << k << "\n";
  gaps += static_cast<int>(unused.size());

  // Choice rows reached from an event, through the buttons.
  std::set<int> reached;
  std::deque<int> todo;
  // The walk starts from the choice row that each event opens, whatever the event's mode or days.
  for (auto& [id, e] : events.dbDictionary) todo.push_back(e.openEvent);
  while (!todo.empty()) {
    int id = todo.front();
    todo.pop_front();
    // Marking an id before following it ends loops: if row 5 turns to 6 and 6 back to 5, the
    // second 5 is dropped here.
    if (!reached.insert(id).second) continue;
    auto it = choices.dbDictionary.find(id);
    // An id without a row stays in reached but leads nowhere; this does no harm, as the set is
    // only tested against rows that exist.
    if (it == choices.dbDictionary.end()) continue;
    // Both the ordinary and the special turn cells are followed, so a row reached only through the
    // special one still counts. Zero and pieces that are not numbers are passed over.
    for (const std::string* cell : {&it->second.turnEvent, &it->second.specialTurnEvent})
      for (auto& p : Split(*cell, '|')) {
        int v;
        if (ParseInt(p, v) && v != 0) todo.push_back(v);
      }
  }
  std::vector<int> unreached;
  for (auto& [id, c] : choices.dbDictionary)
    if (!reached.count(id)) unreached.push_back(id);
  if (!unreached.empty()) {
    out << "choice rows never reached from an event: " << unreached.size() << " (";
    // At most 40 ids are printed, while the count before them and the gaps take in the full list.
    for (size_t i = 0; i < unreached.size() && i < 40; ++i) out << (i ? " " : "") << unreached[i];
    out << (unreached.size() > 40 ? " ...)\n" : ")\n");
  }
  gaps += static_cast<int>(unreached.size());

  auto unreachable = CheckJournalReach(dataDir, JournalDrawsFor(successDay));
  if (!unreachable.empty()) {
    out << "journal lines no draw reaches: " << unreachable.size() << " (lines";
    for (auto& m : unreachable) out << " " << m.line;
    out << ")\n";
  }
  gaps += static_cast<int>(unreachable.size());
  out << "gaps: " << gaps << "\n";
  return gaps;
}
