// Where each value of a JSON text starts, by its JSON pointer, so a content error can name the line.
//
// The scan accepts what the scene loader accepts (// and /* */ comments) and stops at the first
// thing it cannot read: the parser reports that, and the values before it keep their lines.
#pragma once
#include <string>
#include <string_view>
#include <unordered_map>

namespace plat {

class JsonLines {
 public:
  JsonLines() = default;
  explicit JsonLines(std::string_view text);

  // The line (from 1) of the value at `pointer` ("" for the whole text, "/objects/0/name"), or
  // of the nearest value around it that the scan reached; 0 when there is none.
  int Line(const std::string& pointer) const;

  // The pointer of an object member and of an array element.
  static std::string Child(const std::string& pointer, const std::string& key);
  static std::string Child(const std::string& pointer, size_t index);

 private:
  std::unordered_map<std::string, int> lines_;
};

}  // namespace plat
