// The screen tour's checks on small scenes that show each fault, and the tour over the real game.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "Tour.h"
#include "platform/Component.h"
#include "platform/Scene.h"
#include "platform/SceneLoader.h"
#include "platform/Schema.h"
#include "platform/Tween.h"
#include "platform/UI.h"

namespace {

// An empty handler to aim taps at. The checks concern where a control lies and whether it can be
// reached, so Press has nothing to do.
struct TourProbe : plat::Component {
  void Press() {}
};
// Registration makes the component name usable in scene JSON and lets an onTap entry call
// "TourProbe.Press". Being a namespace-level object, it is in place before any test runs.
plat::Registrar<TourProbe> probeReg("TourProbe", {}, {plat::Method("Press", &TourProbe::Press)});

// A scene of a white canvas with the given objects on it (rects from the bottom left, y up).
struct Fixture {
  // The constructor makes this member the current scene by address, so the fixture has to stay
  // alive and in place while a test uses it.
  plat::Scene scene;
  // Wraps the objects in a canvas that fills the screen. The text must be JSON objects separated
  // by commas, without the enclosing brackets. The canvas picture has raycastTarget off so it
  // catches no taps itself, and it carries the TourProbe that each button names as its target.
  explicit Fixture(const std::string& children) {
    plat::Scene::SetCurrent(&scene);
    std::string json = R"({"objects":[{"name":"Canvas","rect":{"fill":true},
        "components":{"Image":{"color":"#ffffff","raycastTarget":false},"TourProbe":{}},"children":[)" +
                       children + "]}]}";
    auto errors = plat::SceneLoader::LoadText(scene, json, "tour.json");
    // The message is built only when the check fails, so front() is not reached on an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    scene.Tick(1.f / 60);
  }
  std::vector<std::string> Check() { return CheckScreen(scene, nullptr); }
};

// Builds one tappable object as JSON. Anchor and pivot are both 0, so x and y give the bottom left
// corner: Button("A", 100, 100, 200, 80) spans 100 to 300 across and 100 to 180 up. The text in
// more is inserted inside "components" after Image, so it has to begin with a comma.
std::string Button(const std::string& name, int x, int y, int w, int h, const std::string& more = "") {
  return R"({"name":")" + name + R"(","rect":{"anchor":[0,0],"pivot":[0,0],"pos":[)" + std::to_string(x) + "," +
         std::to_string(y) + "],\"size\":[" + std::to_string(w) + "," + std::to_string(h) +
         R"(]},"onTap":{"call":"TourProbe.Press","target":"Canvas"},"components":{"Image":{"color":"#888888"})" + more +
         "}}";
}

// Ends each line with a line feed, the last one too, which an exact comparison with the result has
// to include.
std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (auto& l : lines) all += l + "\n";
  return all;
}

}  // namespace

