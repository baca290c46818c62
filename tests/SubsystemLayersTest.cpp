// The subsystems include one another only downward, in the order tests/layering/subsystems.txt gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Tests read the source tree itself, so the root is found as the parent of the assets folder:
// "x/assets" gives "x". The setting must not end in a slash, because parent_path of "x/assets/" is
// "x/assets".
const fs::path kRoot = fs::path(HOLDOUT_SOURCE_ASSETS).parent_path();

// Binary mode leaves line ends as stored. A file that cannot be opened gives an empty string, not
// an error.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The folders of the list, lowest first; comments and blank lines skipped.
std::vector<std::string> ReadOrder(const std::string& text) {
  std::vector<std::string> order;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // On a line of blanks find_first_not_of gives npos, and erase(0, npos) clears the whole line.
    line.erase(0, line.find_first_not_of(" \t"));
    // The carriage return is trimmed as well, so a list saved with CRLF still matches folder
    // names. When nothing is left to keep, npos + 1 wraps to 0 and the line becomes empty.
    line.erase(line.find_last_not_of(" \t\r") + 1);
    if (!line.empty() && line[0] != '#') order.push_back(line);
  }
  return order;
}

// Every include of a game folder that lies above `folder` in `order` (or is not in it at all),
// as "file:line: includes what".
std::vector<std::string> UpwardIncludes(const std::vector<std::string>& order, const std::string& folder,
                                        const std::string& file, const std::string& text) {
  std::vector<std::string> found;
  // A folder missing from the list ranks as order.size(), above each listed one, so the single
  // comparison below also reports unknown folders.
  auto rank = [&](const std::string& f) { return std::find(order.begin(), order.end(), f) - order.begin(); };
  const auto own = rank(folder);
  std::istringstream in(text);
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    ++n;
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line.compare(at, 8, "#include") != 0) continue;
    size_t open = line.find('"', at);
    size_t slash = open == std::string::npos ? open : line.find('/', open);
    if (slash == std::string::npos) continue;  // <system> headers and same-folder names
    // For #include "day/OverDay.h" the quote is at 9 and the slash at 13, so the target is the 3
    // characters from 10: day.
    std::string target = line.substr(open + 1, slash - open - 1);
    if (target == "platform" || target == folder) continue;
    auto r = rank(target);
    // The folder itself was skipped above, so for listed folders >= means strictly higher; the
    // equal case matters for unlisted ones.
    if (r >= own) found.push_back(file + ":" + std::to_string(n) + ": includes " + line.substr(open));
  }
  return found;
}
}  // namespace

// Each .h and .cpp file directly inside a src folder goes through UpwardIncludes, and the findings
// are gathered so that one failure shows them all.
TEST(SubsystemLayers, IncludesRunDown) {
  auto order = ReadOrder(ReadFile(kRoot / "tests/layering/subsystems.txt"));
  // An unreadable list comes back as empty text. Stopping here names that cause, where going on
  // would report each folder as unlisted.
  ASSERT_FALSE(order.empty());
  std::vector<std::string> problems;
  for (const auto& dir : fs::directory_iterator(kRoot / "src")) {
    if (!dir.is_directory()) continue;
    std::string folder = dir.path().filename().string();
    // As a target platform is skipped in UpwardIncludes, and here as a source, so it needs no
    // place in the list.
    if (folder == "platform") continue;
    if (std::find(order.begin(), order.end(), folder) == order.end()) {
      problems.push_back("src/" + folder + ": not in tests/layering/subsystems.txt");
      continue;
    }
    for (const auto& f : fs::directory_iterator(dir.path())) {
      auto ext = f.path().extension();
      if (ext != ".h" && ext != ".cpp") continue;
      auto found =
          UpwardIncludes(order, folder, "src/" + folder + "/" + f.path().filename().string(), ReadFile(f.path()));
      problems.insert(problems.end(), found.begin(), found.end());
    }
  }
  std::string all;
  for (const auto& p : problems) all += p + "\n";
  EXPECT_TRUE(problems.empty()) << all;
}

// The check itself: an upward include is caught with its line, a downward one and the engine pass.
TEST(SubsystemLayers, UpwardIncludeIsCaught) {
  const std::vector<std::string> order = {"state", "present", "events", "day", "ui"};
  const std::string text =
      "// A component.\n"
      "#include \"events/Events.h\"\n"
      "\n"
      "#include <vector>\n"
      "#include \"platform/Scene.h\"\n"
      "#include \"present/Tips.h\"\n"
      "#include \"day/OverDay.h\"\n"
      "  #include \"ui/MenuController.h\"\n"
      "#include \"nowhere/Thing.h\"\n";
  EXPECT_EQ(UpwardIncludes(order, "events", "src/events/Events.cpp", text),
            (std::vector<std::string>{"src/events/Events.cpp:7: includes \"day/OverDay.h\"",
                                      "src/events/Events.cpp:8: includes \"ui/MenuController.h\"",
                                      "src/events/Events.cpp:9: includes \"nowhere/Thing.h\""}));
  // From ui, the highest folder, the same text has events, present and day below it, so the
  // unknown folder alone is left.
  EXPECT_TRUE(UpwardIncludes(order, "ui", "src/ui/Menu.cpp", text).size() == 1) << "only the unknown folder";
}
