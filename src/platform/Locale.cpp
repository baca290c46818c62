/*
 * Shows the game's texts in the chosen language and falls back to the source text wherever no
 * current translation exists. Use reads a language's CSV files through ReadLocaleFile, adds an
 * index by source text and swaps the result into g_loaded; Table, String and BySource answer from
 * there, and Lookup picks among them by the form of the key. Str objects register themselves when
 * constructed, so that CodeStrings can list them. The state is plain globals without a lock, so
 * Use and Reset must not run while another thread looks up a text. CheckLocaleFile leaves that
 * state alone and compares a file with the expected sources.
 */
#include "platform/Locale.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/Log.h"

namespace plat {
namespace {

struct Cell {
  std::string text;
  int column = 1;
};
struct Row {
  int line = 1;
  std::vector<Cell> cells;
};

// RFC 4180 rows: quoted cells may hold commas, doubled quotes and line feeds; a CR before a line
// feed is dropped. Each cell keeps the line and column where it starts.
std::vector<Row> ParseCsv(const std::string& s) {
  std::vector<Row> rows;
  size_t i = 0;
  int line = 1, col = 1;
  if (s.rfind("\xEF\xBB\xBF", 0) == 0) i = 3;  // a spreadsheet's byte-order mark
  while (i < s.size()) {
    Row row;
    // Taken before the cells are read, since a quoted cell may carry line on to later lines.
    row.line = line;
    bool end = false;
    while (!end) {
      Cell c;
      c.column = col;
      if (i < s.size() && s[i] == '"') {
        ++i, ++col;
        while (i < s.size()) {
          if (s[i] == '"' && i + 1 < s.size() && s[i + 1] == '"') {
            c.text += '"';
            i += 2, col += 2;
          } else if (s[i] == '"') {
            ++i, ++col;
            break;
          } else {
            // 0, because the ++col below makes it 1 for the first byte of the new line.
            if (s[i] == '\n') ++line, col = 0;
            if (s[i] != '\r') c.text += s[i];
            ++i, ++col;
          }
        }
      }
      // Reads an unquoted cell, and also whatever follows a closing quote, so "a"b gives ab.
      while (i < s.size() && s[i] != ',' && s[i] != '\n') {
        if (s[i] != '\r') c.text += s[i];
        ++i, ++col;
      }
      row.cells.push_back(std::move(c));
      if (i >= s.size() || s[i] == '\n') {
        end = true;
        if (i < s.size()) ++i, ++line, col = 1;
      } else {
        ++i, ++col;  // the comma
      }
    }
    // An empty line parses as one empty cell and is dropped; line has moved on, so later rows keep
    // their true numbers.
    bool blank = row.cells.size() == 1 && row.cells[0].text.empty();
    if (!blank) rows.push_back(std::move(row));
  }
  return rows;
}

struct Loaded {
  std::map<std::string, std::map<std::string, LocaleEntry>> tables;  // table -> "id/column" -> entry
  std::map<std::string, LocaleEntry> strings;
  std::map<std::string, std::string> bySource;  // Chinese -> translation, the first entry that has one
};

std::string g_lang = Locale::kSource;
// Goes up with every successful Use and every Reset, even when the language stays the same, so a
// kept text can be matched to the state it came from.
uint64_t g_generation = 0;
Loaded g_loaded;

// Each name serves as the CSV's file name without its extension and as the prefix of table keys in
// Lookup.
const char* const kTables[] = {"event", "choice", "player", "record"};

// Created on the first call, so a Str built by a static initialiser in any source file finds it
// ready, whatever order the files initialise in.
std::vector<const Str*>& Registry() {
  static auto* all = new std::vector<const Str*>();  // filled by static initialisers, never released
  return *all;
}

const std::string* Translated(const std::map<std::string, LocaleEntry>& in, const std::string& key,
                              const std::string& source) {
  auto it = in.find(key);
  // A translation whose recorded source differs from the text asked for counts as out of date and
  // is treated like a missing one.
  if (it == in.end() || it->second.text.empty() || it->second.source != source) return nullptr;
  return &it->second.text;
}

}  // namespace

std::optional<LocaleFile> ReadLocaleFile(const std::filesystem::path& path, bool table) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream ss;
  ss << in.rdbuf();
  LocaleFile f;
  f.path = path;
  auto rows = ParseCsv(ss.str());
  const size_t keyCells = table ? 2 : 1;
  std::string name = path.string();
  auto at = [&](int line, int col) { return name + ":" + std::to_string(line) + ":" + std::to_string(col); };
  for (size_t r = 1; r < rows.size(); ++r) {  // row 0 is the header
    const Row& row = rows[r];
    // Tables need four cells: two for the key, then source and translation; strings need three. A
    // row of another size is reported and skipped, and reading goes on.
    if (row.cells.size() != keyCells + 2) {
      f.problems.push_back(at(row.line, 1) + ": " + std::to_string(keyCells + 2) + " cells wanted, " +
                           std::to_string(row.cells.size()) + " found");
      continue;
    }
    std::string key = table ? row.cells[0].text + "/" + row.cells[1].text : row.cells[0].text;
    LocaleEntry e{row.cells[keyCells].text, row.cells[keyCells + 1].text, row.line, row.cells[keyCells].column,
                  row.cells[keyCells + 1].column};
    if (!f.entries.emplace(key, e).second)
      f.problems.push_back(at(row.line, 1) + ": " + key + " again (the first row is used)");
  }
  return f;
}

