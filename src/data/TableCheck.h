// Checks the four game tables before play and says where each problem is, as editors count.
//
// Every message has the file (as the caller gave its folder, e.g.
// "assets/Data/choice.csv"), a line and a column counted from 1: the line as an
// editor numbers it, the column as the 1-based position, in UTF-8 characters (not
// bytes), of the first character of the cell or piece at fault. Line 0 (and
// column 0) marks a message about the whole file: a missing table, or a character
// table without survivor 1. A message about a cell the line does not have points
// at column 1.
//
// Errors are content the game cannot play safely; warnings are probably mistakes
// that do not break play (an unknown header, a day range that never matches, a
// button label that names other hours or costs, "（3小时）" "（食物-1）", than the row it
// leads to takes).
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct CheckMessage {
  std::string file;
  int line = 0;
  int column = 0;
  std::string text;
  bool warning = false;
};

// Reads event.csv, choice.csv, record.csv and player.csv from `dataDir` (the same
// file names the game's resource loader finds) and checks layout, cells and the
// references between the tables. With `assetsDir`, the sound clips the choice
// table names must exist under <assets>/Voices/soundEffect/ (as .ogg or .wav).
// Messages come in table order (event, choice, record, player), then by line and column.
std::vector<CheckMessage> CheckTables(const std::filesystem::path& dataDir,
                                      const std::optional<std::filesystem::path>& assetsDir = std::nullopt);

// The days and stories on which the day end draws the daily journal line: it draws for the
// new day, so from day 2, and not on the day the war ends (successDay).
struct JournalDraws {
  int firstDay = 2;
  int lastDay = 0;
  std::vector<int> modes;
};

// Warnings for the journal rows of record.csv in `dataDir` that no draw can pick: rows
// whose days or stories no draw has, and rows of weight 0 that a repeatable row comes
// before on every day they could be drawn (the draw picks a weight-0 row only when it
// is the first candidate). Nothing when the table cannot be read (CheckTables says why).
std::vector<CheckMessage> CheckJournalReach(const std::filesystem::path& dataDir, const JournalDraws& draws);

// "file:line:column: text", "file:line:column: warning: text"; "file: text" for line 0.
std::string FormatMessage(const CheckMessage& message);

// True when any message is an error (not a warning).
bool HasErrors(const std::vector<CheckMessage>& messages);