TEST(TourChecks, EachFaultIsOneLineNamingWhatIsWrong) {
  // Each scene is laid out to show a single fault. A ends at 300 and B starts at 250, so they
  // share 50 units; Wide ends at 800 on a canvas 720 across; Sticker covers 100 to 200, the left
  // half of Under. Day ends at 760 and is right-aligned, so its text lies past the edge.
  struct Case {
    const char* what;
    // Text is judged against its box, its canvas and the picture under it. Ten full-width
    // characters at size 30 need about 300 units, so in a box 200 wide and 40 high they wrap to a
    // second line with no room for it. The journal line sits at -60 to -20 relative to its page,
    // wholly below the page's bottom edge.
    std::string objects;
    std::string expected;  // the start of the one problem line
  } cases[] = {
      {"two controls overlap", Button("A", 100, 100, 200, 80) + "," + Button("B", 250, 120, 200, 80),
       "controls overlap: Canvas/A and Canvas/B"},
      {"a control past the right edge", Button("Wide", 600, 100, 200, 80), "control outside the canvas: Canvas/Wide"},
      {"a picture that catches the pointer lies over half a control",
       Button("Under", 100, 100, 200, 80) +
           R"(,{"name":"Sticker","rect":{"anchor":[0,0],"pivot":[0,0],"pos":[100,100],"size":[100,80]},"components":{"Image":{"color":"#ff0000"}}})",
       "control under something that catches the pointer: Canvas/Under (unlabelled under Canvas/Sticker)"},
      {"a faded group still takes taps",
       R"({"name":"Fading","rect":{"fill":true},"components":{"CanvasGroup":{"alpha":0.01}},"children":[)" +
           Button("Ghost", 100, 100, 200, 80) + "]}",
       "control takes taps while it cannot be seen: Canvas/Fading/Ghost"},
      {"a toast over a control",
       Button("Choice", 100, 200, 500, 80) +
           R"(,{"name":"Tips","tag":"Tips","rect":{"anchor":[0,0],"pivot":[0,0],"pos":[100,220],"size":[500,96]},
              "components":{"Image":{"color":"#333333","raycastTarget":false},"CanvasGroup":{"blocksRaycasts":false}},
              "children":[{"name":"Desc","rect":{"fill":true},"components":{"Text":{"text":"已自动保存","fontSize":34}}}]})",
       "toast covers a control: Canvas/Choice"},
      {"a label too small for its text",
       R"({"name":"Label","rect":{"anchor":[0,0],"pivot":[0,0],"pos":[100,600],"size":[200,40]},
           "components":{"Text":{"text":"一二三四五六七八九十","fontSize":30}}})",
       "text runs out of its box: Canvas/Label"},
      {"a centred label wider than the canvas edge allows",
       R"({"name":"Day","rect":{"anchor":[0,0],"pivot":[0,0],"pos":[640,600],"size":[120,40]},
           "components":{"Text":{"text":"第1天","fontSize":30,"align":"right","wrap":false}}})",
       "text runs outside the canvas: Canvas/Day"},
      {"journal lines below their page",
       R"({"name":"Page","rect":{"anchor":[0,0],"pivot":[0,0],"pos":[0,600],"size":[720,100]},"components":{"Image":{"color":"#eeeeee"}},
           "children":[{"name":"Line","rect":{"anchor":[0,0],"pivot":[0,0],"pos":[40,-60],"size":[640,40]},
                        "components":{"Text":{"text":"有人在墙上写了一个字","fontSize":28}}}]})",
       "text runs off the picture it is on: Canvas/Page/Line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f(c.objects);
    auto problems = f.Check();
    // Exactly one line is wanted: a second would mean the same fault is reported under two
    // headings. Asserting it also guarantees that problems[0] exists.
    ASSERT_EQ(problems.size(), 1u) << Joined(problems);
    // Only the start is compared, so the details after the object's path can change without
    // touching the table.
    EXPECT_EQ(problems[0].substr(0, c.expected.size()), c.expected) << problems[0];
  }
}

