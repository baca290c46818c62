// Readers for the compound cells of the game's tables.
#include "data/Cells.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {
// The white space allowed around numbers: tab, line feed, vertical tab, form feed,
// carriage return and space.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Trims white space and takes an optional sign; false when no character is left after them.
bool SignedBody(const std::string& text, const char*& b, const char*& e, bool& negative) {
  b = text.data();
  e = b + text.size();
  while (b < e && IsSpace(*b)) ++b;
  while (e > b && IsSpace(e[-1])) --e;
  negative = false;
  if (b < e && (*b == '+' || *b == '-')) {
    negative = *b == '-';
    ++b;
  }
  return b < e;
}
}  // namespace

std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(sep, start);
    if (end == std::string::npos) {
      out.emplace_back(text, start);
      return out;
    }
    out.emplace_back(text, start, end - start);
    start = end + 1;
  }
}

bool ParseInt(const std::string& text, int& out) {
  const char *b, *e;
  bool negative;
  if (!SignedBody(text, b, e, negative)) return false;
  int64_t value = 0;
  for (const char* p = b; p < e; ++p) {
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + (*p - '0');
    if (value > int64_t{1} << 31) return false;
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return false;
  out = static_cast<int>(value);
  return true;
}

bool ParseIntPair(const std::string& text, int& first, int& second) {
  size_t tilde = text.find('~');
  if (tilde == std::string::npos) return false;
  size_t end = text.find('~', tilde + 1);
  if (end == std::string::npos) end = text.size();
  int a = 0, b = 0;
  if (!ParseInt(text.substr(0, tilde), a) || !ParseInt(text.substr(tilde + 1, end - tilde - 1), b)) return false;
  first = a;
  second = b;
  return true;
}

bool ModeListHas(const std::string& modeList, int gameMode) {
  const std::string mode = std::to_string(gameMode);
  size_t start = 0;
  for (;;) {
    size_t end = modeList.find('|', start);
    if (end == std::string::npos) end = modeList.size();
    if (modeList.compare(start, end - start, mode) == 0) return true;
    if (end == modeList.size()) return false;
    start = end + 1;
  }
}

bool ParseSeconds(const std::string& text, float& out) {
  const char *b, *e;
  bool negative;
  if (!SignedBody(text, b, e, negative)) return false;
  // Only plain decimals are seconds: no "inf", "nan" or hex. strtof rather than a float
  // from_chars, which some standard libraries (the web build's) do not have.
  if (!((*b >= '0' && *b <= '9') || *b == '.')) return false;
  for (const char* p = b; p < e; ++p)
    if (!((*p >= '0' && *p <= '9') || *p == '.' || *p == 'e' || *p == 'E' || *p == '+' || *p == '-')) return false;
  const std::string body(b, e);
  char* stop = nullptr;
  errno = 0;
  float value = std::strtof(body.c_str(), &stop);
  if (errno == ERANGE || stop != body.c_str() + body.size() || !std::isfinite(value)) return false;
  out = negative ? -value : value;
  return true;
}

size_t Utf16Length(const std::string& utf8) {
  size_t n = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xC0) != 0x80) ++n;  // a lead byte starts a code point
    if (c >= 0xF0) ++n;           // four-byte sequences need a surrogate pair
  }
  return n;
}

size_t Utf8Chars(const std::string& utf8, size_t bytes) {
  size_t n = 0;
  for (size_t i = 0; i < bytes && i < utf8.size(); ++i)
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) ++n;
  return n;
}
