// How deeply a JSON text nests, read without parsing it (deep texts would exhaust the parser's stack).
#pragma once
#include <cstddef>
#include <string>

namespace plat {
// The deepest nesting of lists and objects; brackets inside strings do not count.
size_t JsonNestingDepth(const std::string& text);
}  // namespace plat
