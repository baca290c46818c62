// The quick reader of the scene's JSON: one pass over the text, members and list entries gathered
// on shared stacks and moved into their object or list once it closes.
#include "platform/JsonRead.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace plat {
namespace {
using ojson = nlohmann::ordered_json;

// Deeper texts are left to nlohmann's parser, which keeps its own stack.
constexpr int kMaxDepth = 256;

class Reader {
 public:
  explicit Reader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  bool Document(ojson& out) {
    // A byte order mark may open the text, as nlohmann's parser allows.
    if (p_ != end_ && static_cast<unsigned char>(*p_) == 0xEF) {
      if (end_ - p_ < 3 || static_cast<unsigned char>(p_[1]) != 0xBB || static_cast<unsigned char>(p_[2]) != 0xBF)
        return false;
      p_ += 3;
    }
    if (!Value(out, 0)) return false;
    return Space() && p_ == end_;
  }

 private:
  // Whitespace and comments; false for a comment that is not one.
  bool Space() {
    for (;;) {
      while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
      if (p_ == end_ || *p_ != '/') return true;
      if (end_ - p_ < 2) return false;
      // A NUL byte ends a line comment and spoils a block comment, as it does for nlohmann's parser.
      if (p_[1] == '/') {
        p_ += 2;
        while (p_ != end_ && *p_ != '\n' && *p_ != '\r' && *p_ != '\0') ++p_;
        if (p_ != end_) ++p_;
      } else if (p_[1] == '*') {
        p_ += 2;
        for (;;) {
          if (end_ - p_ < 2 || *p_ == '\0') return false;
          if (p_[0] == '*' && p_[1] == '/') break;
          ++p_;
        }
        p_ += 2;
      } else {
        return false;
      }
    }
  }

  bool Value(ojson& out, int depth) {
    if (!Space() || p_ == end_) return false;
    switch (*p_) {
      case '{': return Object(out, depth + 1);
      case '[': return List(out, depth + 1);
      case '"': {
        std::string s;
        if (!String(s)) return false;
        out = std::move(s);
        return true;
      }
      case 't': return Word("true", out, ojson(true));
      case 'f': return Word("false", out, ojson(false));
      case 'n': return Word("null", out, ojson(nullptr));
      default: return Number(out);
    }
  }

  bool Word(std::string_view word, ojson& out, ojson value) {
    if (static_cast<size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
    p_ += word.size();
    out = std::move(value);
    return true;
  }

  bool Object(ojson& out, int depth) {
    if (depth > kMaxDepth) return false;
    ++p_;  // {
    const size_t base = members_.size();
    if (!Space() || p_ == end_) return false;
    if (*p_ != '}') {
      for (;;) {
        if (!Space() || p_ == end_ || *p_ != '"') return false;
        std::string key;
        if (!String(key) || !Space() || p_ == end_ || *p_ != ':') return false;
        ++p_;
        ojson v;
        if (!Value(v, depth)) return false;
        members_.emplace_back(std::move(key), std::move(v));
        if (!Space() || p_ == end_) return false;
        if (*p_ == ',') {
          ++p_;
          continue;
        }
        if (*p_ != '}') return false;
        break;
      }
    }
    ++p_;  // }
    out = ojson(ojson::value_t::object);
    auto& map = out.get_ref<ojson::object_t&>();
    map.reserve(members_.size() - base);
    for (size_t i = base; i < members_.size(); ++i) {
      // A key given twice keeps its first place and takes its last value, as the parser does.
      bool again = false;
      for (auto& [k, v] : map)
        if (k == members_[i].first) {
          v = std::move(members_[i].second);
          again = true;
          break;
        }
      if (!again) map.emplace_back(std::move(members_[i].first), std::move(members_[i].second));
    }
    members_.erase(members_.begin() + static_cast<std::ptrdiff_t>(base), members_.end());
    return true;
  }

  bool List(ojson& out, int depth) {
    if (depth > kMaxDepth) return false;
    ++p_;  // [
    const size_t base = items_.size();
    if (!Space() || p_ == end_) return false;
    if (*p_ != ']') {
      for (;;) {
        ojson v;
        if (!Value(v, depth)) return false;
        items_.push_back(std::move(v));
        if (!Space() || p_ == end_) return false;
        if (*p_ == ',') {
          ++p_;
          continue;
        }
        if (*p_ != ']') return false;
        break;
      }
    }
    ++p_;  // ]
    out = ojson(ojson::value_t::array);
    auto& list = out.get_ref<ojson::array_t&>();
    list.reserve(items_.size() - base);
    for (size_t i = base; i < items_.size(); ++i) list.push_back(std::move(items_[i]));
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(base), items_.end());
    return true;
  }

