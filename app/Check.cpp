// The content checker: the tables and the scene file in one run, then the resources the scene names.
#include "Check.h"

#include <fstream>
#include <iostream>
#include <map>
#include <set>

#include "ContentStats.h"
#include "Game.h"
#include "LocaleCheck.h"
#include "StoryReport.h"
#include "data/Cells.h"
#include "data/TableCheck.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/PictureFile.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/SceneLoader.h"
#include "platform/Schema.h"
#include "platform/UI.h"

// Takes its own options out of the arguments, leaves the rest to ParseOptions, then checks the
// tables before it loads the scene, since table errors decide whether the scene may be started. A
// story run branches off once the scene has supplied the success day, and writes its reports. A
// plain run goes on to the pictures, clips, faint controls and locales, printing what it finds and
// counting it towards the result. Status 2 means the run itself failed (bad arguments, no assets,
// no output), 1 that the content has problems, and 0 neither.
int RunCheck(const std::vector<std::string>& args) {
  GameOptions o;
  std::vector<std::string> rest;
  bool stats = false, story = false;
  std::vector<int> modes{1, 2};  // the menu's two stories
  std::string out;
  std::string err;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--stats") {
      stats = true;
    } else if (a == "--story") {
      story = true;
    } else if (a == "--mode" || a == "--out") {
      if (i + 1 >= args.size()) {
        err = a + " needs a value";
        break;
      }
      const std::string& v = args[++i];
      int mode;
      if (a == "--out")
        out = v;
      else if (ParseInt(v, mode) && mode > 0)
        modes = {mode};
      else
        err = "--mode needs a story number, not " + v;
    } else {
      rest.push_back(a);
    }
  }
  // The default list holds two modes, so a size of one can only come from --mode.
  if (err.empty() && !story && (modes.size() == 1 || !out.empty())) err = "--mode and --out go with --story";
  // A bad option found above skips ParseOptions, so its message is the one printed with the usage
  // text.
  if (!err.empty() || !ParseOptions(rest, o, err)) {
    std::cerr << "holdout check: " << err
              << "\nusage: holdout check [--assets DIR] [--data DIR] [--stats] [--lang en]\n"
                 "       holdout check --story [--mode M] [--out FILE.md] [--assets DIR] [--data DIR]\n";
    return 2;
  }
  if (!ResolveAssets(o, err)) {
    std::cerr << err << '\n';
    return 2;
  }
  plat::Resources::SetRoot(o.assets);
  plat::Resources::SetDataDir(o.data);
  // A --data folder replaces only the tables; pictures, clips and locales still belong to the
  // assets root.
  std::filesystem::path dataDir = o.data.empty() ? o.assets / "Data" : o.data;
  auto msgs = CheckTables(dataDir, o.assets);
  bool bad = HasErrors(msgs);
  // The report says only what the tables hold; their problems are the plain check's to tell.
  if (story && bad) {
    for (auto& m : msgs)
      if (!m.warning) std::cerr << FormatMessage(m) << '\n';
    return 1;
  }
  if (!story)
    for (auto& m : msgs) std::cout << FormatMessage(m) << '\n';

  // The scene: structure, components, fields, references, then the pictures and clips it names.
  // On tables the game cannot play it is built and checked but not started.
  plat::Scene scene;
  // The current scene points at a local object, so each return below must be preceded by
  // SetCurrent(nullptr), or the pointer would outlive the scene.
  plat::Scene::SetCurrent(&scene);
  plat::SceneOrigins origins;
  auto errors = plat::SceneLoader::Load(scene, o.scene, {.awake = !bad, .origins = &origins});
  for (auto& e : errors) std::cout << e << '\n';
  if (!errors.empty()) {
    plat::Scene::SetCurrent(nullptr);
    return 1;
  }
  // Used when the scene has no OverDay component with that field; if several have it, the last one
  // wins.
  int successDay = 60;
  for (auto* c : scene.Components("OverDay"))
    if (const plat::FieldDesc* f = c->typeDesc->FindField("successDay")) successDay = f->get(c).get<int>();
  if (story) {
    // The success day was the last thing needed from the scene, so it is let go before the returns
    // in this branch.
    plat::Scene::SetCurrent(nullptr);
    std::ofstream file;
    if (!out.empty()) {
      file.open(out, std::ios::binary);
      if (!file) {
        std::cerr << "holdout check: cannot write " << out << '\n';
        return 2;
      }
    }
    std::ostream& to = out.empty() ? std::cout : file;
    for (size_t k = 0; k < modes.size(); ++k) {
      if (k) to << "\n";
      WriteStoryReport(to, dataDir, modes[k], successDay);
    }
    return to ? 0 : 2;
  }
  for (auto& m : CheckJournalReach(dataDir, JournalDrawsFor(successDay))) std::cout << FormatMessage(m) << '\n';
  int missing = 0;
  // Maps a picture's path to the reason it cannot be drawn, with an empty string for one that can.
  // Ten images sharing a file cost one read, yet each is still reported when the file is refused.
  std::map<std::filesystem::path, std::string> refusals;
  for (auto* c : scene.Components()) {
    // The file and line that name the picture or clip, else those of the component.
    auto where = [&](const char* field) {
      auto it = origins.components.find(c);
      // Falls back step by step: the field's own line, then the component's, then the file alone
      // when the line is not above zero, and the scene's name when no origin was recorded.
      std::string at = o.scene;
      if (it != origins.components.end()) {
        auto f = it->second.fieldLines.find(field);
        int line = f != it->second.fieldLines.end() ? f->second : it->second.line;
        at = it->second.file + (line > 0 ? ":" + std::to_string(line) : "");
      }
      return at + ": " + plat::PathOf(c->gameObject) + ": ";
    };
    std::string why;
    if (auto* img = dynamic_cast<plat::Image*>(c); img && !img->sprite().empty()) {
      // When this finds no file, an empty why is reported as a missing picture and a filled one as
      // a picture that cannot be used.
      auto file = plat::Resources::Resolve(img->sprite(), plat::Resources::PictureExts(), why);
      if (file) {
        // What the renderer would refuse to decode; each file is read once.
        auto known = refusals.find(*file);
        if (known == refusals.end()) {
          // A failed read leaves its reason in why, and that is cached just like a refusal to
          // decode.
          auto bytes = plat::ReadFile(*file, &why);
          if (bytes) why = plat::PictureRefusal(*file, *bytes);
          known = refusals.emplace(*file, why).first;
        }
        why = known->second;
      }
      if (!file || !why.empty()) {
        std::cout << where("sprite") << "Image.sprite: "
                  << (why.empty() ? "no picture " + img->sprite()
                                  : "picture " + img->sprite() + " cannot be drawn: " + why)
                  << '\n';
        ++missing;
      }
    }
    if (auto* a = dynamic_cast<plat::AudioSource*>(c); a && !a->clip.empty()) {
      // Clips are only resolved here, not opened or decoded as the pictures are.
      if (!plat::Resources::Resolve(a->clip, plat::Resources::AudioExts(), why)) {
        std::cout << where("clip") << "AudioSource.clip: "
                  << (why.empty() ? "no clip " + a->clip : "clip " + a->clip + " cannot be used: " + why) << '\n';
        ++missing;
      }
    }
  }
  // A control drawn fainter than the game lets a player tap would never take a tap.
  for (auto* obj : scene.AllObjects())
    if (plat::Scene::HasTapHandler(obj) && plat::Scene::GraphicAlpha(obj) < plat::Scene::kVisibleAlpha) {
      auto it = origins.objects.find(obj);
      std::string at = it == origins.objects.end()
                           ? o.scene
                           : it->second.file + (it->second.line > 0 ? ":" + std::to_string(it->second.line) : "");
      std::cout << at << ": " << plat::PathOf(obj) << ": alpha: a control fainter than " << plat::Scene::kVisibleAlpha
                << " takes no taps\n";
      ++missing;
    }
  std::map<std::string, std::string> sourceCells;
  auto sources = LocaleSources(dataDir, scene, &sourceCells);
  // The last argument holds back the statistics when the tables have errors, as does the test on
  // the next line.
  int untranslated = CheckLocales(std::cout, o.assets, sources, sourceCells, o.lang, stats && !bad);
  if (stats && !bad) { PrintContentStats(std::cout, dataDir, successDay); }
  plat::Scene::SetCurrent(nullptr);
  return bad || missing || untranslated ? 1 : 0;
}
