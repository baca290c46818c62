// The table checker: layout, cell and cross-table rules of the four game tables.
//
// It reads each file exactly as LoadDb does (same splitter, same data lines, same
// cells) so that every message is about what the game would load. Where a rule
// names list entries that play never reads (buttons of a panel that shows none,
// replacement targets of a button without a condition), an empty cell or a 0
// placeholder is accepted there; every entry that play reads must be well formed
// and name an existing row.
#include "data/TableCheck.h"

#include <algorithm>
#include <set>
#include <span>
#include <unordered_map>

#include "data/Cells.h"
#include "data/CsvReadWrite.h"
#include "data/LoadChoiceData.h"
#include "data/LoadEventData.h"
#include "data/LoadPlayerData.h"
#include "data/LoadRecordData.h"
#include "data/ValueCodes.h"
#include "platform/Resources.h"

namespace fs = std::filesystem;

namespace {

// Checks the table files and collects positioned messages. CheckTables reads four files into
// Sheets, runs CheckLayout on each one present, then the per-table and cross-table rules, and
// sorts the result. CheckLayout has to come first: it fills headerOf, dataLines and lineOfId, and
// without them Get finds no cell and no reference resolves. A Checker gathers the messages of one
// run. CheckJournalReach stands apart: it reads the journal table again and works out which of its
// lines the given days and stories can draw.
constexpr size_t kNoCell = static_cast<size_t>(-1);

// One table file as the loader sees it.
struct Sheet {
  std::string file;
  int order = 0;  // position among the four tables, for sorting
  // Set only after the text was read and split. While it is false, lines is empty, so the layout
  // and row rules must not run on this sheet.
  bool present = false;
  std::string unreadable;  // why a file that is there cannot be read
  std::vector<std::vector<std::string>> lines;
  std::unordered_map<std::string, size_t> headerOf;  // field -> header cell (the later of repeats)
  std::set<std::string> intFields;
  // Indexes into lines, empty lines included, because the loader makes rows of those too. Rules
  // that walk this list therefore skip empty lines themselves.
  std::vector<size_t> dataLines;
  size_t rows = 0;                           // data lines that are not empty
  std::unordered_map<int, size_t> lineOfId;  // id -> line index of its first row
};

// A cell as the loader reads it: absent when the header has no such column or the
// line ends before it (or at it: the last cell is never read).
struct Cell {
  // Refers into the sheet's lines or to Get's static empty string, so a Cell must not outlive its
  // Sheet or a change to that sheet's lines.
  const std::string& text;
  size_t index;  // kNoCell when absent
};

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// Picks the singular for exactly 1: "1 entry", but "0 entries" and "2 entries".
std::string Count(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Byte offsets of the "|" (or "~") pieces of a cell, parallel to Split().
std::vector<size_t> PieceOffsets(const std::string& text, char sep) {
  // The first piece starts at 0 even when the text has no separator, which keeps the count equal
  // to that of Split. For "5||7" the offsets are 0, 2 and 3.
  std::vector<size_t> offsets{0};
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == sep) offsets.push_back(i + 1);
  return offsets;
}

// Drops a single carriage return at the end, which a CR LF file leaves on the last cell of its
// lines.
std::string WithoutCr(const std::string& s) { return !s.empty() && s.back() == '\r' ? s.substr(0, s.size() - 1) : s; }

// Collects messages in out and the table number of each in order_. The two run in parallel, so
// each report pushes to both. Sort rearranges out alone, so nothing may be reported or sorted
// after it.
class Checker {
 public:
  std::vector<CheckMessage> out;

  void Report(const Sheet& sh, size_t line, size_t cell, size_t byteInCell, const std::string& text,
              bool warning = false) {
    // Column 1 stands when the cell is absent or lies beyond the line, so a message about a
    // missing cell points at the line's start.
    int column = 1;
    if (cell != kNoCell && line < sh.lines.size() && cell < sh.lines[line].size()) {
      const auto& cells = sh.lines[line];
      size_t chars = 0;
      // The extra 1 is the comma after each earlier cell. Columns count characters, not bytes: in
      // the line "12,食物", byte 3 of cell 1 gives 2 + 1 + 1 = 4 characters before it, hence column
      // 5.
      for (size_t k = 0; k < cell; ++k) chars += Utf8Chars(cells[k], cells[k].size()) + 1;
      chars += Utf8Chars(cells[cell], byteInCell);
      column = static_cast<int>(chars) + 1;
    }
    out.push_back({sh.file, static_cast<int>(line) + 1, column, text, warning});
    order_.push_back(sh.order);
  }
  void Report(const Sheet& sh, size_t line, const Cell& c, size_t byteInCell, const std::string& text,
              bool warning = false) {
    Report(sh, line, c.index, byteInCell, text, warning);
  }
  void ReportFile(const Sheet& sh, const std::string& text, bool warning) {
    out.push_back({sh.file, 0, 0, text, warning});
    order_.push_back(sh.order);
  }

