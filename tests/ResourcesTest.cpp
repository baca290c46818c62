// Resource look-ups from a list of the assets folder's files (the web page's packed folder): the
// list answers, the file system is not asked, and refused paths stay refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Resources.h"

namespace {
namespace fs = std::filesystem;
using plat::Resources;

TEST(Resources, KnownFilesAnswerLookUpsWithoutTheFileSystem) {
  const fs::path root = fs::temp_directory_path() / ("holdout-known-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "Sprites");
  std::ofstream(root / "Sprites" / "on_disk_only.svg") << "<svg/>";
  Resources::SetRoot(root);
  Resources::KnowFiles(
      {"Sprites/listed.png", "Sprites/both.svg", "Sprites/both.png", "Data/event.csv", "Voices/door.ogg"});
  struct Case {
    std::string path;
    const std::vector<std::string>* exts;
    std::string found;  // relative to the root; empty: nothing
  };
  const std::vector<std::string> text{".csv", ".txt", ".json"};
  const Case cases[] = {
      {"Sprites/listed", &Resources::PictureExts(), "Sprites/listed.png"},  // not on disk: the browser fetches it
      {"Sprites/both", &Resources::PictureExts(), "Sprites/both.svg"},      // the extensions' order holds
      {"Sprites/on_disk_only", &Resources::PictureExts(), ""},              // on disk, not in the list
      {"Data/event", &text, "Data/event.csv"},                              // the tables' folder is under the root
      {"Voices/door", &Resources::AudioExts(), "Voices/door.ogg"},
      {"Sprites/../Voices/door", &Resources::AudioExts(), ""},  // refused before any list is read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto file = Resources::Resolve(c.path, *c.exts);
    if (c.found.empty())
      EXPECT_FALSE(file);
    else
      EXPECT_EQ(file.value_or(fs::path()), root / c.found);
  }
  // An empty list asks the file system again.
  Resources::KnowFiles({});
  EXPECT_TRUE(Resources::Resolve("Sprites/on_disk_only", Resources::PictureExts()));
  EXPECT_FALSE(Resources::Resolve("Sprites/listed", Resources::PictureExts()));
  Resources::SetRoot(HOLDOUT_SOURCE_ASSETS);
  fs::remove_all(root);
}

}  // namespace
