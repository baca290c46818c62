// Splits the game's comma-separated table texts into lines and cells.
//
// Lines split on line feed, and on a carriage return that no line feed follows (CR-only
// line ends); cells on comma only. There is no quoting, and the carriage return of a
// CR LF end stays at the end of the last cell of its line. Empty pieces are kept, so a
// text ending in a line feed has an empty last line.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace lib {

class CsvReadWrite {
 public:
  // Every line of the text (header lines and the final empty line included), each
  // as its cells. Without a text: logs "File does not exist." and gives nothing.
  static std::optional<std::vector<std::vector<std::string>>> LoadTextFile(const std::optional<std::string>& textFile);
};

}  // namespace lib