  void Sort() {
    // Sorts indexes instead of the messages, because the comparison needs order_ and out at the
    // same original position.
    std::vector<size_t> idx(out.size());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
    // Orders by table, then line, then column. The stable sort leaves messages at one position in
    // the order in which the rules reported them.
    std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
      if (order_[a] != order_[b]) return order_[a] < order_[b];
      if (out[a].line != out[b].line) return out[a].line < out[b].line;
      return out[a].column < out[b].column;
    });
    std::vector<CheckMessage> sorted;
    sorted.reserve(out.size());
    for (size_t i : idx) sorted.push_back(std::move(out[i]));
    out = std::move(sorted);
  }

 private:
  std::vector<int> order_;
};

Cell Get(const Sheet& sh, size_t line, const std::string& field) {
  // Static because the returned Cell keeps a reference to it.
  static const std::string kEmpty;
  auto h = sh.headerOf.find(field);
  const auto& cells = sh.lines[line];
  // Adding 1 shuts out the last cell of the line. With id in column 0, the line "7" has one cell
  // and its id is absent, while "7," has two cells and its id is read.
  if (h == sh.headerOf.end() || h->second + 1 >= cells.size()) return {kEmpty, kNoCell};
  return {cells[h->second], h->second};
}

// The integer the loader stores: false (nothing reported here) when the cell is not an integer.
bool GetInt(const Sheet& sh, size_t line, const std::string& field, int& value) {
  Cell c = Get(sh, line, field);
  // An absent cell succeeds with 0, the default of the row's integer fields, so callers can't tell
  // it from a written 0 without calling Get.
  value = 0;
  return c.index == kNoCell || ParseInt(c.text, value);
}

// Finds and reads a file the way the game's resource loader finds "Data/<name>".
Sheet ReadSheet(const fs::path& dataDir, const std::string& name, int order) {
  Sheet sh;
  sh.order = order;
  // A provisional name, so that a message about a table that was not found still names a file. The
  // path really found replaces it below.
  sh.file = (dataDir / (name + ".csv")).string();
  std::string why;
  auto p = plat::FindInFolder(dataDir, name, {".csv", ".txt", ".json"}, why);
  if (!p) {
    // The reason stays empty when there is simply no such file; CheckTables uses that to tell
    // "missing" from "cannot be read".
    sh.unreadable = why;
    return sh;
  }
  sh.file = p->string();
  if (auto text = plat::ReadFile(*p, &why)) {
    sh.present = true;
    sh.lines = std::move(*lib::CsvReadWrite::LoadTextFile(text));
  } else {
    sh.unreadable = why;
  }
  return sh;
}

// Layout rules every table shares: header, final line feed, cell counts, integer cells, ids.
template <class R> void CheckLayout(Checker& ck, Sheet& sh, std::span<const TableColumn<R>> columns) {
  // The known header names, used below to judge both the raw and the trimmed header text.
  std::set<std::string> fields;
  for (const auto& c : columns) {
    fields.insert(c.name);
    if (c.intField) sh.intFields.insert(c.name);
  }
  // Read without a test, so this function is only for a sheet whose present flag is set.
  const auto& header = sh.lines[0];
  for (size_t j = 0; j < header.size(); ++j) {
    const bool last = j + 1 == header.size();
    const std::string& raw = header[j];
    // Messages judge the last cell without the carriage return of a CR LF line end;
    // the loader matches the raw text.
    const std::string name = last ? WithoutCr(raw) : raw;
    // The raw text is matched here, so a last header "id\r" gets no entry in headerOf and the
    // column counts as absent, just as it does for the loader.
    if (fields.count(raw)) {
      if (sh.headerOf.count(raw))
        ck.Report(sh, 0, j, 0, "column " + raw + " appears twice; the later one is read", true);
      // Overwrites the earlier index, so that a repeated column is read from its later place.
      sh.headerOf[raw] = j;
    }
    // With the header "id,name", name is cell 1 of 2. A data line of the same length ends at that
    // cell, so its text would be skipped; "id,name," avoids this.
    if (fields.count(name)) {
      if (last)
        ck.Report(sh, 0, j, 0,
                  "column " + name +
                      " is the last header cell, and the last cell of a line is never read; "
                      "end the header with ','",
                  true);
    } else if (j == 0 && name.rfind("\xEF\xBB\xBF", 0) == 0) {
      ck.Report(sh, 0, j, 0,
                "the file starts with a byte-order mark, so its first header is not " + name.substr(3) +
                    "; save it as UTF-8 without BOM");
    } else if (!(last && name.empty())) {
      // An empty last header is exempt, since it is just what the recommended trailing comma
      // produces.
      ck.Report(sh, 0, j, 0, "header " + Quote(name) + " names no field; the column is ignored", true);
    }
  }
  if (!sh.headerOf.count("id")) ck.Report(sh, 0, 0, 0, "no id column: every row would load with id 0");
  // Only columns marked as played are demanded. The id column is left out here because the check
  // above has already reported it.
  for (const auto& c : columns)
    if (c.played && std::string(c.name) != "id" && !sh.headerOf.count(c.name))
      ck.Report(sh, 0, 0, 0,
                std::string("no column ") + c.name + ": the game reads it, and every row would hold " +
                    (c.intField ? "0" : "an empty text") + " there");

  const size_t n = sh.lines.size();
  const auto& tail = sh.lines[n - 1];
  // A file that ends in a line feed splits into a final line of one empty cell. Anything else
  // there is text that the loader drops. Below index 3 no data row would be lost, so nothing is
  // said.
  if (n - 1 >= 3 && (tail.size() > 1 || !tail[0].empty()))
    ck.Report(sh, n - 1, 0, 0, "the file does not end with a line feed, so its last line is not loaded");

  for (size_t i = 3; i + 1 < n; ++i) {
    const auto& cells = sh.lines[i];
    sh.dataLines.push_back(i);
    if (cells.size() == 1 && WithoutCr(cells[0]).empty()) {
      ck.Report(sh, i, 0, 0, "empty line: it loads as a row with id 0");
      // Leaves the empty line out of rows and lineOfId, so it neither counts as content nor makes
      // a reference to 0 resolve.
      continue;
    }
    ++sh.rows;
    if (cells.size() > header.size())
      ck.Report(sh, i, header.size(), 0,
                "the line has " + std::to_string(cells.size()) + " cells, more than the header's " +
                    std::to_string(header.size()));
    const size_t lastCell = cells.size() - 1;
    // Complains only when the unread last cell holds text under a known header, because only then
    // is something lost.
    if (lastCell < header.size() && fields.count(WithoutCr(header[lastCell])) && !WithoutCr(cells[lastCell]).empty())
      ck.Report(sh, i, lastCell, 0,
                WithoutCr(header[lastCell]) + ": the last cell of a line is never read; end the line with ','");
    // The map has no fixed order, but Sort later puts these messages in column order. Cells that
    // Get would call absent are skipped by the same bound.
    for (const auto& [name, j] : sh.headerOf) {
      if (!sh.intFields.count(name) || j + 1 >= cells.size()) continue;
      int v;
      if (!ParseInt(cells[j], v)) ck.Report(sh, i, j, 0, name + ": " + Quote(cells[j]) + " is not an integer");
    }
    if (!sh.headerOf.count("id")) continue;  // reported once at the header
    Cell idCell = Get(sh, i, "id");
    int id = 0;
    if (idCell.index == kNoCell) {
      // The id stays 0 and is still entered below, so a second line without an id cell is reported
      // as a duplicate of 0 as well.
      ck.Report(sh, i, 0, 0, "the line has no id cell: it loads as a row with id 0");
    } else if (!GetInt(sh, i, "id", id)) {
      continue;  // reported above
    }
    // emplace leaves an existing entry alone, so lineOfId goes on pointing at the first row with
    // the id, and the message can name that line.
    auto [it, added] = sh.lineOfId.emplace(id, i);
    if (!added)
      ck.Report(sh, i, idCell, 0,
                "duplicate id " + std::to_string(id) + " (first on line " + std::to_string(it->second + 1) + ")");
  }
}

