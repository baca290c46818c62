// The scene's quick JSON reader against nlohmann's parser: the same tree, value types and key order
// for every text the parser takes, and no tree for a text it refuses.
#include "platform/JsonRead.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
using ojson = nlohmann::ordered_json;

// Equal values of equal types, keys in the same order: `==` alone takes 1 for 1.0 and any key order.
bool Same(const ojson& a, const ojson& b) {
  if (a.type() != b.type()) return false;
  if (a.is_object()) {
    if (a.size() != b.size()) return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
      if (i.key() != j.key() || !Same(i.value(), j.value())) return false;
    return true;
  }
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (size_t n = 0; n < a.size(); ++n)
      if (!Same(a[n], b[n])) return false;
    return true;
  }
  if (a.is_number_float()) return std::signbit(a.get<double>()) == std::signbit(b.get<double>()) && a == b;
  return a == b;
}

void ExpectAsParser(const std::string& text, const std::string& what) {
  ojson parsed = ojson::parse(text, nullptr, true, true);
  std::optional<ojson> quick = plat::ReadJsonQuick(text);
  ASSERT_TRUE(quick.has_value()) << what;
  EXPECT_TRUE(Same(*quick, parsed)) << what << ": " << quick->dump() << " vs " << parsed.dump();
}
}  // namespace

TEST(JsonRead, BuildsWhatTheParserBuilds) {
  const std::vector<std::string> texts = {
      R"({"a": 1, "b": -2, "c": 3.5, "d": 1e3, "e": -0, "f": 0.0, "g": -0.0, "h": 2E-2, "i": 1.5e+2})",
      "[18446744073709551615, 18446744073709551616, -9223372036854775808, -9223372036854775809]",
      R"(["\u00e9\u4e2D\ud83d\ude00", "\n\t\"\\\/\b\f\r", "\u0000", "中文 ✓ 😀", ""])",
      "// a scene\n{/* x */\"a\"/**/:[1,2 // y\n], \"b\": {}, \"c\": [[]], \"d\": [{}]}\r// end",
      "{\"a\": 1, \"b\": 2, \"a\": 3}",  // a key given twice: first place, last value
      "\xEF\xBB\xBF[true, false, null]",
      " \t\r\n\"top\" ",
      "3",
      "1 // up to the end without a line feed",
      std::string("[1, // a NUL ends a line comment\0 2]", 36),
  };
  for (const auto& t : texts) ExpectAsParser(t, t);
}

TEST(JsonRead, RefusesWhatTheParserRefuses) {
  const std::vector<std::string> texts = {
      "",
      "{\"a\": 1,}",
      "[1,]",
      "01",
      "1.",
      ".5",
      "-",
      "1e",
      "+1",
      "[1 2]",
      "{\"a\" 1}",
      "{1: 2}",
      "tru",
      "nul",
      "[1] x",
      "/* open",
      "/ x",
      "1e400",
      "-1e400",
      "\"\x01\"",
      "\"\\ud800\"",
      "\"\\udc00\"",
      "\"\\ud800\\u0041\"",
      "\"\\u12\"",
      "\"\\q\"",
      "\"\xC0\x80\"",
      "\"\xED\xA0\x80\"",
      "\"\xF4\x90\x80\x80\"",
      "\"\xE4\xB8\"",
      "\"open",
      "\xEF\xBB[1]",
      "{\"a\": [1}",
      "[\"a\": 1]",
      std::string("[1 /* a NUL spoils a block comment\0 */]", 39),
      std::string("[1 // a NUL ends a line comment\0 2]", 35),
  };
  for (const auto& t : texts) {
    EXPECT_FALSE(plat::ReadJsonQuick(t).has_value()) << t;
    EXPECT_FALSE(ojson::accept(t, true)) << "the parser takes " << t;
  }
  // Deeper than the reader goes: left to the parser, which takes it.
  const std::string deep = std::string(300, '[') + std::string(300, ']');
  EXPECT_FALSE(plat::ReadJsonQuick(deep).has_value());
  EXPECT_TRUE(ojson::accept(deep, true));
}

TEST(JsonRead, ReadsEveryShippedSceneFileAsTheParserDoes) {
  namespace fs = std::filesystem;
  int files = 0;
  for (const char* folder : {"Scenes", "Prefabs"})
    for (const auto& e : fs::recursive_directory_iterator(fs::path(HOLDOUT_SOURCE_ASSETS) / folder)) {
      if (e.path().extension() != ".json") continue;
      std::ifstream in(e.path(), std::ios::binary);
      ExpectAsParser(std::string(std::istreambuf_iterator<char>(in), {}), e.path().string());
      ++files;
    }
  EXPECT_GT(files, 20);
}
