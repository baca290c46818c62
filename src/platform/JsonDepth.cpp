// Nesting depth of JSON texts from outside (saves, driver commands).
#include "platform/JsonDepth.h"

#include <algorithm>

namespace plat {

size_t JsonNestingDepth(const std::string& text) {
  size_t depth = 0, deepest = 0;
  bool inText = false, escaped = false;
  for (char c : text) {
    if (inText) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inText = false;
    } else if (c == '"') {
      inText = true;
    } else if (c == '[' || c == '{') {
      // [{"a":"]"}] gives 2: the list makes 1, the object 2, and the quoted bracket is skipped.
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      // The depth > 0 test above keeps a stray closing bracket from wrapping the unsigned count
      // round to a huge value.
      --depth;
    }
  }
  return deepest;
}

}  // namespace plat
