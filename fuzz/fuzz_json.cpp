// Fuzzes the quick reader of the scene's files against nlohmann's parser, which it stands in for:
// whatever text the quick reader takes, nlohmann's parser must take too and build the same tree
// (same values, number kinds and key order). A text the quick reader gives up on is fine: the
// loader then parses it with nlohmann's parser.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/JsonRead.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto quick = plat::ReadJsonQuick(text);
  if (!quick) return 0;
  const auto full = nlohmann::ordered_json::parse(text, nullptr, false, true);
  if (full.is_discarded()) std::abort();  // the quick reader took a text the parser refuses
  if (quick->dump() != full.dump()) std::abort();
  return 0;
}