// A "|" list whose every piece the game reads as an integer.
void CheckIntList(Checker& ck, const Sheet& sh, size_t line, const std::string& field, const Cell& c) {
  // Pieces and offsets run in parallel, which lets a message point at the wrong entry rather than
  // at the start of the cell.
  auto pieces = Split(c.text, '|');
  auto offs = PieceOffsets(c.text, '|');
  for (size_t k = 0; k < pieces.size(); ++k) {
    int v;
    if (!ParseInt(pieces[k], v))
      ck.Report(sh, line, c, offs[k], field + ": entry " + Quote(pieces[k]) + " is not an integer");
  }
}

void CheckModeList(Checker& ck, const Sheet& sh, size_t line) {
  Cell c = Get(sh, line, "mode");
  auto pieces = Split(c.text, '|');
  auto offs = PieceOffsets(c.text, '|');
  for (size_t k = 0; k < pieces.size(); ++k) {
    int v;
    // Comparing with the printed number catches entries that have the right value but not the
    // plain spelling: "01" would print as "1", so it is reported.
    if (!ParseInt(pieces[k], v) || std::to_string(v) != pieces[k])
      ck.Report(sh, line, c, offs[k], "mode: " + Quote(pieces[k]) + " matches no story mode (write plain digits)",
                true);
  }
}

void CheckDayRange(Checker& ck, const Sheet& sh, size_t line, const char* what) {
  Cell c = Get(sh, line, "happenDaySlot");
  int first, last;
  if (!ParseDayRange(c.text, first, last)) {
    // A reversed range is only a warning, because the row still loads and merely has no day. Equal
    // days such as "5~5" pass as a single day.
    ck.Report(sh, line, c, 0, "happenDaySlot: " + Quote(c.text) + " is not a day range first~last");
  } else if (first > last) {
    ck.Report(sh, line, c, 0,
              "happenDaySlot: first day " + std::to_string(first) + " is after last day " + std::to_string(last) +
                  "; the " + what + " is never drawn",
              true);
  }
}

// A reference cell (integer column) that must name a row of `target` unless it is 0.
void CheckRef(Checker& ck, const Sheet& sh, size_t line, const std::string& field, const Sheet& target,
              const char* rowKind, bool zeroAllowed) {
  if (!target.present) return;  // the missing table is reported once
  int v;
  // A cell that is not an integer was reported by CheckLayout, so it isn't reported a second time
  // as a broken reference.
  if (!GetInt(sh, line, field, v)) return;
  if (v == 0 && zeroAllowed) return;
  // Where 0 is not allowed, an absent cell also ends here: it reads as 0 and is reported unless
  // the target has a row with id 0.
  if (!target.lineOfId.count(v))
    ck.Report(sh, line, Get(sh, line, field), 0, field + ": no " + rowKind + " " + std::to_string(v));
}

