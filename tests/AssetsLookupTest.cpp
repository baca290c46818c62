// The assets lookup: the order of the places, the XDG rules, and a binary started away from its build.
#include "AssetsLookup.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Keeps the order of the candidates, so one comparison checks both which places are tried and in
// what sequence.
std::vector<std::string> Dirs(const std::vector<AssetsCandidate>& cs) {
  std::vector<std::string> out;
  for (auto& c : cs) out.push_back(c.dir.string());
  return out;
}

class AssetsLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Inside the build tree, so the binary can be hard-linked (a symlink would lead back to the build).
    dir_ = fs::path(HOLDOUT_BINARY).parent_path() / ("lookup-" + std::to_string(::getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids get reused, so a folder left by an earlier run that never reached TearDown is
    // cleared first.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A folder that looks like assets but holds no tables: `holdout check` fails on it with 1.
  fs::path Hollow(const std::string& name) {
    // Data and Scenes are enough for the lookup to accept the folder, which is why the failure
    // only comes later, when the tables are read.
    fs::create_directories(dir_ / name / "Data");
    fs::create_directories(dir_ / name / "Scenes");
    return dir_ / name;
  }

  // The game binary placed at rel under the test folder.
  fs::path PlaceBinary(const std::string& rel) {
    fs::path to = dir_ / rel;
    fs::create_directories(to.parent_path());
    // With an error code the failed link does not throw, for example across file systems, and the
    // copy below takes over. The copy has no error code, so its failure throws and fails the test.
    std::error_code ec;
    fs::create_hard_link(HOLDOUT_BINARY, to, ec);
    if (ec) fs::copy_file(HOLDOUT_BINARY, to);
    return to;
  }

  // Runs `bin check ARGS` with HOME and the XDG folders of the test; the exit status, output in out.
  int Check(const fs::path& bin, const std::string& args, const std::string& dataHome, const std::string& dataDirs,
            std::string& out) {
    // The paths are put in single quotes here, but args goes in as it is, so a caller must quote
    // any path inside it. Both output streams land in out.txt, which the next call overwrites.
    std::string cmd = "cd '" + dir_.string() + "' && env HOME='" + (dir_ / "home").string() + "' XDG_DATA_HOME='" +
                      dataHome + "' XDG_DATA_DIRS='" + dataDirs + "' '" + bin.string() + "' check " + args + " >'" +
                      (dir_ / "out.txt").string() + "' 2>&1";
    int rc = std::system(cmd.c_str());
    std::ifstream in(dir_ / "out.txt");
    std::stringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    // std::system gives a wait status, not the exit code. A run that did not exit normally becomes
    // -1, which no case expects.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }

  fs::path dir_;
};

}  // namespace

TEST(AssetsCandidates, OrderAndXdgRules) {
  // The places are, in order: the binary's folder, the build folder, the source assets,
  // XDG_DATA_HOME, XDG_DATA_DIRS and HOME. The share folder is taken beside the binary's folder,
  // so /opt/game/bin gives /opt/game/share/holdout.
  struct Case {
    const char* name;
    AssetsPlaces places;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      // The build tree rule compares real folders: "/" is one everywhere.
      {"in its build tree: the source assets first",
       {"/", "/", "/b/src/assets", "/x/data", "/y:/z", "/h"},
       {"/b/src/assets", "/share/holdout", "/x/data/holdout", "/y/holdout", "/z/holdout"}},
      {"installed: no build tree rule; XDG defaults when unset",
       {"/opt/game/bin", "/b/build", "/b/src/assets", "", "", "/home/p"},
       {"/opt/game/share/holdout", "/home/p/.local/share/holdout", "/usr/local/share/holdout", "/usr/share/holdout"}},
      {"relative and empty XDG entries are ignored",
       {"/usr/bin", "", "", "rel/data", "::rel:/d", "/h"},
       {"/usr/share/holdout", "/h/.local/share/holdout", "/d/holdout"}},
      {"no binary folder, no HOME", {"", "", "", "", "/only", ""}, {"/only/holdout"}},
  };
  for (auto& c : cases) EXPECT_EQ(Dirs(AssetsCandidates(c.places)), c.want) << c.name;
}

TEST_F(AssetsLookupTest, FindsTheFirstFolderWithContentAndNamesEveryPlaceWhenNone) {
  // Both XDG values are set, so neither the HOME default nor the /usr defaults come in. All four
  // candidates lie under the test folder, and a game installed on the machine cannot change the
  // result.
  AssetsPlaces p{dir_ / "prefix" / "bin",
                 "",
                 "",
                 (dir_ / "home-data").string(),
                 (dir_ / "sys1").string() + ":" + (dir_ / "sys2").string(),
                 ""};
  std::string err;
  EXPECT_TRUE(FindAssets(p, err).empty());
  for (auto place : {"prefix/share/holdout", "home-data/holdout", "sys1/holdout", "sys2/holdout"})
    EXPECT_NE(err.find((dir_ / place).string()), std::string::npos) << place << " missing from:\n" << err;
  EXPECT_NE(err.find("--assets"), std::string::npos) << err;

  // A folder without the content does not count; later places are still tried.
  fs::create_directories(dir_ / "home-data" / "holdout" / "Sprites");
  // sys2 is the last of the four places, so finding it shows that the search passes over two
  // missing folders and one without content.
  fs::path sys2 = Hollow("sys2/holdout");
  EXPECT_EQ(FindAssets(p, err), sys2);
  // The same places now give the first candidate, as the folders are looked at anew on each call.
  fs::path beside = Hollow("prefix/share/holdout");
  EXPECT_EQ(FindAssets(p, err), beside);
}

TEST_F(AssetsLookupTest, BinaryAwayFromItsBuildFindsAssetsInOrder) {
  const std::string assets = HOLDOUT_SOURCE_ASSETS;
  // Nothing is placed at share/holdout beside this binary's folder, so it depends on the XDG
  // folders.
  fs::path alone = PlaceBinary("alone/holdout");
  fs::path installed = PlaceBinary("prefix/bin/holdout");
  fs::create_directories(dir_ / "prefix/share");
  // The real assets are only linked. remove_all in TearDown deletes the link and does not follow
  // it into the source folder.
  fs::create_directory_symlink(assets, dir_ / "prefix/share/holdout");
  fs::create_directories(dir_ / "xdg");
  fs::create_directory_symlink(assets, dir_ / "xdg/holdout");
  Hollow("hollow-xdg/holdout");
  const std::string good = (dir_ / "xdg").string(), hollow = (dir_ / "hollow-xdg").string(),
                    none = (dir_ / "none").string();
  struct Case {
    const char* name;
    fs::path bin;
    std::string args, dataHome, dataDirs;
    // The status tells which folder won: 0 for the real assets, 1 for a hollow folder that was
    // found but has no tables, 2 when no folder was found.
    int status;
  };
  // The wrong choice must give another status. For the installed binary both XDG folders are
  // hollow, so taking either would return 1 instead of 0.
  const Case cases[] = {
      {"from the build tree", HOLDOUT_BINARY, "", none, none, 0},
      {"beside the binary, before XDG", installed, "", hollow, hollow, 0},
      {"--assets wins over beside the binary", installed, "--assets '" + (dir_ / "hollow-xdg/holdout").string() + "'",
       good, good, 1},
      {"XDG_DATA_HOME", alone, "", good, hollow, 0},
      {"XDG_DATA_HOME before XDG_DATA_DIRS", alone, "", hollow, good, 1},
      {"XDG_DATA_DIRS", alone, "", none, none + ":" + good, 0},
      {"nowhere", alone, "", none, none, 2},
  };
  for (auto& c : cases) {
    std::string out;
    EXPECT_EQ(Check(c.bin, c.args, c.dataHome, c.dataDirs, out), c.status) << c.name << "\n" << out;
    // The message must name the places tried. For alone/holdout the one beside the binary is
    // share/holdout in the test folder.
    if (c.status == 2) {
      EXPECT_NE(out.find("cannot find the game's assets"), std::string::npos) << out;
      EXPECT_NE(out.find((dir_ / "share/holdout").string()), std::string::npos) << out;
      EXPECT_NE(out.find(none + "/holdout"), std::string::npos) << out;
    }
  }
}
