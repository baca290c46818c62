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

  // A line ends at a line feed, or at a carriage return that no line feed follows: tables
  // saved with CR-only line ends then load like the others, and the CR of a CR LF end
  // still stays in the last cell of its line.
  auto lineEnd = [end](const char* from) {
    for (const char* q = from; q < end; ++q)
      if (*q == '\n' || (*q == '\r' && (q + 1 == end || q[1] != '\n'))) return q;
    return end;
  };
  // Counting first lets every vector be sized once: tables are loaded at start-up
  // and a content-sized table should not cost a cascade of reallocations.
  std::vector<std::vector<std::string>> lines;
  lines.reserve(static_cast<size_t>(std::count(p, end, '\n') + std::count(p, end, '\r')) + 1);
  for (;;) {
    const char* stop = lineEnd(p);
    std::vector<std::string>& cells = lines.emplace_back();
    cells.reserve(static_cast<size_t>(std::count(p, stop, ',')) + 1);
    for (;;) {
      const char* comma = static_cast<const char*>(std::memchr(p, ',', static_cast<size_t>(stop - p)));
      const char* cellEnd = comma ? comma : stop;
      cells.emplace_back(p, cellEnd);
      if (!comma) break;
      p = comma + 1;
    }
    if (stop == end) break;
    p = stop + 1;
  }
  return lines;
}

}  // namespace lib