void CheckEvents(Checker& ck, const Sheet& ev, const Sheet& ch) {
  for (size_t i : ev.dataLines) {
    // CheckLayout has already reported the empty line; the rules below would only add messages
    // about cells it doesn't have.
    if (ev.lines[i].size() == 1 && WithoutCr(ev.lines[i][0]).empty()) continue;
    CheckDayRange(ck, ev, i, "event");
    CheckModeList(ck, ev, i);
    // Zero is refused, so each event has to name a choice row.
    CheckRef(ck, ev, i, "openEvent", ch, "choice row", false);
    int weight;
    if (GetInt(ev, i, "weight", weight) && weight < -1)
      ck.Report(ev, i, Get(ev, i, "weight"), 0, "weight: " + std::to_string(weight) + " must be -1 or at least 0");
    Cell mutex = Get(ev, i, "mutexEvent");
    // A cell shorter than two UTF-16 units counts as no list, so a lone "0" is passed over without
    // looking for event 0.
    if (Utf16Length(mutex.text) >= 2) {
      auto pieces = Split(mutex.text, '|');
      auto offs = PieceOffsets(mutex.text, '|');
      for (size_t k = 0; k < pieces.size(); ++k) {
        int v;
        if (!ParseInt(pieces[k], v))
          ck.Report(ev, i, mutex, offs[k], "mutexEvent: entry " + Quote(pieces[k]) + " is not an integer");
        else if (!ev.lineOfId.count(v))
          ck.Report(ev, i, mutex, offs[k], "mutexEvent: no event " + std::to_string(v), true);
      }
    }
  }
}

// Entries of a choice-id list: those play reads must name a choice row; the others
// may be empty or 0 but are otherwise held to the same rules.
void CheckChoiceIds(Checker& ck, const Sheet& ch, size_t line, const std::string& field, const Cell& c,
                    const std::vector<bool>& read) {
  auto pieces = Split(c.text, '|');
  auto offs = PieceOffsets(c.text, '|');
  for (size_t k = 0; k < pieces.size(); ++k) {
    // Entries past the end of read count as unread, so surplus pieces get the looser rule: empty
    // or 0 is accepted, but any other number must still name a row.
    const bool isRead = k < read.size() && read[k];
    if (!isRead && pieces[k].empty()) continue;
    int v;
    if (!ParseInt(pieces[k], v)) {
      ck.Report(ch, line, c, offs[k], field + ": entry " + Quote(pieces[k]) + " is not an integer");
    } else if ((isRead || v != 0) && !ch.lineOfId.count(v)) {
      ck.Report(ch, line, c, offs[k], field + ": no choice row " + std::to_string(v));
    }
  }
}

// turnInterface: "type|description". Gives how many buttons the panel shows.
size_t CheckPanel(Checker& ck, const Sheet& ch, size_t i) {
  // The type and description are judged together, and at most one of the next two messages
  // appears: a missing description hides a bad type.
  Cell ti = Get(ch, i, "turnInterface");
  auto tiParts = Split(ti.text, '|');
  int panelType = 0;
  bool panelKnown = false;
  if (ParseInt(tiParts[0], panelType)) panelKnown = true;
  if (tiParts.size() < 2) {
    ck.Report(ch, i, ti, 0, "turnInterface: needs a panel type and a description separated by '|'");
  } else if (!panelKnown) {
    ck.Report(ch, i, ti, 0, "turnInterface: panel type " + Quote(tiParts[0]) + " is not an integer");
  }
  if (tiParts.size() > 2)
    ck.Report(ch, i, ti, PieceOffsets(ti.text, '|')[2],
              "turnInterface: the description holds '|'; the text after it is not shown", true);

  const size_t nChoices = Split(Get(ch, i, "choices").text, '|').size();
  // Other panel types, and a type that can't be read, give 0 buttons, which makes CheckButtons
  // treat the targets as unread.
  return panelKnown && (panelType == 1 || panelType == 2) ? nChoices : 0;
}

// Button targets and their conditions: a panel of type 1 or 2 has one button per "choices" piece.
void CheckButtons(Checker& ck, const Sheet& ch, size_t i, size_t nButtons) {
  const size_t nChoices = Split(Get(ch, i, "choices").text, '|').size();
  Cell te = Get(ch, i, "turnEvent");
  Cell sc = Get(ch, i, "specialCondition");
  Cell ste = Get(ch, i, "specialTurnEvent");
  auto teN = Split(te.text, '|').size();
  auto scPieces = Split(sc.text, '|');
  auto steN = Split(ste.text, '|').size();
  // The counts are compared for every panel type, even one that shows no buttons; only the
  // contents of the entries are judged more loosely there.
  if (teN < nChoices)
    ck.Report(ch, i, te, 0,
              "turnEvent: " + Count(teN, "entry", "entries") + " for " + Count(nChoices, "choice", "choices"));
  if (teN < scPieces.size())
    ck.Report(ch, i, te, 0,
              "turnEvent: " + Count(teN, "entry", "entries") + " for " +
                  Count(scPieces.size(), "specialCondition entry", "specialCondition entries"));
  if (steN < scPieces.size())
    ck.Report(ch, i, ste, 0,
              "specialTurnEvent: " + Count(steN, "entry", "entries") + " for " +
                  Count(scPieces.size(), "specialCondition entry", "specialCondition entries"));
  CheckIntList(ck, ch, i, "specialCondition", sc);
  // A normal target is read for each button. A special target starts as unread and is switched on
  // below by its condition.
  std::vector<bool> teRead(nButtons, true), steRead(scPieces.size(), false);
  for (size_t k = 0; k < scPieces.size(); ++k) {
    int code;
    // Only codes 1 and 2 make play read the special target. With two buttons and "0|1" the flags
    // are false and true, so "0|57" passes as long as row 57 exists.
    steRead[k] = k < nButtons && ParseInt(scPieces[k], code) && (code == 1 || code == 2);
  }
  CheckChoiceIds(ck, ch, i, "turnEvent", te, teRead);
  CheckChoiceIds(ck, ch, i, "specialTurnEvent", ste, steRead);
}

