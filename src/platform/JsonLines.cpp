// The line scan of JSON texts with comments.
#include "platform/JsonLines.h"

namespace plat {

namespace {

// Deeper texts are left to the parser, which refuses them.
constexpr int kMaxDepth = 512;

// A recursive descent that fills the caller's map as it goes. A false from any step unwinds the
// whole scan; the entries made so far stay, and Run ignores the result.
class Scan {
 public:
  Scan(std::string_view text, std::unordered_map<std::string, int>& lines) : t_(text), lines_(lines) {}

  void Run() { Value("", 0); }

 private:
  bool At(char c) const { return i_ < t_.size() && t_[i_] == c; }

  void Skip() {
    while (i_ < t_.size()) {
      char c = t_[i_];
      if (c == '\n') {
        ++line_;
        ++i_;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        ++i_;
      } else if (c == '/' && i_ + 1 < t_.size() && t_[i_ + 1] == '/') {
        while (i_ < t_.size() && t_[i_] != '\n') ++i_;
      } else if (c == '/' && i_ + 1 < t_.size() && t_[i_ + 1] == '*') {
        i_ += 2;
        while (i_ < t_.size() && !(t_[i_] == '*' && i_ + 1 < t_.size() && t_[i_ + 1] == '/')) {
          if (t_[i_] == '\n') ++line_;
          ++i_;
        }
        // After an unclosed comment this leaves i_ beyond the end, so bounds tests must compare
        // with < or >=, not with ==.
        i_ += 2;
      } else {
        return;
      }
    }
  }

  // A string at '"'; its text (escapes other than \uXXXX decoded) into `out`.
  bool String(std::string& out) {
    ++i_;
    while (i_ < t_.size() && t_[i_] != '"') {
      char c = t_[i_];
      // Since a raw line feed ends the scan here, line_ needs no counting inside strings.
      if (c == '\n') return false;
      if (c == '\\') {
        if (i_ + 1 >= t_.size()) return false;
        char e = t_[i_ + 1];
        switch (e) {
          case 'n': out += '\n'; break;
          case 't': out += '\t'; break;
          case 'r': out += '\r'; break;
          case 'b': out += '\b'; break;
          case 'f': out += '\f'; break;
          case 'u': out += "\\u"; break;  // kept as written: no scene key needs one
          default: out += e; break;
        }
        i_ += 2;
      } else {
        out += c;
        ++i_;
      }
    }
    if (!At('"')) return false;
    ++i_;
    return true;
  }

  bool Value(const std::string& ptr, int depth) {
    Skip();
    if (i_ >= t_.size() || depth > kMaxDepth) return false;
    // emplace keeps an existing entry: a member already has its key's line, which stands even if
    // the value begins further down, and a repeated key keeps its first line. The entry is made
    // before the value is read, so a value that fails still has a line.
    lines_.emplace(ptr, line_);
    char c = t_[i_];
    if (c == '{') {
      ++i_;
      Skip();
      if (At('}')) return ++i_, true;
      for (;;) {
        Skip();
        if (!At('"')) return false;
        int keyLine = line_;
        std::string key;
        if (!String(key)) return false;
        std::string child = JsonLines::Child(ptr, key);
        lines_.emplace(child, keyLine);
        Skip();
        if (!At(':')) return false;
        ++i_;
        if (!Value(child, depth + 1)) return false;
        Skip();
        if (At(',')) {
          ++i_;
          continue;
        }
        if (At('}')) return ++i_, true;
        return false;
      }
    }
    if (c == '[') {
      ++i_;
      Skip();
      if (At(']')) return ++i_, true;
      for (size_t n = 0;; ++n) {
        if (!Value(JsonLines::Child(ptr, n), depth + 1)) return false;
        Skip();
        if (At(',')) {
          ++i_;
          continue;
        }
        if (At(']')) return ++i_, true;
        return false;
      }
    }
    if (c == '"') {
      std::string ignored;
      return String(ignored);
    }
    // Numbers and words are not checked, just passed over up to a delimiter or a '/' that may open
    // a comment. An empty run, as after the comma in "[1,]", stops the scan.
    size_t start = i_;
    while (i_ < t_.size() && t_[i_] != ',' && t_[i_] != ']' && t_[i_] != '}' && t_[i_] != ' ' && t_[i_] != '\n' &&
           t_[i_] != '\t' && t_[i_] != '\r' && t_[i_] != '/')
      ++i_;
    return i_ > start;
  }

  std::string_view t_;
  std::unordered_map<std::string, int>& lines_;
  size_t i_ = 0;
  int line_ = 1;
};

}  // namespace

JsonLines::JsonLines(std::string_view text) { Scan(text, lines_).Run(); }

int JsonLines::Line(const std::string& pointer) const {
  std::string p = pointer;
  for (;;) {
    if (auto it = lines_.find(p); it != lines_.end()) return it->second;
    if (p.empty()) return 0;
    // Cuts the last step: "/objects/0/name" becomes "/objects/0", then "/objects", then "" for the
    // whole text.
    p.erase(p.rfind('/'));
  }
}

std::string JsonLines::Child(const std::string& pointer, const std::string& key) {
  std::string out = pointer + "/";
  // The key a/b becomes a~1b, so a '/' inside a key is not mistaken for a step when Line shortens
  // the pointer.
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

std::string JsonLines::Child(const std::string& pointer, size_t index) { return pointer + "/" + std::to_string(index); }

}  // namespace plat
