// Readers for the compound cells of the game's tables: lists, pairs, numbers, mode lists.
//
// Lists split on "|", pairs on "~"; pieces are never trimmed. A number piece is
// decimal text with an optional sign and optional white space around it. The
// readers never throw: a malformed cell makes them return false.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// Splits on `sep`, keeping empty pieces: "" gives one empty piece, "a|" gives "a" and "".
std::vector<std::string> Split(const std::string& text, char sep);

// A decimal 32-bit integer: optional white space, optional "+" or "-", digits,
// optional white space. Anything else, or a value outside 32 bits, is refused.
bool ParseInt(const std::string& text, int& out);

// Two integers separated by "~" ("3~10"); pieces after a second "~" are not read,
// as the game reads only the first two. False without "~" or with a non-integer end.
bool ParseIntPair(const std::string& text, int& first, int& second);

// A day range "first~last" (both days included).
inline bool ParseDayRange(const std::string& text, int& first, int& last) { return ParseIntPair(text, first, last); }

// True when one "|" piece of the mode list is exactly the decimal text of gameMode
// ("1|2" holds 1 and 2; " 1" holds nothing).
bool ModeListHas(const std::string& modeList, int gameMode);

// A decimal number of seconds ("0.5", "2", "-1.5e0"), optional sign and white space
// around it; refuses anything else, infinities and NaN.
bool ParseSeconds(const std::string& text, float& out);

// Length in UTF-16 code units: the game's "fewer than two characters" rules
// (journal lines, sound and mutual-exclusion cells) count this way.
size_t Utf16Length(const std::string& utf8);

// Number of UTF-8 characters (code points) in the first `bytes` bytes of the text.
size_t Utf8Chars(const std::string& utf8, size_t bytes);