// Value codes and their ranges, unless the first code is 0.
void CheckChanges(Checker& ck, const Sheet& ch, size_t i) {
  Cell dt = Get(ch, i, "dataChangeType");
  auto codes = Split(dt.text, '|');
  auto codeOffs = PieceOffsets(dt.text, '|');
  int firstCode;
  // The first code decides for the whole row. If it is 0, the rest of this cell and all of
  // dataChangeValue go unchecked.
  if (!ParseInt(codes[0], firstCode)) {
    ck.Report(ch, i, dt, 0, "dataChangeType: entry " + Quote(codes[0]) + " is not an integer");
  } else if (firstCode != 0) {
    std::set<int> seen;
    for (size_t k = 0; k < codes.size(); ++k) {
      int code;
      if (!ParseInt(codes[k], code)) {
        ck.Report(ch, i, dt, codeOffs[k], "dataChangeType: entry " + Quote(codes[k]) + " is not an integer");
      } else if (!FindValueCode(code)) {
        // It changes nothing in play: most likely a typo, so it is pointed out, and the game plays.
        ck.Report(ch, i, dt, codeOffs[k], "dataChangeType: " + std::to_string(code) + " is not a value code", true);
      } else if (!seen.insert(code).second) {
        ck.Report(ch, i, dt, codeOffs[k], "dataChangeType: code " + std::to_string(code) + " appears twice");
      }
    }
    Cell dv = Get(ch, i, "dataChangeValue");
    auto ranges = Split(dv.text, '|');
    auto rangeOffs = PieceOffsets(dv.text, '|');
    // Too few ranges is an error, since a code would have no amount. Extra ranges are accepted and
    // not looked at.
    if (ranges.size() < codes.size())
      ck.Report(ch, i, dv, 0,
                "dataChangeValue: " + Count(ranges.size(), "range", "ranges") + " for " +
                    Count(codes.size(), "dataChangeType code", "dataChangeType codes"));
    // Stops at the shorter list, so a shortage is reported once above. In "1~2|5~3" the second
    // range has 5 above 3 and is reported at byte 4.
    for (size_t k = 0; k < ranges.size() && k < codes.size(); ++k) {
      int lo, hi;
      if (!ParseIntPair(ranges[k], lo, hi)) {
        ck.Report(ch, i, dv, rangeOffs[k], "dataChangeValue: " + Quote(ranges[k]) + " is not a range min~max");
      } else if (lo > hi) {
        ck.Report(ch, i, dv, rangeOffs[k],
                  "dataChangeValue: min " + std::to_string(lo) + " is greater than max " + std::to_string(hi));
      }
    }
  }
}

// openEvent: "event~delay"; the delay is needed unless the event is a board event.
void CheckOpenEvent(Checker& ck, const Sheet& ch, size_t i, const Sheet& ev) {
  Cell oe = Get(ch, i, "openEvent");
  auto oeParts = Split(oe.text, '~');
  auto oeOffs = PieceOffsets(oe.text, '~');
  int openId;
  if (!ParseInt(oeParts[0], openId)) {
    ck.Report(ch, i, oe, 0, "openEvent: event id " + Quote(oeParts[0]) + " is not an integer");
  } else if (openId != 0) {
    int delay;
    if (oeParts.size() >= 2 && !ParseInt(oeParts[1], delay))
      ck.Report(ch, i, oe, oeOffs[1], "openEvent: delay " + Quote(oeParts[1]) + " is not an integer");
    // Without the event table there are no rows to look up; CheckTables reports the missing table
    // itself.
    if (ev.present) {
      auto row = ev.lineOfId.find(openId);
      int type = 0;
      if (row == ev.lineOfId.end()) {
        ck.Report(ch, i, oe, 0, "openEvent: no event " + std::to_string(openId));
      } else if (GetInt(ev, row->second, "type", type) && type != 1 && oeParts.size() < 2) {
        ck.Report(ch, i, oe, 0,
                  "openEvent: event " + std::to_string(openId) +
                      " is not a board event (type 1), so it needs a delay: id~days");
      }
    }
  }
}

