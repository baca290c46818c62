#include "LocaleCheck.h"

#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "data/CsvReadWrite.h"
#include "platform/Locale.h"
#include "platform/Scene.h"
#include "platform/SceneLoader.h"
#include "platform/UI.h"

namespace {

// The columns of each table that a player reads.
const std::vector<std::pair<std::string, std::vector<std::string>>> kTextColumns{
    {"event", {"name"}},
    {"choice", {"turnInterface", "choices", "record"}},
    {"player", {"name", "desc"}},
    {"record", {"record"}},
};

// A cell with nothing but digits, codes and separators ("0|", "1") has nothing to translate.
bool HasWords(const std::string& cell) {
  for (unsigned char ch : cell)
    if (ch >= 0x80) return true;
  return false;
}

}  // namespace

std::map<std::string, std::map<std::string, std::string>> LocaleSources(const std::filesystem::path& dataDir,
                                                                        plat::Scene& scene,
                                                                        std::map<std::string, std::string>* where) {
  std::map<std::string, std::map<std::string, std::string>> out;
  for (const auto& [table, columns] : kTextColumns) {
    auto& into = out[table + ".csv"];
    std::ifstream in(dataDir / (table + ".csv"), std::ios::binary);
    if (!in) continue;
    std::stringstream text;
    text << in.rdbuf();
    auto lines = lib::CsvReadWrite::LoadTextFile(text.str());
    if (!lines || lines->empty()) continue;
    const auto& header = (*lines)[0];
    // Data rows as the loader reads them: from the fourth line up to the one before the last.
    for (size_t i = 3; i + 1 < lines->size(); ++i) {
      const auto& cells = (*lines)[i];
      if (cells.empty() || cells[0].empty()) continue;
      size_t column = 1;  // cells hold no commas: each starts one past the end of the one before
      for (size_t j = 0; j < header.size() && j < cells.size(); column += cells[j].size() + 1, ++j)
        for (const auto& c : columns)
          if (header[j] == c && HasWords(cells[j])) {
            std::string key = cells[0] + "/" + c;
            into[key] = cells[j];
            if (where) {
              std::string place = (dataDir / (table + ".csv")).string();
              place += ':';
              place += std::to_string(i + 1);
              place += ':';
              place += std::to_string(column);
              std::string entry = table;
              entry += ".csv/";
              entry += key;
              (*where)[entry] = std::move(place);
            }
          }
    }
  }
  auto& strings = out["strings.csv"];
  for (auto* c : scene.Components("Text")) {
    auto* t = dynamic_cast<plat::Text*>(c);
    // The scene's own keys only (a running game also gives labels table cells' keys, "table:id:column",
    // and kBySource), with their Chinese, whatever language is shown.
    if (t && !t->key.empty() && t->key != plat::Locale::kBySource && t->key.find(':') == std::string::npos)
      strings[t->key] = t->source();
  }
  // Describes and text fields with keys, and the templates' texts (built only when shown).
  for (plat::GameObject* o : scene.AllObjects())
    for (const plat::KeyedValue& k : o->keyed) plat::KeyedTextsOf(nlohmann::ordered_json::parse(k.valueJson), strings);
  for (const std::string& name : scene.PrefabNames())
    if (const plat::Prefab* p = scene.FindPrefab(name)) plat::KeyedTextsOf(p->tree, strings);
  for (const plat::Str* s : plat::CodeStrings()) strings[s->key] = s->source;
  return out;
}

int CheckLocales(std::ostream& out, const std::filesystem::path& assets,
                 const std::map<std::string, std::map<std::string, std::string>>& sources,
                 const std::map<std::string, std::string>& where, const std::string& lang, bool stats) {
  int failing = 0;
  for (const std::string& l : plat::Locale::Languages()) {
    if (l == plat::Locale::kSource || (!lang.empty() && l != lang)) continue;
    size_t total = 0, missing = 0;
    for (const auto& [file, keyed] : sources) {
      std::filesystem::path path = std::filesystem::path("assets") / "Locale" / l / file;
      std::filesystem::path real = assets / "Locale" / l / file;
      auto read = plat::ReadLocaleFile(real, file != "strings.csv");
      if (read) read->path = path;
      auto findings = plat::CheckLocaleFile(path, read, keyed);
      size_t fileMissing = 0;
      for (const auto& f : findings) {
        if (f.kind == "missing") ++fileMissing;
        if (f.kind != "missing" || !lang.empty()) {
          auto source = where.find(file + "/" + f.key);
          // A missing entry has no row of its own: it is named by the source it lacks.
          bool noRow = f.kind == "missing" && f.where == path.string() && source != where.end();
          out << (noRow ? source->second + " (" + path.string() + ")" : f.where) << ": " << l << ": " << f.kind << ": "
              << f.message << '\n';
          ++failing;
        }
      }
      total += keyed.size();
      missing += fileMissing;
      if (stats)
        out << "locale " << l << " " << file << ": " << keyed.size() - fileMissing << " of " << keyed.size()
            << " translated\n";
    }
    if (stats && lang.empty() && missing)
      out << "locale " << l << ": " << missing << " of " << total << " texts not translated yet (holdout check --lang "
          << l << " lists them)\n";
    else if (stats || !lang.empty())
      out << "locale " << l << ": " << total - missing << " of " << total << " texts translated\n";
  }
  return failing;
}