std::string TableKey(const std::string& table, int id, const std::string& column) {
  return table + ":" + std::to_string(id) + ":" + column;
}

const std::vector<std::string>& Locale::Languages() {
  static const std::vector<std::string> langs{"zh", "en"};
  return langs;
}
bool Locale::Known(const std::string& lang) {
  const auto& l = Languages();
  return std::find(l.begin(), l.end(), lang) != l.end();
}
const std::string& Locale::Current() { return g_lang; }
uint64_t Locale::Generation() { return g_generation; }

bool Locale::Use(const std::string& lang, const std::filesystem::path& root) {
  if (!Known(lang)) return false;
  // Filled apart from g_loaded and moved in at the end, so nothing of the former language remains.
  // A file that cannot be opened leaves its texts in the source language without making Use fail.
  Loaded next;
  if (lang != kSource) {
    std::filesystem::path dir = root / "Locale" / lang;
    for (const char* t : kTables)
      if (auto f = ReadLocaleFile(dir / (std::string(t) + ".csv"), true)) next.tables[t] = std::move(f->entries);
    if (auto f = ReadLocaleFile(dir / "strings.csv", false)) next.strings = std::move(f->entries);
    // Journal lines first: a line the game keeps by its Chinese is most often one of theirs.
    for (const char* t : {"record", "choice", "event", "player"})
      for (const auto& [key, e] : next.tables[t])
        if (!e.text.empty()) next.bySource.emplace(e.source, e.text);
    for (const auto& [key, e] : next.strings)
      if (!e.text.empty()) next.bySource.emplace(e.source, e.text);
  }
  g_loaded = std::move(next);
  g_lang = lang;
  ++g_generation;
  return true;
}

void Locale::Reset() {
  g_loaded = {};
  g_lang = kSource;
  ++g_generation;
}

std::string Locale::Table(const std::string& table, int id, const std::string& column, const std::string& source) {
  auto t = g_loaded.tables.find(table);
  if (t == g_loaded.tables.end()) return source;
  const std::string* s = Translated(t->second, std::to_string(id) + "/" + column, source);
  return s ? *s : source;
}

std::string Locale::String(const std::string& key, const std::string& source) {
  const std::string* s = Translated(g_loaded.strings, key, source);
  return s ? *s : source;
}

std::string Locale::BySource(const std::string& source) {
  auto it = g_loaded.bySource.find(source);
  return it == g_loaded.bySource.end() ? source : it->second;
}

std::string PieceOf(const std::string& text, size_t i) {
  size_t begin = 0;
  for (size_t n = 0; n < i; ++n) {
    begin = text.find('|', begin);
    if (begin == std::string::npos) return "";
    ++begin;
  }
  // For "a|b|c" and piece 1, begin is 2 and the next bar is at 3, which gives "b". For the last
  // piece find returns npos and substr stops at the end of the text.
  return text.substr(begin, text.find('|', begin) - begin);
}

std::string Locale::Lookup(const std::string& key, const std::string& source, int piece) {
  if (piece < 0) return Lookup(key, source);
  std::string shown = Lookup(key, source);
  auto count = [](const std::string& s) { return std::count(s.begin(), s.end(), '|'); };
  // A translation with too few pieces gives way to the source: with "A|B" translated as "X", piece
  // 1 is "B" rather than empty, while piece 0 is still "X".
  if (shown != source && count(shown) < piece) shown = source;
  return PieceOf(shown, static_cast<size_t>(piece));
}

std::string Locale::Lookup(const std::string& key, const std::string& source) {
  if (key == kBySource) return BySource(source);
  for (const char* t : kTables) {
    std::string prefix = std::string(t) + ":";
    if (key.rfind(prefix, 0) != 0) continue;
    // Undoes TableKey: "choice:12:text" asks Table for table choice, id 12, column text, stored
    // under "12/text". Without a second colon the key is looked up in strings instead.
    size_t colon = key.find(':', prefix.size());
    if (colon == std::string::npos) break;
    int id = std::atoi(key.substr(prefix.size(), colon - prefix.size()).c_str());
    return Table(t, id, key.substr(colon + 1), source);
  }
  return String(key, source);
}

std::string FormatText(std::string text, const std::vector<std::pair<std::string, std::string>>& args) {
  for (const auto& [name, value] : args) {
    std::string mark = "{" + name + "}";
    // Searching resumes behind the inserted value, so a value that holds its own mark does not
    // loop for ever. Marks of later arguments inside that value are still replaced.
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
      text.replace(at, mark.size(), value);
  }
  return text;
}

