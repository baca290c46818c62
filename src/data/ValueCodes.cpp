// The table of value codes.
#include "data/ValueCodes.h"

namespace {
// Turns a numeric code into the row that covers it, the players' word for it or a printable range,
// all from this one constant array. Lookup scans the rows in order; since the ranges do not
// overlap, a code has at most one row. Each `words` entry must hold one word per code, in code
// order, because a word is picked by its distance from `first`.
const ValueCodeRange kRanges[] = {
    {1, 1, ValueKind::Day, "day", "天数"},
    {2, 2, ValueKind::Hours, "hours (a choice is refused when they do not fit before 18, 22 with a lantern)", "时间"},
    {3, 4, ValueKind::Count, "food, water (never below 0; refused when short)", "食物|水"},
    {5, 7, ValueKind::Count, "medicine, material, bandages (refused when short)", "药品|材料|绷带"},
    {8, 12, ValueKind::Count, "gun, manual, gloves, lantern, second manual", "枪|陷阱手册|手套|提灯|种菜手册"},
    {103, 107, ValueKind::Percent, "food, water, medicine, material, bandages by a percentage",
     "食物|水|药品|材料|绷带"},
    {1000, 1000, ValueKind::Death, "death (any non-zero amount)", "死亡"},
    {1001, 1002, ValueKind::Severity, "injury, sickness (negative = treatment, refused when not needed)", "受伤|生病"},
    {1003, 1003, ValueKind::Wound, "wound on (non-zero) / off (0)", "伤口"},
    {1004, 1005, ValueKind::Need, "hunger, thirst raised to at least the amount", "饥饿|口渴"},
    {2001, 2001, ValueKind::Buff, "buff: well bonus (1 adds, else removes one)", "井水加成"},
    {2003, 2003, ValueKind::Buff, "buff: pass (1 adds, else removes one)", "通行证"},
    {9001, 9001, ValueKind::Moral, "moral score (story mode 2's ending: 20 or more)", "善恶"},
};
}  // namespace

std::span<const ValueCodeRange> ValueCodes() { return kRanges; }

const ValueCodeRange* FindValueCode(int code) {
  for (const ValueCodeRange& r : kRanges)
    if (code >= r.first && code <= r.last) return &r;
  // Codes in the gaps end here too, such as 13 or 2002.
  return nullptr;
}

std::string ValueCodeWord(int code) {
  const ValueCodeRange* r = FindValueCode(code);
  if (!r) return "";
  std::string words = r->words;
  int k = code - r->first;
  size_t start = 0;
  // Each pass skips one word: code 6 in the range 5 to 7 gives k = 1, so `start` lands after the
  // first bar and the result is "材料".
  for (; k > 0; --k) {
    size_t bar = words.find('|', start);
    if (bar == std::string::npos) return "";
    start = bar + 1;
  }
  // The last word of a row has no bar after it, so it runs to the end of the string.
  size_t end = words.find('|', start);
  return words.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string ValueCodeLabel(const ValueCodeRange& range) {
  if (range.first == range.last) return std::to_string(range.first);
  return std::to_string(range.first) + "–" + std::to_string(range.last);
}