// soundEffect: "clip~seconds"; fewer than two characters means no sound.
void CheckSound(Checker& ck, const Sheet& ch, size_t i, const std::optional<fs::path>& assetsDir) {
  Cell se = Get(ch, i, "soundEffect");
  if (Utf16Length(se.text) < 2) return;
  auto parts = Split(se.text, '~');
  auto offs = PieceOffsets(se.text, '~');
  const std::string& clip = parts[0];
  // The name becomes part of a path, so a slash, a lone "." and whatever IsSafePath refuses are
  // rejected before the folder is searched.
  const bool plain = !clip.empty() && clip != "." && clip.find('/') == std::string::npos &&
                     plat::Resources::IsSafePath("Voices/soundEffect/" + clip);
  float seconds;
  if (!plain) {
    ck.Report(ch, i, se, 0, "soundEffect: clip name " + Quote(clip) + " must be a plain file name");
  } else if (assetsDir) {
    std::string why;
    if (!plat::FindInFolder(*assetsDir, "Voices/soundEffect/" + clip, plat::Resources::AudioExts(), why))
      ck.Report(ch, i, se, 0,
                why.empty() ? "soundEffect: no clip Voices/soundEffect/" + clip + ".ogg or .wav"
                            : "soundEffect: the clip Voices/soundEffect/" + clip + " cannot be used: " + why);
  }
  // Tested apart from the clip, so one cell can give a message for its name and another for its
  // delay.
  if (parts.size() < 2) {
    ck.Report(ch, i, se, 0, "soundEffect: needs a delay: clip~seconds");
  } else if (!ParseSeconds(parts[1], seconds)) {
    ck.Report(ch, i, se, offs[1], "soundEffect: delay " + Quote(parts[1]) + " is not a number of seconds");
  }
}

void CheckChoices(Checker& ck, const Sheet& ch, const Sheet& ev, const std::optional<fs::path>& assetsDir) {
  for (size_t i : ch.dataLines) {
    if (ch.lines[i].size() == 1 && WithoutCr(ch.lines[i][0]).empty()) continue;
    // CheckPanel runs first, as the argument: its button count tells CheckButtons which targets
    // play reads.
    CheckButtons(ck, ch, i, CheckPanel(ck, ch, i));
    CheckChanges(ck, ch, i);
    // In these three columns 0 means no event, so it needs no row.
    CheckRef(ck, ch, i, "dependEvent", ev, "event", true);
    CheckRef(ck, ch, i, "overEvent", ev, "event", true);
    CheckRef(ck, ch, i, "endEvent", ev, "event", true);
    CheckOpenEvent(ck, ch, i, ev);
    CheckSound(ck, ch, i, assetsDir);
  }
}

void CheckRecords(Checker& ck, const Sheet& rec) {
  for (size_t i : rec.dataLines) {
    if (rec.lines[i].size() == 1 && WithoutCr(rec.lines[i][0]).empty()) continue;
    CheckDayRange(ck, rec, i, "journal line");
    CheckModeList(ck, rec, i);
    int weight;
    // Weight 0 passes here; whether such a line can ever be drawn is worked out in
    // CheckJournalReach. The -1 that events may use is refused.
    if (GetInt(rec, i, "weight", weight) && weight < 0)
      ck.Report(rec, i, Get(rec, i, "weight"), 0, "weight: " + std::to_string(weight) + " must be at least 0");
    int id;
    Cell idCell = Get(rec, i, "id");
    // Asks for a written id cell, because CheckLayout already reports a line without one.
    if (idCell.index != kNoCell && GetInt(rec, i, "id", id) && id == 0)
      ck.Report(rec, i, idCell, 0, "id 0 is never written: the journal takes 0 for no entry", true);
  }
}

std::string DayList(const JournalDraws& d) {
  std::string modes;
  // Builds a text such as "days 2 to 30 of stories 1, 2", or "of story 1" for a single mode.
  for (int m : d.modes) modes += (modes.empty() ? "" : ", ") + std::to_string(m);
  return "days " + std::to_string(d.firstDay) + " to " + std::to_string(d.lastDay) + " of stor" +
         (d.modes.size() == 1 ? "y " : "ies ") + modes;
}

}  // namespace