TEST(TourChecks, WhatIsMeantToCoverControlsIsNoProblem) {
  // These scenes resemble the faults above but differ in the point that counts. A and B are 20
  // units apart, and About lies inside its own parent control. Backdrop and View hide a control
  // completely, where Sticker hid only half. The faded toast has alpha 0, and the hidden control
  // sits in a group of scale 0 at the same place as the shown one.
  struct Case {
    const char* what;
    std::string objects;
  } cases[] = {
      {"controls side by side and a control inside a control",
       Button("A", 100, 100, 200, 80) + "," + Button("B", 320, 100, 200, 80) + "," +
           R"({"name":"Card","rect":{"anchor":[0,0],"pivot":[0,0],"pos":[100,400],"size":[300,400]},
              "onTap":{"call":"TourProbe.Press","target":"Canvas"},"components":{"Image":{"color":"#888888"}},
              "children":[)" +
           Button("About", 50, 20, 200, 60) + "]}"},
      {"an open panel over a dimmed backdrop that catches every other tap",
       Button("Card", 100, 900, 500, 100) + "," + Button("Backdrop", 0, 0, 720, 1280) + "," +
           R"({"name":"Panel","rect":{"anchor":[0,0],"pivot":[0,0],"pos":[40,300],"size":[640,700]},"components":{"Image":{"color":"#dddddd"}},
              "children":[)" +
           Button("Choice", 40, 40, 560, 90) + "]}"},
      {"a view drawn over a whole control",
       Button("Hidden", 100, 100, 200, 80) +
           R"(,{"name":"View","rect":{"fill":true},"components":{"Image":{"color":"#dddddd"}}})"},
      {"a toast that has faded out over a control",
       Button("Choice", 100, 200, 500, 80) +
           R"(,{"name":"Tips","tag":"Tips","rect":{"anchor":[0,0],"pivot":[0,0],"pos":[100,220],"size":[500,96]},
              "components":{"Image":{"color":"#333333","raycastTarget":false},"CanvasGroup":{"alpha":0,"blocksRaycasts":false}},
              "children":[{"name":"Desc","rect":{"fill":true},"components":{"Text":{"text":"已自动保存","fontSize":34}}}]})"},
      {"a hidden control under a shown one", R"({"name":"Off","scale":0,"rect":{"fill":true},"children":[)" +
                                                 Button("A", 100, 100, 200, 80) + "]}," +
                                                 Button("B", 100, 100, 200, 80)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f(c.objects);
    auto problems = f.Check();
    // An empty list is required, so a problem of any other kind fails the case as well.
    EXPECT_TRUE(problems.empty()) << Joined(problems);
  }
}

TEST(TourChecks, TextScrollingThroughTheScreenMayStartOffIt) {
  // The text reaches from -1100 to -100, entirely below the canvas, and its lines fit the box,
  // which leaves its position as the only possible complaint.
  Fixture f(R"({"name":"Scroll","rect":{"anchor":[0,0],"pivot":[0,0],"pos":[60,-1100],"size":[600,1000]},
                "components":{"Text":{"text":"停战的消息是从一台旧收音机里传出来的。","fontSize":34}}})");
  plat::GameObject* scroll = f.scene.Find("Canvas/Scroll");
  // Checked at rest first: without this, the empty result at the end could also mean that the text
  // is never examined.
  auto still = f.Check();
  ASSERT_EQ(still.size(), 1u) << Joined(still);
  // 43 is the length of the expected text, so the details behind the path are left out of the
  // comparison.
  EXPECT_EQ(still[0].substr(0, 43), "text runs outside the canvas: Canvas/Scroll");
  // The move lasts 30 seconds and only one frame of it is played, so the text is still far below
  // the canvas at the next check. What clears the problem is the running movement, not a new
  // position.
  plat::Anim::MoveWorldY(scroll, scroll->worldPosition().y + 1400, 30.f);
  f.scene.Tick(1.f / 60);
  EXPECT_TRUE(f.Check().empty()) << Joined(f.Check());
}

TEST(TourChecks, MenuAfterAReturnIsComparedWithTheFreshOneOverItsMovement) {
  // Menu is shown and Game starts hidden at scale 0. Each has a child, so the last step can tell
  // whether a panel that changed is named once or together with its contents.
  const std::string objects =
      R"({"name":"Menu","rect":{"fill":true},"components":{"Image":{"color":"#eeeeee"}},"children":[
           {"name":"Title","rect":{"anchor":[0,0],"pivot":[0,0],"pos":[60,900],"size":[600,200]},
            "components":{"Image":{"color":"#aa0000","raycastTarget":false}}}]},
         {"name":"Game","scale":0,"rect":{"fill":true},"components":{"Image":{"color":"#cccccc"}},"children":[
           {"name":"Board","rect":{"fill":true},"components":{"Image":{"color":"#bbbbbb"}}}]})";
  Fixture f(objects);
  plat::GameObject* title = f.scene.Find("Canvas/Menu/Title");
  // The title bobs by 10 units each second: a fresh menu's range covers the swing.
  auto bob = [&] { plat::Anim::MoveWorldY(title, title->worldPosition().y + 10, 1.f); };
  bob();
  // The reference is sampled three times as long as the later ones, so that its range covers the
  // title's swing and the same menu at another moment counts as unmoved.
  Placements fresh = SamplePlacements(f.scene, 90);
  EXPECT_TRUE(ComparePlacements(fresh, SamplePlacements(f.scene, 30)).empty()) << "the same menu, later in its swing";

  // From 900 down to 420 is 480 units, far outside a swing of 10, so this must be reported as a
  // move.
  title->SetAnchoredPosition({60, 420});
  auto moved = ComparePlacements(fresh, SamplePlacements(f.scene, 30));
  ASSERT_EQ(moved.size(), 1u) << Joined(moved);
  // The 25 characters include the space after the path, so a longer path that merely begins the
  // same would not match.
  EXPECT_EQ(moved[0].substr(0, 25), "moved: Canvas/Menu/Title ");

  // Puts the title back before the panels are swapped, so that its move adds no line to the next
  // result.
  title->SetAnchoredPosition({60, 900});
  f.scene.Find("Canvas/Game")->SetScale(1.f);
  f.scene.Find("Canvas/Menu")->SetScale(0.f);
  auto left = ComparePlacements(fresh, SamplePlacements(f.scene, 30));
  // Title went with Menu and Board came with Game, yet neither gets a line of its own. The
  // comparison is exact, so the order of the two lines counts too.
  EXPECT_EQ(Joined(left), "left open: Canvas/Game\nmissing: Canvas/Menu\n") << "each named once, at its top";
}

