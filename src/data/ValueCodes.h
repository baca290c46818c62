// The value codes of the tables' dataChangeType cells: which codes exist and what each one changes.
//
// This one table serves the survivor's record (which change a code makes), the table checker
// (which codes a designer may write) and the designers' guide, whose table of codes is compared
// with it. Any code outside these ranges changes nothing.
#pragma once
#include <span>
#include <string>

enum class ValueKind {
  Day,       // 1
  Hours,     // 2
  Count,     // a backpack count, 3..12
  Percent,   // a backpack count by a percentage, 103..107 (code - 100 is the count's code)
  Death,     // 1000
  Severity,  // injury 1001, sickness 1002
  Wound,     // 1003
  Need,      // hunger 1004, thirst 1005: raised to at least the amount
  Buff,      // 2001, 2003: 1 adds one, any other amount removes one
  Moral,     // 9001
};

struct ValueCodeRange {
  int first;
  int last;
  ValueKind kind;
  const char* changes;  // the designers' words, as the guide lists them
  const char* words;    // the players' words, one per code of the range, "|" between them
};

// Every code range, in the order the guide lists them.
std::span<const ValueCodeRange> ValueCodes();
// The range that holds `code`, or nullptr for a code that changes nothing.
const ValueCodeRange* FindValueCode(int code);
// The players' word for one code ("食物" for 3, "受伤" for 1001); "" for a code that changes nothing.
std::string ValueCodeWord(int code);
// The codes of a range as the guide writes them: "1", "3–4".
std::string ValueCodeLabel(const ValueCodeRange& range);