// Tries each journal line against the given days and stories and warns about those that can't be
// drawn. The messages come in file order, and a missing table gives none, since CheckTables
// reports that.
std::vector<CheckMessage> CheckJournalReach(const fs::path& dataDir, const JournalDraws& draws) {
  Sheet rec = ReadSheet(dataDir, "record", 2);
  if (!rec.present) return {};
  Checker layout;  // its messages belong to CheckTables
  // Needed for its side effect: it fills headerOf, dataLines and lineOfId, which the loop below
  // relies on.
  CheckLayout(layout, rec, LoadRecordData::Columns());

  struct Row {
    size_t line;
    int first, last, weight, repeatable;
    std::string mode;
  };
  std::vector<Row> rows;
  for (size_t i : rec.dataLines) {
    Row r{i, 0, 0, 0, 0, Get(rec, i, "mode").text};
    int id;
    if (!GetInt(rec, i, "id", id)) continue;
    auto own = rec.lineOfId.find(id);
    // Only the first row of an id is kept. An empty line reads as id 0 but is not in lineOfId
    // under its own index, so it drops out here too.
    if (own == rec.lineOfId.end() || own->second != i) continue;  // empty lines and repeated ids: errors already
    if (!ParseDayRange(Get(rec, i, "happenDaySlot").text, r.first, r.last)) continue;  // an error already
    GetInt(rec, i, "weight", r.weight);
    GetInt(rec, i, "repeatable", r.repeatable);
    rows.push_back(r);
  }
  Checker ck;
  for (size_t k = 0; k < rows.size(); ++k) {
    // candidate means that some day and story can offer the line; drawn means that it can also win
    // there.
    bool candidate = false, drawn = false;
    for (int mode : draws.modes) {
      if (!ModeListHas(rows[k].mode, mode)) continue;
      // Walks the days both ranges share: draws of 2 to 30 and a line of 25~40 leave 25 to 30. A
      // line with no shared day stays no candidate.
      for (int day = std::max(draws.firstDay, rows[k].first); day <= std::min(draws.lastDay, rows[k].last); ++day) {
        candidate = true;
        if (rows[k].weight > 0) {
          drawn = true;
          break;
        }
        // Weight 0 wins only as the first candidate: every row before it must be able to drop out.
        bool first = true;
        for (size_t e = 0; e < k && first; ++e)
          if (rows[e].repeatable != 0 && ModeListHas(rows[e].mode, mode) && rows[e].first <= day && day <= rows[e].last)
            first = false;
        if (first) {
          drawn = true;
          break;
        }
      }
      // One way to be drawn is enough, so the remaining stories are not tried.
      if (drawn) break;
    }
    if (!candidate)
      ck.Report(rec, rows[k].line, Get(rec, rows[k].line, "happenDaySlot"), 0,
                "happenDaySlot: no day end draws this line (the journal draws on " + DayList(draws) + ")", true);
    else if (!drawn)
      ck.Report(rec, rows[k].line, Get(rec, rows[k].line, "weight"), 0,
                "weight: 0, and a repeatable line comes before it on every day it could be drawn, so it never is",
                true);
  }
  // The move is spelled out because out is a member of a local object, and returning it plainly
  // would copy the messages.
  return std::move(ck.out);
}

// What a button's label promises, as the writers put it at its end: "（3小时）", "（食物-1 水-1）".
struct LabelTerm {
  std::string text;  // "3小时", "食物-1"
  int code;
  // Signed as written, so "食物-1" gives -1.
  int amount;
};

// The terms of the label's closing brackets; empty when it has none or they hold other words.
std::vector<LabelTerm> LabelTerms(const std::string& label, size_t& at) {
  static const std::string kOpen = "（", kClose = "）", kHours = "小时";
  std::vector<LabelTerm> terms;
  // The label must end with the closing bracket; brackets followed by more text are not read as a
  // cost.
  if (label.size() < kClose.size() || label.compare(label.size() - kClose.size(), kClose.size(), kClose) != 0)
    return terms;
  // Takes the last opening bracket, so earlier brackets in the label don't matter. The caller may
  // use at only when terms come back, as it can be npos here.
  at = label.rfind(kOpen);
  if (at == std::string::npos) return terms;
  // For a label ending in "（3小时 食物-1）" this is "3小时 食物-1", which the loop splits at the space into
  // two terms.
  std::string inner = label.substr(at + kOpen.size(), label.size() - kClose.size() - at - kOpen.size());
  for (const std::string& piece : Split(inner, ' ')) {
    if (piece.empty()) continue;
    int n;
    // The piece must be longer than the hour word, so the bare word without a number is not taken
    // as hours. Hours are matched to value code 2.
    if (piece.size() > kHours.size() && piece.compare(piece.size() - kHours.size(), kHours.size(), kHours) == 0 &&
        ParseInt(piece.substr(0, piece.size() - kHours.size()), n)) {
      terms.push_back({piece, 2, n});
      continue;
    }
    size_t sign = piece.find_first_of("+-");
    bool known = false;
    // Needs a word before the sign and a number after it; the word must then equal that of one of
    // the codes 3 to 12.
    if (sign != std::string::npos && sign > 0 && ParseInt(piece.substr(sign), n))
      for (int code = 3; code <= 12 && !known; ++code)
        if (ValueCodeWord(code) == piece.substr(0, sign)) {
          terms.push_back({piece, code, n});
          known = true;
        }
    // One piece that doesn't fit discards the terms found so far, so a label is compared as a
    // whole or not at all.
    if (!known) return {};  // words, not a cost: "（假装没看见）"
  }
  return terms;
}