#ifdef HOLDOUT_BINARY
// The whole tour against a list of known problems: anything new fails, and so does a listed
// problem that no longer occurs.
TEST(Tour, KnownListMustMatchWhatTheTourFinds) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("holdout-tour-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // Writes the known list, runs the game's tour on it through the shell, fills out with all it
  // printed and returns the exit code. Each call overwrites both files, so results from an earlier
  // run do not linger.
  auto run = [&](const std::string& known, std::string& out) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // list before the command reads it.
    std::ofstream(dir / "known.txt") << known;
    // The assets macro is joined to the literals beside it, so it has to be a string literal.
    // Single quotes keep paths with spaces whole, and "2>&1" follows the redirection so that error
    // output lands in the same file.
    std::string cmd = std::string("'") + HOLDOUT_BINARY + "' tour --assets '" HOLDOUT_SOURCE_ASSETS "' --known '" +
                      (dir / "known.txt").string() + "' > '" + (dir / "out.txt").string() + "' 2>&1";
    // system() returns a wait status rather than the exit code, which is why WEXITSTATUS is
    // applied below.
    int status = std::system(cmd.c_str());
    std::ifstream in(dir / "out.txt");
    out.assign(std::istreambuf_iterator<char>(in), {});
    return WEXITSTATUS(status);
  };
  std::string out;
  // With an empty list, 0 and 1 are both acceptable, depending on whether the game has problems
  // just now. Only 2 stops the test, as the output could not be relied on.
  ASSERT_NE(run("", out), 2) << out;
  // Every problem found, as known-list lines without their details.
  std::vector<std::string> found;
  std::istringstream lines(out);
  // A new problem reads "tour: new problem, not in FILE: PROBLEM". The fixed start is 26
  // characters long, so searching from there skips the colon after "tour" and finds the one behind
  // the file name; the 2 steps over the colon and space.
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("tour: new problem, not in ", 0) == 0) found.push_back(line.substr(line.find(": ", 26) + 2));
  std::string all;
  for (auto& f : found) all += f + "\n";
  // The tour prints the list's full path in its messages, so the expected texts need the same
  // string.
  const std::string file = (dir / "known.txt").string();

  // Listing exactly what was found is the one state that passes with 0.
  EXPECT_EQ(run(all, out), 0) << out;
  EXPECT_EQ(run(all + "720x1280 nowhere: a problem that was fixed\n", out), 1);
  EXPECT_NE(out.find("tour: fixed, so remove it from " + file + ": 720x1280 nowhere: a problem that was fixed"),
            std::string::npos)
      << out;
  // The invented entry must be the only difference, which shows that the real entries were all
  // matched.
  EXPECT_NE(out.find("tour: 1 differences"), std::string::npos) << out;
  // The opposite direction needs a real problem to leave out, so it runs only if the tour found
  // one.
  if (!found.empty()) {
    // Cuts the first entry together with its line feed, hence the 1, so that problem is no longer
    // listed and must be reported as new.
    EXPECT_EQ(run(all.substr(found[0].size() + 1), out), 1);
    EXPECT_NE(out.find("tour: new problem, not in " + file + ": " + found[0]), std::string::npos) << out;
  }
  fs::remove_all(dir);
}
#endif
