// A quick reader for the scene's JSON files (comments allowed), which the game reads as it starts:
// it builds the same tree as nlohmann's parser, at about twice its speed. It gives up on any text
// it does not read as valid (an error, a number out of range, a very deep text): the caller parses
// such a text with nlohmann's parser, whose message names the fault.
#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace plat {
// The text's value, as `nlohmann::ordered_json::parse(text, nullptr, true, true)` gives it; nothing
// when that parse would fail, or when the text nests deeper than this reader goes.
std::optional<nlohmann::ordered_json> ReadJsonQuick(std::string_view text);
}  // namespace plat
