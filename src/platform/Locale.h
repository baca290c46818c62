// The languages the game is shown in. Chinese is the source: the tables, the scene and the
// code's strings hold it, and every other language is a folder of translations beside them,
// assets/Locale/<lang>/, read when that language is chosen:
//
//   event.csv, choice.csv, player.csv, record.csv   id,column,source,text
//   strings.csv                                     key,source,text   (the scene's and the code's)
//
// An entry is used only while its `source` is the text it was translated from; a missing,
// empty or stale entry shows the Chinese source. Texts are looked up when they are shown,
// so a switch of language applies at once (a Text with a key re-reads it).
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plat {

struct LocaleEntry {
  std::string source, text;
  int line = 0;          // the row's first line in its file
  int sourceColumn = 0;  // where the source cell starts on that line (1-based, in bytes)
  int textColumn = 0;    // where the text cell starts
};

// One translation file, read: entries by key ("<id>/<column>" for a table, the key for strings).
struct LocaleFile {
  std::filesystem::path path;
  std::map<std::string, LocaleEntry> entries;
  std::vector<std::string> problems;  // "file:line:column: message" for rows that cannot be read
};

// Reads a translation file; `table` says whether it has the id and column cells or one key cell.
// None when the file cannot be opened.
std::optional<LocaleFile> ReadLocaleFile(const std::filesystem::path& path, bool table);

// The key of a table cell in its file and in a Text's key: "event:12:name" in a Text, "12/name" in
// the event table's file.
std::string TableKey(const std::string& table, int id, const std::string& column);

class Locale {
 public:
  // The source language and every language the game ships.
  static constexpr const char* kSource = "zh";
  static const std::vector<std::string>& Languages();
  static bool Known(const std::string& lang);
  // The language shown now, and a number that changes with every switch (labels re-read on it).
  static const std::string& Current();
  static uint64_t Generation();
  // Shows `lang` from now on, reading its folder under `root/Locale` (nothing for the source).
  // Unknown languages are refused.
  static bool Use(const std::string& lang, const std::filesystem::path& root);
  // Back to the source with nothing loaded (a fresh process in tests).
  static void Reset();

  // The text to show for a table cell, a string key, or a Text's key (table keys are
  // "table:id:column"; kBySource looks the text up by its Chinese), given the Chinese source.
  static std::string Table(const std::string& table, int id, const std::string& column, const std::string& source);
  static std::string String(const std::string& key, const std::string& source);
  static std::string Lookup(const std::string& key, const std::string& source);
  // Piece `piece` of a "|"-separated cell (button labels, "N|description"): the translation's piece,
  // or the source's when the cell is not translated or its translation has too few pieces.
  static std::string Lookup(const std::string& key, const std::string& source, int piece);
  // The translation of a text the game keeps as it was written, in Chinese, with no key (the
  // journal's lines and the diary, an event's title kept by the death note): any table cell or
  // string whose source is exactly this text; the text itself when there is none.
  static constexpr const char* kBySource = "*";
  static std::string BySource(const std::string& source);
};

// Piece i of a text split on "|", "" past its end.
std::string PieceOf(const std::string& text, size_t i);

// Fills `{name}` placeholders; a placeholder without a value stays as it is.
std::string FormatText(std::string text, const std::vector<std::pair<std::string, std::string>>& args);

// A string of the code: its stable key and its Chinese source. Declared once, at namespace scope,
// where it is used; every one is listed for the checker.
//
//   const plat::Str kDayLabel{"status.day", "第{n}天"};
//   label->SetText(kDayLabel({{"n", "3"}}));
class Str {
 public:
  Str(const char* key, const char* source);
  std::string operator()(const std::vector<std::pair<std::string, std::string>>& args = {}) const;
  const char* key;
  const char* source;
};
const std::vector<const Str*>& CodeStrings();

// The language the platform reports ("zh", "en", …) from a locale name such as "en_GB.UTF-8" or
// "en-US"; the source language when it names none the game ships.
std::string LanguageOf(const std::string& localeName);
// The desktop's own: LC_ALL, then LC_MESSAGES, then LANG.
std::string DesktopLanguage();

// The checker's findings for one translation file against the sources it translates.
struct LocaleFinding {
  std::string kind;   // missing, stale, extra, tags, placeholders, pieces, unreadable
  std::string where;  // file:line:column (the file alone for a missing entry)
  std::string key, message;
};
std::vector<LocaleFinding> CheckLocaleFile(const std::filesystem::path& path, const std::optional<LocaleFile>& file,
                                           const std::map<std::string, std::string>& sources);
// The rich-text tags (<b>, </color>, …) and the placeholders ({n}) of a text, in order.
std::vector<std::string> TagsOf(const std::string& text);
std::vector<std::string> PlaceholdersOf(const std::string& text);

}  // namespace plat
