// Line and cell splitting of the table texts.
#include "data/CsvReadWrite.h"

#include <algorithm>
#include <cstring>

#include "platform/Log.h"

namespace lib {

std::optional<std::vector<std::vector<std::string>>> CsvReadWrite::LoadTextFile(
    const std::optional<std::string>& textFile) {
  if (!textFile) {
    plat::Log("File does not exist.");
    return std::nullopt;
  }
  const char* p = textFile->data();
  const char* const end = p + textFile->size();

  // Counting first lets every vector be sized once: tables are loaded at start-up
  // and a content-sized table should not cost a cascade of reallocations.
  std::vector<std::vector<std::string>> lines;
  lines.reserve(static_cast<size_t>(std::count(p, end, '\n')) + 1);
  for (;;) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    const char* lineEnd = lf ? lf : end;
    std::vector<std::string>& cells = lines.emplace_back();
    cells.reserve(static_cast<size_t>(std::count(p, lineEnd, ',')) + 1);
    for (;;) {
      const char* comma = static_cast<const char*>(std::memchr(p, ',', static_cast<size_t>(lineEnd - p)));
      const char* cellEnd = comma ? comma : lineEnd;
      cells.emplace_back(p, cellEnd);
      if (!comma) break;
      p = comma + 1;
    }
    if (!lf) break;
    p = lf + 1;
  }
  return lines;
}

}  // namespace lib