  static int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Four hex digits after "\u"; -1 when they are not.
  int Code() {
    if (end_ - p_ < 4) return -1;
    int v = 0;
    for (int i = 0; i < 4; ++i) {
      int h = Hex(p_[i]);
      if (h < 0) return -1;
      v = v * 16 + h;
    }
    p_ += 4;
    return v;
  }

  static void PutUtf8(std::string& s, uint32_t cp) {
    if (cp < 0x80) {
      s += static_cast<char>(cp);
    } else if (cp < 0x800) {
      s += static_cast<char>(0xC0 | (cp >> 6));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      s += static_cast<char>(0xE0 | (cp >> 12));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      s += static_cast<char>(0xF0 | (cp >> 18));
      s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // One character of UTF-8 at p_ that the parser takes: its length, else 0.
  size_t Utf8() const {
    auto at = [&](ptrdiff_t i) { return static_cast<unsigned char>(p_[i]); };
    auto in = [&](ptrdiff_t i, unsigned lo, unsigned hi) { return end_ - p_ > i && at(i) >= lo && at(i) <= hi; };
    const unsigned c = at(0);
    if (c >= 0xC2 && c <= 0xDF) return in(1, 0x80, 0xBF) ? 2 : 0;
    if (c == 0xE0) return in(1, 0xA0, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
    if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
    if (c == 0xED) return in(1, 0x80, 0x9F) && in(2, 0x80, 0xBF) ? 3 : 0;
    if (c == 0xF0) return in(1, 0x90, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3) return in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    if (c == 0xF4) return in(1, 0x80, 0x8F) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    return 0;
  }

  bool String(std::string& s) {
    ++p_;  // "
    for (;;) {
      // The plain run up to a quote, an escape, a control character or a byte past ASCII.
      const char* run = p_;
      while (p_ != end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20 &&
             static_cast<unsigned char>(*p_) < 0x80)
        ++p_;
      s.append(run, p_);
      if (p_ == end_) return false;
      const unsigned char c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c < 0x20) return false;
      if (c >= 0x80) {
        size_t n = Utf8();
        if (n == 0) return false;
        s.append(p_, n);
        p_ += n;
        continue;
      }
      // An escape.
      if (++p_ == end_) return false;
      const char e = *p_++;
      switch (e) {
        case '"': s += '"'; break;
        case '\\': s += '\\'; break;
        case '/': s += '/'; break;
        case 'b': s += '\b'; break;
        case 'f': s += '\f'; break;
        case 'n': s += '\n'; break;
        case 'r': s += '\r'; break;
        case 't': s += '\t'; break;
        case 'u': {
          int cp = Code();
          if (cp < 0) return false;
          if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
            p_ += 2;
            int low = Code();
            if (low < 0xDC00 || low > 0xDFFF) return false;
            PutUtf8(s, 0x10000 + ((static_cast<uint32_t>(cp) - 0xD800) << 10) + (static_cast<uint32_t>(low) - 0xDC00));
          } else {
            PutUtf8(s, static_cast<uint32_t>(cp));
          }
          break;
        }
        default: return false;
      }
    }
  }

  // A number as the parser types it: a whole number as unsigned, or signed when negative, and as a
  // double when it is too large for either; a number with a fraction or an exponent as a double.
  bool Number(ojson& out) {
    const char* start = p_;
    auto digits = [&] {
      const char* from = p_;
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
      return p_ != from;
    };
    const bool negative = p_ != end_ && *p_ == '-';
    if (negative) ++p_;
    if (p_ == end_) return false;
    if (*p_ == '0') {
      ++p_;
    } else if (!digits()) {
      return false;
    }
    bool whole = true;
    if (p_ != end_ && *p_ == '.') {
      ++p_;
      if (!digits()) return false;
      whole = false;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (!digits()) return false;
      whole = false;
    }
    if (whole) {
      if (negative) {
        int64_t v = 0;
        auto [end, ec] = std::from_chars(start, p_, v);
        if (ec == std::errc() && end == p_) {
          out = v;
          return true;
        }
      } else {
        uint64_t v = 0;
        auto [end, ec] = std::from_chars(start, p_, v);
        if (ec == std::errc() && end == p_) {
          out = v;
          return true;
        }
      }
    }
    // strtod as the parser reads it, on a copy that ends where the number does.
    std::string token(start, p_);
    errno = 0;
    char* end = nullptr;
    const double d = std::strtod(token.c_str(), &end);
    if (end != token.c_str() + token.size() || !std::isfinite(d)) return false;
    out = d;
    return true;
  }

  const char* p_;
  const char* end_;
  std::vector<std::pair<std::string, ojson>> members_;  // of the objects being read, innermost last
  std::vector<ojson> items_;                            // of the lists being read, innermost last
};

}  // namespace

std::optional<nlohmann::ordered_json> ReadJsonQuick(std::string_view text) {
  ojson out;
  Reader r(text);
  if (!r.Document(out)) return std::nullopt;
  return out;
}

}  // namespace plat
