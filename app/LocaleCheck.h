// The translations checked against their sources: `holdout check` for every language, `--lang L` for one.
#pragma once
#include <filesystem>
#include <map>
#include <ostream>
#include <string>

namespace plat {
class Scene;
}

// Every translatable text by translation file ("event.csv", …, "strings.csv") and key: the four
// tables' player-visible cells as they stand, the keyed texts of the scene, and the code's strings.
// `where` gets the table cell's file:line:column for each table key, so a missing entry names the
// text it lacks.
std::map<std::string, std::map<std::string, std::string>> LocaleSources(const std::filesystem::path& dataDir,
                                                                        plat::Scene& scene,
                                                                        std::map<std::string, std::string>* where);

// Prints the findings for `lang` (every language but the source when it is empty) and the coverage
// with `stats`. Returns how many findings fail the check: all of them when a language is asked for;
// otherwise missing entries are only counted (under `stats`), so a translation under way does not fail the content.
int CheckLocales(std::ostream& out, const std::filesystem::path& assets,
                 const std::map<std::string, std::map<std::string, std::string>>& sources,
                 const std::map<std::string, std::string>& where, const std::string& lang, bool stats);