// A button whose label names its hours or costs must lead to a row that takes exactly
// those, whichever of its targets the button's condition picks.
void CheckLabelCosts(Checker& ck, const Sheet& ch) {
  // The drawn range of one code in a row; false when the row has no such code.
  auto rangeOf = [&](int rowId, int wanted, int& lo, int& hi) {
    auto it = ch.lineOfId.find(rowId);
    if (it == ch.lineOfId.end()) return false;
    auto codes = Split(Get(ch, it->second, "dataChangeType").text, '|');
    auto ranges = Split(Get(ch, it->second, "dataChangeValue").text, '|');
    // A first code of 0 means that the row changes nothing, the same rule that CheckChanges
    // follows.
    if (codes.empty() || codes[0] == "0") return false;
    for (size_t k = 0; k < codes.size() && k < ranges.size(); ++k) {
      int code;
      if (ParseInt(codes[k], code) && code == wanted) return ParseIntPair(ranges[k], lo, hi);
    }
    return false;
  };
  for (size_t i : ch.dataLines) {
    Cell labels = Get(ch, i, "choices");
    auto pieces = Split(labels.text, '|');
    auto offs = PieceOffsets(labels.text, '|');
    auto targets = Split(Get(ch, i, "turnEvent").text, '|');
    auto conds = Split(Get(ch, i, "specialCondition").text, '|');
    auto specials = Split(Get(ch, i, "specialTurnEvent").text, '|');
    // Labels beyond the last target have no row to compare with; CheckButtons reports that
    // shortage.
    for (size_t k = 0; k < pieces.size() && k < targets.size(); ++k) {
      size_t at = 0;
      auto terms = LabelTerms(pieces[k], at);
      if (terms.empty()) continue;
      std::vector<std::string> rows{targets[k]};
      int cond;
      // Adds the special target only under conditions 1 and 2, the same codes for which
      // CheckButtons counts it as read.
      if (k < conds.size() && k < specials.size() && ParseInt(conds[k], cond) && (cond == 1 || cond == 2))
        rows.push_back(specials[k]);
      for (const std::string& row : rows) {
        int rowId;
        // A target that is no number or has no row offers nothing to compare, so it is passed over
        // here.
        if (!ParseInt(row, rowId) || !ch.lineOfId.count(rowId)) continue;
        for (const LabelTerm& t : terms) {
          int lo = 0, hi = 0;
          bool has = rangeOf(rowId, t.code, lo, hi);
          // Both ends must equal the promised amount. For "（3小时）" the range 3~3 passes, while 2~4
          // is reported although it contains 3.
          if (has && lo == t.amount && hi == t.amount) continue;
          std::string takes = !has       ? "nothing of it"
                              : lo == hi ? std::to_string(lo)
                                         : std::to_string(lo) + "~" + std::to_string(hi);
          std::string text = "choices: " + Quote(pieces[k]);
          text += " says " + t.text;
          text += ", and row " + row;
          text += " changes " + takes;
          text += " (code " + std::to_string(t.code) + ")";
          // Adds the bracket's place within the label to the label's place within the cell, so the
          // column points at the opening bracket.
          ck.Report(ch, i, labels, offs[k] + at, text, true);
        }
      }
    }
  }
}

std::vector<CheckMessage> CheckTables(const fs::path& dataDir, const std::optional<fs::path>& assetsDir) {
  Checker ck;
  // The last argument is the table's rank in the sorted output: events, choices, journal,
  // characters.
  Sheet ev = ReadSheet(dataDir, "event", 0);
  Sheet ch = ReadSheet(dataDir, "choice", 1);
  Sheet rec = ReadSheet(dataDir, "record", 2);
  Sheet pl = ReadSheet(dataDir, "player", 3);
  for (Sheet* sh : {&ev, &ch, &rec, &pl}) {
    if (!sh->unreadable.empty())
      ck.ReportFile(*sh, "table file cannot be read: " + sh->unreadable, false);
    else if (!sh->present)
      ck.ReportFile(*sh, "table file is missing", false);
  }

  // All layouts are done before any row rule, because events look up choice rows and choices look
  // up events through lineOfId.
  if (ev.present) CheckLayout(ck, ev, LoadEventData::Columns());
  if (ch.present) CheckLayout(ck, ch, LoadChoiceData::Columns());
  if (rec.present) CheckLayout(ck, rec, LoadRecordData::Columns());
  if (pl.present) CheckLayout(ck, pl, LoadPlayerData::Columns());

  if (ev.present) CheckEvents(ck, ev, ch);
  if (ch.present) CheckChoices(ck, ch, ev, assetsDir);
  if (rec.present) CheckRecords(ck, rec);
  if (ch.present) CheckLabelCosts(ck, ch);
  // Play needs events, panels and survivors; without journal lines the journal only stays empty.
  for (Sheet* sh : {&ev, &ch, &pl})
    if (sh->present && sh->rows == 0)
      ck.ReportFile(*sh, "the table has no rows, and the game cannot be played without them", false);
  if (rec.present && rec.rows == 0) ck.ReportFile(rec, "the table has no rows: the journal gets no daily line", true);
  // Asks for rows first, so an empty table gets only the message above.
  if (pl.present && pl.rows > 0 && !pl.lineOfId.count(1))
    ck.ReportFile(pl, "no survivor with id 1 (the loader logs its name)", true);

  // Must follow the last report, since the order numbers no longer match the messages afterwards.
  ck.Sort();
  return std::move(ck.out);
}

std::string FormatMessage(const CheckMessage& m) {
  // Gives "file:line:column" for a placed message and the bare file name when line is 0. Only
  // warnings carry a severity word; errors go without one.
  std::string where = m.line == 0 ? m.file : m.file + ":" + std::to_string(m.line) + ":" + std::to_string(m.column);
  return where + ": " + (m.warning ? "warning: " : "") + m.text;
}

bool HasErrors(const std::vector<CheckMessage>& messages) {
  // Warnings alone, or an empty list, give false.
  return std::any_of(messages.begin(), messages.end(), [](const CheckMessage& m) { return !m.warning; });
}
