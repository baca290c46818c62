// The table of value codes.
#include "data/ValueCodes.h"

namespace {
const ValueCodeRange kRanges[] = {
    {1, 1, ValueKind::Day, "day"},
    {2, 2, ValueKind::Hours, "hours (a choice is refused when they do not fit before 18, 22 with a lantern)"},
    {3, 4, ValueKind::Count, "food, water (never below 0; refused when short)"},
    {5, 7, ValueKind::Count, "medicine, material, bandages (refused when short)"},
    {8, 12, ValueKind::Count, "gun, manual, gloves, lantern, second manual"},
    {103, 107, ValueKind::Percent, "food, water, medicine, material, bandages by a percentage"},
    {1000, 1000, ValueKind::Death, "death (any non-zero amount)"},
    {1001, 1002, ValueKind::Severity, "injury, sickness (negative = treatment, refused when not needed)"},
    {1003, 1003, ValueKind::Wound, "wound on (non-zero) / off (0)"},
    {1004, 1005, ValueKind::Need, "hunger, thirst raised to at least the amount"},
    {2001, 2001, ValueKind::Buff, "buff: well bonus (1 adds, else removes one)"},
    {2003, 2003, ValueKind::Buff, "buff: pass (1 adds, else removes one)"},
    {9001, 9001, ValueKind::Moral, "moral score (story mode 2's ending: 20 or more)"},
};
}  // namespace

std::span<const ValueCodeRange> ValueCodes() { return kRanges; }

const ValueCodeRange* FindValueCode(int code) {
  for (const ValueCodeRange& r : kRanges)
    if (code >= r.first && code <= r.last) return &r;
  return nullptr;
}

std::string ValueCodeLabel(const ValueCodeRange& range) {
  if (range.first == range.last) return std::to_string(range.first);
  return std::to_string(range.first) + "–" + std::to_string(range.last);
}