// The registry keeps this address and has no removal, so a Str has to live as long as CodeStrings
// is used.
Str::Str(const char* k, const char* s) : key(k), source(s) { Registry().push_back(this); }
std::string Str::operator()(const std::vector<std::pair<std::string, std::string>>& args) const {
  return FormatText(Locale::String(key, source), args);
}
const std::vector<const Str*>& CodeStrings() { return Registry(); }

std::string LanguageOf(const std::string& localeName) {
  std::string lang;
  for (char c : localeName) {
    // Cuts off region and encoding: "en_US.UTF-8" gives "en".
    if (c == '_' || c == '-' || c == '.' || c == '@') break;
    lang += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return Locale::Known(lang) ? lang : Locale::kSource;
}

std::string DesktopLanguage() {
  // In order of precedence; unset, empty, C and POSIX values are passed over. The first other
  // value decides, even when LanguageOf maps it to the source language.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v && std::string(v) != "C" && std::string(v) != "POSIX") return LanguageOf(v);
  }
  return Locale::kSource;
}

std::vector<std::string> TagsOf(const std::string& text) {
  std::vector<std::string> out;
  // Continues just after this '<', not after the '>', so in "1 < 2 <b>" the first candidate "< 2
  // <b>" is refused and "<b>" is still found.
  for (size_t i = text.find('<'); i != std::string::npos; i = text.find('<', i + 1)) {
    size_t close = text.find('>', i);
    if (close == std::string::npos) break;
    std::string tag = text.substr(i, close - i + 1);
    // "<b>" and "</b>"; a tag's value (<color=#a33>) is part of it, so a changed colour is found too.
    if (tag.size() > 2 && (std::isalpha(static_cast<unsigned char>(tag[1])) || tag[1] == '/')) out.push_back(tag);
  }
  return out;
}

std::vector<std::string> PlaceholdersOf(const std::string& text) {
  std::vector<std::string> out;
  for (size_t i = text.find('{'); i != std::string::npos; i = text.find('{', i + 1)) {
    size_t close = text.find('}', i);
    if (close == std::string::npos) break;
    out.push_back(text.substr(i, close - i + 1));
  }
  std::sort(out.begin(), out.end());  // a translation may put them in another order
  return out;
}

std::vector<LocaleFinding> CheckLocaleFile(const std::filesystem::path& path, const std::optional<LocaleFile>& file,
                                           const std::map<std::string, std::string>& sources) {
  std::vector<LocaleFinding> out;
  std::string name = path.string();
  if (file)
    for (const auto& p : file->problems) out.push_back({"unreadable", p.substr(0, p.find(": ")), "", p});
  auto at = [&](const LocaleEntry& e, int col) {
    return name + ":" + std::to_string(e.line) + ":" + std::to_string(col);
  };
  auto join = [](const std::vector<std::string>& v) {
    std::string s;
    for (auto& x : v) s += x;
    return s.empty() ? std::string("none") : s;
  };
  // Goes by the expected keys, so with no file each of them is reported as missing under the bare
  // file name.
  for (const auto& [key, source] : sources) {
    const LocaleEntry* e = nullptr;
    if (file)
      if (auto it = file->entries.find(key); it != file->entries.end()) e = &it->second;
    if (!e || e->text.empty()) {
      out.push_back({"missing", e ? at(*e, e->textColumn) : name, key, key + ": no translation"});
      continue;
    }
    if (e->source != source) {
      out.push_back({"stale", at(*e, e->sourceColumn), key, key + ": the source has changed since it was translated"});
      // The checks below would compare the translation with a text it was not made from, so one
      // finding is enough.
      continue;
    }
    if (TagsOf(e->text) != TagsOf(source))
      out.push_back({"tags", at(*e, e->textColumn), key,
                     key + ": tags " + join(TagsOf(e->text)) + " where the source has " + join(TagsOf(source))});
    // The buttons of a choice and the panel type in front of a description are "|"-separated.
    auto bars = [](const std::string& s) { return std::count(s.begin(), s.end(), '|'); };
    if (bars(e->text) != bars(source))
      out.push_back({"pieces", at(*e, e->textColumn), key,
                     key + ": " + std::to_string(bars(e->text) + 1) + " \"|\"-separated pieces where the source has " +
                         std::to_string(bars(source) + 1)});
    if (PlaceholdersOf(e->text) != PlaceholdersOf(source))
      out.push_back({"placeholders", at(*e, e->textColumn), key,
                     key + ": placeholders " + join(PlaceholdersOf(e->text)) + " where the source has " +
                         join(PlaceholdersOf(source))});
  }
  if (file)
    for (const auto& [key, e] : file->entries)
      if (!sources.count(key)) out.push_back({"extra", at(e, 1), key, key + ": no such text in the source"});
  return out;
}

}  // namespace plat
